#include "core/PartsOfQRX.h"

#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"
#include "platform/Dialogs.h"

void PartsOfQRX::StandardAlert(const QString &message, const QString &explanation, QObject *parentWindow)
{
    using G = GlobalApplicationSpecificProperties;
    MessageDialogRequest request;
    request.message = FillPlaceholders(message, {{QStringLiteral("<applicationName>"), G::ApplicationName()},
                                                 {QStringLiteral("<applicationDeveloper>"), G::ApplicationDeveloperName()},
                                                 {QStringLiteral("<ApplicationPublisher>"), G::ApplicationPublisherName()}});
    request.explanation =
        FillPlaceholders(explanation, {{QStringLiteral("<ApplicationName>"), G::ApplicationName()},
                                       {QStringLiteral("<applicationDeveloper>"), G::ApplicationDeveloperName()},
                                       {QStringLiteral("<ApplicationPublisher>"), G::ApplicationPublisherName()}});
    request.parentWindow = parentWindow;
    Dialogs::showMessage(request);
}

QString PartsOfQRX::BFMODMsgDialog(const QString &title, const QString &message, const QString &explanation,
                                   const QString &actionCaption, const QString &cancelCaption,
                                   const QString &alternateCaption, int icon, QObject *parentWindow)
{
    MessageDialogRequest request;
    request.title = title;
    request.message = message;
    request.explanation = explanation;
    request.actionCaption = actionCaption;
    request.cancelCaption = cancelCaption;
    request.alternateCaption = alternateCaption;
    request.icon = icon;
    request.parentWindow = parentWindow;
    return Dialogs::showMessage(request).caption;
}
