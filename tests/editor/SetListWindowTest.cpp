// The set list in the editor window, driven through its widgets: rows, ticks,
// tool buttons, keys, the contextual menu, in-place renaming and drops, each
// checked in the library and on disk, with a picture of every state.
#include "EditorFixture.h"
#include "core/UserContact.h"
#include "engine/SetBundleArchive.h"
#include "engine/WatermarkingClass.h"
#include "mainwindow/v3MainWindow.h"
#include "platform/ApplicationQuit.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/Trash.h"
#include "sets/SetsServices.h"
#include "sets/StyledText.h"
#include "sets/WatermarkSetObject.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>


// The editor opened over a sets folder holding Alpha, Beta and Gamma, with
// Beta in use, and a known user.
class SetListWindowTest : public EditorFixture {
protected:
    // A reference to the fixture's editor pointer, so it sees the window that open() sets later
    // rather than a copy taken now.
    class WatermarkEditor *&ed = editor;

    SetListWindowTest()
    {
        ApplicationQuit::reset();
        // Quit requests reach a handler that ignores them while these tests run.
        ApplicationQuit::setHandler([](int) {});
        // The three sets are saved to the sets folder before the engine reads it, each holding
        // only a name.
        for (const char *name : {"Alpha", "Beta", "Gamma"}) {
            WatermarkSetObject set;
            set.Name = QString::fromLatin1(name);
            EXPECT_TRUE(set.Save());
        }
        // The library is loaded from the files just saved; the loop below then makes Beta, found
        // by name, the set in use.
        engine->OpenAllSets(false);
        for (const WatermarkSetPtr &set : engine->myWatermarkSets)
            if (set->Name == "Beta")
                engine->CurrentWatermark = set;
        // The address comes from the core, where the report window puts it.
        UserContact::setEMailAddress("ann@example.org");
        savedDetails = WatermarkEditor::userDetails();
        // The original provider is kept so the destructor can restore it; the replacement returns
        // a fixed user name while still taking the email from the saved function.
        WatermarkEditor::userDetails() = [this] { return WatermarkEditor::UserDetails{"Ann Lee", savedDetails().email}; };
    }
    ~SetListWindowTest() override
    {
        // Undone in reverse order of the constructor, so later tests see the original provider and
        // no stored address.
        WatermarkEditor::userDetails() = savedDetails;
        UserContact::setEMailAddress({});
        ApplicationQuit::setHandler({});
        ApplicationQuit::reset();
    }

    void openEditor()
    {
        open();
        ed->activateWindow();
        // Waits until the set list is enabled and stops the test if it never becomes so.
        ASSERT_TRUE(waitFor([this] { return list()->isEnabled(); }));
    }
    // lBox(0) is the set list; lBox(1), used in several tests below, is the effects list.
    WatermarkEditorControls::Listbox *list() const { return ed->lBox(0); }
    QStringList rowNames() const
    {
        QStringList names;
        for (int r = 0; r < list()->ListCount(); ++r)
            names << list()->Cell(r, 0);
        return names;
    }
    QList<int> tickedRows() const
    {
        QList<int> rows;
        for (int r = 0; r < list()->ListCount(); ++r)
            if (list()->CellCheck(r, 0))
                rows << r;
        return rows;
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (int r = 0; r < list()->ListCount(); ++r)
            if (list()->Selected(r))
                rows << r;
        return rows;
    }
    QStringList libraryNames() const
    {
        QStringList names;
        for (const WatermarkSetPtr &s : engine->myWatermarkSets)
            names << s->Name;
        return names;
    }
    // Segment indices follow the strip's order: 0 "Watermark", 1 "Remove", 2 "Use".
    bool toolEnabled(int segment) const { return ed->listTools()->Segment[segment]->Enabled; }
    // The names of the sets stored in the sets folder, sorted.
    QStringList namesOnDisk() const
    {
        QStringList names;
        // Files that fail to load are left out, and the sort makes duplicate names and file naming
        // irrelevant to the comparison.
        for (const QString &file : QDir(setsFolder()).entryList({"*.glmy"}, QDir::Files)) {
            WatermarkSetObject set;
            if (set.Load(FolderItem(setsFolder() + u'/' + file)))
                names << set.Name;
        }
        names.sort();
        return names;
    }
    QStringList trashed() const { return QDir(Trash::filesFolder().absolutePath()).entryList(QDir::Files); }

    // A click on a row's name, or at x inside the row's in-use box.
    void clickRow(int row, int x = 80, Qt::KeyboardModifiers modifiers = {})
    {
        // The click lands x pixels right of the row's left edge, at half the row's height. The
        // default of 80 hits the name, while small values such as 5 or 10 hit the in-use box.
        const QRect cell = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, cell.topLeft() + QPoint(x, cell.height() / 2));
    }
    // A click on the tool strip: "Watermark", "Remove" or "Use".
    void clickTool(int segment)
    {
        // Horizontal centres, in pixels, of the three segments, indexed like toolEnabled; the
        // click is at half the strip's height.
        static constexpr int kCentres[] = {40, 110, 155};
        QTest::mouseClick(ed->listTools(), Qt::LeftButton, {}, QPoint(kCentres[segment], ed->listTools()->height() / 2));
    }
    // Types into the name cell open for editing and ends the edit.
    void typeName(const QString &name)
    {
        QLineEdit *editor = nullptr;
        // The edit field may not exist yet, so the test waits for a visible QLineEdit; selecting
        // all makes the typed text replace the old name rather than join it.
        ASSERT_TRUE(waitFor([&] { return (editor = list()->findChild<QLineEdit *>()) && editor->isVisible(); }));
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        // The wait for the field to close or hide is capped at 2000 and its result is not checked;
        // a failure shows up in the name assertions that follow.
        waitFor([&] { return !list()->findChild<QLineEdit *>() || !list()->findChild<QLineEdit *>()->isVisible(); }, 2000);
    }
    // Opens the list's contextual menu over a row, pictures it and chooses an entry by its text.
    QStringList chooseFromContextMenu(int row, const QString &text, const QString &picture)
    {
        QStringList shown;
        // The timer is armed before the event is sent because it must find the open menu while
        // sendEvent below has not yet returned. It records each entry, saves a picture, then picks
        // the matching entry or closes the menu.
        QTimer::singleShot(50, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                shown << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
            menu->grab().save(testOutputPath(picture));
            // No entry matches an empty text, so passing QString() only records the entries and
            // closes the menu.
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->text() == text) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            menu->close();
        });
        const QRect cell = list()->visualRect(list()->model()->index(row, 0));
        const QPoint at = cell.center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list()->viewport(), &event);
        // shown is filled by the timer callback; if no popup was active when it fired, the list
        // comes back empty.
        return shown;
    }
    void drop(const QStringList &paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        QWidget *target = list()->viewport();
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        // The enter event goes first, at the same centre point, so the viewport sees a drag it can
        // accept before the drop arrives.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
    // Each picture is saved under a name starting "setlist-", giving one image per state named by
    // the caller.
    void picture(const QString &state) { ed->grab().save(testOutputPath("setlist-" + state + ".png")); }

    std::function<WatermarkEditor::UserDetails()> savedDetails;
};

TEST_F(SetListWindowTest, OpensWithTheFixtureSetsAndTheInUseTick)
{
    openEditor();
    EXPECT_EQ(rowNames(), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(tickedRows(), QList<int>{1});
    EXPECT_EQ(selectedRows(), QList<int>{1});   // the set in use is shown and selected
    // Remove is on for the single selected set.
    EXPECT_TRUE(toolEnabled(1));
    EXPECT_FALSE(toolEnabled(2));                // it is in use already
    EXPECT_TRUE(ed->tPanel()->isEnabled());
    picture("open");

    // Selecting Gamma shows it in the form and turns Use on, since Gamma is not the set in use.
    clickRow(2);
    EXPECT_EQ(selectedRows(), QList<int>{2});
    EXPECT_TRUE(toolEnabled(2));
    EXPECT_EQ(ed->SelectedWatermarkSetname, "Gamma");
    ASSERT_TRUE(ed->currentWatermarkSet());
    EXPECT_EQ(ed->currentWatermarkSet()->Name, "Gamma");
    // A Control click adds Alpha to the selection; with two rows selected, Use goes off and Remove
    // stays on.
    clickRow(0, 80, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    EXPECT_FALSE(toolEnabled(2));
    EXPECT_TRUE(toolEnabled(1));
    picture("two-selected");

    // The same value later tests set before working in the effects list; here only the picture is
    // taken.
    ed->tPanel()->setValue(4);
    picture("effects-list");
}

TEST_F(SetListWindowTest, UseButtonAndInUseBoxChooseTheSetInUse)
{
    openEditor();
    clickRow(2);
    // Use on the selected Gamma moves the set in use and the tick together.
    clickTool(2);
    EXPECT_EQ(engine->CurrentWatermark->Name, "Gamma");
    EXPECT_EQ(tickedRows(), QList<int>{2});
    EXPECT_FALSE(toolEnabled(2));
    picture("used");

    // A click in the in-use box of an unselected row moves the tick only.
    clickRow(0, 10);
    EXPECT_EQ(engine->CurrentWatermark->Name, "Alpha");
    EXPECT_EQ(tickedRows(), QList<int>{0});
    EXPECT_EQ(selectedRows(), QList<int>{2});

    // Both choices reached the preferences file at once.
    WatermarkingClass reloaded;
    // The second engine shares only the hooks, so the set in use it reports can only come from the
    // preferences file.
    reloaded.Hooks = engine->Hooks;
    reloaded.LoadPreferences();
    ASSERT_TRUE(reloaded.CurrentWatermark);
    EXPECT_EQ(reloaded.CurrentWatermark->Name, "Alpha");
}

TEST_F(SetListWindowTest, NewSetIsRenamedInPlaceAndSavedUnderItsName)
{
    openEditor();
    // The Watermark tool appends an Untitled set, ticks it as in use, selects it and opens its
    // name for editing.
    clickTool(0);
    EXPECT_EQ(rowNames().last(), "Untitled");
    EXPECT_EQ(tickedRows(), QList<int>{3});
    EXPECT_EQ(selectedRows(), QList<int>{3});
    picture("new-renaming");
    typeName("Holiday");
    EXPECT_EQ(libraryNames().last(), "Holiday");
    EXPECT_EQ(engine->CurrentWatermark->Name, "Holiday");
    EXPECT_TRUE(engine->CurrentWatermark->Dirty);
    EXPECT_EQ(engine->CurrentWatermark->Text()->Text(),
              QString::number(QDate::currentDate().year()).prepend(u'\u00A9') + " Ann Lee\rann@example.org");

    // Renamed again through the File menu: the selection stays on the set,
    // not on the first set of that name.
    clickRow(0);
    // Alpha is clicked first so that selecting row 3 here is a real change of selection.
    clickRow(3);
    WatermarkEditor::FileRenameWatermarkSet()->trigger();
    typeName("Alpha");
    EXPECT_EQ(rowNames(), (QStringList{"Alpha", "Beta", "Gamma", "Alpha"}));
    // A full refill of the list; the selection it restores is checked next.
    ed->DisplaySetListing();
    EXPECT_EQ(selectedRows(), QList<int>{3});
    EXPECT_TRUE(engine->CurrentWatermark->Dirty);
    picture("renamed");

    // Closing saves the changed sets: the new set's file carries its name.
    ed->close();
    // Both Alpha sets are stored, so saving the new one did not overwrite the existing Alpha file.
    EXPECT_EQ(namesOnDisk(), (QStringList{"Alpha", "Alpha", "Beta", "Gamma"}));
}

TEST_F(SetListWindowTest, ContextMenuDuplicatesTheSelectedSet)
{
    openEditor();
    clickRow(0);
    const QStringList shown = chooseFromContextMenu(0, "Duplicate", "setlist-contextmenu-one.png");
    EXPECT_EQ(shown, (QStringList{"Create New Watermark", "-", "Use Watermark", "Rename Watermark", "Duplicate", "-",
                                  "Bundle Watermark...", "Bundle All Watermarks...", "-", "Delete Watermark"}));
    EXPECT_EQ(rowNames(), (QStringList{"Alpha", "Beta", "Gamma", "Alpha Copy"}));
    EXPECT_EQ(selectedRows(), QList<int>{3});
    EXPECT_EQ(ed->SelectedWatermarkSetname, "Alpha Copy");
    ASSERT_TRUE(ed->currentWatermarkSet());
    EXPECT_EQ(ed->currentWatermarkSet()->Name, "Alpha Copy");
    // Duplicating shows the copy but leaves Beta as the set in use.
    EXPECT_EQ(engine->CurrentWatermark->Name, "Beta");
    // The copy is already on disk before any close.
    EXPECT_EQ(namesOnDisk(), (QStringList{"Alpha", "Alpha Copy", "Beta", "Gamma"}));
    picture("duplicated");

    // With Beta added by a Control click, two rows are selected, so the menu shrinks; the empty
    // text closes it without choosing anything.
    clickRow(1, 80, Qt::ControlModifier);
    EXPECT_EQ(chooseFromContextMenu(1, QString(), "setlist-contextmenu-two.png"),
              (QStringList{"Create New Watermark", "-", "Bundle All Watermarks..."}));
}

TEST_F(SetListWindowTest, BackspaceDeletesTheSelectedSetsToTheTrashAfterAsking)
{
    openEditor();
    const QStringList files = QDir(setsFolder()).entryList({"*.glmy"}, QDir::Files);
    clickRow(1);
    clickRow(2, 80, Qt::ControlModifier);

    // Backspace in the effects list removes nothing.
    QTest::keyClick(ed->lBox(1), Qt::Key_Backspace);
    EXPECT_EQ(dialogs.count(), 0);

    // The scripted dialog answers Cancel to the next question, which the key press below asks.
    dialogs.press(DialogButton::Cancel);
    QTest::keyClick(list(), Qt::Key_Backspace);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "Are you sure you wish to remove the selected watermarks?");
    EXPECT_EQ(rowNames().size(), 3);
    EXPECT_EQ(selectedRows(), QList<int>{1});   // the refill keeps the set shown selected
    // The refill left only Beta selected, so Gamma is added again.
    clickRow(2, 80, Qt::ControlModifier);

    // The sets have unsaved changes when they go: nothing holding them writes them again.
    const std::vector<WatermarkSetPtr> going{engine->myWatermarkSets[1], engine->myWatermarkSets[2]};
    for (const WatermarkSetPtr &set : going)
        set->Dirty = true;
    // This time the question is confirmed.
    dialogs.press(DialogButton::Action);
    QTest::keyClick(list(), Qt::Key_Backspace);
    EXPECT_EQ(rowNames(), QStringList{"Alpha"});
    EXPECT_EQ(libraryNames(), QStringList{"Alpha"});
    // With Beta gone, the set in use passes to Alpha, the only set left.
    EXPECT_EQ(engine->CurrentWatermark->Name, "Alpha");
    EXPECT_EQ(tickedRows(), QList<int>{0});
    EXPECT_EQ(trashed().size(), 2);
    EXPECT_EQ(namesOnDisk(), QStringList{"Alpha"});
    picture("deleted");
    // Whether these saves brought the files back is shown by the disk check after close.
    for (const WatermarkSetPtr &set : going)
        set->SaveIfDirty();
    EXPECT_FALSE(ed->currentWatermarkSet());   // the shown set went; the form is empty
    ed->close();
    EXPECT_EQ(namesOnDisk(), QStringList{"Alpha"});
}

TEST_F(SetListWindowTest, ACopiedSetFileIsARowOfItsOwn)
{
    // A copy of Beta's file made in the file manager carries Beta's identifier.
    WatermarkSetPtr beta;
    // Beta is found by name in the library the constructor loaded.
    for (const WatermarkSetPtr &set : engine->myWatermarkSets)
        if (set->Name == "Beta")
            beta = set;
    ASSERT_TRUE(beta);
    const QString copy = setsFolder() + QStringLiteral("/Beta twin.glmy");
    // A byte copy of Beta's file, so the twin starts with Beta's identifier.
    ASSERT_TRUE(QFile::copy(setsFolder() + u'/' + beta->Filename, copy));
    auto twin = std::make_shared<WatermarkSetObject>();
    ASSERT_TRUE(twin->Load(FolderItem(copy)));
    // It gets its own name and is saved, while keeping Beta's identifier.
    twin->Name = "Beta twin";
    twin->Location = 2;
    ASSERT_TRUE(twin->Save());
    // Added straight to the library, so it sits next to Beta with the same identifier.
    engine->myWatermarkSets.push_back(twin);
    openEditor();
    const int twinRow = int(rowNames().indexOf("Beta twin"));
    ASSERT_GE(twinRow, 0);

    clickRow(twinRow);
    // Compared by pointer: the form must show the twin object, not Beta.
    EXPECT_EQ(ed->currentWatermarkSet(), twin);
    picture("twin-shown");
    // x = 5 falls in the in-use box, so this ticks the twin.
    clickRow(twinRow, 5);   // its in-use box
    EXPECT_EQ(engine->CurrentWatermark, twin);

    // The deletion question below will be confirmed.
    dialogs.press(DialogButton::Action);
    clickRow(twinRow);
    QTest::keyClick(list(), Qt::Key_Backspace);
    EXPECT_EQ(rowNames(), (QStringList{"Alpha", "Beta", "Gamma"}));
    // Beta stays in the library exactly once, so the deletion removed the twin object rather than
    // every set with that identifier.
    EXPECT_EQ(std::count(engine->myWatermarkSets.begin(), engine->myWatermarkSets.end(), beta), 1);
    // Only the copy's file is gone; Beta's own file remains.
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(setsFolder() + u'/' + beta->Filename));
    EXPECT_EQ(namesOnDisk(), (QStringList{"Alpha", "Beta", "Gamma"}));
    picture("twin-deleted");
}

TEST_F(SetListWindowTest, DeletingEverySetLeavesAnEmptyList)
{
    openEditor();
    // Every row is selected before Remove is clicked.
    list()->selectAll();
    dialogs.press(DialogButton::Action);
    clickTool(1);
    // One question covers all three sets.
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_TRUE(engine->myWatermarkSets.empty());
    EXPECT_FALSE(engine->CurrentWatermark);
    EXPECT_FALSE(ed->currentWatermarkSet());
    EXPECT_FALSE(toolEnabled(1));
    // With no sets left, the tool panel is disabled as well as Remove.
    EXPECT_FALSE(ed->tPanel()->isEnabled());
    EXPECT_TRUE(namesOnDisk().isEmpty());
    EXPECT_EQ(trashed().size(), 3);
    picture("empty");
    ed->close();
    EXPECT_EQ(dialogs.count(), 2);   // only the close question about the set in use
}

TEST_F(SetListWindowTest, DroppedSetFilesJoinAndDamagedOnesAreRefused)
{
    openEditor();
    const QString dropFolder = home.file("drop");
    QDir().mkpath(dropFolder);
    auto incoming = std::make_shared<WatermarkSetObject>();
    incoming->Name = "Dropped";
    ASSERT_TRUE(incoming->Save());
    // Alpha must still be on disk after this file is imported, as the checks below show.
    const QString setFile = dropFolder + "/Alpha0000.glmy";   // the name of Alpha's file
    // Saved first so the file holds a genuine set, then moved out of the sets folder so that only
    // the drop can bring it back.
    ASSERT_TRUE(QFile::rename(setsFolder() + u'/' + incoming->Filename, setFile));
    // A .glmy file whose content is not a set.
    ASSERT_TRUE(writeFileBytes(dropFolder + "/damaged.glmy", "no set in here"));

    // Both files arrive in one drop.
    drop({setFile, dropFolder + "/damaged.glmy"});
    EXPECT_EQ(rowNames(), (QStringList{"Alpha", "Beta", "Gamma", "Dropped"}));
    EXPECT_EQ(namesOnDisk(), (QStringList{"Alpha", "Beta", "Dropped", "Gamma"}));
    // One error for the damaged file; the good file is imported without any question.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "The watermark set could not be imported");
    // The selection stays on Beta, the set in use, rather than moving to the imported set.
    EXPECT_EQ(selectedRows(), QList<int>{1});
    picture("dropped");

    // The same file again adds nothing.
    drop({setFile});
    EXPECT_EQ(rowNames().size(), 4);
}

TEST_F(SetListWindowTest, BundleOfTheSelectedSet)
{
    openEditor();
    clickRow(0);
    const QString bundle = home.file("Alpha.glsb");
    // The chooser is given its answer before the command asks for it.
    chooser.queue(bundle);
    WatermarkEditor::FileBundleSelectedWatermarkSet()->trigger();
    ASSERT_EQ(chooser.requests().size(), 1);
    // The suggested bundle name is built from the user's name in the fixture.
    EXPECT_EQ(chooser.requests().last().suggestedName, "Ann Lee's watermarks.glsb");
    // The bundle written to that path holds one entry, named after the selected set.
    const auto entries = SetBundleArchive::read(bundle);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1);
    EXPECT_EQ(entries->first().name, "Alpha.bGlimmerlay");
}

TEST_F(SetListWindowTest, ToolStripWorksFromTheKeyboard)
{
    openEditor();
    clickRow(1);   // the set in use: "Use" stays off
    pnlSegmentView *strip = ed->listTools();
    strip->setFocus();
    // Focus starts on the first segment; two Right presses reach "Use", and the two Left presses
    // below return to "Watermark".
    QTest::keyClick(strip, Qt::Key_Right);
    QTest::keyClick(strip, Qt::Key_Right);
    QTest::keyClick(strip, Qt::Key_Space);   // on the disabled "Use": nothing
    EXPECT_EQ(engine->CurrentWatermark->Name, "Beta");
    QTest::keyClick(strip, Qt::Key_Left);
    QTest::keyClick(strip, Qt::Key_Left);
    QTest::keyClick(strip, Qt::Key_Space);   // "Watermark": a new set, its name open for editing
    EXPECT_EQ(rowNames().size(), 4);
    typeName("Keyboard");
    EXPECT_EQ(libraryNames().last(), "Keyboard");

    // A refill keeps the flag it found.
    ed->updating(true);
    ed->DisplaySetListing();
    EXPECT_TRUE(ed->updating());
    ed->updating(false);
    ed->DisplaySetListing();
    EXPECT_FALSE(ed->updating());
    // The Keyboard set, row 3, stays selected through both refills.
    EXPECT_EQ(selectedRows(), QList<int>{3});
}

TEST_F(SetListWindowTest, DoubleClickRenamesAndTheFileFollows)
{
    openEditor();
    // The rect is read before the click, so the double click hits the same point that clickRow
    // uses.
    const QRect cell = list()->visualRect(list()->model()->index(2, 0));
    clickRow(2);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(80, cell.height() / 2));
    typeName("Gamma Renamed");
    EXPECT_EQ(rowNames(), (QStringList{"Alpha", "Beta", "Gamma Renamed"}));
    // The selected set's name follows the rename.
    EXPECT_EQ(ed->SelectedWatermarkSetname, "Gamma Renamed");

    // A double click in the effects list renames nothing.
    ed->tPanel()->setValue(4);
    QTest::mouseDClick(ed->lBox(1)->viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_FALSE(ed->lBox(1)->findChild<QLineEdit *>() && ed->lBox(1)->findChild<QLineEdit *>()->isVisible());

    ed->close();
    // After close, the renamed set is stored under its new name only.
    EXPECT_EQ(namesOnDisk(), (QStringList{"Alpha", "Beta", "Gamma Renamed"}));
}

TEST_F(SetListWindowTest, ChosenEffectIsKeptWithTheSetShown)
{
    openEditor();
    clickRow(0);
    ed->tPanel()->setValue(4);
    // Row 6 is scrolled into view so that a click at its centre hits it.
    ed->lBox(1)->scrollTo(ed->lBox(1)->model()->index(6, 0));
    const QRect shown = ed->lBox(1)->visualRect(ed->lBox(1)->model()->index(6, 0));
    QTest::mouseClick(ed->lBox(1)->viewport(), Qt::LeftButton, {}, shown.center());
    const WatermarkSetPtr alpha = engine->myWatermarkSets[0];
    // The seventh row (index 6) stores Effect 7 on Alpha, and the change marks Alpha dirty.
    EXPECT_EQ(alpha->Effect, 7);
    EXPECT_TRUE(alpha->Dirty);
    picture("effect-chosen");

    // Showing another set saves the changed one.
    clickRow(2);
    // Clicking Gamma saved Alpha, so Dirty is cleared and the stored file holds the new effect.
    EXPECT_FALSE(alpha->Dirty);
    WatermarkSetObject stored;
    ASSERT_TRUE(stored.Load(FolderItem(setsFolder() + u'/' + alpha->Filename)));
    EXPECT_EQ(stored.Effect, 7);
}
