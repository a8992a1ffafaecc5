// Feedback from the Help menu and the help pages.
#include "core/ErrorReportServices.h"
#include "core/ErrorReporter.h"

namespace {
void step(const char *text)
{
    ErrorReporter::Add(QStringLiteral("ErrorReporter"), QStringLiteral("SendFeedBack"), QString::fromLatin1(text));
}
} // namespace

QString ErrorReporter::FeedbackReportText()
{
    const QString eol = QStringLiteral("\n");
    step("Creating Header for Report");
    QString report = ReportHeader() + eol;
    step("Creating Footer for Report");
    const QString additional = Settings().AdditionalInformation;
    if (!additional.isEmpty())
        report += QStringLiteral(" :: Begin Additional Information ::") + eol + additional
                  + QStringLiteral(" :: End Additional Information ::") + eol + eol;
    return report + ReportFooter() + eol;
}

void ErrorReporter::SendFeedback(const QString &text)
{
    ErrorReportServices &services = ErrorReportServices::current();
    ReportSender *window = services.newReportSender ? services.newReportSender() : nullptr;
    step("Open");
    if (!window) {
        LogItem(QStringLiteral("No report window is available for feedback."), true);
    } else if (!SafeToSendReport(window)) {
        window->Close();
    } else {
        const QString report = FeedbackReportText();
        LogItem(report, false);
        step("Setting Field with content");
        window->setEdtext(0, report);
        window->setEdtext(1, text);
        window->FeedbackMode();
        step("Showing Window");
        window->Show();
    }
    Remove(QStringLiteral("ErrorReporter"), QStringLiteral("SendFeedBack"));
}
