#include "controls/DropFolderWell.h"
#include "platform/Volumes.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString photo(const char *name)
{
    return testDataPath(QStringLiteral("photos/cameras/") + QLatin1String(name));
}

// The four wells of the application, as their owners set them up.
enum class Kind { Input, OutputFolder, WatermarkPicture, Nothing };

struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    DropFolderWell well;
    QStringList log;     // every event and question of the well, in order
    QStringList refuse;  // file names the validator turns down

    void SetUp() override { configure(Kind::Input); }

    void configure(Kind kind)
    {
        well.resize(kind == Kind::WatermarkPicture ? QSize(192, 128) : QSize(220, 128));
        well.includeiteminfo = kind == Kind::OutputFolder ? 2 : 0;
        well.allowmultipleitems = kind == Kind::Input;
        well.AcceptFiles = kind == Kind::Input || kind == Kind::WatermarkPicture;
        well.AcceptFolders = kind == Kind::Input || kind == Kind::OutputFolder;
        well.Hooks.ValidateFolderitem = [this](const FolderItem &f) {
            log << "validate " + f.name();
            return !refuse.contains(f.name());
        };
        well.Hooks.CanShowFileInfo = [this](const FolderItem &f) {
            log << "canShow " + f.name();
            return true;
        };
        QObject::disconnect(&well, nullptr, nullptr, nullptr);
        QObject::connect(&well, &DropFolderWell::Changed, [this] { log << "Changed"; });
        QObject::connect(&well, &DropFolderWell::SelectFiles, [this] { log << "SelectFiles"; });
        QObject::connect(&well, &DropFolderWell::ShowInOS, [this](const FolderItem &f) { log << "ShowInOS " + f.name(); });
        QObject::connect(&well, &DropFolderWell::ShowFileInfo, [this](const FolderItem &f) { log << "ShowFileInfo " + f.name(); });
    }

    void showWell()
    {
        well.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&well));
        well.repaint();
        log.clear();
    }

    // Drags the paths onto the well and drops them, the Alt key held or not.
    void dropPaths(const QStringList &paths, bool alt = false)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << (p.startsWith('/') ? QUrl::fromLocalFile(p) : QUrl(p));
        mime.setUrls(urls);
        const Qt::KeyboardModifiers mods = alt ? Qt::AltModifier : Qt::NoModifier;
        const QPointF at(well.width() / 2.0, well.height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(&well, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(&well, &drop);
    }

    QStringList names() const
    {
        QStringList out;
        for (const FolderItem &f : well.MyFiles())
            out << f.name();
        return out;
    }

    void click(int x, int y)
    {
        QTest::mouseClick(&well, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }

    void snapshot(const QString &state)
    {
        well.repaint();
        well.grab().save(testOutputPath("DropFolderWell-" + state + ".png"));
    }

    // Waits, without a clock, until the folder count has come back from its thread.
    QString infoLineOnceCounted()
    {
        for (int i = 0; i < 500 && well.lines().info.isEmpty(); ++i) {
            well.repaint();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return well.lines().info;
    }

    QString makeFolder(const QString &name, int visible, int hidden)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        for (int i = 0; i < visible; ++i)
            writeFileBytes(path + QString("/f%1").arg(i), "x");
        for (int i = 0; i < hidden; ++i)
            writeFileBytes(path + QString("/.h%1").arg(i), "x");
        return path;
    }
};

using DropWell = Fixture;

} // namespace

TEST_F(DropWell, DropReplacesAltDropAppendsAndEventsComeInOrder)
{
    showWell();
    snapshot("input-empty");
    dropPaths({photo("Canon_40D.jpg"), photo("Nikon_D70.jpg")});
    EXPECT_EQ(names(), (QStringList{"Canon_40D.jpg", "Nikon_D70.jpg"}));
    EXPECT_EQ(log, (QStringList{"validate Canon_40D.jpg", "validate Nikon_D70.jpg", "Changed"}));
    snapshot("input-two-items");

    // A plain drop replaces; a well left with one item asks about information
    // while it redraws, before Changed.
    log.clear();
    dropPaths({photo("Pentax_K10D.jpg")});
    EXPECT_EQ(names(), QStringList{"Pentax_K10D.jpg"});
    EXPECT_EQ(log, (QStringList{"validate Pentax_K10D.jpg", "canShow Pentax_K10D.jpg", "canShow Pentax_K10D.jpg", "Changed"}));

    // With Alt held the dropped items join those there.
    log.clear();
    const QList<FolderItem> handedOut = well.MyFiles();
    dropPaths({photo("Sony_HDR-HC3.jpg"), photo("Fujifilm_FinePix_E500.jpg")}, true);
    EXPECT_EQ(names(), (QStringList{"Pentax_K10D.jpg", "Sony_HDR-HC3.jpg", "Fujifilm_FinePix_E500.jpg"}));
    EXPECT_EQ(log, (QStringList{"validate Sony_HDR-HC3.jpg", "validate Fujifilm_FinePix_E500.jpg", "Changed"}));
    // The list handed out before is the engine's to walk: the drop left it alone.
    EXPECT_EQ(handedOut.size(), 1);

    // Refused items and entries that name no local file are skipped; the drop still reports.
    log.clear();
    refuse = {"Canon_40D.jpg"};
    dropPaths({photo("Canon_40D.jpg"), QStringLiteral("https://example.org/a.jpg"), photo("Nikon_D70.jpg")});
    EXPECT_EQ(names(), QStringList{"Nikon_D70.jpg"});
    EXPECT_EQ(log.first(), "validate Canon_40D.jpg");
    EXPECT_EQ(log.last(), "Changed");

    log.clear();
    refuse = {"Canon_40D.jpg", "Nikon_D70.jpg"};
    dropPaths({photo("Canon_40D.jpg"), photo("Nikon_D70.jpg")});
    EXPECT_EQ(names(), QStringList{"Nikon_D70.jpg"});
    EXPECT_EQ(log, (QStringList{"validate Canon_40D.jpg", "validate Nikon_D70.jpg", "canShow Nikon_D70.jpg", "canShow Nikon_D70.jpg", "Changed"}));
}

TEST_F(DropWell, WhatEachWellTakesFromADrop)
{
    const QString folder = makeFolder("Pictures", 1, 0);
    struct Case {
        const char *name;
        Kind kind;
        QStringList dropped;
        bool alt;
        QStringList refused;
        QStringList askedFirst;   // the validator's questions, in order
        QStringList held;
    } cases[] = {
        {"single-takes-first", Kind::WatermarkPicture, {photo("Canon_40D.jpg"), photo("Nikon_D70.jpg"), photo("Pentax_K10D.jpg")}, false, {},
         {"Canon_40D.jpg"}, {"Canon_40D.jpg"}},
        {"single-first-refused", Kind::WatermarkPicture, {photo("Canon_40D.jpg"), photo("Nikon_D70.jpg")}, false, {"Canon_40D.jpg"},
         {"Canon_40D.jpg"}, {}},
        {"single-alt-appends", Kind::WatermarkPicture, {photo("Nikon_D70.jpg")}, true, {}, {"Nikon_D70.jpg"}, {"Nikon_D70.jpg"}},
        {"files-only-skips-folder", Kind::WatermarkPicture, {folder, photo("Canon_40D.jpg")}, false, {}, {}, {}},
        {"folders-only-skips-file", Kind::OutputFolder, {photo("Canon_40D.jpg")}, false, {}, {}, {}},
        {"folders-only-takes-folder", Kind::OutputFolder, {folder}, false, {}, {"Pictures"}, {"Pictures"}},
        {"accepts-nothing", Kind::Nothing, {folder, photo("Canon_40D.jpg")}, false, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.kind);
        well.RemoveFolderItems();
        log.clear();
        refuse = c.refused;
        dropPaths(c.dropped, c.alt);
        QStringList asked;
        for (const QString &line : log)
            if (line.startsWith("validate "))
                asked << line.mid(9);
        EXPECT_EQ(asked, c.askedFirst);
        EXPECT_EQ(names(), c.held);
        EXPECT_EQ(log.count("Changed"), 1);
    }

    // Alt on a single-item well leaves two items: no single item to reveal or ask about.
    configure(Kind::WatermarkPicture);
    well.setMyFile(FolderItem(photo("Canon_40D.jpg")));
    dropPaths({photo("Nikon_D70.jpg")}, true);
    EXPECT_EQ(well.MyFiles().size(), 2);
    EXPECT_TRUE(well.MyFile().isNull());
    EXPECT_FALSE(well.RevealAvailable());
    EXPECT_FALSE(well.GetInfoAvailable());
}

TEST_F(DropWell, AssignmentsAndRemovalReportChanges)
{
    const FolderItem canon(photo("Canon_40D.jpg"));
    const FolderItem nikon(photo("Nikon_D70.jpg"));
    well.setMyFiles({FolderItem(), canon, FolderItem(), nikon, FolderItem()});
    EXPECT_EQ(names(), (QStringList{"Canon_40D.jpg", "Nikon_D70.jpg"}));
    EXPECT_TRUE(well.MyFile().isNull());

    well.setMyFile(FolderItem());   // ignored, silently
    EXPECT_EQ(well.MyFiles().size(), 2);
    well.setMyFile(canon);
    EXPECT_EQ(well.MyFile(), canon);
    EXPECT_TRUE(well.RevealAvailable());
    EXPECT_TRUE(well.GetInfoAvailable());
    well.RemoveFolderItems();
    well.RemoveFolderItems();   // already empty: still reported
    EXPECT_EQ(log.count("Changed"), 4);

    // Without an owner's answer there is no information to show.
    well.setMyFile(canon);
    well.Hooks.CanShowFileInfo = nullptr;
    EXPECT_FALSE(well.GetInfoAvailable());
    // Without an owner's validator a drop takes nothing.
    well.Hooks.ValidateFolderitem = nullptr;
    dropPaths({photo("Nikon_D70.jpg")});
    EXPECT_EQ(well.MyFile(), canon);
}

TEST_F(DropWell, ClicksHitTheButtonsLaidOutByTheLastDrawing)
{
    showWell();
    const QString canon = photo("Canon_40D.jpg");
    struct Case {
        const char *name;
        int items;        // 0, 1 or 2
        bool canShowInfo;
        bool preview;
        bool enabled;
        QPoint at;
        QStringList want;
    } cases[] = {
        {"remove", 1, true, false, true, {11, 11}, {"Changed"}},
        {"remove-far-corner", 1, true, false, true, {23, 23}, {"Changed"}},
        {"reveal", 1, true, false, true, {27, 11}, {"ShowInOS Canon_40D.jpg"}},
        {"info", 1, true, false, true, {43, 11}, {"ShowFileInfo Canon_40D.jpg"}},
        {"on-the-edge", 1, true, false, true, {10, 10}, {"SelectFiles"}},
        {"between-buttons", 1, true, false, true, {24, 11}, {"SelectFiles"}},
        {"no-info-button", 1, false, false, true, {43, 11}, {"SelectFiles"}},
        {"reveal-with-two-items", 2, true, false, true, {27, 11}, {"SelectFiles"}},
        {"remove-with-two-items", 2, true, false, true, {11, 11}, {"Changed"}},
        {"empty-well", 0, true, false, true, {11, 11}, {"SelectFiles"}},
        {"preview-remove", 1, true, true, true, {11, 11}, {}},
        {"preview-middle", 1, true, true, true, {110, 64}, {}},
        {"disabled", 1, true, false, false, {110, 64}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<FolderItem> items;
        for (int i = 0; i < c.items; ++i)
            items << FolderItem(i == 0 ? canon : photo("Nikon_D70.jpg"));
        if (!c.canShowInfo)
            well.Hooks.CanShowFileInfo = [](const FolderItem &) { return false; };
        well.setMyFiles(items);
        well.setDisplayPreview(c.preview ? QImage(40, 30, QImage::Format_RGB32) : QImage());
        well.setEnabled(c.enabled);
        well.repaint();
        log.clear();
        click(c.at.x(), c.at.y());
        log.removeIf([](const QString &l) { return l.startsWith("canShow"); });
        EXPECT_EQ(log, c.want);
        configure(Kind::Input);
        well.setEnabled(true);
        well.setDisplayPreview(QImage());
    }

    // The keyboard opens the chooser too.
    well.setFocus();
    log.clear();
    QTest::keyClick(&well, Qt::Key_Space);
    EXPECT_EQ(log, QStringList{"SelectFiles"});
}

TEST_F(DropWell, LinesAndPicturesOfEachState)
{
    showWell();
    const QString missing = dir.filePath("gone.jpg");
    const QStringList six = {photo("Canon_40D.jpg"), photo("Nikon_D70.jpg"), photo("Pentax_K10D.jpg"), photo("Sony_HDR-HC3.jpg"),
                             photo("Fujifilm_FinePix_E500.jpg"), photo("Canon_40D_photoshop_import.jpg")};
    struct Case {
        const char *name;
        Kind kind;
        int info;
        QStringList items;
        DropFolderWell::Lines want;
    } cases[] = {
        {"empty-input", Kind::Input, 0, {}, {"Drag a file/folder here", "or Click to choose", "", ""}},
        {"empty-output-folder", Kind::OutputFolder, 2, {}, {"Drag a folder here", "or Click to choose", "", ""}},
        {"empty-picture", Kind::WatermarkPicture, 0, {}, {"Drag a file here", "or Click to choose", "", ""}},
        {"empty-not-set-up", Kind::Nothing, 0, {}, {"Not correctly set-up", "or Click to choose", "", ""}},
        {"one-file", Kind::Input, 1, {six[0]}, {"Drag a file/folder here", "or Click to choose", "Canon_40D.jpg", "Single File"}},
        {"missing-file", Kind::Input, 1, {missing}, {"Drag a file/folder here", "or Click to choose", "gone.jpg (not found)", "Single File"}},
        {"two-items", Kind::Input, 1, six.mid(0, 2), {"Drag a file/folder here", "or Click to choose", "2 items", ""}},
        {"six-items", Kind::Input, 1, six, {"Drag a file/folder here", "or Click to choose", "6 items", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.kind);
        well.includeiteminfo = c.info;
        QList<FolderItem> items;
        for (const QString &p : c.items)
            items << FolderItem(p);
        well.setMyFiles(items);
        const DropFolderWell::Lines got = well.lines();
        EXPECT_EQ(got.promptFirst, c.want.promptFirst);
        EXPECT_EQ(got.promptSecond, c.want.promptSecond);
        EXPECT_EQ(got.name, c.want.name);
        EXPECT_EQ(got.info, c.want.info);
        snapshot(c.name);
    }

    // The volume line names the volume that holds the item.
    struct OneVolume : VolumeSource {
        QList<MountedVolume> volumes() override { return {{"/", "Studio Disk", "ext4", "/dev/sda1", false, false}}; }
    } volumes;
    VolumeSource *previous = Volumes::setSource(&volumes);
    configure(Kind::OutputFolder);
    well.setMyFile(FolderItem(dir.path()));
    EXPECT_EQ(well.lines().info, "On Studio Disk");
    snapshot("output-folder");
    Volumes::setSource(previous);

    // Previews replace the items, scaled into the well.
    configure(Kind::Input);
    well.setMyFile(FolderItem(six[0]));
    for (const QSize size : {QSize(400, 300), QSize(100, 50), QSize(0, 0), QSize(20000, 3)}) {
        QImage preview(size, QImage::Format_RGB32);
        preview.fill(QColor(40, 110, 170));
        well.setDisplayPreview(preview);
        // An empty picture is no preview: the items show again.
        EXPECT_EQ(well.lines().name.isEmpty(), !preview.isNull());
        snapshot(QString("preview-%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(DropWell, FolderCountsLeaveOutHiddenEntriesOfSmallFolders)
{
    showWell();
    struct Case {
        const char *name;
        int visible, hidden;
        bool includeInvisibles;
        QString want;
    } cases[] = {
        {"small", 497, 3, false, "Contains 497 items"},
        {"at-the-limit", 498, 3, false, "Contains 501 items"},
        {"one-visible", 1, 0, false, "Contains 1 items"},
        {"hidden-counted-when-asked", 4, 2, true, "Contains 6 items"},
        {"empty", 0, 0, false, "Contains 0 items"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        configure(Kind::Input);
        well.includeiteminfo = 1;
        well.IncludeInvisibles = c.includeInvisibles;
        well.setMyFile(FolderItem(makeFolder(c.name, c.visible, c.hidden)));
        EXPECT_EQ(infoLineOnceCounted(), c.want);
        snapshot(QString("folder-%1").arg(c.name));
    }

    // The hidden entries are counted once per folder; a change of the visible
    // ones shows at the next drawing.
    configure(Kind::Input);
    well.includeiteminfo = 1;
    const QString folder = makeFolder("growing", 2, 1);
    well.setMyFile(FolderItem(folder));
    EXPECT_EQ(infoLineOnceCounted(), "Contains 2 items");
    writeFileBytes(folder + "/new", "x");
    for (int i = 0; i < 500 && well.lines().info != "Contains 3 items"; ++i) {
        well.repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(well.lines().info, "Contains 3 items");
}

TEST_F(DropWell, TenThousandDroppedFilesAreTakenInOneDrop)
{
    showWell();
    QStringList paths;
    for (int i = 0; i < 10000; ++i) {
        paths << dir.filePath(QString("p%1.jpg").arg(i, 5, 10, QChar('0')));
        QFile f(paths.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    int validated = 0;
    well.Hooks.ValidateFolderitem = [&](const FolderItem &) { return ++validated > 0; };
    dropPaths(paths);
    EXPECT_EQ(validated, 10000);
    EXPECT_EQ(well.MyFiles().size(), 10000);
    EXPECT_EQ(log, QStringList{"Changed"});
    EXPECT_EQ(well.lines().name, "10000 items");
    snapshot("ten-thousand");
}
