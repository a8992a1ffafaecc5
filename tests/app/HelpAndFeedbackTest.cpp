#include "ShellFixture.h"
#include <QTemporaryDir>
#include <QImage>

#include "core/ErrorReportServices.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "engine/WatermarkingClass.h"
#include "platform/CFPreferences.h"

#include <QAction>
#include <QRegularExpression>

namespace {

// A report window that records what it was given.
class RecordingReportSender : public ReportSender {
public:
    QString fields[4];
    bool feedback = false, shown = false, closed = false;
    void setEdtext(int index, const QString &text) override { fields[index] = text; }
    QString edtext(int index) const override { return fields[index]; }
    void addAttachment(const QString &) override {}
    void FeedbackMode() override { feedback = true; }
    void Show() override { shown = true; }
    void ShowModal() override { shown = true; }
    void Close() override { closed = true; }
};

struct HelpAndFeedback : ShellTest {
    std::vector<std::unique_ptr<RecordingReportSender>> senders;
    std::unique_ptr<ScopedErrorReportServices> services;

    void SetUp() override
    {
        ShellTest::SetUp();
        ErrorReportServices s = ErrorReportServices::current();
        s.newReportSender = [this]() -> ReportSender * {
            senders.push_back(std::make_unique<RecordingReportSender>());
            return senders.back().get();
        };
        services = std::make_unique<ScopedErrorReportServices>(s);
    }
    void TearDown() override
    {
        services.reset();
        ShellTest::TearDown();
    }
};

constexpr const char *kEmptyBlock = "\n :: Begin Additional Information ::\n\n :: End Additional Information ::\n\n";

} // namespace

TEST_F(HelpAndFeedback, HelpCommandsIgnoreCaseAndUnknownOnesDoNothing)
{
    app()->HelpHandleCommand("unknown");
    EXPECT_FALSE(v3MainWindow()->isVisible() || WatermarkEditorAccess::ifExists());

    app()->HelpHandleCommand("watermarkeditor");
    EXPECT_TRUE(WatermarkEditor()->isVisible());

    // The main window as the start-up leaves it, then hidden again.
    QTemporaryDir resources;
    QImage(8, 8, QImage::Format_RGB32).save(resources.filePath("preview.JPG"), "JPEG");
    v3MainWindow()->engine->Hooks.resourcesFolder = [&] { return resources.path(); };
    v3MainWindow()->SetupRoutine();
    v3MainWindow()->hide();
    app()->HelpHandleCommand("prefsresize");
    EXPECT_TRUE(v3MainWindow()->isVisible());
    EXPECT_EQ(v3MainWindow()->PagePanel1()->currentIndex(), 2);
    EXPECT_EQ(v3MainWindow()->windowTitle(), "Glimmerlay: Resizing");
    EXPECT_EQ(app()->windowList().first(), v3MainWindow());

    v3MainWindow()->close();
    app()->HelpHandleCommand("PREFS");
    EXPECT_TRUE(v3MainWindow()->isVisible());

    EXPECT_EQ(app()->HelpInsertString(""), "");
    EXPECT_EQ(app()->HelpInsertString("version"), "");
}

TEST_F(HelpAndFeedback, BuildDateIsFixedAndNewEachTime)
{
    QDateTime first = App::BuildDate();
    EXPECT_EQ(first.toString("yyyy-MM-dd HH:mm:ss"), "2009-05-09 12:16:25");
    first = first.addDays(3);
    EXPECT_EQ(App::BuildDate().date(), QDate(2009, 5, 9));
}

TEST_F(HelpAndFeedback, MenuFeedbackCarriesTheSettingsSummaryAndTheHelpPagesDoNot)
{
    {
        const QSignalBlocker quiet(v3MainWindow()->edtext(3));
        v3MainWindow()->edtext(3)->setText("-sent");
    }
    app()->menuBar()->item("Helpemailsupport")->trigger();
    ASSERT_EQ(senders.size(), 1u);
    const RecordingReportSender &menu = *senders[0];
    EXPECT_TRUE(menu.feedback && menu.shown);
    EXPECT_EQ(menu.phpFormURL, GlobalApplicationSpecificProperties::URLSupportEmailServerAddress());
    EXPECT_EQ(menu.AppName, "Glimmerlay");
    EXPECT_TRUE(menu.fields[0].startsWith("Command: "));
    EXPECT_TRUE(menu.fields[0].contains("\n :: Begin Additional Information ::\nIn: 0 items\nOut: 0 items\n")) << qPrintable(menu.fields[0]);
    EXPECT_TRUE(QRegularExpression("\nImage Extension: -sent\nImage Format: JPEG, quality: \\d+\n\n :: End Additional Information ::\n\n")
                    .match(menu.fields[0])
                    .hasMatch())
        << qPrintable(menu.fields[0]);
    EXPECT_TRUE(menu.fields[0].endsWith("\n"));
    EXPECT_TRUE(menu.fields[1].isEmpty());

    app()->HelpHandleCommand("supportemail");
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_TRUE(senders[1]->fields[0].contains(kEmptyBlock)) << qPrintable(senders[1]->fields[0]);
    EXPECT_FALSE(senders[1]->fields[0].contains("Inputs:"));
}

TEST_F(HelpAndFeedback, AdditionalInformationWithoutALineBreakRunsIntoTheEndMarker)
{
    ErrorReporterSettings s = ErrorReporter::Settings();
    s.AdditionalInformation = "Output: Desktop";
    ErrorReporter::SetSettings(s);
    EXPECT_TRUE(ErrorReporter::FeedbackReportText().contains(
        "\n :: Begin Additional Information ::\nOutput: Desktop :: End Additional Information ::\n\n"));
    s.AdditionalInformation.clear();
    ErrorReporter::SetSettings(s);
    EXPECT_FALSE(ErrorReporter::FeedbackReportText().contains("Additional Information"));
}

TEST_F(HelpAndFeedback, WithoutASupportServerTheUserIsOfferedAnEmail)
{
    // An empty server setting means no server is configured.
    CFPreferences::SetAppValue("SupportServerAddress", "", "com.brightfen.Glimmerlay");
    app()->HelpHandleCommand("Supportemail");

    ASSERT_EQ(senders.size(), 1u);
    EXPECT_FALSE(senders[0]->shown);
    EXPECT_TRUE(senders[0]->closed);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message,
              "Error Reporter Problem\r\rUnable to report the error because There is no Support Server configured\r"
              "Please contact Brightfen using the following e-mail address support@brightfen.com.");
    ASSERT_EQ(urls.opened().size(), 1);
    EXPECT_EQ(urls.opened()[0].scheme(), "mailto");
    EXPECT_EQ(urls.opened()[0].path(), "support@brightfen.com");
    EXPECT_EQ(urls.opened()[0].query(QUrl::FullyDecoded), "subject=Error Report had a problem reporting an error.");
}
