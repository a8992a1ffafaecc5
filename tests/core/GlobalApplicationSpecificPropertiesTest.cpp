#include "core/ErrorReporter.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"

#include <QUrl>
#include <gtest/gtest.h>

TEST(GlobalApplicationSpecificProperties, EnglishTexts)
{
    using G = GlobalApplicationSpecificProperties;
    EXPECT_EQ(G::ApplicationName(), "Glimmerlay");
    EXPECT_EQ(G::ApplicationPublisherName(), "Brightfen");
    EXPECT_EQ(G::ApplicationDeveloperName(), "Tobin Vessler");
    EXPECT_EQ(G::URLSupportEmailProductID(), "Glimmerlay");
    EXPECT_EQ(G::AboutBoxTagLine(), "Protect Your Images\rBeautifully, Quickly and Easily with\rthe Award Winning Glimmerlay.");
    EXPECT_EQ(QUrl(G::URLApplicationWebPage()).path(), "/glimmerlay/");
    EXPECT_EQ(QUrl(G::URLSupportEmailServerAddress()).path(), "/contactus/emailsupport.php");
    EXPECT_TRUE(G::URLSupportEmailAddress().contains('@'));
}

TEST(GlobalApplicationSpecificProperties, PrepareErrorHandlerFillsTheReporter)
{
    const ErrorReporterSettings saved = ErrorReporter::Settings();
    LocalizedTable::install({{"GlobalApplicationSpecificProperties.ApplicationName", "Glimmerlicht"}});
    PartsOfQRXErrorHandler::PrepareErrorHandler("first");
    PartsOfQRXErrorHandler::PrepareErrorHandler("");
    const ErrorReporterSettings s = ErrorReporter::Settings();
    LocalizedTable::clear();
    EXPECT_EQ(s.AdditionalInformation, "\n");
    EXPECT_EQ(s.AppName, "Glimmerlicht");
    EXPECT_EQ(s.applicationID, "Glimmerlay");   // the identifier sent to the server stays
    EXPECT_EQ(s.AppPublisher, "Brightfen");
    EXPECT_EQ(s.phpScriptURL, GlobalApplicationSpecificProperties::URLSupportEmailServerAddress());
    EXPECT_EQ(s.emailAddress, GlobalApplicationSpecificProperties::URLSupportEmailAddress());
    ErrorReporter::SetSettings(saved);
}
