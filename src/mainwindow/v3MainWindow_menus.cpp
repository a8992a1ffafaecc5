// The main window's menus: the set, format and size-preset pop-ups, the File >
// Input and File > Output submenus with their commands, the menu handlers and
// enabling, the re-import of earlier sets and the output-size preview.
#include "mainwindow/v3MainWindow.h"

#include "controls/MenuBar1.h"
#include "controls/WindowMenuItems.h"
#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/PartsOfQRX.h"
#include "engine/OutputNames.h"
#include "imaging/ImageFileImportAndExport.h"
#include "imaging/PictureEffects.h"
#include "media/iconObjectExtensions.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/UserFolders.h"
#include "sets/WatermarkSetObject.h"

#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <span>

namespace {

// The file-name extension whose system icon stands for an output format on the Saving button.
constexpr const char *kFormatIconExtensions[] = {"jpg", "pict", "psd", "png", "tiff"};

// The name of the Input submenu's item array in MenuBar1. newEntry also compares against it to
// choose which entry type to create.
constexpr const char *kInputArray = "OpenItem";
constexpr const char *kOutputArray = "OutPutItem";
// Written to the desktop before a re-import that may replace the loaded sets.
constexpr const char *kBackupBundleName = "Glimmerlay before re-import.glsb";

// The fixed entries of the two submenus, in order, around the parts that depend
// on the system; each with the step its build records on the debug trail.
struct FixedEntry {
    // "-" makes the entry a separator.
    const char *text;
    // The handlers and enableMenusItems compare this tag without regard to case.
    const char *tag;
    // Written as shortcutOf expects it. An empty string means no shortcut.
    const char *shortcut;
    // The entry's starting enabled state.
    bool autoEnable;
    // Recorded on the debug trail before the entry is built; null records nothing.
    const char *step;
};
constexpr FixedEntry kInputHead[] = {
    {"Choose Image...", "ChooseImage", "O", true, nullptr},
    {"Choose Folder...", "ChooseFolder", "Command-Shift-O", true, "Input:Appending the Choose Folder item (adding icon)."},
    {"-", "-", "", true, "Input:Adding Seperator before iPhoto."},
};
constexpr FixedEntry kInputTail[] = {
    {"-", "-", "", true, nullptr},
    {"Remove", "Remove", "", true, "Input:Add Remove"},
    {"Reveal in Finder", "Reveal", "", false, "Input:Add Reveal"},
    {"Get Info...", "GetInfo", "I", false, "Input:Add Get Info"},
};
// Special Places has an empty tag and starts disabled, so it only heads the place entries that
// buildOutputMenu adds after it.
constexpr FixedEntry kOutputHead[] = {
    {"Choose Folder...", "ChooseFolder", "S", true, "Output: Choose Folder"},
    {"-", "-", "", true, "Output: Seperator"},
    {"Special Places", "", "", false, "Output: Special Places"},
};
constexpr FixedEntry kOutputTail[] = {
    {"-", "-", "", true, "Output: Second Seperator"},
    {"Remove", "Remove", "", true, "Output: Remove"},
    {"Reveal in Finder", "Reveal", "", false, "Output: Reveal"},
};

// A device of the Output submenu: where its pictures go and what to say when none is mounted.
struct DeviceEntry {
    const char *tag;
    // Yields a null FolderItem when the device is not mounted; OutputMenuHandler then shows the
    // message and explanation instead.
    FolderItem (*root)();
    const char *child1;
    // May be null when the pictures go directly into child1.
    const char *child2;
    const char *message;
    const char *explanation;
};
// The order must match deviceIcons in buildOutputMenu: the iDisk icon first, then icons 1 and 2 of
// the window.
constexpr DeviceEntry kDevices[] = {
    {"iDisk", &PartsOfQRX::iDisk, "Pictures", nullptr, "iDisk does not appear to be connected to this computer.",
     "Please connect an iDisk before trying to use the iDisk in Glimmerlay."},
    {"iPod", &PartsOfQRX::iPod, "Pictures", nullptr, "iPod does not appear to be connected to this computer.",
     "Please connect an iPod and that \"Enable Disk Use\" has been checked in the iPod settings of iTunes."},
    {"PSP", &PartsOfQRX::PSP, "PSP", "PHOTOS", "PSP does not appear to be connected to this computer.",
     "Please connect a PSP before trying to use the PSP in Glimmerlay."},
};

// A null or empty picture gives a null pixmap. Any other size is scaled to fit size x size keeping
// its aspect, e.g. 32x16 at 16 gives 16x8.
QPixmap pixmapOf(const PicturePtr &picture, int size)
{
    if (!picture || picture->isNull())
        return QPixmap();
    const QImage image = picture->toARGB();
    return QPixmap::fromImage(image.size() == QSize(size, size) ? image
                                                                 : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPixmap atSize(const QPixmap &picture, int size)
{
    if (picture.isNull() || picture.size() == QSize(size, size))
        return picture;
    return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// "O" is Command-O; "Command-Shift-O" names its keys in words.
QKeySequence shortcutOf(const QString &text)
{
    // Worked examples: "Command-Shift-O" becomes "Cmd+Shift+O", "I" becomes "Cmd+I" because it has
    // no '+', and "" gives no shortcut.
    if (text.isEmpty())
        return QKeySequence();
    QString keys = text;
    keys.replace(QLatin1String("Command-"), QLatin1String("Cmd+")).replace(QLatin1String("Shift-"), QLatin1String("Shift+"));
    if (!keys.contains(QLatin1Char('+')))
        keys = QStringLiteral("Cmd+") + keys;
    return MenuBar1::keySequence(keys);
}

// Gives an entry of a submenu its text, tag, shortcut, icon and enabling.
void setEntry(QAction *entry, const QString &text, const QString &tag, const QString &shortcut, bool autoEnable,
              const QPixmap &icon = QPixmap())
{
    const bool separator = text == QLatin1String("-");
    entry->setSeparator(separator);
    entry->setText(separator ? QString() : text);
    // The command handlers read the Tag property back to decide what an entry does.
    entry->setProperty("Tag", tag);
    entry->setProperty("KeyboardShortcut", shortcut);
    entry->setProperty("AutoEnable", autoEnable);
    entry->setShortcut(shortcutOf(shortcut));
    entry->setIcon(icon.isNull() ? QIcon() : QIcon(icon));
    // The enabled state starts at autoEnable; enableMenusItems later sets Reveal and Get Info from
    // the wells.
    entry->setEnabled(autoEnable);
}

void setEntry(QAction *entry, const FixedEntry &row, const QPixmap &icon = QPixmap())
{
    setEntry(entry, QString::fromLatin1(row.text), QString::fromLatin1(row.tag), QString::fromLatin1(row.shortcut),
             row.autoEnable, icon);
}

// A new element of an item array, at the end of its submenu, as a new element starts.
QAction *newEntry(const char *arrayName)
{
    // The tag starts empty, so a new entry matches no command until setEntry gives it one.
    QAction *entry = QLatin1String(arrayName) == QLatin1String(kInputArray) ? static_cast<QAction *>(new ::OpenItem)
                                                                            : static_cast<QAction *>(new ::OutPutItem);
    entry->setProperty("Tag", QString());
    return entry;
}

// Takes out every element but the first; the first, or a new one when none is left.
QAction *resetArray(const char *arrayName)
{
    MenuBar1 *bar = MenuBar1::instance();
    QList<QAction *> members = bar->members(QLatin1String(arrayName));
    // Members are removed from the end, so the indexes still to be visited stay valid. deleteLater
    // waits for the event loop, so an entry still referenced by code on the stack is not destroyed
    // under it.
    for (qsizetype k = members.size() - 1; k >= 1; --k) {
        bar->removeMember(members[k]);
        members[k]->deleteLater();
    }
    return members.isEmpty() ? newEntry(arrayName) : members.first();
}

// Appends fixed rows to a submenu; the first row gets the icon.
void appendFixed(const char *arrayName, std::span<const FixedEntry> rows, DebugPoint &dp, const QPixmap &firstIcon = QPixmap())
{
    for (const FixedEntry &row : rows) {
        if (row.step)
            dp.step(QLatin1String(row.step));
        // The first row is recognised by its address, so only it receives firstIcon.
        setEntry(newEntry(arrayName), row, &row == rows.data() ? firstIcon : QPixmap());
    }
}

QString applicationName()
{
    return GlobalApplicationSpecificProperties::ApplicationName();
}

// A sheet on the window with the default title, icon and button.
void tellAsSheet(QObject *window, const QString &message, const QString &explanation)
{
    // Title, icon and buttons are left at their defaults.
    MessageDialogRequest sheet;
    sheet.message = message;
    sheet.explanation = explanation;
    sheet.parentWindow = window;
    Dialogs::showMessage(sheet);
}

// Reuses the array's first element for Choose Image, with the preview picture's icon. It then
// appends the fixed head rows, the photo library heading and albums, and the tail rows.
void buildInputMenu(class v3MainWindow *w, DebugPoint &dp)
{
    dp.step(QStringLiteral("Input:Reset existing items"));
    QAction *first = resetArray(kInputArray);
    dp.step(QStringLiteral("Input:Appending the default open item:") + QString::number(v3MainWindow::submenuEntries(kInputArray).size()));
    const QString resources = w->engine->Hooks.resourcesFolder ? w->engine->Hooks.resourcesFolder()
                                                            : PartsOfQRX::ResourcesFolder().absolutePath();
    const QString sample = v3MainWindow::previewPictureFile(resources);
    setEntry(first, kInputHead[0], sample.isEmpty() ? QPixmap() : pixmapOf(iconObjectExtensions::Icon(FolderItem(sample)).BestIcon(16), 16));
    dp.step(QStringLiteral("Input:Appending the Choose Folder item."));
    // Icon 0 of iPhotoIcons serves as the folder icon. Without any icons the entry gets none.
    const QPixmap folderIcon = w->iPhotoIcons.isEmpty() ? QPixmap() : atSize(w->iPhotoIcons[0], 16);
    appendFixed(kInputArray, {kInputHead + 1, std::end(kInputHead)}, dp, folderIcon);

    // The photo library's heading and albums follow the reader's state, read once.
    QAction *heading = newEntry(kInputArray);
    const int state = w->iPhoto()->Status();
    QString headingText = heading->text();
    if (state == iPhotoClass::kRead) {
        dp.step(QStringLiteral("Input:Add iPhoto items"));
        headingText = QStringLiteral("iPhoto Albums");
    } else if (state == iPhotoClass::kNotRead) {
        dp.step(QStringLiteral("Input:Instruct the iPhoto class to read the library."));
        headingText = QStringLiteral("iPhoto - Loading Library...");
        // The read runs on, and iPhoto_FinishedReadingLibrary rebuilds these menus once the status
        // becomes kRead.
        w->iPhoto()->ReadiPhotoLibrary();
    } else if (state == iPhotoClass::kFailed) {
        dp.step(QStringLiteral("Input:iPhoto Error = ") + w->iPhoto()->ErrorMessage());
        headingText = QStringLiteral("iPhoto Error: ") + w->iPhoto()->ErrorMessage();
    } else {
        // Still reading, or the read found no library at all (most systems have none).
        headingText = w->iPhoto()->isReading() ? QStringLiteral("iPhoto - Loading Library...")
                                               : QStringLiteral("iPhoto - No Library Found");
    }
    // The heading is disabled and has an empty tag, so choosing it does nothing.
    setEntry(heading, headingText, QString(), QString(), false);
    if (state == iPhotoClass::kRead) {
        if (const CollectionPtr albums = w->iPhoto()->AlbumList()) {
            for (const DictValue &value : albums->items()) {
                const DictionaryPtr album = value.dictionary();
                const QString name = w->iPhoto()->AlbumName(album);
                // The kind picks the album's icon: "Album" gives 1, "Last Roll" gives 2, and any
                // other name 3. value() yields a null pixmap, and so no icon, when that index is
                // missing.
                const int kind = name.compare(QLatin1String("Album"), Qt::CaseInsensitive) == 0       ? 1
                                 : name.compare(QLatin1String("Last Roll"), Qt::CaseInsensitive) == 0 ? 2
                                                                                                      : 3;
                // Doubling "&" shows it as a character instead of a mnemonic, e.g. "Trip & Co
                // (12)". The tag "iPhoto:<id>" is parsed back by OpenMenuHandler.
                setEntry(newEntry(kInputArray),
                         QString(name).replace(QLatin1Char('&'), QLatin1String("&&")) + QStringLiteral(" (")
                             + QString::number(w->iPhoto()->AlbumItemCount(album)) + QStringLiteral(")"),
                         QStringLiteral("iPhoto:") + QString::number(w->iPhoto()->AlbumID(album)), QString(), true,
                         atSize(w->iPhotoIcons.value(kind), 16));
            }
        }
    }
    appendFixed(kInputArray, kInputTail, dp);
}

void buildOutputMenu(class v3MainWindow *w, DebugPoint &dp)
{
    dp.step(QStringLiteral("Output: Reset"));
    const QPixmap folderIcon = w->iPhotoIcons.isEmpty() ? QPixmap() : atSize(w->iPhotoIcons[0], 16);
    dp.step(QLatin1String(kOutputHead[0].step));
    // The array's first element is reused for Choose Folder; the rest were removed by resetArray.
    setEntry(resetArray(kOutputArray), kOutputHead[0], folderIcon);
    appendFixed(kOutputArray, {kOutputHead + 1, std::end(kOutputHead)}, dp);

    // The special places that this system has and that exist.
    const struct {
        const char *text;
        QString folder;
    } places[] = {
        {"Desktop", UserFolders::desktop()},
        {"Documents", UserFolders::documents()},
        {"Pictures", QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)},
    };
    for (const auto &place : places) {
        // A place the system does not report, or whose folder is missing, gets no entry.
        if (place.folder.isEmpty() || !QFileInfo(place.folder).isDir())
            continue;
        dp.step(QStringLiteral("Output: ") + QLatin1String(place.text));
        iconObject icon;
        icon.SetImageFromFile(FolderItem(place.folder));
        // The tag is the folder's file URL, which OutputMenuHandler's last branch turns back into
        // a path.
        setEntry(newEntry(kOutputArray), QLatin1String(place.text), QUrl::fromLocalFile(place.folder).toString(), QString(), true,
                 pixmapOf(icon.BestIcon(16), 16));
    }

    // The devices are offered whether or not one is connected.
    iconObject iDisk;
    iDisk.SetImageFromIcon(QStringLiteral("APPL"), QStringLiteral("idsk"));
    // In the same order as kDevices, which the loop below indexes in step.
    const QPixmap deviceIcons[] = {pixmapOf(iDisk.BestIcon(16), 16), pixmapOf(w->icons.value(1).BestIcon(16), 16),
                                   pixmapOf(w->icons.value(2).BestIcon(16), 16)};
    for (size_t k = 0; k < std::size(kDevices); ++k) {
        dp.step(QStringLiteral("Output: ") + QLatin1String(kDevices[k].tag));
        setEntry(newEntry(kOutputArray), QLatin1String(kDevices[k].tag), QLatin1String(kDevices[k].tag), QString(), true,
                 deviceIcons[k]);
    }
    appendFixed(kOutputArray, kOutputTail, dp);
}

// Index 0 is the prompt and index 1 a separator, so the sets start at index 2. Each set's ID is
// the item data that pMenu_Change reads back.
void buildSetMenu(class v3MainWindow *w)
{
    QComboBox *menu = w->pMenu(0);
    menu->clear();
    menu->addItem(QStringLiteral("Please select a set"));
    menu->insertSeparator(1);
    int selected = 0;
    for (const WatermarkSetPtr &set : w->engine->myWatermarkSets) {
        if (!set)
            continue;
        menu->addItem(set->Name, set->ID());
        // The very set in use, not one that only looks like it.
        if (set == w->engine->CurrentWatermark)
            selected = menu->count() - 1;
    }
    // A count of 2 means only the prompt and the separator, i.e. no sets. They give way to one
    // hint, and the pop-up is disabled.
    const bool empty = menu->count() == 2;
    if (empty) {
        menu->clear();
        menu->addItem(QStringLiteral("Click \"Edit...\" to add a set"));
    }
    menu->setEnabled(!empty);
    // When the current set is not in the list, the prompt at index 0 stays selected.
    menu->setCurrentIndex(selected);
}

} // namespace

// ---- menu-bar items

QAction *v3MainWindow::FileOpen() { return MenuBar1::instance()->item(QStringLiteral("FileOpen")); }
QAction *v3MainWindow::FileOutPut() { return MenuBar1::instance()->item(QStringLiteral("FileOutPut")); }
QAction *v3MainWindow::OpenItem(int index) { return MenuBar1::instance()->item(QLatin1String(kInputArray), index); }
QAction *v3MainWindow::OutPutItem(int index) { return MenuBar1::instance()->item(QLatin1String(kOutputArray), index); }
QAction *v3MainWindow::EditSelectAll() { return MenuBar1::instance()->item(QStringLiteral("EditSelectAll")); }

QList<QAction *> v3MainWindow::submenuEntries(const char *arrayName)
{
    return MenuBar1::instance()->members(QLatin1String(arrayName));
}

// Each connect here adds a connection, so calling this twice would run every handler twice.
void v3MainWindow::addMenusHandlers()
{
    MenuBar1 *bar = MenuBar1::instance();
    bar->bind(this, QStringLiteral("editselectAll"), [this](int) { return _editselectAll_Action(); });
    bar->bind(this, QStringLiteral("FileShowBackupFolder"), [this](int) { return _FileShowBackupFolder_Action(); });
    // The submenu handlers receive the index of the chosen entry within its array.
    bar->bind(this, QLatin1String(kInputArray), [this](int index) { return _OpenItem_Action(index); });
    bar->bind(this, QLatin1String(kOutputArray), [this](int index) { return _OutPutItem_Action(index); });

    // Pop-ups 0, 1, 5 and 6 share pMenu_Change, which is told their index.
    for (int k : {0, 1, 5, 6})
        connect(pMenu(k), &QComboBox::currentIndexChanged, this, [this, k] { pMenu_Change(k); });
    connect(reimport(), &QPushButton::clicked, this, &v3MainWindow::reimport_Action);
    connect(m_iPhoto, &iPhotoClass::FinishedReadingLibrary, this, &v3MainWindow::iPhoto_FinishedReadingLibrary);
    // Sets installed from a bundle or changed by the engine show in the set pop-up.
    connect(engine, &WatermarkingClass::WatermarkSetsChanged, this, &v3MainWindow::BuildDynamicMenus);
    // The entries serve this window: when it goes, the submenus are as the menu bar built them.
    connect(this, &QObject::destroyed, bar, [] {
        // Each array is cut back to one plain entry without a tag or icon, so no entry remains
        // that refers to this window.
        for (const char *array : {kInputArray, kOutputArray}) {
            QAction *first = resetArray(array);
            setEntry(first, QLatin1String(array) == QLatin1String(kInputArray) ? QStringLiteral("Open Item") : QStringLiteral("untitled"),
                     QString(), QString(), true);
        }
    });

    // A click on the input or output well pops its submenu up at the mouse,
    // unless the application shows it its own way.
    if (!hooks().popUpSubmenu)
        hooks().popUpSubmenu = [](const QString &itemName) {
            MenuBar1 *menus = MenuBar1::instance();
            QAction *submenu = menus->item(itemName);
            if (!submenu)
                return;
            // Menus are updated first so the enabling is current; exec blocks until the pop-up is
            // dismissed.
            menus->updateMenus();
            QMenu popup;
            popup.addActions(menus->items(submenu));
            popup.exec(QCursor::pos());
        };
}

// ---- the set, format and size-preset pop-ups

void v3MainWindow::pMenu_Change(int index)
{
    QComboBox *menu = pMenu(index);
    const int k = menu->currentIndex();
    switch (index) {
    case 0:
        // Ignored while the window fills the pop-up, e.g. during buildSetMenu, and for the prompt
        // at index 0.
        if (!updating() && k > 0) {
            engine->CurrentWatermark = engine->watermarkSetFromID(menu->itemData(k).toString());
            engine->SavePreferences();
        }
        break;
    case 1:
        // The pop-up index is the format number stored in the engine. The quality controls are
        // enabled only for format 0.
        engine->ThumbnailFileFormat = k;
        for (QWidget *c : std::initializer_list<QWidget *>{sttext(38), slid(1), edtext(8)})
            c->setEnabled(k == 0);
        break;
    case 5: {
        engine->OutPutFileFormat = k;
        if (!updating())
            UpdateImageFileSizeInfo();
        for (QWidget *c : std::initializer_list<QWidget *>{sttext(37), slid(0), edtext(7)})
            c->setEnabled(k == 0);
        iconObject icon;
        // An index outside the table leaves the icon empty, so the Saving button keeps its
        // picture.
        if (k >= 0 && k < int(std::size(kFormatIconExtensions)))
            icon.SetImageFromIcon(QLatin1String(kFormatIconExtensions[k]), QString());
        if (QAction *saving = toolbarItem(3)) {
            const QPixmap picture = pixmapOf(icon.BestIcon(32), 32);
            // A format without a system icon keeps the button's own picture.
            if (!picture.isNull())
                saving->setIcon(QIcon(picture));
        }
        break;
    }
    case 6:
        if (!updating()) {
            updating(true);
            // The preset text is split at spaces, word 0 going to field 1 and word 2 to field 2.
            // For example "800 x 600" gives "800" and "600"; missing words give empty text.
            const QStringList words = menu->currentText().split(QLatin1Char(' '));
            edtext(1)->setText(words.value(0).trimmed());
            edtext(2)->setText(words.value(2).trimmed());
            // Reset under updating(true), so that change comes back here as a no-op instead of
            // applying index 0 as a preset.
            menu->setCurrentIndex(0);
            updating(false);
        }
        break;
    default:
        break;
    }
    // Every handled change re-runs the check unless the window is filling its controls.
    if (!updating())
        SafetyCheck(false);
}

// ---- building the submenus and the set pop-up

void v3MainWindow::BuildDynamicMenus()
{
    // A rebuild under way finishes the job; a request meanwhile changes nothing.
    if (BuildingMenu)
        return;
    // The caller's updating state is restored afterwards. Meanwhile pMenu_Change ignores the set
    // pop-up's clear and refill, so the current set is not changed.
    const bool was = updating();
    updating(true);
    BuildingMenu = true;
    DebugPoint dp("v3MainWindow", "BuildDynamicMenus");
    buildInputMenu(this, dp);
    buildOutputMenu(this, dp);
    dp.step(QStringLiteral("Building Watermark Set Menu"));
    buildSetMenu(this);
    updating(was);
    BuildingMenu = false;
}

// ---- Input commands

void v3MainWindow::OpenMenuHandler(QAction *item)
{
    if (!item)
        return;
    DebugPoint dp("v3MainWindow", "OpenMenuHandler", item->text());
    const QString tag = item->property("Tag").toString();
    QList<FolderItem> chosen;
    // Tags are matched without regard to case.
    auto is = [&](const char *t) { return tag.compare(QLatin1String(t), Qt::CaseInsensitive) == 0; };
    if (is("ChooseImage")) {
        // Any file may be chosen; the well takes it as it is.
        const QString file = FileChooser::openFile(QString(), {}, QString(), this);
        if (!file.isEmpty())
            chosen.append(FolderItem(file));
    } else if (is("ChooseFolder")) {
        const QString folder = FileChooser::selectFolder(QString(), QString(), this);
        if (!folder.isEmpty())
            chosen.append(FolderItem(folder));
    } else if (is("Remove")) {
        dfw(0)->RemoveFolderItems();
    } else if (is("Reveal")) {
        const FolderItem f = dfw(0)->MyFile();
        if (!f.isNull())
            FolderitemExtensions::Reveal(f);
    } else if (is("GetInfo")) {
        const FolderItem f = dfw(0)->MyFile();
        if (!f.isNull() && hooks().showFileInfo)
            hooks().showFileInfo(f);
    } else if (tag.left(7).compare(QLatin1String("iPhoto:"), Qt::CaseInsensitive) == 0) {
        // The 7-character "iPhoto:" prefix is stripped, e.g. "iPhoto:42" gives album 42. An id
        // that is not a number gives 0.
        const DictionaryPtr album = m_iPhoto->Album(tag.mid(7).trimmed().toInt());
        const DictionaryPtr photos = m_iPhoto->AlbumItems(album);
        for (int i = 0; photos && i < photos->Count(); ++i) {
            const FolderItem file = m_iPhoto->ItemFile(photos->ValueAt(i).dictionary(), false);
            if (!file.isNull())
                chosen.append(file);
        }
    }
    // A cancelled chooser or an empty album leaves the well as it was.
    if (!chosen.isEmpty())
        dfw(0)->setMyFiles(chosen);
}

void v3MainWindow::iPhoto_FinishedReadingLibrary()
{
    // Other outcomes are shown only by the next rebuild of the heading.
    if (m_iPhoto->Status() == iPhotoClass::kRead)
        BuildDynamicMenus();
}

// ---- Output commands

void v3MainWindow::OutputMenuHandler(QAction *item)
{
    if (!item)
        return;
    DebugPoint dp("v3MainWindow", "OutPutMenuHandler", item->text());
    const QString tag = item->property("Tag").toString();
    auto is = [&](const char *t) { return tag.compare(QLatin1String(t), Qt::CaseInsensitive) == 0; };
    FolderItem f;
    if (is("ChooseFolder")) {
        // The chooser opens inside the folder the well holds.
        const QString chosen = FileChooser::selectFolder(QString(), dfw(2)->MyFile().absolutePath(), this);
        if (!chosen.isEmpty())
            f = FolderItem(chosen);
    } else if (is("Remove")) {
        dfw(2)->RemoveFolderItems();
    } else if (is("Reveal")) {
        const FolderItem current = dfw(2)->MyFile();
        if (!current.isNull())
            FolderitemExtensions::Reveal(current);
    } else {
        const DeviceEntry *device = nullptr;
        // Matched without regard to case; if several tags matched, the last one would win.
        for (const DeviceEntry &d : kDevices)
            if (is(d.tag))
                device = &d;
        if (device) {
            const FolderItem root = device->root();
            if (root.isNull()) {
                tellAsSheet(this, QLatin1String(device->message), QLatin1String(device->explanation));
            } else {
                // Taken as they are: the run creates a folder that does not exist yet.
                f = root.child(QLatin1String(device->child1));
                if (device->child2)
                    f = f.child(QLatin1String(device->child2));
            }
        } else {
            // Any other tag is taken as a place's file URL. A non-local URL, or a folder removed
            // since the menu was built, changes nothing.
            const QUrl url(tag);
            const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
            if (!path.isEmpty() && QFileInfo(path).isDir())
                f = FolderItem(path);
        }
    }
    if (!f.isNull())
        dfw(2)->setMyFile(f);
}

// ---- menu handlers and enabling

bool v3MainWindow::_editselectAll_Action()
{
    // Handled only with a field of the window focused; otherwise the focused control's own Select All serves.
    DebugPoint dp("v3MainWindow", "EditSelectAll");
    // Returning false lets the command go on to the focused control.
    if (!selallfield)
        return false;
    selallfield->setSelection(0, int(selallfield->text().size()));
    return true;
}

bool v3MainWindow::_FileShowBackupFolder_Action()
{
    const QString backups = engine->MyBackupFolder();
    if (!backups.isEmpty())
        FolderitemExtensions::Reveal(FolderItem(backups));
    return true;
}

bool v3MainWindow::_OpenItem_Action(int index)
{
    OpenMenuHandler(OpenItem(index));
    return true;
}

bool v3MainWindow::_OutPutItem_Action(int index)
{
    OutputMenuHandler(OutPutItem(index));
    return true;
}

void v3MainWindow::enableMenusItems()
{
    const struct {
        const char *array;
        DropFolderWell *well;
    } submenus[] = {{kInputArray, dfw(0)}, {kOutputArray, dfw(2)}};
    for (const auto &submenu : submenus) {
        const QList<QAction *> entries = submenuEntries(submenu.array);
        for (qsizetype k = entries.size() - 1; k >= 0; --k) {
            const QString tag = entries[k]->property("Tag").toString();
            if (tag.compare(QLatin1String("Reveal"), Qt::CaseInsensitive) == 0)
                entries[k]->setEnabled(submenu.well->RevealAvailable());
            else if (submenu.well == dfw(0) && tag.compare(QLatin1String("GetInfo"), Qt::CaseInsensitive) == 0)
                entries[k]->setEnabled(submenu.well->GetInfoAvailable());
        }
    }
    if (selallfield)
        if (QAction *selectAll = EditSelectAll())
            selectAll->setEnabled(true);
}

// ---- re-import of earlier sets

void v3MainWindow::reimport_Action()
{
    // A backup is made only when sets are loaded; with none, the import runs straight away.
    if (!engine->myWatermarkSets.empty()) {
        MessageDialogRequest ask;
        ask.title = applicationName();
        ask.icon = 1;
        ask.message = QStringLiteral("Re-importing can overwrite watermarks that are already loaded");
        ask.explanation = QStringLiteral("Re-importing currently does a blind import and replace any watermarks that are already "
                                         "loaded, this can result in data loss. As a precaution Glimmerlay will save a copy of all "
                                         "existing loaded watermarks to the file \"Glimmerlay before re-import\" on the desktop of "
                                         "this computer.");
        ask.actionCaption = QStringLiteral("OK");
        ask.cancelCaption = QStringLiteral("Cancel");
        ask.parentWindow = this;
        if (Dialogs::showMessage(ask).button != DialogButton::Action)
            return;
        const QString desktop = UserFolders::desktop();
        QDir().mkpath(desktop);
        const QString bundle = QDir(desktop).filePath(QLatin1String(kBackupBundleName));
        // The re-import may replace the loaded sets: without their copy it does not go on.
        if (!engine->CreateWatermarkSetBundle(engine->myWatermarkSets, bundle))
            return;
    }
    // A negative count means the sets folder could not be reached.
    const int n = engine->OpenAllSets(true);
    MessageDialogRequest done;
    if (n < 0) {
        done.icon = 2;
        done.message = QStringLiteral("Re-import Failed");
        done.explanation = QStringLiteral("Glimmerlay cannot reach the folder that holds its watermark sets, so nothing was "
                                          "re-imported. The watermarks that are loaded are unchanged.");
    } else {
        // For example, n = 3 reads "3 watermarks were re-imported...".
        done.message = QStringLiteral("Re-import Completed\n\n") + QString::number(n)
                       + QStringLiteral(" watermarks were re-imported from your previous 3.1 watermarks.");
    }
    Dialogs::showMessage(done);
    // Rebuilds the set pop-up from the sets now loaded.
    BuildDynamicMenus();
}

// ---- the output-size preview

v3MainWindow::SizePreviewRequest v3MainWindow::sizePreviewRequest() const
{
    SizePreviewRequest r;
    r.format = pMenu(5)->currentIndex();
    r.caption = pMenu(5)->currentText();
    r.quality = slid(0)->value();
    // The frame is 20 smaller each way than the image well, e.g. 220x180 gives 200x160.
    r.frame = iWell(0)->size() - QSize(20, 20);
    return r;
}

// Runs on the GUI thread. Each call raises the generation, and a pass in progress notices it and
// makes one more pass. The thread is started only when no pass is active.
void v3MainWindow::UpdateImageFileSizeInfo()
{
    SizePreviewRequest request = sizePreviewRequest();
    request.resources = engine->Hooks.resourcesFolder ? engine->Hooks.resourcesFolder()
                                                      : PartsOfQRX::ResourcesFolder().absolutePath();
    QMutexLocker lock(&m_previewMutex);
    request.generation = m_previewRequest.generation + 1;
    m_previewRequest = request;
    ++FilesizeThreadRunTimes;
    if (!m_previewActive) {
        m_previewActive = true;
        // A thread that has just served its last request may still be returning.
        m_fileSizeThread->wait();
        m_fileSizeThread->start();
        m_fileSizeThread->Priority = 3;
    }
}

void v3MainWindow::FileSizeThread_Run()
{
    // Passes repeat until one ends with no newer request waiting.
    for (;;) {
        try {
            ThreadedCodeToUpdateOutPutOPreview();
        } catch (...) {
            // Reported by the thread; the next change of settings starts a new pass.
            QMutexLocker lock(&m_previewMutex);
            // Clearing the flag lets the next UpdateImageFileSizeInfo start the thread again; the
            // exception still goes on up.
            m_previewActive = false;
            throw;
        }
        QMutexLocker lock(&m_previewMutex);
        // Requests that came during the pass are served together by one more
        // pass with the newest settings.
        if (m_previewRequest.generation == m_previewServing) {
            FilesizeThreadRunTimes = 0;
            m_previewActive = false;
            return;
        }
    }
}

QString v3MainWindow::sizePreviewText(int width, int height, qint64 bytes, const QString &formatCaption)
{
    return QStringLiteral("A ") + QString::number(width) + QStringLiteral(" x ") + QString::number(height) + QStringLiteral(" (")
           + PictureEffects::PictureSizeInRealWorld(width, height) + QStringLiteral(") = ")
           + FolderitemExtensions::AsFileSize(double(bytes), QStringLiteral(".00")) + QStringLiteral(" using ") + formatCaption;
}

void v3MainWindow::ThreadedCodeToUpdateOutPutOPreview()
{
    // Runs on the preview thread: reads only the request taken on the GUI thread
    // and hands its results back there.
    DebugPoint dp("v3MainWindow", "FileSizeThread", QStringLiteral("Run"));
    SizePreviewRequest r;
    {
        QMutexLocker lock(&m_previewMutex);
        // The request is copied under the lock, and its generation is recorded as the one being
        // served.
        r = m_previewRequest;
        m_previewServing = r.generation;
        FilesizeThreadRunTimes = 0;
    }
    // True once the GUI thread has asked for newer settings, so later steps can stop early.
    auto superseded = [&] {
        QMutexLocker lock(&m_previewMutex);
        return m_previewRequest.generation != r.generation;
    };
    // Results go to the GUI thread tagged with this pass's generation, which showSizePreview
    // checks.
    auto post = [this, generation = r.generation](const QString &text, const QImage &frame) {
        QMetaObject::invokeMethod(this, [this, generation, text, frame] { showSizePreview(generation, text, frame); },
                                  Qt::QueuedConnection);
    };

    // The sample is decoded once and kept. A failed decode leaves it null, so the next pass tries
    // again and alerts again.
    if (ImageFileSizePreview.isNull()) {
        QString reason;
        const QString sample = previewPictureFile(r.resources);
        ImageFileSizePreview = ImageFileImportAndExport::OpenAsImage(sample, false, &reason).image();
        if (ImageFileSizePreview.isNull()) {
            // Told on the GUI thread without waiting, so closing the window never waits on an alert.
            const QString name = sample.isEmpty() ? QStringLiteral("preview.jpg") : QFileInfo(sample).fileName();
            QMetaObject::invokeMethod(this, [name, reason] {
                MessageDialogRequest alert;
                alert.title = applicationName();
                alert.message = applicationName() + QStringLiteral(" was unable to open the image \"") + name + QLatin1Char('"');
                alert.explanation = reason;
                Dialogs::showMessage(alert);
            }, Qt::QueuedConnection);
        }
    }
    // "Refreshing..." goes out with a null frame, so the well keeps its old image until the new
    // one arrives.
    post(QStringLiteral("Refreshing..."), QImage());
    if (ImageFileSizePreview.isNull() || superseded())
        return;

    // A private folder of its own: the engine's naming, its questions and its
    // backups are never involved, and nothing is left behind.
    dp.step(QStringLiteral("generatingTemporaryFolderItem"));
    // QTemporaryDir deletes the folder and its contents when it goes out of scope.
    QTemporaryDir folder;
    if (!folder.isValid())
        return;
    dp.step(QStringLiteral("sortingFileName"));
    const QString target = folder.filePath(QStringLiteral("preview") + OutputNames::ExtensionText(r.format, QString()));
    dp.step(QStringLiteral("savingImage"));
    const QString saved = engine->SavePicture(target, Picture(ImageFileSizePreview), r.format, r.quality, false);
    // A path other than the target, or a missing file, ends the pass without an update.
    if (saved != target || !QFileInfo(saved).isFile() || superseded())
        return;
    dp.step(QStringLiteral("openingImage"));
    // Reopened so the sizes shown are those of the saved file, not of the sample in memory.
    const Picture p = ImageFileImportAndExport::OpenAsImage(saved, false);
    if (p.isNull())
        return;
    dp.step(QStringLiteral("updatingPreview"));
    const QString text = sizePreviewText(p.width(), p.height(), QFileInfo(saved).size(), r.caption);
    // At least 1x1, so a well smaller than its 20-pixel margin still gives a valid image.
    QImage b(r.frame.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    b.fill(Qt::white);
    {
        // The middle of the saved sample, at its own pixel size, on the middle of the frame.
        QPainter g(&b);
        // The offset centres p on b: an 800x600 sample in a 200x160 frame is drawn at (-300,
        // -220).
        g.drawImage(QPoint(-int((p.width() - b.width()) / 2.0), -int((p.height() - b.height()) / 2.0)), p.image());
    }
    post(text, b);
    dp.step(QStringLiteral("deletingTemporaryFile"));
}

// Runs on the GUI thread. A null frame updates only the text.
void v3MainWindow::showSizePreview(quint64 generation, const QString &text, const QImage &frame)
{
    {
        QMutexLocker lock(&m_previewMutex);
        // What a newer request has superseded is not shown.
        if (generation != m_previewRequest.generation)
            return;
    }
    sttext(29)->setText(text);
    if (!frame.isNull())
        iWell(0)->setImage(frame);
}
