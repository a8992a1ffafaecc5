#pragma once

#include "core/Localized.h"

#include <QByteArray>
#include <QString>

// The report window's localisable texts, in the order the window declares them:
// name and English text. Placeholders are filled by whoever shows a text.
#define GLM_REPORT_PUBLIC_TEXTS(X) \
    X(FeedbackMessage, "Please enter your question or comment below.") \
    X(FeedBackTitle, "Send Feedback") \
    X(reportProblemAndSystemInformation, "Problem and system information") \
    X(reportPleaseDescribeWhatYouWereDoing, "Please describe what you were doing when the problem happened") \
    X(SendCaption, "Send to <publisher>...") \
    X(FileBrowse, "Browse...") \
    X(NameCaption, "Name:") \
    X(eMailCaption, "e-mail:") \
    X(CancelCaption, "Cancel") \
    X(progressConnecting, "Connecting to <publisher>...\r") \
    X(FileCaption, "File:") \
    X(FileNoFileSelected, "No File Attached") \
    X(progressConnected, "Connected to <publisher>...") \
    X(CloseCaption, "Close") \
    X(reportSent, "The Error Report has been sucessfully sent.") \
    X(FeedbackSent, "Your Feedback has been sucessfully sent.") \
    X(progressSendingCaption, "Sending Message...") \
    X(noeMailTitle, "There is no return e-mail address specified") \
    X(noeMailMessage, \
      "There is no return e-mail specified, you can still send the report e-mail but <publisher> will not be able " \
      "to respond to your feedback, question or support request. Click \"<sendCaption>\" to send without a return " \
      "e-mail address or click \"<cancelCaption>\" to specifiy a return e-mail address.") \
    X(progressWaitingConfirmation, "Waiting for confirmation...") \
    X(FileRemove, "Remove") \
    X(reportTitle, "Error Report Sender") \
    X(feedbackSending, "Sending Your Feedback...") \
    X(reportSending, "Sending Your Error Report...")

#define GLM_REPORT_PRIVATE_TEXTS(X) \
    X(errorTitle, "An Unexpected Error Occurred") \
    X(errorMessage, "Error: <ID> occurred, please try again.")

#define GLM_REPORT_LATE_TEXTS(X) \
    X(fileDialogMessage, "Select the file you would like to include with this message") \
    X(feedBackSystemInfo, "System Information")

#define GLM_REPORT_TEXT_DECLARE(Name, English) static QString Name();

// Each control class of the window carries its own copy of the texts under
// "phpReportSender.<class>.<name>" (its kTextPrefix): separate entries of the
// translation table that the window never shows.
#define GLM_REPORT_TEXT_COPY(Name, English) \
    static QString Name() { return Localized((QByteArray(kTextPrefix) + #Name).constData(), QStringLiteral(English)); }

#define GLM_REPORT_TEXT_COPIES \
public: \
    GLM_REPORT_PUBLIC_TEXTS(GLM_REPORT_TEXT_COPY) \
    GLM_REPORT_LATE_TEXTS(GLM_REPORT_TEXT_COPY) \
private: \
    GLM_REPORT_PRIVATE_TEXTS(GLM_REPORT_TEXT_COPY) \
public:
