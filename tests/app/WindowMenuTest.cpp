#include "ShellFixture.h"
#include "engine/WatermarkingClass.h"
#include "sets/WatermarkSetObject.h"

#include <QAction>
#include <QDialog>

namespace {

// A window whose own dwCancelClose keeps it open while `keepOpen` is set.
class StubbornWindow : public DeckedOutWindow {
public:
    StubbornWindow() { setWindowTitle(QStringLiteral("Stubborn")); }
    bool keepOpen = true;

protected:
    bool dwCancelClose(bool) override { return keepOpen; }
};

struct Entry {
    QString text;
    bool checked;
};

QList<Entry> windowEntries()
{
    QList<Entry> entries;
    for (int i = 0; i < App::instance()->windowMenuItemCount; ++i) {
        QAction *item = MenuItems::WindowMenuItem(i);
        entries.append(item ? Entry{item->text(), item->isChecked()} : Entry{QStringLiteral("<missing>"), false});
    }
    return entries;
}

// With a set in use and watermarking on, the editor closes without asking.
void chooseASet()
{
    WatermarkingClass *engine = v3MainWindow()->engine;
    auto set = std::make_shared<WatermarkSetObject>();
    set->Name = QStringLiteral("Studio");
    engine->myWatermarkSets.push_back(set);
    engine->CurrentWatermark = set;
    engine->WatermarkUse = true;
}

// The editor refuses to close while its preview scan runs: wait for the scan.
class WatermarkEditor *scanned(class WatermarkEditor *editor)
{
    for (int i = 0; i < 500 && editor->PreviewUpdate; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return editor;
}

QString describe(const QList<Entry> &entries)
{
    QStringList parts;
    for (const Entry &e : entries)
        parts.append(e.text + (e.checked ? "*" : ""));
    return parts.join(", ");
}

} // namespace

using WindowMenu = ShellTest;

TEST_F(WindowMenu, EntriesFollowOpenWindowsAndTheFrontDocumentWindowIsChecked)
{
    chooseASet();
    MenuBar1 *bar = app()->menuBar();
    app()->bringToFront(v3MainWindow());
    bar->updateMenus();
    // The first window takes over the template entry.
    EXPECT_EQ(describe(windowEntries()), "Glimmerlay*");
    EXPECT_EQ(bar->members("WindowMenuItem").size(), 1);

    app()->bringToFront(WatermarkEditor());
    bar->updateMenus();
    EXPECT_EQ(describe(windowEntries()), "Glimmerlay, Watermark Editor*");

    // A dialog in front leaves the check mark with the document window behind it.
    QDialog palette;
    palette.show();
    app()->bringToFront(&palette);
    bar->updateMenus();
    EXPECT_EQ(describe(windowEntries()), "Glimmerlay, Watermark Editor*");
    palette.hide();

    // Titles are refreshed by the menu update.
    WatermarkEditor()->setWindowTitle("Editor: Studio");
    bar->updateMenus();
    EXPECT_EQ(describe(windowEntries()), "Glimmerlay, Editor: Studio*");

    // Choosing an entry brings its window to the front.
    bar->item("WindowMenuItem", 0)->trigger();
    bar->updateMenus();
    EXPECT_EQ(describe(windowEntries()), "Glimmerlay*, Editor: Studio");

    // Closing a window takes its entry out; closing the main window closes the others first.
    scanned(WatermarkEditor())->close();
    bar->updateMenus();
    EXPECT_EQ(describe(windowEntries()), "Glimmerlay*");
    app()->bringToFront(scanned(WatermarkEditor()));
    v3MainWindow()->close();
    EXPECT_EQ(WatermarkEditorAccess::ifExists(), nullptr);
    EXPECT_EQ(app()->windowMenuItemCount, 0);
    EXPECT_EQ(MenuItems::WindowMenuItem(0), nullptr);

    // With no entry left, the next window gets a new one.
    app()->bringToFront(HelpWindowv3());
    bar->updateMenus();
    EXPECT_EQ(describe(windowEntries()), "Help System v3.0*");
}

TEST_F(WindowMenu, CountChangesOnlyWhenAnEntryIsReallyRemoved)
{
    app()->bringToFront(v3MainWindow());
    StubbornWindow stubborn;
    app()->bringToFront(&stubborn);
    ASSERT_EQ(app()->windowMenuItemCount, 2);

    stubborn.close();   // its own CancelClose keeps it open
    EXPECT_EQ(app()->windowMenuItemCount, 2);

    QWidget neverListed;
    app()->removeWindowfromMenu(&neverListed);
    app()->removeWindowfromMenu(nullptr);
    EXPECT_EQ(app()->windowMenuItemCount, 2);
    EXPECT_EQ(menuItemTag(MenuItems::WindowMenuItem(1)), &stubborn);

    stubborn.keepOpen = false;
    stubborn.close();
    EXPECT_EQ(app()->windowMenuItemCount, 1);
    EXPECT_EQ(menuItemTag(MenuItems::WindowMenuItem(0)), v3MainWindow());
}

TEST_F(WindowMenu, BringAllToFrontShowsEachWindowOnceAndReversesTheirOrder)
{
    QWidget *windows[] = {v3MainWindow(), WatermarkEditor(), HelpWindowv3()};
    for (QWidget *w : windows)
        app()->bringToFront(w);
    // Front to back: help, editor, main.
    ASSERT_EQ(app()->windowList().mid(0, 3), (QList<QWidget *>{windows[2], windows[1], windows[0]}));

    app()->menuBar()->item("WindowBringAllToFront")->trigger();
    EXPECT_EQ(app()->windowList().mid(0, 3), (QList<QWidget *>{windows[0], windows[1], windows[2]}));
}

TEST_F(WindowMenu, RunTimeEntriesJoinTheMenuOfTheirTemplate)
{
    MenuBar1 *bar = app()->menuBar();
    auto *output = new OutPutItem;
    auto *input = new OpenItem;
    EXPECT_EQ(bar->item("OutPutItem", 1), output);
    EXPECT_EQ(bar->parentOf(output), bar->item("FileOutPut"));
    EXPECT_EQ(bar->parentOf(input), bar->item("FileOpen"));
    EXPECT_EQ(output->text(), "untitled");
    EXPECT_EQ(input->text(), "Open Item");

    // Taking out the template renumbers the entry after it.
    EXPECT_TRUE(bar->removeMember(bar->item("OutPutItem", 0)));
    EXPECT_EQ(bar->item("OutPutItem", 0), output);
    // Put the menus back as they were built.
    bar->removeMember(input);
    delete input;
    output->setText("untitled");
}

TEST_F(WindowMenu, CloseMinimizeAndZoomServeTheFrontDocumentWindow)
{
    chooseASet();
    MenuBar1 *bar = app()->menuBar();
    auto *editor = scanned(WatermarkEditor());
    app()->bringToFront(editor);
    for (int i = 0; i < 100 && QApplication::activeWindow() != editor; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), editor);

    bar->updateMenus();
    for (const char *name : {"FileClose", "WindowMinimize", "WindowZoom"})
        EXPECT_TRUE(bar->item(name)->isEnabled()) << name;

    bar->item("WindowZoom")->trigger();
    EXPECT_TRUE(editor->isMaximized());
    bar->item("FileClose")->trigger();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(app()->windowMenuItemCount, 0);
}
