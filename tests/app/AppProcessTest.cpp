#include "core/CrashDetector.h"
#include "core/PartsOfQRX.h"
#include "core/SingleInstance.h"
#include "engine/WatermarkingClass.h"
#include "sets/WatermarkSetObject.h"
#include "platform/CFPreferences.h"
#include "platform/SystemFonts.h"
#include "platform/UserFolders.h"
#include "update/Movanto.h"
#include "TestSupport.h"
#include "../update/FeedServer.h"
#include "../update/InstallTree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Marks the built application's offer to install itself as declined, as a
// user who pressed "Don't Ask Again" has it.
void declineInstallerOffer()
{
    const QString identifier = QStringLiteral("com.brightfen.Glimmerlay");
    CFPreferences::SetAppValue(Movanto::CreateVersionKey(identifier, {GLM_VERSION_MAJOR, GLM_VERSION_MINOR, GLM_VERSION_BUG, 0}),
                               QStringLiteral("True"), identifier);
}

// The real application, started offscreen in a temporary home. The built
// application folder would offer to install itself first; that offer is declined.
class AppRun {
public:
    explicit AppRun(const QString &program = QStringLiteral(GLM_APP_EXE), const QStringList &args = {},
                    const QString &display = QString(), bool offerInstaller = false)
    {
        if (!offerInstaller)
            declineInstallerOffer();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", display);
        }
        // A crash here is the point of the test; the sanitizers need not report it.
        env.insert("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:handle_abort=0:allow_user_segv_handler=1");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, args);
        m_process.waitForStarted();
    }
    ~AppRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    void signal(int sig) { ::kill(pid_t(m_process.processId()), sig); }
    qint64 pid() const { return m_process.processId(); }
    bool waitForFinished() { return m_process.waitForFinished(60000); }
    bool running() const { return m_process.state() == QProcess::Running; }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }

private:
    QProcess m_process;
};

bool waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Preferences of a user who has accepted the first-run warning and has the
// sample sets, so a start goes straight to the main window.
void writeAcceptedPreferences()
{
    WatermarkingClass engine;
    engine.seenWarningDialog = true;
    engine.InstalledSampleSet = true;
    engine.disableAutoCheck = true;
    engine.SavePreferences();
}

// A virtual screen for the real window and its keyboard; none without the tools.
class VirtualScreen {
public:
    VirtualScreen()
    {
        if (!haveTool("Xvfb") || !haveTool("xdotool"))
            return;
        for (int n = 91; n < 99 && !m_ok; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_display = QStringLiteral(":%1").arg(n);
            // -noreset: the server would otherwise reset when the probe below
            // disconnects, refusing the application's connection meanwhile.
            m_server.start("Xvfb", {m_display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
            m_ok = m_server.waitForStarted() && waitFor([&] { return xdotool({"getdisplaygeometry"}).ok; });
        }
    }
    ~VirtualScreen()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }
    bool ok() const { return m_ok; }
    QString display() const { return m_display; }
    // A picture of the whole screen, for a person to look at.
    void saveScreen(const QString &png) const
    {
        if (!haveTool("import"))
            return;
        QProcess shot;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        shot.setProcessEnvironment(env);
        shot.start("import", {"-window", "root", png});
        shot.waitForFinished(10000);
    }

    struct Result {
        bool ok;
        QString out;
    };
    Result xdotool(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        const bool done = p.waitForFinished(10000);
        return {done && p.exitCode() == 0, QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
    }

private:
    QProcess m_server;
    QString m_display;
    bool m_ok = false;
};

// A picture set of a red block, saved, in the engine's library.
WatermarkSetPtr addRedBlockSet(const TempHome &home, WatermarkingClass &engine)
{
    const QString mark = home.file("mark.png");
    QImage block(300, 200, QImage::Format_RGB32);
    block.fill(Qt::red);
    block.save(mark);
    auto set = std::make_shared<WatermarkSetObject>();
    set->Name = "Red block";
    set->PictureFile = FolderItem(mark);
    set->Mode = 1;
    set->Location = 4;
    set->Save();
    engine.myWatermarkSets.push_back(set);
    return set;
}

// A user whose preferences name an output folder and the set that setInUse
// gives the engine in use.
void writeBatchPreferences(const QString &out, const std::function<WatermarkSetPtr(WatermarkingClass &)> &setInUse)
{
    // Folders found for an earlier test's home are not this one's.
    PartsOfQRX::ResetFolderCaches();
    QDir().mkpath(UserFolders::documents());
    QDir().mkpath(out);
    WatermarkingClass engine;
    const WatermarkSetPtr set = setInUse(engine);
    ASSERT_TRUE(set);
    engine.ApplyStartupDefaults();
    engine.seenWarningDialog = true;
    engine.InstalledSampleSet = true;
    engine.disableAutoCheck = true;
    engine.outputfolderMain = out;
    engine.CurrentWatermark = set;
    engine.SavePreferences();
}

// The visible windows of the run, by id.
QStringList visibleWindows(const VirtualScreen &screen, const AppRun &run)
{
    return screen.xdotool({"search", "--onlyvisible", "--pid", QString::number(run.pid()), "--name", "."})
        .out.split('\n', Qt::SkipEmptyParts);
}

// Waits for the main window of the run; its id, or empty.
QString mainWindowOf(const VirtualScreen &screen, const AppRun &run)
{
    QString window;
    waitFor([&] {
        window = screen.xdotool({"search", "--onlyvisible", "--pid", QString::number(run.pid()), "--name", "^Glimmerlay$"}).out;
        return !window.isEmpty();
    });
    return window.split('\n').first();
}

// Starts the application with three photos and the set that setInUse gives
// the engine in use, and presses the start-processing key: all three are
// processed into the output folder "out" of the home, and no window but the
// main window appears.
void processThreePhotosWithTheKey(const VirtualScreen &screen, const TempHome &home,
                                  const std::function<WatermarkSetPtr(WatermarkingClass &)> &setInUse,
                                  const QStringList &photos, const QString &picture)
{
    const QString out = home.file("out");
    writeBatchPreferences(out, setInUse);
    AppRun run(QStringLiteral(GLM_APP_EXE), photos, screen.display());
    const QString window = mainWindowOf(screen, run);
    ASSERT_FALSE(window.isEmpty());
    // Nothing is processed before the user asks.
    QThread::msleep(500);
    EXPECT_TRUE(QDir(out).isEmpty());
    // No window manager here: the window takes the keyboard focus itself, and the key goes to it.
    screen.xdotool({"windowfocus", "--sync", window});
    screen.xdotool({"key", "--clearmodifiers", "ctrl+r"});
    EXPECT_TRUE(waitFor([&] { return QDir(out).entryList(QDir::Files).size() == 3; }))
        << qPrintable(QDir(out).entryList(QDir::Files).join(", "));
    QThread::msleep(500);
    QStringList expected;
    for (const QString &photo : photos)
        expected << QFileInfo(photo).completeBaseName() + "wtmk.jpg";
    EXPECT_EQ(QDir(out).entryList(QDir::Files), expected);
    screen.saveScreen(testOutputPath(picture));
    // No question was left on the screen, titled or not: the only window of the run is the main window.
    const QStringList windows =
        screen.xdotool({"search", "--onlyvisible", "--pid", QString::number(run.pid())}).out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(windows, QStringList{window});
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForFinished());
}

} // namespace

TEST(AppProcess, PhotosOnTheCommandLineAreProcessedWithTheStartProcessingKey)
{
    VirtualScreen screen;
    if (!screen.ok())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    TempHome home;
    processThreePhotosWithTheKey(
        screen, home,
        [&](WatermarkingClass &engine) { return addRedBlockSet(home, engine); },
        {testDataPath("photos/cameras/Canon_40D.jpg"), testDataPath("photos/cameras/Nikon_D70.jpg"),
         testDataPath("photos/cameras/Pentax_K10D.jpg")},
        "app-start-processing-key.png");
}

TEST(AppProcess, ADuplicateOutputIsAskedAboutInTheEnginesOwnDialogAndItsKeysAnswer)
{
    VirtualScreen screen;
    if (!screen.ok())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    TempHome home;
    const QString out = home.file("out");
    writeBatchPreferences(out, [&](WatermarkingClass &engine) { return addRedBlockSet(home, engine); });
    // Both outputs are there already, from an earlier run.
    for (const char *name : {"Canon_40Dwtmk.jpg", "Nikon_D70wtmk.jpg"})
        ASSERT_TRUE(writeFileBytes(out + "/" + name, "earlier output"));
    const QStringList photos = {testDataPath("photos/cameras/Canon_40D.jpg"), testDataPath("photos/cameras/Nikon_D70.jpg")};
    AppRun run(QStringLiteral(GLM_APP_EXE), photos, screen.display());
    const QString window = mainWindowOf(screen, run);
    ASSERT_FALSE(window.isEmpty());
    screen.xdotool({"windowfocus", "--sync", window});
    screen.xdotool({"key", "--clearmodifiers", "ctrl+r"});

    // The question comes up in a window of its own beside the main window.
    QString question;
    ASSERT_TRUE(waitFor([&] {
        for (const QString &id : visibleWindows(screen, run))
            if (id != window)
                question = id;
        return !question.isEmpty();
    }));
    QThread::msleep(300);
    screen.saveScreen(testOutputPath("app-duplicate-question.png"));
    // Never narrower than the engine's dialog is laid out.
    const QString geometry = screen.xdotool({"getwindowgeometry", "--shell", question}).out;
    const qsizetype at = geometry.indexOf("WIDTH=");
    EXPECT_GE(at < 0 ? 0 : geometry.mid(at + 6).section('\n', 0, 0).toInt(), 450) << qPrintable(geometry);
    // "A" ticks "Apply to all duplicate images", "O" presses "Overwrite": one answer for both files.
    screen.xdotool({"windowfocus", "--sync", question});
    screen.xdotool({"key", "--clearmodifiers", "a"});
    screen.xdotool({"key", "--clearmodifiers", "o"});
    EXPECT_TRUE(waitFor([&] {
        return readFileBytes(out + "/Canon_40Dwtmk.jpg").startsWith("\xFF\xD8")
               && readFileBytes(out + "/Nikon_D70wtmk.jpg").startsWith("\xFF\xD8");
    }));
    QThread::msleep(500);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"Canon_40Dwtmk.jpg", "Nikon_D70wtmk.jpg"}));
    EXPECT_EQ(visibleWindows(screen, run), QStringList{window});
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForFinished());
}

TEST(AppProcess, TheSampleCopyrightNoticeSetProcessesThreePhotosWithoutAQuestion)
{
    VirtualScreen screen;
    if (!screen.ok())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    TempHome home;
    // Photos large enough for the notice at its share of the picture.
    const QStringList photos = {testDataPath("photos/gps/DSCN0010.jpg"), testDataPath("photos/gps/DSCN0012.jpg"),
                                testDataPath("photos/gps/DSCN0021.jpg")};
    processThreePhotosWithTheKey(
        screen, home,
        [](WatermarkingClass &engine) {
            // The sample set as the first start installs it; its text is set in Helvetica.
            WatermarkSetPtr notice;
            if (engine.ExtractWatermarkBundle(QStringLiteral(GLM_RESOURCES_DIR "/sample-watermarks.glsb"), true) > 0)
                for (const WatermarkSetPtr &set : engine.myWatermarkSets)
                    if (set && set->Name == "Copyright Notice")
                        notice = set;
            return notice;
        },
        photos, "app-copyright-notice-processing.png");
    // Where the font system has no equivalent of Helvetica, one line says so.
    const QString log = readAll(QDir(UserFolders::logs()).filePath("Glimmerlay.log"));
    EXPECT_EQ(log.count("The font \"Helvetica\" is not installed"), SystemFonts::hasFamily("Helvetica") ? 0 : 1)
        << qPrintable(log);
}

TEST(AppProcess, DocumentsOnTheCommandLineAreOpenedAfterStartUp)
{
    TempHome home;
    QDir().mkpath(UserFolders::documents());
    writeAcceptedPreferences();
    const QString watermark = home.file("Evening.glmy");
    QFile f(watermark);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString placed = UserFolders::preferences() + "/com.brightfen.Glimmerlay.sets/Evening.glmy";

    AppRun run(QStringLiteral(GLM_APP_EXE), {watermark});
    EXPECT_TRUE(waitFor([&] { return QFile::exists(placed); }));
    EXPECT_FALSE(QFile::exists(watermark));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForFinished());
}

TEST(AppProcess, ALaterLaunchHandsItsDocumentsToTheRunningApplicationAndEnds)
{
    TempHome home;
    QDir().mkpath(UserFolders::documents());
    writeAcceptedPreferences();
    const QString watermark = home.file("Evening.glmy");
    ASSERT_TRUE(writeFileBytes(watermark, QByteArray()));
    const QString placed = UserFolders::preferences() + "/com.brightfen.Glimmerlay.sets/Evening.glmy";
    const QString socket = SingleInstance::defaultSocketPath();

    AppRun first;
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(socket); }));
    {
        AppRun later(QStringLiteral(GLM_APP_EXE), {watermark});
        ASSERT_TRUE(later.waitForFinished());
        EXPECT_EQ(later.exitCode(), 0);
    }
    // The running application opened it: a watermark file moves into its sets.
    EXPECT_TRUE(waitFor([&] { return QFile::exists(placed); }));
    EXPECT_FALSE(QFile::exists(watermark));
    EXPECT_TRUE(first.running());

    first.signal(SIGTERM);
    ASSERT_TRUE(first.waitForFinished());
    EXPECT_FALSE(QFileInfo::exists(socket));
}

TEST(AppProcess, KilledRunIsDetectedAtTheNextStartAndANormalQuitClearsIt)
{
    TempHome home;
    QDir().mkpath(UserFolders::documents());
    QDir().mkpath(UserFolders::desktop());
    const QString marker = QDir(UserFolders::documents()).filePath("Glimmerlay.crashdector");
    const QString diagnostic = QDir(UserFolders::desktop()).filePath("Glimmerlay.log");
    writeAcceptedPreferences();

    {
        AppRun first;
        ASSERT_TRUE(waitFor([&] { return QFile::exists(marker); }));
        first.signal(SIGKILL);
        first.waitForFinished();
    }
    EXPECT_TRUE(QFile::exists(marker));
    // Its socket is left behind too; the next start cleans it and runs.
    EXPECT_TRUE(QFileInfo::exists(SingleInstance::defaultSocketPath()));

    {
        // The crash path: diagnostic logging is on for this run.
        AppRun second;
        ASSERT_TRUE(waitFor([&] { return readAll(diagnostic).contains("Removed App.Open"); }));
        second.signal(SIGTERM);
        ASSERT_TRUE(second.waitForFinished());
    }
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(QFile::exists(UserFolders::logs()));   // the application log's folder

    const QString before = readAll(diagnostic);
    {
        // After a normal quit: no crash, logging stays off.
        AppRun third;
        ASSERT_TRUE(waitFor([&] { return QFile::exists(marker); }));
        third.signal(SIGTERM);
        ASSERT_TRUE(third.waitForFinished());
    }
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(readAll(diagnostic), before);
}

TEST(AppProcess, FatalSignalWritesTheTrailToTheCrashLog)
{
    struct Case {
        const char *arg;
        const char *signal;
    } cases[] = {{"segv", "SIGSEGV"}, {"abort", "SIGABRT"}};
    for (const Case &c : cases) {
        TempHome home;
        QDir().mkpath(UserFolders::documents());
        {
            AppRun probe(QStringLiteral(GLM_CRASH_PROBE), {c.arg});
            ASSERT_TRUE(probe.waitForFinished());
        }
        const QString log = readAll(QDir(UserFolders::logs()).filePath("CrashReporter/glm_crash_probe.crash.log"));
        EXPECT_TRUE(log.contains(QString("Glimmerlay crashed: %1").arg(c.signal))) << qPrintable(log);
        EXPECT_TRUE(log.contains("Debug points of the crashed thread (innermost first):\n  Probe.Crash.about to fault\n")) << qPrintable(log);
        EXPECT_TRUE(log.contains("Backtrace:\n"));
        EXPECT_TRUE(QFile::exists(QDir(UserFolders::documents()).filePath("Glimmerlay.crashdector")));
    }
}

TEST(AppProcess, OptionsChangedInTheWindowComeBackAfterAQuitAndRestart)
{
    VirtualScreen screen;
    if (!screen.ok())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    TempHome home;
    QDir().mkpath(UserFolders::documents());
    writeAcceptedPreferences();
    auto stored = [] {
        PartsOfQRX::ResetFolderCaches();
        auto e = std::make_unique<WatermarkingClass>();
        e->Hooks.displayWarning = [] { return true; };
        e->LoadPreferences();
        return e;
    };
    // Starts the application and waits for its window; its height, or 0.
    auto start = [&](std::unique_ptr<AppRun> &run, QString &window) {
        run = std::make_unique<AppRun>(QStringLiteral(GLM_APP_EXE), QStringList(), screen.display());
        EXPECT_TRUE(waitFor([&] {
            window = screen.xdotool({"search", "--onlyvisible", "--pid", QString::number(run->pid()), "--name", "^Glimmerlay$"}).out;
            return !window.isEmpty();
        }));
        window = window.split('\n').first();
        screen.xdotool({"windowfocus", "--sync", window});
        QThread::msleep(300);
        const QString geometry = screen.xdotool({"getwindowgeometry", window}).out;
        const qsizetype x = geometry.lastIndexOf('x');
        return x < 0 ? 0 : geometry.mid(x + 1).trimmed().toInt();
    };
    // A click at a point of the window, as its own pictures show it.
    auto click = [&](const QString &window, int x, int y) {
        screen.xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
        QThread::msleep(200);
    };

    std::unique_ptr<AppRun> run;
    QString window;
    const int unfolded = start(run, window);
    ASSERT_GT(unfolded, 0);
    click(window, 61, 327);      // "Watermark the images" off
    click(window, 194, 45);      // the Resizing panel
    click(window, 300, 163);     // the width field
    screen.xdotool({"key", "--clearmodifiers", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    screen.xdotool({"type", "1500"});
    screen.xdotool({"key", "--clearmodifiers", "ctrl+t"});   // fold the Common Tasks
    EXPECT_TRUE(waitFor([&] {
        auto e = stored();
        return !e->WatermarkUse && e->ResizeWidth == 1500 && e->ControlsHidden;
    }));
    run->signal(SIGTERM);
    ASSERT_TRUE(run->waitForFinished());

    // The next start shows them: the window opens folded, the field holds 1500.
    const int folded = start(run, window);
    EXPECT_GT(folded, 0);
    EXPECT_LT(folded, unfolded);
    screen.saveScreen(testOutputPath("app-options-after-restart.png"));
    click(window, 194, 45);
    click(window, 300, 163);
    screen.xdotool({"key", "--clearmodifiers", "End"});
    screen.xdotool({"type", "7"});
    EXPECT_TRUE(waitFor([&] { return stored()->ResizeWidth == 15007; })) << stored()->ResizeWidth;
    run->signal(SIGTERM);
    ASSERT_TRUE(run->waitForFinished());
    const auto last = stored();
    EXPECT_FALSE(last->WatermarkUse);
    EXPECT_TRUE(last->ControlsHidden);
}

TEST(AppProcess, StartUpCheckOpensTheUpdateWindowWhenTheFeedIsNewer)
{
    VirtualScreen screen;
    if (!screen.ok())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    TempHome home;
    QDir().mkpath(UserFolders::documents());
    {
        WatermarkingClass engine;
        engine.seenWarningDialog = true;
        engine.InstalledSampleSet = true;
        engine.disableAutoCheck = false;
        engine.SavePreferences();
    }
    FeedServer server;
    server.replies["/feed.xml"] = {200, kPlistHead + "<plist version=\"1.0\"><dict>"
                                        "<key>Name</key><string>Glimmerlay</string><key>Version</key><string>99.0.0</string>"
                                        "<key>Download_URL</key><string>https://example.org/g.dmg</string>"
                                        "<key>Release_Notes</key><string>Better.</string>"
                                        "<key>Release_Date</key><string>20260102</string></dict></plist>", {}};
    CFPreferences::SetAppValue("UpdateFeedAddress", server.url("/feed.xml"), "com.brightfen.Glimmerlay");

    AppRun run(QStringLiteral(GLM_APP_EXE), {}, screen.display());
    // The feed is served from this process: its loop turns while waiting.
    const auto windows = [&] {
        return screen.xdotool({"search", "--onlyvisible", "--pid", QString::number(run.pid()), "--name", "^Glimmerlay$"})
            .out.split('\n', Qt::SkipEmptyParts);
    };
    QDeadlineTimer deadline(60000);
    while (windows().size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    const QStringList shown = windows();
    ASSERT_EQ(shown.size(), 2) << "the main window and the update window";
    EXPECT_EQ(server.requested, QList<QByteArray>{"/feed.xml"});
    int updateWindows = 0;
    for (const QString &id : shown)
        // The update window, collapsed to its row of buttons.
        if (screen.xdotool({"getwindowgeometry", "--shell", id}).out.contains("WIDTH=500\nHEIGHT=122"))
            ++updateWindows;
    EXPECT_EQ(updateWindows, 1);
    screen.saveScreen(testOutputPath("app-start-update-window.png"));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForFinished());
}

TEST(AppProcess, BuiltApplicationFolderIsOfferedForInstallingAndNotNowGoesOn)
{
    VirtualScreen screen;
    if (!screen.ok())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    TempHome home;
    QDir().mkpath(UserFolders::documents());
    writeAcceptedPreferences();
    AppRun run(QStringLiteral(GLM_APP_EXE), {}, screen.display(), true);
    const auto visible = [&](const QString &name) {
        return screen.xdotool({"search", "--onlyvisible", "--pid", QString::number(run.pid()), "--name", name})
            .out.split('\n', Qt::SkipEmptyParts);
    };
    // Before the main window: the offer alone.
    QStringList shown;
    ASSERT_TRUE(waitFor([&] { return !(shown = visible(".")).isEmpty(); }));
    QThread::msleep(300);
    shown = visible(".");
    ASSERT_EQ(shown.size(), 1);
    const QString offer = shown.first();
    EXPECT_TRUE(screen.xdotool({"getwindowgeometry", "--shell", offer}).out.contains("WIDTH=500"));
    screen.saveScreen(testOutputPath("app-start-installer-offer.png"));
    screen.xdotool({"windowfocus", "--sync", offer});
    screen.xdotool({"key", "--clearmodifiers", "Escape"});
    // "Not Now": the main window follows, the offer is gone.
    EXPECT_TRUE(waitFor([&] {
        shown = visible(".");
        return shown.size() == 1 && shown.first() != offer;
    }));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForFinished());
}

TEST(AppProcess, InstallPutsTheBuiltFolderWhereTheInstallScriptDoesAndStartsTheInstalledCopy)
{
    VirtualScreen screen;
    if (!screen.ok())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    TempHome home;
    QDir().mkpath(UserFolders::documents());
    writeAcceptedPreferences();
    const QString prefix = home.file(".local");
    const QString installed = prefix + "/lib/glimmerlay/Glimmerlay.app/Glimmerlay";
    const auto visible = [&](qint64 pid, const QString &name) {
        return screen.xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name", name})
            .out.split('\n', Qt::SkipEmptyParts);
    };
    {
        AppRun run(QStringLiteral(GLM_APP_EXE), {}, screen.display(), true);
        QStringList shown;
        ASSERT_TRUE(waitFor([&] { return !(shown = visible(run.pid(), ".")).isEmpty(); }));
        QThread::msleep(300);
        screen.saveScreen(testOutputPath("app-install-offer.png"));
        screen.xdotool({"windowfocus", "--sync", visible(run.pid(), ".").first()});
        screen.xdotool({"key", "--clearmodifiers", "Return"});
        // "Install": this run ends once the installed copy runs in its place.
        ASSERT_TRUE(run.waitForFinished());
        EXPECT_EQ(run.exitCode(), 0);
    }
    // The installed copy is a process of its own, and it offers nothing: its main window comes first.
    qint64 second = 0;
    // Ended whatever the outcome: it was started by the run above, not by the test.
    const std::unique_ptr<qint64, void (*)(qint64 *)> endSecond(&second, [](qint64 *pid) {
        if (*pid)
            ::kill(pid_t(*pid), SIGTERM);
    });
    ASSERT_TRUE(waitFor([&] {
        for (const QString &pid : QDir("/proc").entryList(QDir::Dirs))
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == installed)
                second = pid.toLongLong();
        return second != 0;
    }));
    QString window;
    EXPECT_TRUE(waitFor([&] {
        const QStringList main = visible(second, "^Glimmerlay$");
        window = main.value(0);
        return !main.isEmpty();
    }));
    QThread::msleep(300);
    EXPECT_EQ(visible(second, "."), QStringList{window});
    screen.saveScreen(testOutputPath("app-installed-copy-started.png"));
    ::kill(pid_t(second), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(second)); }));
    second = 0;
    // A copy in a build folder is not moved to the Trash.
    EXPECT_TRUE(QFileInfo::exists(GLM_APP_EXE));

    // The install script, from the same build into another home, makes the same files.
    QTemporaryDir other;
    QDir().mkpath(other.filePath(".local/share"));
    QDir().mkpath(other.filePath(".local/state"));
    const QString scriptPrefix = other.filePath(".local");
    ASSERT_EQ(runInstallScript(GLM_SOURCE_DIR, {"--build-dir", GLM_BUILD_DIR, scriptPrefix}, other.path()), QString());
    const auto installedParts = [](const QString &root) {
        QMap<QString, QString> parts;
        const QMap<QString, QString> tree = installTree(root);
        for (auto it = tree.begin(); it != tree.end(); ++it)
            for (const char *part : {"/bin", "/lib", "/share/applications", "/share/icons", "/share/mime"})
                if (it.key() == part || it.key().startsWith(QString(part) + '/'))
                    parts.insert(it.key(), it.value());
        return parts;
    };
    const QMap<QString, QString> ours = installedParts(prefix), script = installedParts(scriptPrefix);
    EXPECT_GT(script.size(), 30);
    EXPECT_TRUE(script.contains("/share/mime/mime.cache") || !haveTool("update-mime-database"));
    EXPECT_EQ(ours.keys(), script.keys());
    for (auto it = script.begin(); it != script.end(); ++it)
        EXPECT_EQ(ours.value(it.key()), it.value()) << qPrintable(it.key());
    EXPECT_EQ(manifestLines(prefix), manifestLines(scriptPrefix));
}

TEST(AppProcess, DecliningTheFirstRunWarningLeavesThePreferencesAsTheyWere)
{
    VirtualScreen screen;
    if (!screen.ok())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    for (const bool existing : {true, false}) {
        TempHome home;
        QDir().mkpath(UserFolders::documents());
        const QString preferences = UserFolders::preferences() + "/com.Brightfen.Glimmerlay3.prefs";
        QByteArray before;
        if (existing) {
            // A user who has IPTC values to embed but has never agreed to the warning.
            WatermarkingClass engine;
            engine.IPTCEmbed = true;
            engine.IPTCvalues = IPTCDictionary{{"80", "Jane Photographer"}};
            engine.SavePreferences();
            before = readFileBytes(preferences);
            ASSERT_TRUE(before.contains("Jane Photographer"));
        }
        AppRun run(QStringLiteral(GLM_APP_EXE), {}, screen.display());
        // The warning is the run's only window; it has no title.
        QString warning;
        ASSERT_TRUE(waitFor([&] {
            warning = screen.xdotool({"search", "--onlyvisible", "--pid", QString::number(run.pid())}).out;
            return !warning.isEmpty();
        }));
        warning = warning.split('\n').first();
        screen.saveScreen(testOutputPath(QStringLiteral("app-first-run-warning-%1.png").arg(existing ? "existing" : "fresh")));
        screen.xdotool({"windowfocus", "--sync", warning});
        screen.xdotool({"key", "--clearmodifiers", "Escape"});
        ASSERT_TRUE(run.waitForFinished());
        EXPECT_EQ(run.exitCode(), 0);
        if (existing)
            EXPECT_EQ(readFileBytes(preferences), before);
        else
            EXPECT_FALSE(QFile::exists(preferences));
    }
}

TEST(AppProcess, ACrashIsLoggedUnderTheApplicationsNameAndNoticedWithoutADocumentsFolder)
{
    TempHome home;
    writeAcceptedPreferences();
    ASSERT_FALSE(QFile::exists(UserFolders::documents()));
    const QString marker = QDir(UserFolders::logs()).filePath("Glimmerlay.crashdector");
    {
        AppRun run;
        ASSERT_TRUE(waitFor([&] { return QFile::exists(marker); }));
        run.signal(SIGSEGV);
        run.waitForFinished();
    }
    const QString log = readAll(QDir(UserFolders::logs()).filePath("CrashReporter/Glimmerlay.crash.log"));
    EXPECT_TRUE(log.contains("\nGlimmerlay crashed: SIGSEGV (11)\n")) << qPrintable(log);
    // The marker stays for the next start to find.
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(UserFolders::documents()));
}
