/*
 * Drives application start-up against a fresh home folder, with the first-run warning answered by
 * a WarningAnswerer. Each start resets windows, folder caches and quit state, and points the
 * engine's resources at a temporary folder that holds a one-set bundle and a sample picture. It
 * then runs the open event. The tests check what a run leaves behind: quit requests, the main
 * window, the installed sample set, the preferences file and the update window's feed address. Two
 * tests put a plain file where the Preferences folder should be and check the fatal alerts, once
 * through scripted dialogs and once as real boxes inside a running event loop.
 */
#include "ShellFixture.h"

#include "core/CrashDetector.h"
#include "engine/WatermarkingClass.h"
#include "platform/UserFolders.h"
#include "platform/widgets/MessageBoxService.h"
#include "sets/WatermarkSetObject.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

// A bundle with one set, as the application ships its sample sets.
void makeBundle(const QString &target, const QString &setName)
{
    // The set is saved under a scratch home of its own. The folder caches are cleared on each side
    // so that lookups inside the block, and after it, follow the home in force.
    TempHome scratch;
    PartsOfQRX::ResetFolderCaches();
    {
        // The block ends the maker's life before the caches are cleared again.
        WatermarkingClass maker;
        auto set = std::make_shared<WatermarkSetObject>();
        set->Name = setName;
        // ASSERT returns from this helper only, so the calling SetUp carries on and the test's
        // later checks fail instead.
        ASSERT_TRUE(set->Save());
        maker.CreateWatermarkSetBundle({set}, target);
    }
    PartsOfQRX::ResetFolderCaches();
    ASSERT_TRUE(QFile::exists(target));
}

QString setsFolder()
{
    return UserFolders::preferences() + "/com.brightfen.Glimmerlay.sets";
}

QString preferencesFile()
{
    return UserFolders::preferences() + "/com.Brightfen.Glimmerlay3.prefs";
}

QStringList setFiles()
{
    return QDir(setsFolder()).entryList({"*.glmy"}, QDir::Files);
}

struct Startup : ShellTest {
    QTemporaryDir resources;

    void SetUp() override
    {
        ShellTest::SetUp();
        // Each test builds its own bundle here; start() points the engine's resourcesFolder hook
        // at this folder.
        makeBundle(resources.filePath("sample-watermarks.glsb"), "Sample Copyright");
        // The main window's sample picture, which its set-up looks for.
        QImage sample(32, 24, QImage::Format_RGB32);
        sample.fill(Qt::gray);
        sample.save(resources.filePath("preview.JPG"), "JPEG");
    }

    // One start of the application: windows and folders found afresh, the
    // sample bundle taken from this test's resources.
    WatermarkingClass *start()
    {
        // Resetting the same state as SetUp lets one test call start() several times, each time as
        // a fresh launch. Clearing quitRequests makes the checks see only this run's requests.
        AppWindows::reset();
        PartsOfQRX::ResetFolderCaches();
        ApplicationQuit::reset();
        quitRequests.clear();
        // The hook must be set before Event_Open, which is where the sample bundle and preview
        // picture are looked up.
        v3MainWindow()->engine->Hooks.resourcesFolder = [this] { return resources.path(); };
        app()->Event_Open();
        return v3MainWindow()->engine;
    }
    // A normal end of that run.
    void quitNormally() { ErrorReporter::RemoveCrashDetector(); }
};

} // namespace

TEST_F(Startup, DecliningTheFirstRunWarningQuitsBeforeAnythingElseHappens)
{
    // Cancel declines the warning, and its picture goes to the test output folder.
    WarningAnswerer answerer(WarningAnswerer::Cancel, "first-run-warning.png");
    WatermarkingClass *engine = start();

    EXPECT_EQ(answerer.shown(), 1);
    // A single quit request with code 0. Nothing after the warning ran: the main window is hidden,
    // no set is installed, no feed address is set and no preferences are written.
    EXPECT_EQ(quitRequests, QList<int>{0});
    EXPECT_FALSE(v3MainWindow()->isVisible());
    EXPECT_FALSE(engine->InstalledSampleSet);
    EXPECT_TRUE(setFiles().isEmpty());
    EXPECT_TRUE(UpdateWindow()->FileLocation().isEmpty());
    EXPECT_FALSE(QFile::exists(preferencesFile()));
}

TEST_F(Startup, FirstStartInstallsTheSampleSetOnceAndTheNextStartDoesNotAskAgain)
{
    QDir().mkpath(UserFolders::documents());
    {
        // Agree lets start-up carry on past the warning.
        WarningAnswerer answerer(WarningAnswerer::Agree);
        WatermarkingClass *engine = start();
        EXPECT_EQ(answerer.shown(), 1);
        EXPECT_TRUE(quitRequests.isEmpty());
        EXPECT_TRUE(v3MainWindow()->isVisible());
        // The crash marker exists while a run is live. quitNormally removes it, which is why the
        // second start finds no crash to report.
        EXPECT_TRUE(QFile::exists(CrashDetector::markerPath()));

        // The ten start-up values stand where no preferences file had others.
        EXPECT_EQ(engine->OutputJPEGQuality, 60);
        EXPECT_EQ(engine->ThumbnailJPEGQuality, 40);
        EXPECT_EQ(QSize(engine->ResizeWidth, engine->ResizeHeight), QSize(640, 640));
        EXPECT_EQ(QSize(engine->ThumbnailWidth, engine->ThumbnailHeight), QSize(100, 100));
        EXPECT_EQ(engine->OutPutFileSuffix, "wtmk");
        EXPECT_EQ(engine->ThumbnailExtension, "thmb");
        EXPECT_EQ(engine->FileNamesNumeratePattern, "image####");
        EXPECT_TRUE(engine->WatermarkUse);

        EXPECT_TRUE(engine->InstalledSampleSet);
        EXPECT_EQ(setFiles().size(), 1);
        EXPECT_TRUE(QFile::exists(preferencesFile()));
        // The silent check leaves its window hidden.
        EXPECT_EQ(UpdateWindow()->FileLocation(), App::UpdateFeedAddress());
        EXPECT_FALSE(UpdateWindow()->isVisible());
        quitNormally();
    }
    // Deleting the installed set file shows that the next start does not install it again, because
    // InstalledSampleSet stays true.
    QFile::remove(QDir(setsFolder()).filePath(setFiles().value(0)));
    {
        // Cancel would quit if the warning came up, so shown() being 0 together with no quit
        // request proves the warning is not asked again.
        WarningAnswerer answerer(WarningAnswerer::Cancel);
        WatermarkingClass *engine = start();
        EXPECT_EQ(answerer.shown(), 0);
        EXPECT_TRUE(quitRequests.isEmpty());
        EXPECT_TRUE(engine->InstalledSampleSet);
        EXPECT_TRUE(setFiles().isEmpty()) << "the sample set is installed once only";
        EXPECT_TRUE(dialogs.requests().isEmpty()) << "a normal end leaves no crash to report";
        EXPECT_EQ(UpdateWindow()->FileLocation(), App::UpdateFeedAddress());

        // The help pages can still put it back.
        app()->HelpHandleCommand("reinstallsampleset");
        EXPECT_EQ(setFiles().size(), 1);

        // Switched off from the menu, the next start checks for no update.
        app()->menuBar()->item("AppleAutocheckforupdates")->trigger();
        quitNormally();
    }
    // This third start follows the menu switching auto-check off. disableAutoCheck is now stored,
    // and the update window gets no feed address.
    start();
    EXPECT_TRUE(v3MainWindow()->engine->disableAutoCheck);
    EXPECT_TRUE(UpdateWindow()->FileLocation().isEmpty());
    quitNormally();
}

TEST_F(Startup, NoSetsFolderIsFatalBeforeTheMainWindowExists)
{
    // Something that is not a folder stands where the Preferences folder would be.
    QDir().mkpath(QFileInfo(UserFolders::preferences()).path());
    // A plain file at the preferences path makes the sets folder impossible to create.
    QFile blocker(UserFolders::preferences());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Agree is armed, yet the warning is never shown, because start-up stops before reaching it.
    WarningAnswerer answerer(WarningAnswerer::Agree);
    AppWindows::reset();
    app()->Event_Open();
    // Removes any crash marker the aborted run left, so the next test starts without a crash to
    // report.
    quitNormally();

    EXPECT_EQ(answerer.shown(), 0);
    EXPECT_FALSE(quitRequests.isEmpty());
    EXPECT_EQ(AppWindows::mainWindowIfExists(), nullptr);
    EXPECT_TRUE(messages().contains("Glimmerlay Crital Error")) << qPrintable(messages().join(" | "));
    EXPECT_TRUE(std::any_of(dialogs.requests().cbegin(), dialogs.requests().cend(), [](const MessageDialogRequest &r) {
        return r.explanation == "Glimmerlay is not permitted to create its sets folder. Glimmerlay will now quit.";
    }));
}

TEST_F(Startup, WithoutASetsFolderBothAlertsAreSeenBeforeTheRunEnds)
{
    QDir().mkpath(QFileInfo(UserFolders::preferences()).path());
    // The same blocked preferences path, this time written with writeFileBytes.
    ASSERT_TRUE(writeFileBytes(UserFolders::preferences(), "not a folder"));

    // The alerts on screen and the real way out of the event loop.
    MessageBoxService screen;
    // Real message boxes replace the scripted dialogs. Clearing the quit handler lets a quit
    // request actually end app()->exec().
    ScopedDialogService onScreen{&screen};
    ApplicationQuit::setHandler({});
    QStringList seen;
    // A box is read once it has stayed up a while, as a person would see it.
    QPointer<QMessageBox> pending;
    QElapsedTimer up;
    QTimer reader;
    reader.setInterval(20);
    // On each tick, a newly seen visible box is remembered and its timer started. Once the box has
    // stayed up 200 ms, its visible label texts are recorded, its picture is saved and its first
    // button is clicked. The read property keeps a box from being recorded twice.
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("read").toBool())
            return;
        if (box != pending) {
            pending = box;
            up.start();
            return;
        }
        // A box first seen at one tick is read at the first tick at least 200 ms later, about ten
        // 20 ms ticks on.
        if (up.elapsed() < 200)
            return;
        box->setProperty("read", true);
        QStringList texts;
        for (QLabel *label : box->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        seen << texts.join(" | ");
        box->grab().save(testOutputPath(QStringLiteral("no-sets-folder-alert-%1.png").arg(seen.size())));
        box->buttons().value(0)->click();
    });
    reader.start();
    // Event_Open is queued so that it runs inside the loop exec() starts. Each alert blocks there
    // until the reader answers it.
    QTimer::singleShot(0, app(), [this] { app()->Event_Open(); });
    const int code = app()->exec();

    // Two boxes in order: the access warning first, then the fatal alert.
    ASSERT_EQ(seen.size(), 2) << qPrintable(seen.join("\n"));
    EXPECT_TRUE(seen[0].contains("unable to access the Watermark Sets folder")) << qPrintable(seen[0]);
    EXPECT_TRUE(seen[1].contains("Glimmerlay Crital Error")) << qPrintable(seen[1]);
    EXPECT_TRUE(seen[1].contains("Glimmerlay is not permitted to create its sets folder. Glimmerlay will now quit."));
    EXPECT_EQ(code, 0);   // the last request's code
    EXPECT_EQ(AppWindows::mainWindowIfExists(), nullptr);
}
