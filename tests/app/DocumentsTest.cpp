#include "ShellFixture.h"

#include "engine/WatermarkingClass.h"
#include "platform/UserFolders.h"
#include "sets/WatermarkSetObject.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString setsFolder()
{
    return UserFolders::preferences() + "/com.brightfen.Glimmerlay.sets";
}

struct Documents : ShellTest {
    QTemporaryDir incoming;

    QString file(const QString &name, const QByteArray &content = "set")
    {
        const QString path = incoming.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QString photo(const QString &name)
    {
        const QString path = incoming.filePath(name);
        EXPECT_TRUE(QFile::copy(testDataPath("photos/orientation/landscape_1.jpg"), path));
        return path;
    }
    QString bundle(const QString &name)
    {
        // Made from a set saved in the sets folder, which then leaves the library again.
        auto set = std::make_shared<WatermarkSetObject>();
        set->Name = "From a Bundle";
        EXPECT_TRUE(set->Save());
        const QString path = incoming.filePath(name);
        v3MainWindow()->engine->CreateWatermarkSetBundle({set}, path);
        set->DeleteFile();
        return path;
    }
};

} // namespace

TEST_F(Documents, EachDocumentOnTheCommandLineReachesItsPlace)
{
    const QString watermark = file("Night.glmy");
    const QString twoPoints = file("Studio.v2.GLMY");
    const QString noExtension = file("Plain");
    ASSERT_TRUE(FolderItem(noExtension).setMacType("glmy"));
    const QString oldSet = file("Old Style.glimmerlay");
    const QString setBundle = bundle("Collection.GLSB");
    const QString first = photo("first.jpg");
    const QString image = photo("beach.jpg");

    app()->openCommandLineDocuments({"--no-such-option", watermark, twoPoints, noExtension, oldSet, setBundle,
                                     first, image, incoming.filePath("missing.jpg")});

    // Single watermark files move, old set files are copied.
    for (const QString &moved : {watermark, twoPoints, noExtension}) {
        EXPECT_FALSE(QFile::exists(moved)) << qPrintable(moved);
        EXPECT_TRUE(QFile::exists(setsFolder() + "/" + QFileInfo(moved).fileName())) << qPrintable(moved);
    }
    EXPECT_TRUE(QFile::exists(oldSet));
    EXPECT_TRUE(QFile::exists(setsFolder() + "/Old Style.glimmerlay"));

    // The bundle went through the engine, which asked first.
    EXPECT_TRUE(messages().contains("Are you sure you want the install this watermark bundle?"));
    bool installed = false;
    for (const WatermarkSetPtr &set : v3MainWindow()->engine->myWatermarkSets)
        installed |= set->Name == "From a Bundle";
    EXPECT_TRUE(installed);

    // The images handed over together are the input well's items and the engine's input.
    EXPECT_EQ(v3MainWindow::paths(v3MainWindow()->dfw(0)->MyFiles()), (QStringList{first, image}));
    EXPECT_EQ(*v3MainWindow()->engine->inputFolderItem, (QStringList{first, image}));
}

TEST_F(Documents, AFailedMoveIsReportedAndTheFileStaysWhereItWas)
{
    QDir().mkpath(setsFolder());
    QFile existing(setsFolder() + "/Night.glmy");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();

    const QString watermark = file("Night.glmy", "incoming");
    const QString oldSet = file("Night.glimmerlay");
    QFile::copy(oldSet, setsFolder() + "/Night.glimmerlay");
    app()->Event_OpenDocument(FolderItem(watermark));
    app()->Event_OpenDocument(FolderItem(oldSet));

    EXPECT_TRUE(QFile::exists(watermark));
    EXPECT_EQ(messages(), (QStringList{"The watermark \"Night.glmy\" could not be moved into the watermark sets folder.",
                                      "The watermark \"Night.glimmerlay\" could not be copied into the watermark sets folder."}));
    EXPECT_EQ(dialogs.requests()[0].explanation, "A file of that name is already in the watermark sets folder.");
    existing.open(QIODevice::ReadOnly);
    EXPECT_EQ(existing.readAll(), "kept");
    // Nothing half-copied is left behind.
    EXPECT_EQ(QDir(setsFolder()).entryList(QDir::Files).size(), 2);
}

TEST_F(Documents, NoItemDoesNothing)
{
    app()->Event_OpenDocument(FolderItem());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(AppWindows::mainWindowIfExists(), nullptr);
    EXPECT_TRUE(ErrorReporter::CurrentTrail().entries.isEmpty());
}

TEST_F(Documents, APhotoGivenToALaterLaunchReachesTheRunningApplicationsInputWell)
{
    {
        WatermarkingClass engine;
        engine.seenWarningDialog = true;
        engine.InstalledSampleSet = true;
        engine.disableAutoCheck = true;
        engine.SavePreferences();
    }
    QDir().mkpath(UserFolders::documents());
    int exitCode = -1;
    ASSERT_TRUE(app()->startOnDesktop({}, &exitCode));
    const QString image = photo("sunset.jpg");

    // A launch before the application is open waits for the open to finish.
    QProcess later;
    QEventLoop loop;
    QObject::connect(&later, &QProcess::finished, &loop, &QEventLoop::quit);
    later.start(QStringLiteral(GLM_APP_EXE), {image});
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(later.state(), QProcess::NotRunning);
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(v3MainWindow()->dfw(0)->MyFiles().isEmpty());

    app()->Event_Open();
    EXPECT_EQ(v3MainWindow::paths(v3MainWindow()->dfw(0)->MyFiles()), QStringList{image});
    EXPECT_EQ(*v3MainWindow()->engine->inputFolderItem, QStringList{image});
    v3MainWindow()->grab().save(testOutputPath("handed-over-photo.png"));
    ErrorReporter::RemoveCrashDetector();
}
