#include "EngineTestSupport.h"

#include "platform/ExtendedAttributes.h"

using EngineSettings = EngineFixture;

TEST_F(EngineSettings, SafeToProcessMessages)
{
    struct Case {
        const char *name;
        std::function<void(WatermarkingClass &)> set;
        bool result;
        const char *message;
    };
    const Case cases[] = {
        {"watermark, resize and thumbnails",
         [](WatermarkingClass &e) { e.ResizeUse = e.ThumbnailUse = true; }, true,
         "Click \"Start Processing\" to watermark images, resize images and create thumbnails. "},
        {"IPTC and thumbnails join with and",
         [](WatermarkingClass &e) { e.IPTCEmbed = e.ThumbnailUse = true; }, true,
         "Click \"Start Processing\" to watermark images and embedd IPTC and create thumbnails. "},
        {"convert only", [](WatermarkingClass &e) { e.WatermarkUse = false; e.SimplyConvert = true; }, true,
         "Click \"Start Processing\" to simply convert file format. "},
        {"nothing to do", [](WatermarkingClass &e) { e.WatermarkUse = false; }, false,
         "Please choose a function for Glimmerlay to perform. "},
        {"resampling alone is no function",
         [](WatermarkingClass &e) { e.WatermarkUse = false; e.ReSampleUse = true; e.ReSampleResolution = 72; }, false,
         "Please choose a function for Glimmerlay to perform. "},
        {"the later failure wins",
         [](WatermarkingClass &e) { e.CurrentWatermark.reset(); e.ResizeUse = true; e.ResizeWidth = 0; }, false,
         "Please specify the width to resize to. "},
        {"a negative width passes", [](WatermarkingClass &e) { e.ResizeUse = true; e.ResizeWidth = -5; }, true,
         "Click \"Start Processing\" to watermark images, resize images. "},
        {"thumbnail folder only matters with thumbnails",
         [](WatermarkingClass &e) { e.thumbnailOwnOutputFolderUse = true; }, true,
         "Click \"Start Processing\" to watermark images. "},
        {"thumbnails in their own folder need one",
         [](WatermarkingClass &e) { e.ThumbnailUse = e.thumbnailOwnOutputFolderUse = true; }, false,
         "Please select thumbnail folder. "},
        {"separate thumbnail folder",
         [](WatermarkingClass &e) {
             e.ThumbnailUse = e.thumbnailOwnOutputFolderUse = true;
             e.outputfolderThumbnail = "/tmp/thumbs";
         },
         true, "Click \"Start Processing\" to watermark images and create thumbnails, thumbnails will be saved to a seperate folder. "},
        {"quick process needs no input",
         [](WatermarkingClass &e) { e.AutoProcess = true; e.inputFolderItem->clear(); }, true,
         "Auto Processing Enabled, drag files in to watermark them right away: watermark images. "},
        {"watch mode still needs input",
         [](WatermarkingClass &e) { e.WatchInputFolder = true; e.inputFolderItem->clear(); }, false,
         "Please specify the \"Input\" images or folders. "},
        {"filters are listed", [](WatermarkingClass &e) { e.FilterUse = true; }, true,
         "Click \"Start Processing\" to watermark images, Filters enabled. "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WatermarkingClass e;
        e.ApplyStartupDefaults();
        e.CurrentWatermark = textSet("x");
        *e.inputFolderItem = QStringList{in};
        c.set(e);
        EXPECT_EQ(e.SafeToProcess(), c.result);
        EXPECT_EQ(e.ProcessMessage, QString::fromUtf8(c.message));
    }

    // A leading empty entry of two is dropped; one alone stays.
    *engine.inputFolderItem = QStringList{QString(), in};
    engine.CurrentWatermark = textSet("x");
    engine.SafeToProcess();
    EXPECT_EQ(*engine.inputFolderItem, QStringList{in});
    *engine.inputFolderItem = QStringList{QString()};
    engine.SafeToProcess();
    EXPECT_EQ(engine.inputFolderItem->size(), 1);
}

TEST_F(EngineSettings, StartupValuesBeforeThePreferencesLoad)
{
    WatermarkingClass e;
    EXPECT_EQ(e.Priority, 7);
    EXPECT_EQ(e.OutputJPEGQuality, 60);
    EXPECT_EQ(e.ThumbnailJPEGQuality, 40);
    EXPECT_EQ(e.ResizeHeight, 640);
    EXPECT_EQ(e.FileNamesNumeratePattern, "image####");
    EXPECT_TRUE(e.WatermarkUse);
    EXPECT_FALSE(e.IPTCvalues.has_value());
    EXPECT_FALSE(e.CurrentWatermark);
    EXPECT_TRUE(e.outputfolderMain.isEmpty() && e.outputfolderThumbnail.isEmpty());
    EXPECT_TRUE(e.inputFolderItem->isEmpty() && e.myWatermarkSets.empty());
    EXPECT_FALSE(e.switchwatermarkset(QString()));
    e.WatermarkDump();
    EXPECT_TRUE(e.watermarkPicture().isNull());
}

TEST_F(EngineSettings, InputListAndFilters)
{
    auto make = [&](const QString &name, const QByteArray &bytes) {
        const QString path = QDir(in).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    const QByteArray jpegHead("\xFF\xD8\xFF\xDB", 4);
    make("IMG_0001.jpg", QByteArray("\xFF\xD8\xFF\xE1", 4) + QByteArray(1021, 'x'));  // 1025 bytes
    make("photo.jpeg", jpegHead + QByteArray(1020, 'x'));                              // 1024 bytes
    make("scan.tif", QByteArray("MM\x00\x2A", 4) + QByteArray(100, 'x'));
    make("old.pict", QByteArray(600, 'x'));
    make("sub/cover_IMG", QByteArray("BM") + QByteArray(10, 'x'));
    make(".hidden.jpg", jpegHead);
    make(".folder/inside.jpg", jpegHead);

    auto list = [&](std::function<void(WatermarkingClass &)> set) {
        WatermarkingClass e;
        set(e);
        QHash<QString, bool> visited;
        e.SubProcessFiles(in, visited);
        e.SubProcessFiles(in, visited);   // the same folder twice is walked once
        QStringList names;
        for (const QString &f : e.filesToWorkWith())
            names << QDir(in).relativeFilePath(f);
        return names;
    };
    EXPECT_EQ(list([](WatermarkingClass &) {}),
              (QStringList{".folder/inside.jpg", "IMG_0001.jpg", "old.pict", "photo.jpeg", "scan.tif", "sub/cover_IMG"}));
    EXPECT_EQ(list([](WatermarkingClass &e) { e.FilterUse = true; }).size(), 6);   // no criterion: all
    EXPECT_EQ(list([](WatermarkingClass &e) { e.FilterUse = e.FilterJPEGs = true; }),
              (QStringList{".folder/inside.jpg", "IMG_0001.jpg", "photo.jpeg"}));
    EXPECT_EQ(list([](WatermarkingClass &e) { e.FilterUse = e.FilterTIFFs = true; }), QStringList{"scan.tif"});
    EXPECT_EQ(list([](WatermarkingClass &e) { e.FilterUse = e.FilterPICTs = true; }),
              (QStringList{"old.pict", "sub/cover_IMG"}));
    EXPECT_EQ(list([](WatermarkingClass &e) {
                  e.FilterUse = e.FilterSizeLargerThan = true;
                  e.FilterSizeLargerThanSize = 1;
                  e.FilterSizeLargerThanPattern = 1;
              }),
              QStringList{"IMG_0001.jpg"});
    EXPECT_EQ(list([](WatermarkingClass &e) {
                  e.FilterUse = e.FilterNameContains = true;
                  e.FilterNameContainsString = "IMG";
                  e.FilterNameContainsPattern = 0;
              }),
              QStringList{"IMG_0001.jpg"});
    EXPECT_EQ(list([](WatermarkingClass &e) {
                  e.FilterUse = e.FilterNameContains = true;
                  e.FilterNameContainsString = "img";
                  e.FilterNameContainsPattern = 2;
              }),
              QStringList{"sub/cover_IMG"});
    // Two criteria, one met: not taken.
    EXPECT_TRUE(list([](WatermarkingClass &e) {
                    e.FilterUse = e.FilterTIFFs = e.FilterNameContains = true;
                    e.FilterNameContainsString = "IMG";
                })
                    .isEmpty());

    const QString tagged = QDir(in).filePath("IMG_0001.jpg");
    if (!ExtendedAttributes::set(tagged, ExtendedAttributes::kTags, "Wildcats, dogs")
        || !ExtendedAttributes::set(tagged, ExtendedAttributes::kComment, "shot at dawn"))
        GTEST_SKIP() << "no extended attributes here";
    EXPECT_EQ(list([](WatermarkingClass &e) {
                  e.FilterUse = e.FilterKeyWordUse = true;
                  e.FilterKeyWord = "cat";
              }),
              QStringList{"IMG_0001.jpg"});
    EXPECT_EQ(list([](WatermarkingClass &e) {
                  e.FilterUse = e.FilterCommentUse = true;
                  e.FilterComment = "DAWN";
              }),
              QStringList{"IMG_0001.jpg"});
}

TEST_F(EngineSettings, NumberedNamesTakeTheFirstFreeNumber)
{
    for (const char *name : {"image0000.jpg", "image0002.jpg"}) {
        QFile f(QDir(out).filePath(name));
        f.open(QIODevice::WriteOnly);
    }
    engine.FileNamesNumerateUse = true;
    EXPECT_EQ(engine.SortFileName(out, "/x/IMG.JPG", "wtmk", 0, "p-"), QDir(out).filePath("image0001.jpg"));
    engine.FileNamesNumeratePattern = "shot";
    EXPECT_EQ(engine.SortFileName(home.file("new/folder"), "/x/a.png", "", 3, ""), home.file("new/folder/shot0.png"));
    EXPECT_TRUE(QFileInfo(home.file("new/folder")).isDir());
}

TEST_F(EngineSettings, PictureWriterRenamesOrFailsCleanly)
{
    Picture picture(30, 20);
    const QString target = QDir(out).filePath("pic.jpg");
    EXPECT_EQ(engine.SavePicture(target, picture, 0, 60, true), target);
    const QImage written(target);
    EXPECT_EQ(written.size(), QSize(30, 20));
    EXPECT_TRUE(written.isGrayscale());
    // A second write for another name in the same second and folder.
    EXPECT_EQ(engine.SavePicture(QDir(out).filePath("pic2.png"), picture, 3, 0, false), QDir(out).filePath("pic2.png"));
    // A name that appeared meanwhile is never replaced: the write fails, and
    // says so whatever else the folder holds.
    QFile unrelated(QDir(out).filePath(".glimmerlay-unsaved"));
    ASSERT_TRUE(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();
    EXPECT_EQ(engine.SavePicture(target, picture, 3, 0, false), QString());
    EXPECT_EQ(dialogs.last().message, "Unable to save the file \"pic.jpg\"");
    EXPECT_EQ(QImage(target).isGrayscale(), true);

    // A folder that is not there: the alert names it; nothing is left behind.
    const QString missing = home.file("gone/pic.tif");
    EXPECT_EQ(engine.SavePicture(missing, picture, 4, 0, false), QString());
    EXPECT_TRUE(dialogs.last().explanation.endsWith("access rights to the folder \"gone\""));
    // No image: no file and no alert.
    const int alerts = dialogs.count();
    EXPECT_EQ(engine.SavePicture(QDir(out).filePath("none.png"), Picture(), 3, 0, false), QString());
    EXPECT_EQ(dialogs.count(), alerts);
    EXPECT_EQ(outputs(), (QStringList{".glimmerlay-unsaved", "pic.jpg", "pic2.png"}));
}

TEST_F(EngineSettings, BackupFolderIsFoundOnceAndKept)
{
    // No Library folder yet: Documents.
    const QString first = engine.MyBackupFolder();
    EXPECT_TRUE(first.endsWith("/Backups/Glimmerlay backups"));
    EXPECT_TRUE(QFileInfo(first).isDir());
    QDir(first).removeRecursively();
    EXPECT_EQ(engine.MyBackupFolder(), first);   // cached, not looked at again

    QDir().mkpath(home.file(".local/share/Glimmerlay"));
    WatermarkingClass other;
    EXPECT_EQ(other.MyBackupFolder(), home.file(".local/share/Glimmerlay/Backups/Glimmerlay backups"));
}
