/*
 * Runs the support command through the help handler and checks that exactly one visible report
 * sender opens in feedback mode, with its first text prefilled and a web form address set. It then
 * checks that closing the sender deletes it.
 */
#include "ShellFixture.h"

#include "reports/phpReportSender.h"

namespace {

struct ReportWindowInApp : ShellTest {
    // Hidden senders are skipped, so only a window actually on screen is counted.
    QList<phpReportSender *> reportWindows() const
    {
        QList<phpReportSender *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *sender = qobject_cast<phpReportSender *>(w); sender && sender->isVisible())
                out << sender;
        return out;
    }
};

} // namespace

TEST_F(ReportWindowInApp, HelpsSupportItemOpensTheFeedbackForm)
{
    app()->HelpHandleCommand("Supportemail");
    const QList<phpReportSender *> windows = reportWindows();
    ASSERT_EQ(windows.size(), 1);
    phpReportSender *w = windows.first();
    EXPECT_TRUE(w->feedbackMode());
    EXPECT_EQ(w->windowTitle(), "Send Feedback");
    EXPECT_TRUE(w->edtext(0).startsWith("Command: "));
    EXPECT_TRUE(w->edtext(0).contains("OS Version: "));
    EXPECT_EQ(w->sendButton->text(), "Send to Brightfen...");
    EXPECT_TRUE(w->phpFormURL.startsWith("https://"));
    QPointer<phpReportSender> guard(w);
    w->close();
    // The guard becomes null only when the deletion posted by closing has run, so posted
    // DeferredDelete events are delivered here first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}
