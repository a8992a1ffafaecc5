#include "core/CrashDetector.h"
#include "core/PartsOfQRX.h"
#include "core/SingleInstance.h"
#include "engine/WatermarkingClass.h"
#include "platform/UserFolders.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

// The real application, started offscreen in a temporary home.
class AppRun {
public:
    explicit AppRun(const QString &program = QStringLiteral(GLM_APP_EXE), const QStringList &args = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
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

} // namespace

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
