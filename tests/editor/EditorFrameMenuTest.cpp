/*
 * Checks that the menu bar's editor commands follow the set list's selection and act on the editor
 * window. The fixture makes a set current before opening the editor, adds three rows to the set
 * list, and waits for the editor to become the active window. Each test then changes the selection
 * or focus, calls updateMenus or triggers an item, and reads items by name.
 */
#include "EditorFixture.h"

#include "controls/MenuBar1.h"

#include <QAction>
#include <QTest>

class EditorMenus : public EditorFixture {
protected:
    MenuBar1 *bar = MenuBar1::instance();

    EditorMenus()
    {
        engine->CurrentWatermark = addSet("Studio");
        engine->WatermarkUse = true;
        open();
        // Three rows, as the set list would show them.
        for (const char *name : {"One", "Two", "Three"})
            editor->lBox(0)->AddRow(QLatin1String(name));
        editor->activateWindow();
        // Waits up to 2000 ms; the first test asserts that activation happened before it reads any
        // menu.
        waitFor([this] { return QApplication::activeWindow() == editor; }, 2000);
    }

    // Folds the enabled state and the title into one string, so one comparison checks both: an
    // enabled "Duplicate" gives "on Duplicate", and an absent item gives "missing", which no
    // expectation uses.
    QString state(const char *name)
    {
        QAction *item = bar->item(QLatin1String(name));
        return item ? (item->isEnabled() ? "on " : "off ") + item->text() : QStringLiteral("missing");
    }
};

TEST_F(EditorMenus, SetCommandsFollowTheSelection)
{
    ASSERT_EQ(QApplication::activeWindow(), editor);
    struct Case {
        QList<int> rows;
        QString use, rename, duplicate, remove, bundle;
    };
    // Titles switch between singular and plural: one selected row gives "Delete Watermark", while
    // none or two give "Delete Watermarks". The single-set commands are on only for exactly one
    // row.
    const Case cases[] = {
        {{}, "off Use Watermark", "off Rename Watermark", "off Duplicate", "off Delete Watermarks", "off Bundle Watermarks..."},
        {{1}, "on Use Watermark", "on Rename Watermark", "on Duplicate", "on Delete Watermark", "on Bundle Watermark..."},
        {{0, 2}, "off Use Watermark", "off Rename Watermark", "off Duplicate", "on Delete Watermarks", "on Bundle Watermarks..."},
    };
    for (const Case &c : cases) {
        // Cleared first so that rows from the previous case do not stay selected.
        editor->lBox(0)->clearSelection();
        for (int row : c.rows)
            editor->lBox(0)->setSelected(row, true);
        // Called after the rows are set, so the items reflect this case's selection.
        bar->updateMenus();
        SCOPED_TRACE(c.rows.size());
        EXPECT_EQ(state("FileUseWatermarkSet"), c.use);
        EXPECT_EQ(state("FileRenameWatermarkSet"), c.rename);
        EXPECT_EQ(state("FileDuplicate"), c.duplicate);
        EXPECT_EQ(state("FileDeleteWatermarkSet"), c.remove);
        EXPECT_EQ(state("FileBundleSelectedWatermarkSet"), c.bundle);
        // Whatever the selection.
        EXPECT_EQ(state("FileCreateNewWatermarkSet"), "on Create New Watermark");
        EXPECT_EQ(state("FileBundleAllWatermarkSets"), "on Bundle All Watermarks...");
        EXPECT_TRUE(bar->item("EditInsertSpecial")->isEnabled());
        EXPECT_TRUE(bar->item("FileClose")->isEnabled());
    }
}

TEST_F(EditorMenus, SelectAllServesTheWatermarkTextOnly)
{
    editor->tPanel()->setEnabled(true);
    editor->tPanel()->setValue(1);
    auto *text = editor->edtext(0);
    text->setText(QStringLiteral("© Studio"));
    text->setFocus();
    text->setSelection(0, 0);
    EXPECT_NE(editor->selallfield, -1);
    bar->updateMenus();
    ASSERT_TRUE(bar->item("EditSelectAll")->isEnabled());
    // "© Studio" is eight characters, the sign counting as one, so the command selects all of it
    // from 0.
    bar->item("EditSelectAll")->trigger();
    EXPECT_EQ(text->SelStart(), 0);
    EXPECT_EQ(text->SelLength(), 8);

    // In the rotation field the editor's handler leaves the text alone and
    // lets the command go on to the field's own Select All.
    text->setSelection(2, 0);
    editor->tPanel()->setValue(0);
    editor->edtext(1)->setFocus();
    EXPECT_FALSE(editor->_editselectAll_Action());
    // The collapsed selection set at position 2 is still empty, so the handler changed nothing.
    EXPECT_EQ(text->SelLength(), 0);
}

TEST_F(EditorMenus, CloseAndZoomActOnTheEditor)
{
    bar->item("WindowZoom")->trigger();
    EXPECT_TRUE(editor->isMaximized());
    bar->item("FileClose")->trigger();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(WatermarkEditorAccess::ifExists(), nullptr);
}

TEST_F(EditorMenus, WindowCommandsFromTheMenuRunOnce)
{
    // Close with no set in use asks its question; answered Cancel, it is asked once.
    engine->CurrentWatermark = nullptr;
    // Two Cancel answers are queued although one question is expected, so a second asking would
    // also be answered and would show up in the count.
    dialogs.press(DialogButton::Cancel);
    dialogs.press(DialogButton::Cancel);
    const int before = dialogs.count();
    bar->item("FileClose")->trigger();
    EXPECT_EQ(dialogs.count() - before, 1);
    EXPECT_TRUE(editor->isVisible());
    snapshot("close-cancelled");

    bar->item("WindowMinimize")->trigger();
    // Minimizing is waited on for up to 2000 ms.
    EXPECT_TRUE(waitFor([this] { return editor->isMinimized(); }, 2000));
    snapshot("minimized");
}
