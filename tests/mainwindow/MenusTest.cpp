/*
 * Exercises the submenus the main window builds into the menu bar and the pop-ups it fills. These
 * are File > Input with the photo library's albums, File > Output with special folders and
 * devices, their icons, the handlers that put a choice into a well, the set and format pop-ups,
 * and re-import. Entries are read through v3MainWindow::submenuEntries and found by their "Tag"
 * property, so tests name entries by tag rather than position. The library is read in the
 * background after the first build, so album checks wait on the menu text or on libraryRead.
 * Volumes, dialogs, the file chooser and the icon provider are scripted sources.
 */
#include "MainWindowFixture.h"

#include "controls/MenuBar1.h"
#include "core/PartsOfQRX.h"
#include "platform/UserFolders.h"
#include "platform/Volumes.h"
#include "platform/widgets/WidgetIconProvider.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

namespace {

// What one submenu entry shows, as a row to compare.
struct Entry {
    QString text;
    QString tag;
    bool enabled;
    // The defaulted comparison checks all three fields, so a separator compares as {"-", "-",
    // true}.
    bool operator==(const Entry &) const = default;
};

// Separators are written as "-" so that a whole submenu compares as a list of rows.
QList<Entry> entriesOf(const char *array)
{
    QList<Entry> out;
    for (QAction *a : v3MainWindow::submenuEntries(array))
        out.append({a->isSeparator() ? QStringLiteral("-") : a->text(), a->property("Tag").toString(), a->isEnabled()});
    return out;
}

QStringList textsOf(const char *array)
{
    QStringList out;
    for (const Entry &e : entriesOf(array))
        out << e.text;
    return out;
}

// Returns the first entry with that tag, or nullptr when none has it.
QAction *entryTagged(const char *array, const QString &tag)
{
    for (QAction *a : v3MainWindow::submenuEntries(array))
        if (a->property("Tag").toString() == tag)
            return a;
    return nullptr;
}

// gtest uses this overload to print Entry rows in failure messages.
void PrintTo(const Entry &e, std::ostream *os)
{
    *os << "{" << e.text.toStdString() << ", " << e.tag.toStdString() << ", " << e.enabled << "}";
}

// An album-data file of three albums; photos 1 and 2 exist, photo 3 does not.
QByteArray albumData(const QString &folder)
{
    const QByteArray f = folder.toUtf8();
    // One album dictionary. PhotoCount is written independently of KeyList: the second album
    // claims 12 photos but lists two keys, and the menu later shows "(12)", so the count comes
    // from PhotoCount.
    auto album = [](const char *name, int id, int count, const char *keys) {
        return QByteArray("<dict><key>AlbumName</key><string>") + name + "</string><key>AlbumId</key><integer>"
               + QByteArray::number(id) + "</integer><key>PhotoCount</key><integer>" + QByteArray::number(count)
               + "</integer><key>KeyList</key><array>" + keys + "</array></dict>\n";
    };
    // "&amp;" is XML for "&". The menu later shows it as "&&", because a single "&" in an action's
    // text marks a shortcut letter.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>List Of Albums</key><array>\n"
           + album("Album", 2, 3, "<string>1</string><string>2</string><string>3</string>")
           + album("Sea &amp; Sand", 17, 12, "<string>2</string><string>3</string>")
           + album("Last Roll", 5, 1, "<string>3</string>")
           + "</array>\n<key>Master Image List</key><dict>\n"
             "<key>1</key><dict><key>ImagePath</key><string>" + f + "/one.jpg</string></dict>\n"
             "<key>2</key><dict><key>ImagePath</key><string>" + f + "/two.jpg</string></dict>\n"
             "<key>3</key><dict><key>ImagePath</key><string>" + f + "/gone.jpg</string></dict>\n"
             "</dict></dict></plist>\n";
}

} // namespace

class MainWindowMenus : public MainWindowFixture {
protected:
    // The library lives under the private home's Pictures folder, which the Output tests also list
    // as a special place.
    QString library = home.file("Pictures/iPhoto Library");
    FixedVolumeSource volumes;
    ScopedVolumeSource useVolumes{&volumes};

    // Writes the pictures for photo keys 1 and 2 only; gone.jpg is never written.
    void writeLibrary()
    {
        QDir().mkpath(library);
        for (const char *name : {"one.jpg", "two.jpg"})
            QImage(8, 8, QImage::Format_RGB32).save(library + "/" + name, "JPEG");
        QFile file(library + "/AlbumData.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(albumData(library));
    }

    // True once the library's status has left kNotRead and no read is still going on.
    bool libraryRead() { return w->iPhoto()->Status() != iPhotoClass::kNotRead && !w->iPhoto()->isReading(); }

    // The submenu as the menu bar shows it, for a person to look at.
    void snapshotMenu(const char *title, const QString &name)
    {
        // A throwaway QMenu holding the menu bar's actions, so the submenu can be grabbed without
        // opening the real menu.
        QMenu menu;
        menu.addActions(MenuBar1::instance()->items(MenuBar1::instance()->item(QLatin1String(title))));
        menu.adjustSize();
        menu.grab().save(testOutputPath(QStringLiteral("mainwindow-menu-") + name + QStringLiteral(".png")));
    }

    QString folderOf(const QString &path) { return QDir(home.path()).filePath(path); }
};

TEST_F(MainWindowMenus, TheInputSubmenuListsTheLibrarysAlbumsOnceItIsRead)
{
    writeLibrary();
    setUp();
    // The first build starts the read and says so.
    const QList<Entry> loading = {{"Choose Image...", "ChooseImage", true},
                                  {"Choose Folder...", "ChooseFolder", true},
                                  {"-", "-", true},
                                  {"iPhoto - Loading Library...", "", false},
                                  {"-", "-", true},
                                  {"Remove", "Remove", true},
                                  {"Reveal in Finder", "Reveal", false},
                                  {"Get Info...", "GetInfo", false}};
    EXPECT_EQ(entriesOf("OpenItem"), loading);
    EXPECT_EQ(w->OpenItem(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(w->OpenItem(1)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    snapshotMenu("FileOpen", "input-loading");

    // The read finishes in the background and rebuilds the submenu; its header text marks that
    // moment.
    ASSERT_TRUE(waitFor([&] { return textsOf("OpenItem").contains("iPhoto Albums"); }));
    // Row 3 becomes a disabled header, and the three albums follow in file order. Each is tagged
    // with its AlbumId and labelled with its PhotoCount.
    QList<Entry> read = loading;
    read[3] = {"iPhoto Albums", "", false};
    read.insert(4, {"Album (3)", "iPhoto:2", true});
    read.insert(5, {"Sea && Sand (12)", "iPhoto:17", true});
    read.insert(6, {"Last Roll (1)", "iPhoto:5", true});
    EXPECT_EQ(entriesOf("OpenItem"), read);
    snapshotMenu("FileOpen", "input-albums");

    // Rebuilding reuses the first entry and adds nothing twice, also with the set pop-up.
    w->engine->myWatermarkSets = {blockSet(0xFFFF0000, 10, 10, 0)};
    w->engine->myWatermarkSets[0]->Name = "Red";
    for (int i = 0; i < 2; ++i) {
        QAction *first = w->OpenItem(0);
        w->BuildDynamicMenus();
        EXPECT_EQ(w->OpenItem(0), first);
        EXPECT_EQ(entriesOf("OpenItem"), read);
        EXPECT_EQ(w->pMenu(0)->count(), 3);
    }
    // A call made while a rebuild runs changes nothing.
    w->BuildingMenu = true;
    w->engine->myWatermarkSets.clear();
    w->BuildDynamicMenus();
    EXPECT_EQ(w->pMenu(0)->count(), 3);
    w->BuildingMenu = false;

    // The entries go with the window: the submenus are as the menu bar built them.
    MainWindowAccess::reset();
    EXPECT_EQ(textsOf("OpenItem"), QStringList{"Open Item"});
    EXPECT_EQ(textsOf("OutPutItem"), QStringList{"untitled"});
}

TEST_F(MainWindowMenus, AnAlbumPutsItsReadablePhotosIntoTheInputWell)
{
    writeLibrary();
    setUp();
    ASSERT_TRUE(waitFor([&] { return entryTagged("OpenItem", "iPhoto:2") != nullptr; }));
    w->OpenMenuHandler(entryTagged("OpenItem", "iPhoto:2"));
    // Album 2 lists keys 1, 2 and 3, but key 3's file is missing, so only the two files that exist
    // reach the well and the engine.
    EXPECT_EQ(w->dfw(0)->MyFiles(), (QList<FolderItem>{FolderItem(library + "/one.jpg"), FolderItem(library + "/two.jpg")}));
    EXPECT_EQ(*w->engine->inputFolderItem, (QStringList{library + "/one.jpg", library + "/two.jpg"}));
    // An album none of whose photos can be had leaves the well as it was.
    w->OpenMenuHandler(entryTagged("OpenItem", "iPhoto:5"));
    EXPECT_EQ(w->dfw(0)->MyFiles().size(), 2);
    snapshot("album-in-input-well");
}

TEST_F(MainWindowMenus, NoLibraryOrOneThatCannotBeReadShowsAtTheNextBuild)
{
    setUp();
    ASSERT_TRUE(waitFor([&] { return libraryRead(); }));
    // No rebuild follows a read that found nothing; the next one says so.
    EXPECT_TRUE(textsOf("OpenItem").contains("iPhoto - Loading Library..."));
    w->BuildDynamicMenus();
    EXPECT_EQ(textsOf("OpenItem").value(3), "iPhoto - No Library Found");

    QDir().mkpath(library);
    // A truncated plist, so the read ends in an error.
    writeFileBytes(library + "/AlbumData.xml", "<plist><dict><key>List Of Albums</key><array><dict>");
    w->iPhoto()->ReadiPhotoLibrary(FolderItem(library + "/AlbumData.xml"));
    ASSERT_TRUE(waitFor([&] { return libraryRead(); }));
    w->BuildDynamicMenus();
    const QStringList texts = textsOf("OpenItem");
    // Eight rows: the loading layout with its row 3 replaced by the disabled error caption.
    ASSERT_EQ(texts.size(), 8);
    EXPECT_TRUE(texts[3].startsWith("iPhoto Error: ")) << texts[3].toStdString();
    EXPECT_FALSE(w->OpenItem(3)->isEnabled());
}

TEST_F(MainWindowMenus, TheOutputSubmenuOffersTheSpecialPlacesThatExistAndEveryDevice)
{
    for (const char *f : {"Desktop", "Documents", "Pictures"})
        QDir().mkpath(home.file(f));
    setUp();
    const QString desktopUrl = QUrl::fromLocalFile(UserFolders::desktop()).toString();
    // Each special folder that exists is tagged with its file URL. The three device entries are
    // listed whether or not a device is connected.
    const QList<Entry> all = {{"Choose Folder...", "ChooseFolder", true},
                              {"-", "-", true},
                              {"Special Places", "", false},
                              {"Desktop", desktopUrl, true},
                              {"Documents", QUrl::fromLocalFile(UserFolders::documents()).toString(), true},
                              {"Pictures", QUrl::fromLocalFile(home.file("Pictures")).toString(), true},
                              {"iDisk", "iDisk", true},
                              {"iPod", "iPod", true},
                              {"PSP", "PSP", true},
                              {"-", "-", true},
                              {"Remove", "Remove", true},
                              {"Reveal in Finder", "Reveal", false}};
    EXPECT_EQ(entriesOf("OutPutItem"), all);
    EXPECT_EQ(w->OutPutItem(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    snapshotMenu("FileOutPut", "output");

    // A folder that went away is left out at the next build; twice built, still once each.
    QDir(home.file("Documents")).removeRecursively();
    w->BuildDynamicMenus();
    w->BuildDynamicMenus();
    QList<Entry> less = all;
    // Documents, row 4, is gone after the rebuild; the double build adds no duplicate rows.
    less.removeAt(4);
    EXPECT_EQ(entriesOf("OutPutItem"), less);
}

TEST_F(MainWindowMenus, OutputCommandsPutTheirFolderIntoTheOutputWell)
{
    QDir().mkpath(home.file("Desktop"));
    const QString ipod = home.file("volumes/ipod");
    const QString psp = home.file("volumes/psp");
    // The marker folders exist, but the volume source does not list these volumes yet, so each
    // device counts as not connected.
    QDir().mkpath(ipod + "/iPod_Control");
    QDir().mkpath(psp + "/PSP");
    setUp();
    auto choose = [&](const QString &tag) { w->OutputMenuHandler(entryTagged("OutPutItem", tag)); };
    auto inWell = [&] { return w->dfw(2)->MyFile().absolutePath(); };

    // No device connected: the sheet says so and the well stays as it was.
    struct Missing {
        const char *tag;
        const char *message;
    } missing[] = {{"iDisk", "iDisk does not appear to be connected to this computer."},
                   {"iPod", "iPod does not appear to be connected to this computer."},
                   {"PSP", "PSP does not appear to be connected to this computer."}};
    for (const Missing &m : missing) {
        SCOPED_TRACE(m.tag);
        const int before = dialogs.count();
        choose(m.tag);
        ASSERT_EQ(dialogs.count(), before + 1);
        EXPECT_EQ(dialogs.last().message, m.message);
        EXPECT_EQ(dialogs.last().parentWindow, w);
        EXPECT_TRUE(inWell().isEmpty());
    }

    // Connected devices give their picture folders, which need not exist yet.
    volumes.list() = {MountedVolume{ipod, "IPOD", "vfat", "/dev/sdb1", true, false},
                      MountedVolume{psp, "PSP", "vfat", "/dev/sdc1", true, false}};
    struct Case {
        QString tag;
        QString folder;
    } cases[] = {
        {"iPod", ipod + "/Pictures"},
        {"PSP", psp + "/PSP/PHOTOS"},
        {QUrl::fromLocalFile(UserFolders::desktop()).toString(), UserFolders::desktop()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        choose(c.tag);
        EXPECT_EQ(inWell(), c.folder);
        EXPECT_EQ(w->engine->outputfolderMain, c.folder);
    }

    // The chooser opens inside the folder the well holds; a cancelled one changes nothing.
    chooser.queue(QString());
    choose("ChooseFolder");
    EXPECT_EQ(chooser.requests().last().initialFolder, UserFolders::desktop());
    EXPECT_EQ(inWell(), UserFolders::desktop());
    chooser.queue(out);
    choose("ChooseFolder");
    EXPECT_EQ(inWell(), out);
    snapshot("output-chosen");

    // Remove empties the output well and clears the engine's output folder together.
    choose("Remove");
    EXPECT_TRUE(inWell().isEmpty());
    EXPECT_TRUE(w->engine->outputfolderMain.isEmpty());
}

TEST_F(MainWindowMenus, TheSubmenusAndTheOutputWellShowTheirPictures)
{
    // The application's own pictures and the system's icons, as the application has them.
    WidgetIconProvider systemIcons;
    // The real widget icon provider is used for the system icons for the rest of the test.
    ScopedSystemIconProvider useIcons{&systemIcons};
    const QStringList pictures = {"iDiskGenericIcon.icns", "iPod.icns", "PSP.icns", "sl-icon-small_library.tif",
                                  "sl-icon-small_roll.tif", "sl-icon-small_sharedAlbum.tif"};
    // Copies the picture files from the build's resource folder into the private Resources folder,
    // where loadIcons reads them.
    for (const QString &name : pictures)
        ASSERT_TRUE(QFile::copy(QStringLiteral(GLM_RESOURCES_DIR "/") + name, resources + "/" + name)) << name.toStdString();
    for (const char *f : {"Desktop", "Documents", "Pictures"})
        QDir().mkpath(home.file(f));
    writeLibrary();
    setUp();
    ASSERT_TRUE(waitFor([&] { return entryTagged("OpenItem", "iPhoto:5") != nullptr; }));

    // A missing entry gives a null image, so the check fails instead of dereferencing nullptr.
    auto iconOf = [](QAction *entry) { return entry ? entry->icon().pixmap(16, 16).toImage() : QImage(); };
    const struct {
        const char *array;
        const char *tag;
    } pictured[] = {{"OpenItem", "ChooseImage"}, {"OpenItem", "ChooseFolder"}, {"OpenItem", "iPhoto:2"},
                    {"OpenItem", "iPhoto:17"},   {"OpenItem", "iPhoto:5"},     {"OutPutItem", "ChooseFolder"},
                    {"OutPutItem", "iDisk"},     {"OutPutItem", "iPod"},       {"OutPutItem", "PSP"}};
    for (const auto &p : pictured)
        EXPECT_FALSE(iconOf(entryTagged(p.array, p.tag)).isNull()) << p.array << " " << p.tag;
    for (const QString &place : {UserFolders::desktop(), UserFolders::documents(), home.file("Pictures")})
        EXPECT_FALSE(iconOf(entryTagged("OutPutItem", QUrl::fromLocalFile(place).toString())).isNull()) << place.toStdString();
    // Both "Choose Folder..." entries show the open folder; each album kind its own picture.
    EXPECT_EQ(iconOf(entryTagged("OpenItem", "ChooseFolder")), iconOf(entryTagged("OutPutItem", "ChooseFolder")));
    // Album 2 uses iPhotoIcons[1], album 5 uses [2] and album 17 uses [3]. Removing the second
    // album picture file below empties [2].
    EXPECT_EQ(iconOf(entryTagged("OpenItem", "iPhoto:2")), w->iPhotoIcons[1].toImage());
    EXPECT_EQ(iconOf(entryTagged("OpenItem", "iPhoto:5")), w->iPhotoIcons[2].toImage());
    EXPECT_EQ(iconOf(entryTagged("OpenItem", "iPhoto:17")), w->iPhotoIcons[3].toImage());
    EXPECT_NE(w->iPhotoIcons[1].toImage(), w->iPhotoIcons[2].toImage());
    EXPECT_NE(w->iPhotoIcons[2].toImage(), w->iPhotoIcons[3].toImage());
    // The PSP family has no 16-pixel image of its own; the menu scales a larger one down.
    EXPECT_EQ(w->icons[2].Small(), nullptr);
    snapshotMenu("FileOpen", "input-pictures");
    snapshotMenu("FileOutPut", "output-pictures");

    // An output folder on an iPod shows the iPod's picture; other folders and wells keep their own icons.
    const QString ipod = home.file("volumes/ipod");
    QDir().mkpath(ipod + "/iPod_Control");
    QDir().mkpath(ipod + "/Pictures");
    volumes.list() = {MountedVolume{ipod, "IPOD", "vfat", "/dev/sdb1", true, false}};
    w->OutputMenuHandler(entryTagged("OutPutItem", "iPod"));
    ASSERT_EQ(w->dfw(2)->MyFile().absolutePath(), ipod + "/Pictures");
    // The output well's hook gives the device's 128x128 thumbnail for a folder on that device. The
    // input well's hook and other folders give a null image, so they keep their own icons.
    const QImage device = w->dfw(2)->Hooks.OverrideIcon(w->dfw(2)->MyFile());
    ASSERT_FALSE(device.isNull());
    EXPECT_EQ(device.size(), QSize(128, 128));
    EXPECT_EQ(device, w->icons[1].Thumbnail()->toARGB());
    EXPECT_TRUE(w->dfw(0)->Hooks.OverrideIcon(w->dfw(2)->MyFile()).isNull());
    EXPECT_TRUE(w->dfw(2)->Hooks.OverrideIcon(FolderItem(out)).isNull());
    w->dfw(2)->grab().save(testOutputPath("mainwindow-output-well-ipod.png"));

    // Missing picture files leave empty places; the others keep theirs.
    QFile::remove(resources + "/PSP.icns");
    QFile::remove(resources + "/sl-icon-small_roll.tif");
    // Both lists keep their sizes, 3 and 4, when files are missing. Each index keeps its meaning,
    // and only the slots whose files are gone become empty.
    w->loadIcons(resources);
    ASSERT_EQ(w->icons.size(), 3);
    ASSERT_EQ(w->iPhotoIcons.size(), 4);
    EXPECT_EQ(w->icons[2].BestIcon(16), nullptr);
    EXPECT_NE(w->icons[1].BestIcon(16), nullptr);
    EXPECT_TRUE(w->iPhotoIcons[2].isNull());
    EXPECT_FALSE(w->iPhotoIcons[3].isNull());
    EXPECT_FALSE(w->iPhotoIcons[0].isNull());
}

TEST_F(MainWindowMenus, InputCommandsChooseAnImageOrAFolderAndRemove)
{
    setUp();
    auto choose = [&](const char *tag) { w->OpenMenuHandler(entryTagged("OpenItem", tag)); };
    const QString notAnImage = home.file("notes.txt");
    writeFileBytes(notAnImage, "text");
    // Any file is offered and taken as it is.
    chooser.queue(notAnImage);
    choose("ChooseImage");
    EXPECT_TRUE(chooser.requests().last().nameFilters.isEmpty());
    EXPECT_EQ(w->dfw(0)->MyFiles(), QList<FolderItem>{FolderItem(notAnImage)});
    // An empty answer cancels, and the well keeps the text file.
    chooser.queue(QString());
    choose("ChooseImage");
    EXPECT_EQ(w->dfw(0)->MyFiles(), QList<FolderItem>{FolderItem(notAnImage)});
    chooser.queue(out);
    choose("ChooseFolder");
    EXPECT_EQ(*w->engine->inputFolderItem, QStringList{out});
    choose("Remove");
    EXPECT_TRUE(w->dfw(0)->MyFiles().isEmpty());
    EXPECT_TRUE(w->engine->inputFolderItem->isEmpty());

    // A click on the input well pops File > Input up at the mouse.
    QStringList popped;
    // Fires once the pop-up is open and events are served, records its rows and closes it.
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                popped << (a->isSeparator() ? QStringLiteral("-") : a->text());
            menu->close();
        }
    });
    w->dfw_SelectFiles(0);
    EXPECT_EQ(popped, textsOf("OpenItem"));
    EXPECT_EQ(popped.value(0), "Choose Image...");
}

TEST_F(MainWindowMenus, RevealAndGetInfoFollowWhatTheWellsHold)
{
    setUp();
    // The window is made active before the menus' enabled states are checked.
    w->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == w; }));
    const QString jpeg = testDataPath("photos/cameras/Canon_40D.jpg");
    const QString png = home.file("a.png");
    QImage(4, 4, QImage::Format_RGB32).save(png);
    // Reveal needs exactly one input item. Get Info also needs that item to be a JPEG, and output
    // Reveal needs an output folder.
    struct Case {
        const char *name;
        QStringList input;
        QString output;
        bool reveal, info, outputReveal;
    } cases[] = {
        {"two files", {jpeg, png}, QString(), false, false, false},
        {"one PNG", {png}, out, true, false, true},
        {"one JPEG", {jpeg}, out, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->dfw(0)->setMyFiles(v3MainWindow::folderItems(c.input));
        if (c.output.isEmpty())
            w->dfw(2)->RemoveFolderItems();
        else
            w->dfw(2)->setMyFile(FolderItem(c.output));
        MenuBar1::instance()->updateMenus();
        EXPECT_EQ(entryTagged("OpenItem", "Reveal")->isEnabled(), c.reveal);
        EXPECT_EQ(entryTagged("OpenItem", "GetInfo")->isEnabled(), c.info);
        EXPECT_EQ(entryTagged("OutPutItem", "Reveal")->isEnabled(), c.outputReveal);
    }
    // Get Info opens one more window at each choice.
    QStringList shown;
    // The hook records each request instead of opening an info window.
    v3MainWindow::hooks().showFileInfo = [&](const FolderItem &f) { shown << f.absolutePath(); };
    entryTagged("OpenItem", "GetInfo")->trigger();
    entryTagged("OpenItem", "GetInfo")->trigger();
    EXPECT_EQ(shown, (QStringList{jpeg, jpeg}));
    // Select All takes the focused field's whole text; without one it does nothing.
    w->edtext(3)->setText("suffix");
    // Select All acts on selallfield; once that is nullptr, the handler returns false.
    w->selallfield = w->edtext(3);
    w->EditSelectAll()->trigger();
    EXPECT_EQ(w->edtext(3)->selectedText(), "suffix");
    w->selallfield = nullptr;
    EXPECT_FALSE(w->_editselectAll_Action());
}

TEST_F(MainWindowMenus, TheSetPopUpListsTheLibraryAndChoosesTheSetInUse)
{
    setUp();
    // An empty library: one row that says what to do, and nothing to choose.
    EXPECT_EQ(w->pMenu(0)->count(), 1);
    EXPECT_EQ(w->pMenu(0)->itemText(0), "Click \"Edit...\" to add a set");
    EXPECT_FALSE(w->pMenu(0)->isEnabled());

    WatermarkSetPtr a = blockSet(0xFFFF0000, 10, 10, 0), b = blockSet(0xFF0000FF, 10, 10, 1);
    a->Name = "Red";
    b->Name = "Blue";
    w->engine->myWatermarkSets = {a, b};
    w->engine->CurrentWatermark = b;
    w->BuildDynamicMenus();
    // Two sets give 4 rows: the prompt, a non-set row, then a at 2 and b at 3. The current row
    // follows CurrentWatermark, so it is 3.
    ASSERT_EQ(w->pMenu(0)->count(), 4);
    EXPECT_EQ(w->pMenu(0)->itemText(0), "Please select a set");
    EXPECT_EQ(w->pMenu(0)->itemData(2).toString(), a->ID());
    EXPECT_EQ(w->pMenu(0)->currentIndex(), 3);
    EXPECT_TRUE(w->pMenu(0)->isEnabled());
    EXPECT_EQ(w->engine->CurrentWatermark, b);   // filling the pop-up chose nothing

    w->pMenu(0)->setCurrentIndex(2);
    EXPECT_EQ(w->engine->CurrentWatermark, a);
    // Choosing the prompt row leaves the last set chosen in place.
    w->pMenu(0)->setCurrentIndex(0);
    EXPECT_EQ(w->engine->CurrentWatermark, a);
    snapshot("set-popup");

    // A set in use that only looks like a library set is not taken for it.
    w->engine->CurrentWatermark = std::make_shared<WatermarkSetObject>(*a);
    w->BuildDynamicMenus();
    EXPECT_EQ(w->pMenu(0)->currentIndex(), 0);
}

TEST_F(MainWindowMenus, FormatAndSizePopUpsDriveTheEngineAndTheirQualityControls)
{
    setUp();
    QWidget *outputQuality[] = {w->sttext(37), w->slid(0), w->edtext(7)};
    QWidget *thumbQuality[] = {w->sttext(38), w->slid(1), w->edtext(8)};
    struct Case {
        // pMenu(5) sets the output format and pMenu(1) the thumbnail format. Output row 4 greys
        // the output quality label, slider and field, and thumbnail row 3 greys the thumbnail
        // ones.
        int menu, row;
        int outputFormat, thumbFormat;
        bool outputEnabled, thumbEnabled;
    } cases[] = {
        {5, 4, 4, 0, false, true},
        {5, 0, 0, 0, true, true},
        {1, 3, 0, 3, true, false},
        {1, 0, 0, 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pMenu(" << c.menu << ") row " << c.row);
        w->pMenu(c.menu)->setCurrentIndex(c.row);
        EXPECT_EQ(w->engine->OutPutFileFormat, c.outputFormat);
        EXPECT_EQ(w->engine->ThumbnailFileFormat, c.thumbFormat);
        for (QWidget *q : outputQuality)
            EXPECT_EQ(q->isEnabled(), c.outputEnabled);
        for (QWidget *q : thumbQuality)
            EXPECT_EQ(q->isEnabled(), c.thumbEnabled);
    }

    // A size preset fills the two size fields and shows its prompt again.
    const int row = w->pMenu(6)->findText("1024 x 768", Qt::MatchStartsWith);
    // Rows 0 and 1 are not presets, so a real preset lies beyond them.
    ASSERT_GT(row, 1);
    w->pMenu(6)->setCurrentIndex(row);
    EXPECT_EQ(w->edtext(1)->text(), "1024");
    EXPECT_EQ(w->edtext(2)->text(), "768");
    EXPECT_EQ(w->pMenu(6)->currentIndex(), 0);
    // Set by code while the window is filled, a format still greys its controls.
    w->updating(true);
    w->pMenu(5)->setCurrentIndex(3);
    w->updating(false);
    EXPECT_FALSE(w->slid(0)->isEnabled());
    w->ChangePanel(w->toolbarItem(4), 0);
    snapshot("resizing-after-preset");
}

TEST_F(MainWindowMenus, ReimportBacksUpTheLoadedSetsFirstAndSaysWhenTheSetsFolderIsGone)
{
    setUp();
    const QString bundle = UserFolders::desktop() + "/Glimmerlay before re-import.glsb";
    // Nothing loaded: no question, no bundle, the count.
    w->reimport_Action();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message,
              "Re-import Completed\n\n0 watermarks were re-imported from your previous 3.1 watermarks.");
    EXPECT_FALSE(QFileInfo::exists(bundle));

    WatermarkSetPtr a = blockSet(0xFFFF0000, 10, 10, 0);
    a->Name = "Red";
    w->engine->myWatermarkSets = {a};
    // Cancelled: nothing written, nothing re-read, nothing said.
    dialogs.press(DialogButton::Cancel);
    w->reimport_Action();
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.last().message, "Re-importing can overwrite watermarks that are already loaded");
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(dialogs.last()), (QStringList{"OK", "Cancel"}));
    EXPECT_FALSE(QFileInfo::exists(bundle));

    // OK: the loaded sets go into the bundle on the Desktop, then the count.
    w->reimport_Action();
    ASSERT_EQ(dialogs.count(), 4);
    EXPECT_TRUE(QFileInfo(bundle).size() > 0);
    EXPECT_TRUE(dialogs.last().message.startsWith("Re-import Completed"));
    EXPECT_EQ(w->pMenu(0)->itemText(2), "Red");

    // A backup that cannot be written stops the re-import before it replaces anything.
    // Background work may log into the Desktop folder while it is removed: repeat until it is a file.
    ASSERT_TRUE(waitFor([] {
        QDir(UserFolders::desktop()).removeRecursively();
        writeFileBytes(UserFolders::desktop(), "not a folder");
        return QFileInfo(UserFolders::desktop()).isFile();
    }));
    const int before = dialogs.count();
    w->reimport_Action();
    // The question and the failure, with no completion in between.
    ASSERT_EQ(dialogs.count(), before + 2);
    EXPECT_EQ(dialogs.last().message, "Failed to Create Watermark Set Bundle");

    // The sets folder cannot be reached: a failure, not a negative count.
    const QString sets = PartsOfQRX::WatermarkSetFolder().absolutePath();
    ASSERT_FALSE(sets.isEmpty());
    QDir(sets).removeRecursively();
    writeFileBytes(sets, "not a folder");
    w->engine->myWatermarkSets.clear();
    w->reimport_Action();
    EXPECT_EQ(dialogs.last().message, "Re-import Failed");
    EXPECT_FALSE(dialogs.last().explanation.contains("-71"));
    // Removes the blocking file and clears the folder caches, so later tests resolve the sets
    // folder afresh.
    QFile::remove(sets);
    PartsOfQRX::ResetFolderCaches();
}
