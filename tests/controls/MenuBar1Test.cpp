/*
 * Compares the shared MenuBar1 instance with a table that lists every menu, item, separator and
 * submenu template, then exercises its lookups, its enabling pass, the per-window menu bars it
 * builds and its handler binding. Every test uses the one instance returned by
 * MenuBar1::instance(), so whatever one test changes (enabled states, bound handlers, appended
 * entries) is still there in the next. Each test therefore undoes its own changes before it ends.
 */
#include "controls/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One expected menu entry. The name together with the index is what MenuBar1::item looks up.
// Several separators share the name "MenuSep", so only their distinct index values tell them
// apart, while -1 marks an entry without an index.
struct Item {
    const char *name;
    int index;
    const char *text;
    const char *shortcut;
    // An item with this false is expected to be disabled by updateMenus unless a handler enables
    // it again.
    bool autoEnable;
    const char *itemClass = "MenuItem";
};

// One expected top-level menu: the object name and text of its title action, and its entries in
// display order.
struct Menu {
    const char *title;
    const char *text;
    std::vector<Item> items;
};

// Expected contents in bar order. A text of "-" marks a separator, whose real action text must be
// empty. The "viewOption" entries skip index 1, and the second test relies on that gap.
const std::vector<Menu> kExpected = {
    {"FileMenu", "&File", {
        {"FileOpen", -1, "&Input", "", true}, {"FileOutPut", -1, "&Output", "", true},
        {"FileClose", -1, "C&lose", "Cmd+W", false}, {"MenuSep", 13, "-", "", true},
        {"FileProcess", -1, "Start &Processing", "Cmd+R", false}, {"UntitledSeparator2", -1, "-", "", true},
        {"FileCreateNewWatermarkSet", -1, "Create New Watermark", "Cmd+N", true},
        {"FileImportWatermarkBundle", -1, "Install Watermark Bundle...", "", true},
        {"UntitledSeparator4", -1, "-", "", true}, {"FileUseWatermarkSet", -1, "Use Watermark", "", false},
        {"FileRenameWatermarkSet", -1, "Rename Watermark", "", false}, {"FileDuplicate", -1, "Duplicate", "Cmd+D", false},
        {"UntitledSeparator5", -1, "-", "", true},
        {"FileBundleSelectedWatermarkSet", -1, "Bundle Watermark...", "", false},
        {"FileBundleAllWatermarkSets", -1, "Bundle All Watermarks...", "", true},
        {"UntitledSeparator3", -1, "-", "", true}, {"FileDeleteWatermarkSet", -1, "Delete Watermark", "", false},
        {"MenuSep", 15, "-", "", false}, {"FileShowBackupFolder", -1, "Show &Backup Folder...", "", true},
        {"FileQuit", -1, "Quit", "Cmd+Q", true, "QuitMenuItem"},
    }},
    {"EditMenu", "&Edit", {
        {"EditUndo", -1, "&Undo", "Cmd+Z", true}, {"MenuSep", 16, "-", "", true},
        {"EditCut", -1, "C&ut", "Cmd+X", true}, {"EditCopy", -1, "&Copy", "Cmd+C", true},
        {"EditPaste", -1, "Pas&te", "Cmd+V", true}, {"EditClear", -1, "Clea&r", "", true},
        {"MenuSep", 17, "-", "", true}, {"EditSelectAll", -1, "&Select All", "Cmd+A", true},
        {"MenuSep", 18, "-", "", true}, {"EditInsertSpecial", -1, "&Insert Special...", "Cmd+I", true},
    }},
    {"ViewMenu", "&View", {
        {"EditWatermarkEditor", -1, "&Watermark Editor...", "Cmd+Shift+'", true},
        {"UntitledSeparator1", -1, "-", "", true}, {"ViewCommonTasks", -1, "&Common Tasks", "Cmd+T", true},
        {"UntitledSeparator0", -1, "-", "", true}, {"viewOption", 0, "&Main Panel", "", true},
        {"viewOption", 2, "&Filters", "", true}, {"viewOption", 3, "&Output", "", true},
        {"viewOption", 4, "&Resizing", "", true}, {"viewOption", 5, "&Thumbnails", "", true},
        {"viewOption", 6, "&Advanced", "", true}, {"viewOption", 7, "&IPTC", "", true},
    }},
    {"WindowMenu", "&Window", {
        {"WindowMinimize", -1, "Minimize", "Cmd+M", false}, {"WindowZoom", -1, "Zoom", "Cmd+Control+Z", false},
        {"UntitledSeparator", -1, "-", "", true}, {"WindowBringAllToFront", -1, "Bring &All to Front", "", true},
        {"UntitledItem1", -1, "-", "", true}, {"WindowMenuItem", 0, "WindowItem", "", true},
    }},
    {"HelpMenu", "&Help", {
        {"HelpGlimmerlayReadMe", -1, "Glimmerlay &Help...", "Cmd+?", true}, {"MenuSep", 20, "-", "", true},
        {"Helpemailsupport", -1, "e-mail &support...", "", true},
        {"HelpBrightfenwebsite", -1, "Glimmerlay &web page...", "", true}, {"MenuSep", 22, "-", "", true},
        {"AppleAboutGlimmerlay", -1, "&About Glimmerlay...", "", true, "AppleMenuItem"},
        {"MenuSep", 11, "-", "", true, "AppleMenuItem"},
        {"AppleCheckforupdates", -1, "&Check for updates...", "", true, "AppleMenuItem"},
        {"AppleAutocheckforupdates", -1, "Auto check for &updates", "", true, "AppleMenuItem"},
        {"MenuSep", 12, "-", "", false, "AppleMenuItem"},
    }},
};

// The shortcut as Qt spells it: Cmd is Ctrl, Control the Meta key.
QString qtShortcut(const char *written)
{
    QString s = QString::fromLatin1(written);
    // The two replacements cannot interfere, because "Ctrl+" does not contain "Control+". For
    // example, "Cmd+Control+Z" becomes "Ctrl+Meta+Z".
    s.replace("Cmd+", "Ctrl+").replace("Control+", "Meta+");
    return s;
}

} // namespace

TEST(MenuBar1, EveryMenuItemNameTextShortcutAndClass)
{
    MenuBar1 *bar = MenuBar1::instance();
    // ASSERT rather than EXPECT, because the loop below indexes menus() by the table position and
    // would run past its end if the counts differed.
    ASSERT_EQ(bar->menus().size(), int(kExpected.size()));
    for (size_t m = 0; m < kExpected.size(); ++m) {
        const Menu &menu = kExpected[m];
        QAction *title = bar->menus()[int(m)];
        EXPECT_EQ(title->objectName(), menu.title);
        EXPECT_EQ(title->text(), menu.text);
        // items() takes the title action and returns that menu's entries. The second test also
        // uses it on a submenu item's action.
        const QList<QAction *> items = bar->items(title);
        ASSERT_EQ(items.size(), int(menu.items.size())) << menu.title;
        for (size_t i = 0; i < menu.items.size(); ++i) {
            const Item &want = menu.items[i];
            QAction *got = items[int(i)];
            SCOPED_TRACE(std::string(menu.title) + " " + want.name + " " + std::to_string(want.index));
            EXPECT_EQ(got->objectName(), want.name);
            // The index, the shortcut as written, the auto-enable flag and the item class are all
            // read back as dynamic properties of the QAction.
            EXPECT_EQ(got->property("Index").toInt(), want.index);
            const bool separator = QString(want.text) == "-";
            EXPECT_EQ(got->isSeparator(), separator);
            EXPECT_EQ(got->text(), separator ? QString() : QString(want.text));
            EXPECT_EQ(got->property("KeyboardShortcut").toString(), want.shortcut);
            // The shortcut is checked twice: the written form must survive as a property, and the
            // real QKeySequence must equal that text after the Cmd and Control translation, parsed
            // in portable form.
            EXPECT_TRUE(got->shortcut() == QKeySequence::fromString(qtShortcut(want.shortcut), QKeySequence::PortableText))
                << qPrintable(got->shortcut().toString());
            EXPECT_EQ(got->shortcut().isEmpty(), QString(want.shortcut).isEmpty());
            EXPECT_EQ(got->property("AutoEnable").toBool(), want.autoEnable);
            EXPECT_EQ(got->property("ItemClass").toString(), want.itemClass);
            // Looking an item up by name and index must return the same action the menu lists,
            // which shows that each name and index pair is unique.
            EXPECT_EQ(bar->item(want.name, want.index), got);
        }
    }
    EXPECT_EQ(MenuBar1::instance(), bar);   // one menu bar, built once
    EXPECT_EQ(bar->menus().size(), 5);
}

TEST(MenuBar1, SubmenuTemplatesAndLookups)
{
    MenuBar1 *bar = MenuBar1::instance();
    struct Template {
        const char *submenu, *name, *text;
    } templates[] = {{"FileOpen", "OpenItem", "Open Item"}, {"FileOutPut", "OutPutItem", "untitled"}};
    for (const Template &t : templates) {
        // FileOpen and FileOutPut are items that carry a submenu. Each is expected to hold exactly
        // one template entry at index 0, and that entry can be found by name on its own.
        const QList<QAction *> entries = bar->items(bar->item(t.submenu));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0], bar->item(t.name, 0));
        EXPECT_EQ(entries[0]->text(), t.text);
    }
    // Index 1 is missing from the View table, so this lookup must fail rather than fall back to
    // another index.
    EXPECT_EQ(bar->item("viewOption", 1), nullptr);
    // Lookup ignores the case of the name.
    EXPECT_EQ(bar->item("editselectAll"), bar->item("EditSelectAll"));
    // EditWatermarkEditor is in the View menu despite its name, so it can be found by name but is
    // not among the Edit entries.
    EXPECT_EQ(bar->items(bar->item("EditMenu")).contains(bar->item("EditWatermarkEditor")), false);
    EXPECT_NE(bar->item("EditWatermarkEditor"), nullptr);
    EXPECT_EQ(bar->item("NoSuchItem"), nullptr);
}

TEST(MenuBar1, MenuUpdateDisablesManualItemsUntilAHandlerEnablesThem)
{
    MenuBar1 *bar = MenuBar1::instance();
    QAction *close = bar->item("FileClose");
    close->setEnabled(true);
    QObject::connect(bar, &MenuBar1::enableMenuItems, bar, [bar] { bar->item("FileProcess")->setEnabled(true); });
    // updateMenus first disables FileClose, because its AutoEnable is false, even though the test
    // had just enabled it. It then emits enableMenuItems, and the connected handler turns
    // FileProcess back on. FileQuit has AutoEnable true and stays enabled.
    bar->updateMenus();
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(bar->item("FileProcess")->isEnabled());
    EXPECT_TRUE(bar->item("FileQuit")->isEnabled());
    // Removing the handler and running updateMenus again leaves the shared instance without the
    // test's lambda, and without FileProcess forced on, for later tests.
    QObject::disconnect(bar, &MenuBar1::enableMenuItems, bar, nullptr);
    bar->updateMenus();
}

TEST(MenuBar1, WindowsShowTheSameActionsAndHandlersGoByName)
{
    MenuBar1 *bar = MenuBar1::instance();
    QWidget window;
    // The QMenuBar built for a window holds the same QAction objects as the shared bar, which is
    // why the pointers from bar->item compare equal below.
    QMenuBar *menuBar = bar->createMenuBar(&window);
    QStringList titles;
    for (QAction *a : menuBar->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));
    // Each menu and submenu appears as a QMenu child named after its title or item, so findChild
    // can reach them.
    QMenu *view = menuBar->findChild<QMenu *>("ViewMenu");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(bar->item("viewOption", 7)));
    QMenu *input = menuBar->findChild<QMenu *>("FileOpen");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->actions(), QList<QAction *>{bar->item("OpenItem", 0)});

    QList<int> chosen;
    // A second binding of a name takes the first one's place: one handler runs, once.
    bar->bind(qApp, "viewOption", [&](int index) { chosen << -index; return false; });
    // Binding "viewoption" with a different case still replaces the "viewOption" handler. Only
    // this lambda should record anything, and it records the index of the triggered item.
    bar->bind(qApp, "viewoption", [&](int index) { chosen << index; return false; });
    bar->item("viewOption", 4)->trigger();
    bar->item("viewOption", 0)->trigger();
    // After unbinding, triggering index 2 must reach no handler. That is why the expected list
    // ends with the 4 and the 0 recorded before it.
    bar->unbind(qApp, "viewOption");
    bar->item("viewOption", 2)->trigger();
    EXPECT_EQ(chosen, (QList<int>{4, 0}));

    // A run-time entry joins its menu in every window.
    auto *entry = new QAction("Photos", bar);
    entry->setObjectName("OpenItem");
    entry->setProperty("Index", 0);
    // append adds the entry to the FileOpen submenu and also to the QMenu already built for this
    // window, so its action count goes from 1 to 2. remove takes it out again.
    bar->append(bar->item("FileOpen"), entry);
    EXPECT_EQ(input->actions().size(), 2);
    bar->remove(bar->item("FileOpen"), entry);
    EXPECT_EQ(input->actions().size(), 1);
    // The bar is the entry's parent, so the entry would otherwise live as long as the shared
    // instance. It is deleted only after remove, once no menu lists it.
    delete entry;
}
