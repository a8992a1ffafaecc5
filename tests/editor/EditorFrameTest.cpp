/*
 * Checks how the editor opens: its title and member lookup, the state of its controls before a set
 * is shown, and that repeated requests return one editor until it is closed. Further tests check
 * that texts fit their controls, that Tab runs in the laid-out order, and that each tab page can
 * be pictured. Each test calls the fixture's open(), which sets editor and also returns it.
 */
#include "EditorFixture.h"

#include "editor/WatermarkEditorLayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QTest>

TEST_F(EditorFixture, OpensOffscreenWithEveryMember)
{
    open();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Watermark Editor"));
    EXPECT_TRUE(editorOpenFlag);
    // WatermarkEditor() hands back the editor that is already open rather than building another.
    EXPECT_EQ(editor, WatermarkEditor());
    // 43 members, each found by its name and index, the name in any letter case.
    EXPECT_EQ(editor->controls().size(), 43);
    EXPECT_EQ(editor->member("pMenu", 7), editor->pmenu(7));
    EXPECT_EQ(editor->member("PMENU", 7), editor->pmenu(7));
    // A name and index that match no member give nullptr.
    EXPECT_EQ(editor->member("sttext", 1), nullptr);
    snapshot("opened");
}

TEST_F(EditorFixture, OpensWithNoSetInUseShowingAnEmptyDisabledForm)
{
    open();
    // With no set in use, nothing is asked, so no dialog is counted and the tab panel stays
    // disabled.
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_FALSE(editor->tPanel()->isEnabled());
    EXPECT_EQ(editor->currentWatermarkSet(), nullptr);
    EXPECT_TRUE(editor->SelectedWatermarkSetname.isEmpty());
    EXPECT_DOUBLE_EQ(editor->CurrentViewScale, 1.0);
    EXPECT_FALSE(editor->DefaultPreview.isNull());
    EXPECT_FALSE(editor->updating());
    // The scan has ended, which opens the set list to the user.
    EXPECT_TRUE(editor->lBox(0)->isEnabled());
    EXPECT_TRUE(editor->cField(0)->completer() && editor->cField(1)->completer());
}

TEST_F(EditorFixture, OpensOnTheSetInUse)
{
    // "Other" is added first, so landing on "Studio" shows that the editor follows the set in use
    // rather than the first set added.
    addSet("Other");
    WatermarkSetPtr used = addSet("Studio");
    engine->CurrentWatermark = used;
    open();
    EXPECT_EQ(editor->SelectedWatermarkSetname, QStringLiteral("Studio"));
}

TEST_F(EditorFixture, StartsInItsDesignState)
{
    open();
    const auto w = editor;
    EXPECT_EQ(w->lBox(0)->horizontalHeaderItem(0)->text(), QStringLiteral("Watermarks"));
    EXPECT_TRUE(w->lBox(0)->isColumnHidden(1));
    EXPECT_EQ(w->lBox(0)->ListCount(), 0);
    for (int k : {0, 1, 2})
        EXPECT_FALSE(w->wmSelector(k)->isEnabled()) << k;
    EXPECT_TRUE(w->wmSelector(0)->isChecked());
    EXPECT_FALSE(w->pmenu(7)->isEnabled());
    // pmenu(7) keeps index 1 even while disabled, and pButt(4) is the default button although
    // disabled.
    EXPECT_EQ(w->pmenu(7)->currentIndex(), 1);
    EXPECT_FALSE(w->pButt(4)->isEnabled());
    EXPECT_TRUE(w->pButt(4)->isDefault());
    EXPECT_FALSE(w->nButt(1)->isEnabled());
    // The first preview render may still run: the wheel is hidden once it ends.
    w->waitForPreview();
    EXPECT_FALSE(w->ca()->isVisible());
    EXPECT_EQ(w->sttext(2)->text(), QStringLiteral("Updating..."));
    EXPECT_EQ(w->tPanel()->Value(), 0);
    EXPECT_EQ(w->pmenu(0)->currentText(), QStringLiteral("Bottom Right"));
    // The separator of the scale menu still counts as an item.
    EXPECT_EQ(w->pmenu(8)->itemText(2), QStringLiteral("5%"));
    EXPECT_EQ(w->pmenu(8)->currentIndex(), 0);
    // cField(1) holds 12 entries with none chosen.
    EXPECT_EQ(w->cField(1)->currentIndex(), -1);
    EXPECT_EQ(w->cField(1)->count(), 12);
    EXPECT_EQ(w->lBox(1)->ListCount(), 10);
    // Row 9 is the last of lBox(1)'s ten rows.
    EXPECT_EQ(w->lBox(1)->Cell(9, 0), QStringLiteral("Burn-Burns out the area that your watermark sits on"));
    EXPECT_EQ(w->slid(0)->value(), 64);
    EXPECT_EQ(w->slid(1)->value(), 0);
    EXPECT_EQ(w->slid(3)->value(), 64);
    EXPECT_EQ(w->slid(0)->Maximum, 255);
    EXPECT_EQ(w->cButtons(1)->colorValue(), QColor(0, 0, 0));
    EXPECT_EQ(w->edtext(1)->Text(), QStringLiteral("0"));
    EXPECT_EQ(w->edtext(0)->toolTip(), WatermarkEditor::textAreaHelptag());
    EXPECT_EQ(w->selallfield, 0);
    EXPECT_EQ(w->lastSelColor, QColor(0, 0, 0));
}

TEST_F(EditorFixture, RotationFieldTakesAtMostThreeCharactersOnOneLine)
{
    open();
    auto *rotation = editor->edtext(1);
    editor->tPanel()->setEnabled(true);
    rotation->setFocus();
    rotation->selectAll();
    QTest::keyClicks(rotation, QStringLiteral("12345"));
    // Only three characters are taken: "12345" stops at "123", and Return adds no second line.
    EXPECT_EQ(rotation->Text(), QStringLiteral("123"));
    QTest::keyClick(rotation, Qt::Key_Return);
    EXPECT_EQ(rotation->Text(), QStringLiteral("123"));
}

TEST(EditorListbox, KeysWithoutTextArriveAsControlCharacters)
{
    struct Case {
        int key;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {Qt::Key_Backspace, "\b", QString(QChar(8))},
        {Qt::Key_Delete, "", QString(QChar(8))},
        {Qt::Key_Up, "", QString(QChar(30))},
        {Qt::Key_Down, "", QString(QChar(31))},
        {Qt::Key_Return, "\r", QString(QChar(13))},
        {Qt::Key_A, "a", "a"},
    };
    for (const Case &c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        // Delete gives character 8, as Backspace does, even though its event carries no text. Up
        // and Down give 30 and 31, Return gives 13, and a printable key passes its own text
        // through. The key code is printed on failure.
        EXPECT_EQ(WatermarkEditorControls::Listbox::keyText(&event), c.expected) << c.key;
    }
}

TEST_F(EditorFixture, AskingAgainReturnsTheSameEditorAndAfterClosingANewOne)
{
    WatermarkSetPtr used = addSet("Studio");
    engine->CurrentWatermark = used;
    engine->WatermarkUse = true;
    open();
    class WatermarkEditor *first = editor;
    // A marker name proves that the second request returns the same object without reloading its
    // selection.
    first->SelectedWatermarkSetname = QStringLiteral("kept");
    EXPECT_EQ(WatermarkEditor(), first);
    EXPECT_EQ(first->SelectedWatermarkSetname, QStringLiteral("kept"));

    // Closing clears editorOpenFlag and the access point, so the next open() builds a new editor
    // that reads its selection from the set in use again.
    EXPECT_TRUE(first->close());
    EXPECT_FALSE(editorOpenFlag);
    EXPECT_EQ(WatermarkEditorAccess::ifExists(), nullptr);
    class WatermarkEditor *second = open();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->SelectedWatermarkSetname, QStringLiteral("Studio"));
    EXPECT_TRUE(editorOpenFlag);
}

// Every text shown in full: labels, check boxes, radio buttons and buttons fit their width.
TEST_F(EditorFixture, TextsAreNotClipped)
{
    open();
    editor->tPanel()->setEnabled(true);
    for (int page = 0; page < editor->tPanel()->pageCount(); ++page) {
        editor->tPanel()->setValue(page);
        // Processed so that the page switch has taken effect before any sizes are read.
        QCoreApplication::processEvents();
        for (QObject *o : editor->controls()) {
            auto *w = qobject_cast<QWidget *>(o);
            // Hidden widgets, including those on other pages, are skipped.
            if (!w || !w->isVisible())
                continue;
            QString text;
            // room starts as the whole width. A push button loses 8 pixels, and other buttons such
            // as check boxes and radio buttons lose 22.
            int room = w->width();
            if (auto *label = qobject_cast<QLabel *>(w)) {
                text = label->text();
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                text = button->text();
                // The box or the bevel takes its part.
                room -= qobject_cast<QPushButton *>(w) ? 8 : 22;
            }
            // For a combo box with fixed choices, each item plus 28 pixels must fit within the
            // width; editable combo boxes are not checked this way.
            if (auto *popup = qobject_cast<QComboBox *>(w); popup && !popup->isEditable()) {
                // Every choice fits beside the arrow.
                for (int k = 0; k < popup->count(); ++k)
                    EXPECT_LE(w->fontMetrics().horizontalAdvance(popup->itemText(k)) + 28, w->width())
                        << popup->itemText(k).toStdString();
            }
            // Widgets without text, such as combo boxes after their item check, stop here.
            if (text.isEmpty())
                continue;
            // A failure names the member, its Index property and the text.
            EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room) << o->objectName().toStdString() << " "
                                                                       << o->property("Index").toInt() << " "
                                                                       << text.toStdString();
            EXPECT_LE(w->fontMetrics().height(), w->height()) << text.toStdString();
        }
    }
}

TEST_F(EditorFixture, TabOrderRunsFromTheSetListThroughEachPageInReadingOrder)
{
    open();
    editor->tPanel()->setEnabled(true);
    // Both are enabled by hand so that Tab can pass through them; with no set in use the panel
    // starts disabled.
    editor->lBox(0)->setEnabled(true);
    editor->activateWindow();
    editor->lBox(0)->setFocus();
    QStringList visited;
    // At most 12 presses, stopping early if nothing has focus. Each stop records the name and
    // Index, e.g. "lBox0", and only the first eight are compared.
    for (int step = 0; step < 12; ++step) {
        QWidget *f = QApplication::focusWidget();
        if (!f)
            break;
        visited << f->objectName() + QString::number(f->property("Index").toInt());
        QTest::keyClick(f, Qt::Key_Tab);
    }
    // The list, its tools, then the General page from the top left.
    ASSERT_GE(visited.size(), 8);
    EXPECT_EQ(visited.mid(0, 8), (QStringList{"lBox0", "listTools0", "pmenu0", "cBox5", "slid1", "slid0", "edtext1", "pmenu8"}));
}

TEST_F(EditorFixture, EachTabPageForAPersonToLookAt)
{
    open();
    editor->tPanel()->setEnabled(true);
    const char *names[] = {"general", "text", "image", "background", "effects"};
    // The five names match pages 0 to 4, and each page must be visible before its snapshot is
    // taken.
    for (int page = 0; page < 5; ++page) {
        editor->tPanel()->setValue(page);
        EXPECT_TRUE(editor->tPanel()->page(page)->isVisible());
        snapshot(QStringLiteral("page-") + names[page]);
    }
}
