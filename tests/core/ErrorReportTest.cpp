#include "core/ErrorReportExceptions.h"
#include "core/ErrorReportServices.h"
#include "core/ErrorReporter.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"
#include "platform/ApplicationQuit.h"
#include "platform/FunctionNotFoundException.h"
#include "platform/NilObjectException.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UrlOpener.h"
#include "platform/UserFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct FakeMachine : MachineInformation {
    bool ape = false, rosetta = false;
    bool IsAPEinstalled() override { return ape; }
    bool InRosetta() override { return rosetta; }
    QString MachineName() override { return "Model"; }
    QString CPUType() override { return "CPU"; }
    QString CPUSpeed() override { return "2 GHz"; }
    QString InstalledMemory() override { return "4 GB"; }
    QString QuickTimeInfo() override { return "Not Available"; }
    QString TimeZone() override { return "Europe/Berlin"; }
    QString OperatingSystem() override { return "Linux 6"; }
};

ErrorReportServices fakeServices(bool ape = false, bool rosetta = false)
{
    ErrorReportServices s;
    s.machineInformation = [=] {
        auto m = std::make_unique<FakeMachine>();
        m->ape = ape;
        m->rosetta = rosetta;
        return m;
    };
    s.newReportSender = [] { return static_cast<ReportSender *>(nullptr); };
    s.beep = [] {};
    return s;
}

// The live memory and object counts change from run to run: that line is checked by its form.
QString withoutUsage(QString text)
{
    static const QRegularExpression usage(R"(Usage: \d+(\.\d)? (Byte|KB|MB|GB|TB) \(-?\d+ objects\)\n)");
    EXPECT_TRUE(usage.match(text).hasMatch()) << qPrintable(text);
    return text.replace(usage, "Usage: *\n");
}

class FakeSender : public ReportSender {
public:
    QStringList calls;
    QString fields[4];
    void setEdtext(int i, const QString &t) override { fields[i] = t; }
    QString edtext(int i) const override { return fields[i]; }
    void addAttachment(const QString &path) override { calls << "attach " + path; }
    void FeedbackMode() override { calls << "feedback"; }
    void Show() override { calls << "show"; }
    void ShowModal() override { calls << "showModal"; }
    void Close() override { calls << "close"; }
};

const QString kFooter = "Hardware: Model, CPU, 2 GHz, 4 GB\nOS Version: Linux 6\nQuicktime: Not Available\nLocation: Europe/Berlin\n";

} // namespace

TEST(ErrorReport, MyFileSizeRows)
{
    struct Case {
        double size;
        const char *text;
    } cases[] = {
        {0, "0 Byte"}, {1023, "1023 Byte"}, {1024, "1 KB"}, {1048575, "1024 KB"},
        {1048576, "1 MB"}, {1073741824, "1.0 GB"}, {1610612736, "1.5 GB"}, {1099511627776.0, "1.0 TB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorReporter::MyFileSize(c.size), c.text) << c.size;
}

TEST(ErrorReport, HashDropsLeadingZerosOfEachByte)
{
    // MD5("") = d41d8cd98f00b204e9800998ecf8427e; 00, 04 and 09 lose a digit.
    EXPECT_EQ(ErrorReporter::MakeHash(""), "d41d8cd98f0b24e980998ecf8427e");
    EXPECT_EQ(ErrorReporter::MakeHash("").size(), 29);
    EXPECT_EQ(ErrorReporter::MakeHash("abc").size(), 31);
}

TEST(ErrorReport, ExceptionNamesByClass)
{
    struct Case {
        std::exception_ptr error;
        const char *name;
    } cases[] = {
        {std::make_exception_ptr(OutOfBoundsException("x")), "2 OutOfBoundsException {x}"},
        {std::make_exception_ptr(OutOfBoundsException("", 5)), "2 OutOfBoundsException (5)"},
        {std::make_exception_ptr(KeyNotFoundException("k", -3)), "7 KeyNotFoundException (-3) {k}"},
        {std::make_exception_ptr(IllegalCastException()), "6 illegalCastException"},
        {std::make_exception_ptr(NilObjectException("w")), "1 nilObjectException {nil object: w}"},
        {std::make_exception_ptr(FunctionNotFoundException("f", "l")), "13 FunctionNotFoundException {function not found: f in l}"},
        {std::make_exception_ptr(ThreadAlreadyRunningException()), "18 ThreadAlreadyRunningException"},
        {std::make_exception_ptr(std::out_of_range("r")), "2 OutOfBoundsException {r}"},
        {std::make_exception_ptr(std::bad_alloc()), "3 OutOfMemoryException {std::bad_alloc}"},
        {std::make_exception_ptr(RuntimeException()), "0 Unknown Exception"},
        {std::make_exception_ptr(42), "0 Unknown Exception"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorReporter::ExceptionName(ErrorReporter::DescribeException(c.error)), c.name);
}

TEST(ErrorReport, CommandLineShowsVersionStageAndProcessor)
{
    struct Case {
        int stage;
        bool rosetta;
        const char *ending;
    } cases[] = {
        {2, false, " (v2.1.3 4 B/2009.021 Mac PPC)"},
        {3, false, " (v2.1.3 4/2009.021 Mac PPC)"},
        {0, false, " (v2.1.3 4 D/2009.021 Mac PPC)"},
        {1, true, " (v2.1.3 4 A/2009.021 Mac Rosetta)"},
    };
    const ReportVersion saved = ErrorReporter::Version();
    for (const Case &c : cases) {
        ScopedErrorReportServices services(fakeServices(false, c.rosetta));
        ErrorReporter::SetVersion({2, 1, 3, 4, c.stage});
        const QString first = ErrorReporter::ReportHeader().section('\n', 0, 0);
        EXPECT_EQ(first, "Command: " + ErrorReporter::ExecutableName() + c.ending);
    }
    ErrorReporter::SetVersion(saved);
}

TEST(ErrorReport, HeaderWarnsOfTheExtensionFramework)
{
    ScopedErrorReportServices services(fakeServices(true));
    const QStringList lines = ErrorReporter::ReportHeader().split('\n');
    ASSERT_GE(lines.size(), 8);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lines[i].size(), 56) << i;
    EXPECT_EQ(lines[1], "#  unsanity haxies are dectected in the memory space  # ");
    EXPECT_EQ(lines[6], "");
    EXPECT_TRUE(lines[7].startsWith("Command: "));
}

TEST(ErrorReport, LayoutWithEverySection)
{
    ScopedErrorReportServices services(fakeServices());
    const ErrorReporterSettings saved = ErrorReporter::Settings();
    const ReportVersion savedVersion = ErrorReporter::Version();
    ErrorReporter::SetVersion({2, 1, 3, 4, 2});
    PartsOfQRXErrorHandler::PrepareErrorHandler("Input: 3 files");

    ExceptionDescription e;
    e.className = "2 OutOfBoundsException";
    e.message = "x";
    e.stack = {"Engine.Process", QString(300, 'a').prepend(QChar(7)), "Main"};
    DebugTrail trail;
    trail.entries = {{"App.Open", "Opening the application"}, {"Engine.Process", ""}, {"Engine.Save", "[none set]"}};
    trail.variables = {{"a", "1"}, {"b", "2"}};

    const ErrorReporter::Report r = ErrorReporter::BuildExceptionReport(e, trail);
    EXPECT_EQ(r.stackText, "Engine.Process\nMain\n");
    EXPECT_EQ(r.hash, ErrorReporter::MakeHash("Engine.Process\nMain\n"));
    const QString expected = "Command: " + ErrorReporter::ExecutableName() + " (v2.1.3 4 B"
                             "/2009.021 Mac PPC)\n"
                               "Usage: *\n"
                               "\n"
                               "Exception: 2 OutOfBoundsException {x}\n"
                               "#Stack Trace:\n"
                               "Engine.Process\n"
                               "Main\n"
                               "\n"
                               "#Debugging Info:\n"
                               "Engine.Save.[none set]\n"
                               "Engine.Process\n"
                               "App.Open.Opening the application\n"
                               "\n"
                               "#Variables\n"
                               "a = \"1\"b = \"2\"\n"
                               "#Additional Information:\n"
                               "Input: 3 files\n"
                               "\n"
                             + kFooter + "\n";
    EXPECT_EQ(withoutUsage(r.text), expected);
    ErrorReporter::SetSettings(saved);
    ErrorReporter::SetVersion(savedVersion);
}

TEST(ErrorReport, EmptySectionsAreLeftOut)
{
    ScopedErrorReportServices services(fakeServices());
    const ErrorReporterSettings saved = ErrorReporter::Settings();
    ErrorReporter::SetSettings({});
    const ErrorReporter::Report r = ErrorReporter::BuildExceptionReport({"0 Unknown Exception", 0, "", {}}, DebugTrail{});
    EXPECT_EQ(r.hash, ErrorReporter::MakeHash(""));
    EXPECT_TRUE(withoutUsage(r.text).endsWith("Usage: *\n\nException: 0 Unknown Exception\n#Stack Trace:\n\n" + kFooter + "\n"));
    ErrorReporter::SetSettings(saved);
}

TEST(ErrorReport, RecordDatingLineWithOffsetFromGmt)
{
    ErrorReporter::Report r;
    r.hash = "abc";
    r.text = "REPORT\n";
    struct Case {
        int offsetSeconds;
        const char *offset;
    } cases[] = {{3600, "+1.00"}, {-18000, "-5.00"}, {19800, "+5.50"}, {0, "+0.00"}};
    for (const Case &c : cases) {
        const QDateTime at(QDate(2009, 1, 21), QTime(8, 5, 3), QTimeZone(c.offsetSeconds));
        EXPECT_EQ(ErrorReporter::ReportRecord(r, at),
                  QString("## Error Report created and written to disk at 2009-01-21 08:05:03 (%1) ##\nErrorHASH: abc\n\nREPORT\n").arg(c.offset));
    }
}

TEST(ErrorReport, SafeToSendReportWithoutServerOffersMail)
{
    ScriptedDialogs dialogs;
    ScopedDialogService scopedDialogs(&dialogs);
    RecordingUrlOpener urls;
    ScopedUrlOpener scopedUrls(&urls);
    const ErrorReporterSettings saved = ErrorReporter::Settings();
    ErrorReporterSettings s;
    s.AppPublisher = "Brightfen";
    s.emailAddress = "help@example.org";
    ErrorReporter::SetSettings(s);

    FakeSender window;
    EXPECT_FALSE(ErrorReporter::SafeToSendReport(&window));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "Error Reporter Problem\r\rUnable to report the error because There is no Support Server "
                                      "configured\rPlease contact Brightfen using the following e-mail address help@example.org.");
    ASSERT_EQ(urls.opened().size(), 1);
    EXPECT_EQ(urls.opened()[0].scheme(), "mailto");
    EXPECT_EQ(urls.opened()[0].path(), "help@example.org");
    EXPECT_EQ(urls.opened()[0].query(QUrl::FullyDecoded), "subject=Error Report had a problem reporting an error.");
    EXPECT_TRUE(window.phpFormURL.isEmpty());

    s.phpScriptURL = "http://127.0.0.1/contactus/emailsupport.php";
    s.applicationID = "Glimmerlay";
    s.AppName = "Glimmerlay";
    ErrorReporter::SetSettings(s);
    EXPECT_TRUE(ErrorReporter::SafeToSendReport(&window));
    EXPECT_EQ(window.phpFormURL, s.phpScriptURL);
    EXPECT_EQ(window.applicationID, "Glimmerlay");
    EXPECT_EQ(window.Publisher, "Brightfen");
    EXPECT_EQ(window.AppName, "Glimmerlay");
    EXPECT_EQ(dialogs.count(), 1);
    ErrorReporter::SetSettings(saved);
}

namespace {

// An unhandled exception with a scripted answer, in a temporary home.
struct UnhandledFixture : ::testing::Test {
    TempHome home;
    ScriptedDialogs dialogs;
    ScopedDialogService scopedDialogs{&dialogs};
    FakeSender *sender = new FakeSender;
    ScopedErrorReportServices services{[this] {
        ErrorReportServices s = fakeServices();
        s.newReportSender = [this] { return sender; };
        return s;
    }()};
    ErrorReporterSettings saved = ErrorReporter::Settings();
    int quitCode = -1;

    UnhandledFixture()
    {
        PartsOfQRXErrorHandler::PrepareErrorHandler("summary");
        ApplicationQuit::reset();
        ApplicationQuit::setHandler([this](int code) { quitCode = code; });
    }
    ~UnhandledFixture() override
    {
        ApplicationQuit::setHandler({});
        ApplicationQuit::reset();
        ErrorReporter::SetSettings(saved);
        delete sender;
    }
    QString reportFile() const
    {
        QFile f(QDir(UserFolders::desktop()).filePath("Glimmerlay Error Report.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(UnhandledFixture, CloseDialogWritesTheRecordAndClosesTheWindowUnshown)
{
    dialogs.press(DialogButton::Cancel);
    ErrorReporter::HandleExceptionError(std::make_exception_ptr(OutOfBoundsException("x")));

    ASSERT_EQ(dialogs.count(), 1);
    const MessageDialogRequest alert = dialogs.last();
    EXPECT_EQ(alert.icon, 1);
    EXPECT_EQ(alert.title, "Glimmerlay");
    EXPECT_EQ(alert.message, "Glimmerlay ERROR");
    EXPECT_EQ(alert.explanation, "Glimmerlay encountered an error. Please send this error report to Brightfen along with an "
                                 "explanation of what you were doing at the time the error occurred.");
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(alert), (QStringList{"Send Report", "Close Dialog", "Quit Glimmerlay"}));

    const QString file = reportFile();
    EXPECT_TRUE(file.startsWith("## Error Report created and written to disk at "));
    EXPECT_TRUE(file.contains("\nErrorHASH: " + sender->MIERTERRORHASH + "\n\n"));
    EXPECT_TRUE(file.endsWith(sender->edtext(0)));
    EXPECT_TRUE(sender->edtext(0).contains("Exception: 2 OutOfBoundsException {x}\n"));
    EXPECT_TRUE(sender->edtext(0).contains("#Additional Information:\nsummary\n\n"));
    EXPECT_EQ(sender->phpFormURL, GlobalApplicationSpecificProperties::URLSupportEmailServerAddress());
    EXPECT_EQ(sender->calls, QStringList{"close"});
    EXPECT_EQ(quitCode, -1);
}

TEST_F(UnhandledFixture, SendReportShowsTheWindowModallyAndQuitQuits)
{
    dialogs.press(DialogButton::Action);
    ErrorReporter::HandleExceptionError(std::make_exception_ptr(std::runtime_error("one")));
    EXPECT_EQ(sender->calls, QStringList{"showModal"});

    dialogs.press(DialogButton::Alternate);
    ErrorReporter::HandleExceptionError(std::make_exception_ptr(std::runtime_error("two")));
    EXPECT_EQ(quitCode, 0);

    // Two exceptions, two records in the same file.
    const QString file = reportFile();
    EXPECT_EQ(file.count("## Error Report created and written to disk at "), 2);
    EXPECT_EQ(file.count("ErrorHASH: "), 2);
    EXPECT_LT(file.indexOf("{one}"), file.indexOf("{two}"));
}

TEST_F(UnhandledFixture, TranslatedQuitCaptionWithoutPlaceholderIsShownAsItIs)
{
    LocalizedTable::install({{"ErrorReporter.QuitCaption", "Beenden"}});
    dialogs.press(DialogButton::Cancel);
    ErrorReporter::HandleExceptionError(std::make_exception_ptr(std::runtime_error("x")));
    LocalizedTable::clear();
    EXPECT_EQ(dialogs.last().alternateCaption, "Beenden");
}
