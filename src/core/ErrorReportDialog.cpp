// What happens to an exception that no code caught: the report is written,
// then the user chooses to send it, close the alert or quit.
#include "core/ErrorReportServices.h"
#include "core/ErrorReporter.h"
#include "platform/ApplicationQuit.h"
#include "platform/Dialogs.h"
#include "platform/GuiDispatcher.h"
#include "platform/UrlOpener.h"

#include <QGuiApplication>
#include <QMutex>

namespace {

QMutex g_handlerMutex;
ErrorReporter::UnhandledExceptionHandler g_handler;

QString replaceFirst(QString text, const QString &placeholder, const QString &value)
{
    const int at = text.indexOf(placeholder);
    return at < 0 ? text : text.replace(at, placeholder.size(), value);
}

} // namespace

bool ErrorReporter::SafeToSendReport(ReportSender *window)
{
    const ErrorReporterSettings s = Settings();
    if (!s.phpScriptURL.isEmpty()) {
        window->phpFormURL = s.phpScriptURL;
        window->applicationID = s.applicationID;
        window->Publisher = s.AppPublisher;
        window->AppName = s.AppName;
        return true;
    }
    const QString reason = QStringLiteral("There is no Support Server configured");
    const QChar cr(13);
    MessageDialogRequest box;
    box.message = QStringLiteral("Error Reporter Problem") + cr + cr + QStringLiteral("Unable to report the error because ")
                  + reason + cr + QStringLiteral("Please contact ") + s.AppPublisher
                  + QStringLiteral(" using the following e-mail address") + QLatin1Char(' ') + s.emailAddress + QLatin1Char('.');
    Dialogs::showMessage(box);
    const QUrl mail(QStringLiteral("mailto:") + s.emailAddress
                    + QStringLiteral("?subject=Error Report had a problem reporting an error."));
    UrlOpener::open(mail);
    return false;
}

void ErrorReporter::HandleExceptionError(std::exception_ptr error, const DebugTrail &trail)
{
    ErrorReportServices &services = ErrorReportServices::current();
    // Closing the alert and the report window must not end the application.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);

    const ErrorReporterSettings s = Settings();
    const ExceptionDescription description = DescribeException(error);
    const QString explanation = replaceFirst(replaceFirst(DisplayMessage(), QStringLiteral("<AppName>"), s.AppName),
                                             QStringLiteral("<AppPublisher>"), s.AppPublisher);
    const Report report = BuildExceptionReport(description, trail);

    // The record is on disk before the user sees anything.
    LogItem(report.text, false);
    AppendReportRecord(report);

    MessageDialogRequest alert;
    alert.icon = 1;
    alert.title = s.AppName;
    alert.message = s.AppName + QStringLiteral(" ERROR");
    alert.explanation = explanation;
    alert.actionCaption = SendReport();
    alert.cancelCaption = CloseDialog();
    alert.alternateCaption = replaceFirst(QuitCaption(), QStringLiteral("<appname>"), s.AppName);
    if (services.beep)
        services.beep();

    ReportSender *window = services.newReportSender ? services.newReportSender() : nullptr;
    if (window && SafeToSendReport(window)) {
        window->MIERTERRORHASH = report.hash;
        window->setEdtext(0, report.text);
    }

    switch (Dialogs::showMessage(alert).button) {
    case DialogButton::Action:
        if (window)
            window->ShowModal();
        break;
    case DialogButton::Cancel:
        if (window)
            window->Close();
        break;
    case DialogButton::Alternate:
        if (window)
            window->Close();
        ApplicationQuit::request(0);
        break;
    }
}

void ErrorReporter::SetUnhandledExceptionHandler(UnhandledExceptionHandler handler)
{
    QMutexLocker lock(&g_handlerMutex);
    g_handler = std::move(handler);
}

void ErrorReporter::ReportUnhandled(std::exception_ptr error, const DebugTrail &trail)
{
    UnhandledExceptionHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        handler = g_handler;
    }
    GuiDispatcher::runBlocking([&] {
        if (handler)
            handler(error, trail);
        else
            HandleExceptionError(error, trail);
    });
}

void ErrorReporter::RunGuarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        // Taken here: the trail is this thread's and the GUI thread has its own.
        ReportUnhandled(std::current_exception(), CurrentTrail());
    }
}
