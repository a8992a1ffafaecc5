#include "core/CrashDetector.h"
#include "core/ErrorReportServices.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "platform/ExtendedAttributes.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UserFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class RecordingSender : public ReportSender {
public:
    QStringList calls;
    QString field0;
    void setEdtext(int i, const QString &t) override { if (i == 0) field0 = t; }
    QString edtext(int i) const override { return i == 0 ? field0 : QString(); }
    void addAttachment(const QString &path) override { calls << "attach " + path; }
    void FeedbackMode() override {}
    void Show() override { calls << "show"; }
    void ShowModal() override { calls << "showModal"; }
    void Close() override { calls << "close"; }
};

struct ApeMachine : MachineInformation {
    bool ape;
    explicit ApeMachine(bool a) : ape(a) {}
    bool IsAPEinstalled() override { return ape; }
};

struct CrashDetectorFixture : ::testing::Test {
    TempHome home;
    ScriptedDialogs dialogs;
    ScopedDialogService scopedDialogs{&dialogs};
    RecordingSender sender;
    bool ape = false;
    ScopedErrorReportServices services{[this] {
        ErrorReportServices s = ErrorReportServices::defaults();
        s.machineInformation = [this] { return std::make_unique<ApeMachine>(ape); };
        s.newReportSender = [this] { return &sender; };
        return s;
    }()};
    ErrorReporterSettings saved = ErrorReporter::Settings();

    CrashDetectorFixture()
    {
        QDir().mkpath(UserFolders::documents());
        PartsOfQRXErrorHandler::PrepareErrorHandler("");
    }
    ~CrashDetectorFixture() override { ErrorReporter::SetSettings(saved); }

    void writeCrashLog()
    {
        QDir().mkpath(CrashDetector::crashReporterFolder());
        QFile f(CrashDetector::crashLogPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("crash\n");
    }
};

} // namespace

TEST_F(CrashDetectorFixture, MarkerLivesFromStartToNormalQuit)
{
    EXPECT_EQ(CrashDetector::markerPath(), QDir(UserFolders::documents()).filePath("Glimmerlay.crashdector"));
    EXPECT_FALSE(ErrorReporter::InstallCrashDetector());
    QFile marker(CrashDetector::markerPath());
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), QByteArray("Glimmerlays Crash Detection file."));
    marker.close();
    if (ExtendedAttributes::set(marker.fileName(), "user.glimmerlay.probe", "1"))
        EXPECT_EQ(ExtendedAttributes::macType(marker.fileName()), "????");

    // The next start finds the marker: crashed, and no crash log means no dialog.
    EXPECT_TRUE(ErrorReporter::InstallCrashDetector());
    EXPECT_TRUE(QFile::exists(CrashDetector::markerPath()));
    EXPECT_EQ(dialogs.count(), 0);

    ErrorReporter::RemoveCrashDetector();
    EXPECT_FALSE(QFile::exists(CrashDetector::markerPath()));
    ErrorReporter::RemoveCrashDetector();   // a second quit path finds nothing
    EXPECT_FALSE(ErrorReporter::InstallCrashDetector());
}

TEST_F(CrashDetectorFixture, WithoutADocumentsFolderTheMarkerLivesInTheStateFolder)
{
    QDir(UserFolders::documents()).removeRecursively();
    QDir(UserFolders::logs()).removeRecursively();
    const QString marker = QDir(UserFolders::logs()).filePath("Glimmerlay.crashdector");
    EXPECT_EQ(CrashDetector::markerPath(), marker);
    EXPECT_FALSE(ErrorReporter::InstallCrashDetector());
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_TRUE(ErrorReporter::InstallCrashDetector());
    EXPECT_FALSE(QFile::exists(UserFolders::documents()));

    // A Documents folder made since the crashed run does not hide its marker, and a normal quit clears it.
    QDir().mkpath(UserFolders::documents());
    EXPECT_TRUE(ErrorReporter::InstallCrashDetector());
    ErrorReporter::RemoveCrashDetector();
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(ErrorReporter::InstallCrashDetector());
    EXPECT_TRUE(QFile::exists(QDir(UserFolders::documents()).filePath("Glimmerlay.crashdector")));
}

TEST_F(CrashDetectorFixture, CrashLogOffersTheReport)
{
    struct Case {
        bool ape;
        DialogButton answer;
        const char *message;
        const char *explanationStart;
        QStringList calls;
    } cases[] = {
        {false, DialogButton::Cancel, "Glimmerlay crashed or was force quite last time it was used.",
         "Glimmerlay has detected that it crashed or was force quit last time it was used. If", {}},
        {true, DialogButton::Action,
         "WARNING unsanity haxies have been detcted on this computer, if Glimmerlay continues to crash then un-install all unsanity haxies.",
         "Glimmerlay has detected that it crashed or was force quit last time it was used. Glimmerlay has detected the presence of \"unsanity haxies\"",
         {"attach " + CrashDetector::crashLogPath(), "show"}},
    };
    writeCrashLog();
    ASSERT_FALSE(ErrorReporter::InstallCrashDetector());   // creates the marker
    for (const Case &c : cases) {
        ape = c.ape;
        sender = {};
        dialogs.press(c.answer);
        EXPECT_TRUE(ErrorReporter::InstallCrashDetector());
        const MessageDialogRequest d = dialogs.last();
        EXPECT_EQ(d.title, "Glimmerlay");
        EXPECT_EQ(d.message, c.message);
        EXPECT_TRUE(d.explanation.startsWith(c.explanationStart)) << qPrintable(d.explanation);
        EXPECT_TRUE(d.explanation.endsWith(" If the application crashed please click on \"Send Report\" to send the crash report to Brightfen."));
        EXPECT_EQ(ScriptedDialogs::visibleCaptions(d), (QStringList{"Send Report", "Close Dialog"}));
        EXPECT_EQ(sender.calls, c.calls);
    }
    EXPECT_TRUE(QFile::exists(CrashDetector::markerPath()));
    EXPECT_TRUE(sender.field0.startsWith("##  ##  ##"));   // the header's warning banner
    EXPECT_TRUE(sender.field0.contains("This report was generated by the CrashDetection code"));
    EXPECT_EQ(sender.phpFormURL, GlobalApplicationSpecificProperties::URLSupportEmailServerAddress());
}

TEST_F(CrashDetectorFixture, CrashReportCarriesTheAdditionalInformationMarkers)
{
    const QString text = CrashDetector::crashReportText();
    EXPECT_TRUE(text.contains("\n\nThis report was generated by the CrashDetection code and the Crash Report has been attached.\n\n"
                              "Begin Additional Information:\n\nEnd Additional Information:\n\nHardware: "));
    EXPECT_TRUE(text.endsWith("\n\n"));
    ErrorReporterSettings s = ErrorReporter::Settings();
    s.AdditionalInformation.clear();
    ErrorReporter::SetSettings(s);
    EXPECT_FALSE(CrashDetector::crashReportText().contains("Additional Information"));
}
