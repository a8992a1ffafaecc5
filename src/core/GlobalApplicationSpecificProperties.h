#pragma once

#include <QString>

// Who this application is and who stands behind it. Every text is looked up
// afresh on each call, so a translation reaches every dialog and report.
class GlobalApplicationSpecificProperties {
public:
    static QString ApplicationName();
    static QString ApplicationPublisherName();
    static QString ApplicationDeveloperName();
    static QString URLApplicationWebPage();
    static QString AboutBoxCredits();
    static QString URLSupportEmailAddress();
    static QString URLSupportEmailServerAddress();
    // Sent with every report; a key of its own so translating the name leaves it.
    static QString URLSupportEmailProductID();
    static QString AboutBoxTagLine();
};

// Copies the identity into the error reporter, with the caller's text (the
// current settings summary, or nothing) as the reports' additional information.
class PartsOfQRXErrorHandler {
public:
    static void PrepareErrorHandler(const QString &text);
};
