#include "app/App.h"
#include "app/AppWindows.h"
#include "engine/WatermarkingClass.h"
#include "core/AppLog.h"
#include "core/ErrorReportExceptions.h"
#include "core/ErrorReportServices.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UserFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// An object whose event handler fails, as a window's handler might.
class FailingHandler : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        DebugPoint dp("FailingHandler", "event", "reading the list");
        throw OutOfBoundsException("index 7");
    }
};

struct UnhandledInApp : ::testing::Test {
    TempHome home;
    ScriptedDialogs dialogs;
    ScopedDialogService scoped{&dialogs};

    QString reportFile() const
    {
        QFile f(QDir(UserFolders::desktop()).filePath("Glimmerlay Error Report.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(UnhandledInApp, ExceptionInAnEventHandlerIsReportedAndTheApplicationCarriesOn)
{
    {
        // The summary current at the moment of the failure: what the window shows.
        const QSignalBlocker quiet(v3MainWindow()->edtext(3));
        v3MainWindow()->edtext(3)->setText("-at-failure");
    }
    dialogs.press(DialogButton::Cancel);
    FailingHandler target;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&target, &event);   // returns: the application is still running

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(dialogs.last()), (QStringList{"Send Report", "Close Dialog", "Quit Glimmerlay"}));
    EXPECT_EQ(dialogs.last().message, "Glimmerlay ERROR");
    const QString report = reportFile();
    EXPECT_TRUE(report.startsWith("## Error Report created and written to disk at "));
    EXPECT_TRUE(report.contains("Exception: 2 OutOfBoundsException {index 7}\n"));
    EXPECT_TRUE(report.contains("#Debugging Info:\nFailingHandler.event.reading the list\n"));
    EXPECT_TRUE(report.contains("\nIn: 0 items\nOut: 0 items\n"));
    EXPECT_TRUE(report.contains("\nImage Extension: -at-failure\n"));
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    ErrorReporter::Remove("FailingHandler", "event");
    AppWindows::reset();
}

TEST_F(UnhandledInApp, ExceptionInAThreadIsReportedOnTheGuiThreadWithTheThreadsTrail)
{
    dialogs.press(DialogButton::Cancel);
    QThread *worker = QThread::create([] {
        ErrorReporter::RunGuarded([] {
            DebugPoint dp("WatermarkingClass", "Run", "image 3 of 9");
            ErrorReporter::TemporaryVariableAdd("File", "/photos/3.jpg");
            throw std::runtime_error("decoder failed");
        });
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    delete worker;

    ASSERT_EQ(dialogs.count(), 1);
    const QString report = reportFile();
    EXPECT_TRUE(report.contains("Exception: 0 Unknown Exception {decoder failed}\n"));
    EXPECT_TRUE(report.contains("#Debugging Info:\nWatermarkingClass.Run.image 3 of 9\n"));
    EXPECT_TRUE(report.contains("#Variables\nFile = \"/photos/3.jpg\"\n"));
    EXPECT_TRUE(ErrorReporter::CurrentTrail().entries.isEmpty());   // the GUI thread's own trail is untouched
}

TEST(AppObject, OneApplicationObjectAndItsLog)
{
    TempHome home;
    EXPECT_EQ(App::instance(), qApp);
    EXPECT_EQ(App::instance(), App::instance());
    ASSERT_NE(App::instance()->menuBar(), nullptr);

    const QString path = home.file("Glimmerlay.log");
    AppLog::setLogFile(path);
    App::instance()->log("File Exists Creating alternative name for a.jpg");
    AppLog::setLogFile(QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith(": File Exists Creating alternative name for a.jpg\n"));
}
