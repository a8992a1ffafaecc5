#include "core/GlobalApplicationSpecificProperties.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "platform/CFPreferences.h"

#define GLM_CONSTANT(Name, English) \
    QString GlobalApplicationSpecificProperties::Name() \
    { \
        return Localized("GlobalApplicationSpecificProperties." #Name, QStringLiteral(English)); \
    }

GLM_CONSTANT(ApplicationName, "Glimmerlay")
GLM_CONSTANT(ApplicationPublisherName, "Brightfen")
GLM_CONSTANT(ApplicationDeveloperName, "Tobin Vessler")
GLM_CONSTANT(URLApplicationWebPage, "https://www.brightfen.com/glimmerlay/")
// No English text of its own: a translation table may give one.
GLM_CONSTANT(AboutBoxCredits, "")
GLM_CONSTANT(URLSupportEmailAddress, "support@brightfen.com")
GLM_CONSTANT(URLSupportEmailServerAddress, "https://www.vessler.com/contactus/emailsupport.php")
GLM_CONSTANT(URLSupportEmailProductID, "Glimmerlay")
GLM_CONSTANT(AboutBoxTagLine, "Protect Your Images\rBeautifully, Quickly and Easily with\rthe Award Winning Glimmerlay.")

#undef GLM_CONSTANT

void PartsOfQRXErrorHandler::PrepareErrorHandler(const QString &text)
{
    ErrorReporterSettings s;
    s.AdditionalInformation = text + QStringLiteral("\n");
    s.AppName = GlobalApplicationSpecificProperties::ApplicationName();
    s.AppPublisher = GlobalApplicationSpecificProperties::ApplicationPublisherName();
    s.emailAddress = GlobalApplicationSpecificProperties::URLSupportEmailAddress();
    s.applicationID = GlobalApplicationSpecificProperties::URLSupportEmailProductID();
    // The support server is a setting of the application's domain; unset, it is
    // the built-in address, and an empty setting means no server.
    const QVariant server = CFPreferences::value(QStringLiteral("SupportServerAddress"), QStringLiteral("com.brightfen.Glimmerlay"));
    s.phpScriptURL = server.isValid() ? server.toString() : GlobalApplicationSpecificProperties::URLSupportEmailServerAddress();
    ErrorReporter::SetSettings(s);
}
