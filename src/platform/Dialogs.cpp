#include "platform/Dialogs.h"

#include "platform/GuiDispatcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <atomic>

namespace {
std::atomic<DialogService *> g_service{nullptr};

MessageDialogResult unattendedAnswer(const MessageDialogRequest &request)
{
    MessageDialogResult result;
    if (!request.cancelCaption.isEmpty()) {
        result.button = DialogButton::Cancel;
        result.caption = request.cancelCaption;
    } else {
        result.button = DialogButton::Action;
        result.caption = request.actionCaption.isEmpty() ? defaultActionCaption() : request.actionCaption;
    }
    result.checkBoxValue = request.checkBoxValue;
    result.textFieldValue = request.textFieldValue;
    qWarning().noquote() << "No dialog service; answered" << result.caption << "to:" << request.message
                         << request.explanation;
    return result;
}
} // namespace

QString defaultActionCaption()
{
    return QCoreApplication::translate("QPlatformTheme", "OK");
}

QString withLineFeeds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

DialogService *Dialogs::setService(DialogService *service)
{
    return g_service.exchange(service);
}

DialogService *Dialogs::service()
{
    return g_service.load();
}

MessageDialogResult Dialogs::showMessage(const MessageDialogRequest &request)
{
    MessageDialogResult result;
    GuiDispatcher::runBlocking([&] {
        DialogService *service = g_service.load();
        result = service ? service->showMessage(request) : unattendedAnswer(request);
    });
    return result;
}
