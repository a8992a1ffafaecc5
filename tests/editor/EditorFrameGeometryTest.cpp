/*
 * Tests how the watermark editor stores its geometry as six colon-separated numbers in
 * WatermarkEditorDimensions and restores it. It also tests how the splitters DH(0) and DH(1) and
 * the widgets around them move when the window or a splitter changes. EditorGeometry puts a set in
 * use and turns watermarking on, so close asks nothing and closeAndStored can close directly and
 * split the stored text. The cases cover malformed or too-small texts falling back, off-screen
 * positions brought back, a minimized window leaving the stored text alone, and exact widget sizes
 * at minimum height and after widening. Snapshots save images to look at.
 */
#include "EditorFixture.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The primary screen's available area, which the placement checks compare against.
QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

// A set in use with watermarking on: closing asks nothing.
class EditorGeometry : public EditorFixture {
protected:
    EditorGeometry()
    {
        engine->CurrentWatermark = addSet("Studio");
        engine->WatermarkUse = true;
    }

    QStringList closeAndStored()
    {
        // close must succeed without dialogs; the stored text is split on colons.
        EXPECT_TRUE(editor->close());
        return engine->WatermarkEditorDimensions.split(':');
    }
};

TEST_F(EditorGeometry, ClosingStoresSixNumbersAndReopeningRestoresThem)
{
    open();
    const QRect area = screenArea();
    editor->move(area.left() + 10, area.top() + 20);
    editor->resize(800, 520);
    QCoreApplication::processEvents();
    // Moves the vertical splitter to 240 and the horizontal one 40 above its current place, so
    // both show up in the stored text.
    editor->DH(0)->setPosition(240);
    editor->DH(1)->setPosition(editor->DH(1)->Position() - 40);
    const QRect before = editor->geometry();
    const QStringList stored = closeAndStored();
    // As the checks below read them, the fields are x, y, content width, content height, DH(0)
    // position and DH(1) position.
    ASSERT_EQ(stored.size(), 6);
    EXPECT_EQ(stored[0].toInt(), before.x());
    EXPECT_EQ(stored[1].toInt(), before.y());
    EXPECT_EQ(stored[2], QStringLiteral("800"));
    EXPECT_EQ(stored[4], QStringLiteral("240"));
    const int contentHeight = stored[3].toInt();
    // The stored DH(1) value is 383 minus 40, shifted by how far the content height is from 630;
    // with a content height of 630 it is 343.
    EXPECT_EQ(stored[5].toInt(), 383 - (630 - contentHeight) - 40);

    // The preferences file holds it too.
    engine->WatermarkEditorDimensions.clear();
    // Cleared and reloaded to show that the text was written to the preferences file and not only
    // kept in memory.
    engine->LoadPreferences();
    EXPECT_EQ(engine->WatermarkEditorDimensions, stored.join(':'));

    open();
    EXPECT_EQ(editor->geometry().topLeft(), before.topLeft());
    // Every field from the width onward must match; section(':', 2) drops x and y.
    EXPECT_EQ(editor->geometryText().section(':', 2), stored.mid(2).join(':'));
    // The list widened with its splitter.
    EXPECT_EQ(editor->lBox(0)->width(), 180 + 240 - 173);
    snapshot("geometry-restored");
}

TEST_F(EditorGeometry, StoredTextsAreRestoredOrFallBack)
{
    const QRect area = screenArea();
    const int x = area.left() + 5, y = area.top() + 5;
    struct Case {
        QString stored;
        QSize content;      // expected content size
        int splitter;       // expected position of DH(0)
        bool placedAsStored;
    };
    // In the last case, the decimal fields give 700 and 400. The missing splitter fields count as
    // 0, so DH(0) stops at its minimum of 171, the same as a stored 20.
    const Case cases[] = {
        // The design width is a width like any other.
        {QStringLiteral("%1:%2:690:500:173:300").arg(x).arg(y), {690, 500}, 173, true},
        {QStringLiteral("%1:%2:700:400:173:383").arg(x).arg(y), {700, 400}, 173, true},
        // The splitter stops at its minimum, and where the form would lose width.
        {QStringLiteral("%1:%2:700:400:20:383").arg(x).arg(y), {700, 400}, 171, true},
        {QStringLiteral("%1:%2:700:400:900:383").arg(x).arg(y), {700, 400}, 183, true},
        // Smaller than the window can be: the design size.
        {QStringLiteral("%1:%2:500:200:173:383").arg(x).arg(y), {690, 630}, 173, false},
        // Not numbers: fields count as 0.
        {QStringLiteral("left:top:wide"), {690, 630}, 171, false},
        {QStringLiteral("%1:%2:700.9:400.2").arg(x).arg(y), {700, 400}, 171, true},
    };
    // Each case opens a fresh editor from the text and resets it afterwards. The position is only
    // checked where the text is expected to be used, but every window must overlap the screen.
    for (const Case &c : cases) {
        engine->WatermarkEditorDimensions = c.stored;
        open();
        EXPECT_EQ(editor->centralWidget()->size(), c.content) << c.stored.toStdString();
        EXPECT_EQ(editor->DH(0)->Position(), c.splitter) << c.stored.toStdString();
        if (c.placedAsStored)
            EXPECT_EQ(editor->geometry().topLeft(), QPoint(x, y)) << c.stored.toStdString();
        EXPECT_TRUE(screenArea().intersects(editor->geometry())) << c.stored.toStdString();
        WatermarkEditorAccess::reset();
    }
}

TEST_F(EditorGeometry, AnOffScreenPositionIsBroughtBackOnScreen)
{
    // Coordinates far outside any screen are not kept, while the content size still comes from the
    // text.
    engine->WatermarkEditorDimensions = QStringLiteral("-9000:-7000:700:400:173:383");
    open();
    const QRect g = editor->geometry();
    EXPECT_EQ(editor->centralWidget()->size(), QSize(700, 400));
    EXPECT_TRUE(screenArea().contains(g.topLeft())) << g.x() << "," << g.y();
}

TEST_F(EditorGeometry, AMinimizedWindowKeepsTheGeometryStoredBefore)
{
    engine->WatermarkEditorDimensions = QStringLiteral("11:12:700:400:173:383");
    open();
    editor->showMinimized();
    QCoreApplication::processEvents();
    if (!editor->isMinimized())
        GTEST_SKIP() << "this platform does not minimize";
    editor->close();
    // Closing while minimized leaves the text exactly as it was stored at open.
    EXPECT_EQ(engine->WatermarkEditorDimensions, QStringLiteral("11:12:700:400:173:383"));
}

TEST_F(EditorGeometry, TheLocksFollowTheWindowAtItsMinimumHeightAndWhenWidened)
{
    open();
    editor->centralWidget()->resize(690, 630);
    QWidget *content = editor->centralWidget();
    // The height outside the central widget, measured at the design size so that 300 + chrome
    // gives content 300 high.
    const int chrome = editor->height() - content->height();
    editor->resize(690, 300 + chrome);
    QCoreApplication::processEvents();
    ASSERT_EQ(content->size(), QSize(690, 300));
    EXPECT_EQ(editor->cVas()->height(), 54);
    EXPECT_EQ(editor->lBox(0)->height(), 280);
    EXPECT_EQ(editor->tPanel()->height(), 184);
    EXPECT_EQ(editor->sttext(17)->height(), 22);
    EXPECT_EQ(editor->listTools()->geometry(), QRect(-1, 277, 180, 24));
    snapshot("minimum-height");

    // Wider by 100: the right side stretches, the preview buttons keep to the right edge.
    editor->resize(790, 630 + chrome);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->cVas()->width(), 613);
    EXPECT_EQ(editor->DH(1)->width(), 613);
    EXPECT_EQ(editor->sttext(17)->width(), 591);
    EXPECT_EQ(editor->sttext(2)->width(), 470);
    EXPECT_EQ(editor->tPanel()->width(), 584);
    EXPECT_EQ(editor->edtext(0)->width(), 568);
    EXPECT_EQ(editor->lBox(1)->width(), 564);
    // nButt(2) moves right by exactly the 100 added.
    EXPECT_EQ(editor->nButt(2)->x(), 656 - 187 + 100);
    // The list keeps its 180 because only the right side stretches.
    EXPECT_EQ(editor->lBox(0)->width(), 180);
    // Labels of the form keep their places.
    EXPECT_EQ(editor->sttext(5)->x(), 213 - 194);
}

TEST_F(EditorGeometry, SplittersTradeSpaceBetweenTheirNeighbours)
{
    open();
    // Room for a wider list: the form keeps its design width.
    editor->resize(editor->width() + 30, editor->height());
    QCoreApplication::processEvents();
    const QRect list = editor->lBox(0)->geometry(), canvas = editor->cVas()->geometry();
    const QRect form = editor->tPanel()->geometry(), strip = editor->sttext(17)->geometry();
    // Moving DH(0) 30 right from 173 widens the list and list tools by 30. Canvas, form and strip
    // move their left edges 30 right while their right edges stay.
    editor->DH(0)->setPosition(173 + 30);
    EXPECT_EQ(editor->lBox(0)->width(), list.width() + 30);
    EXPECT_EQ(editor->listTools()->width(), 180 + 30);
    EXPECT_EQ(editor->cVas()->geometry(), canvas.adjusted(30, 0, 0, 0));
    EXPECT_EQ(editor->tPanel()->geometry(), form.adjusted(30, 0, 0, 0));
    EXPECT_EQ(editor->sttext(17)->geometry(), strip.adjusted(30, 0, 0, 0));

    // Dragged further, it stops where the form would lose width.
    pnlSplitter *split = editor->DH(0);
    const QPoint grab = split->mapToGlobal(QPoint(2, 100));
    // A further drag of 100 is simulated by press, move and release in global coordinates.
    split->pressAt(QPoint(2, 100), grab);
    split->dragTo(grab + QPoint(100, 0));
    split->releaseAt(grab + QPoint(100, 0));
    // It stays at 203 because the 30 pixels of extra width are used up.
    EXPECT_EQ(split->Position(), 173 + 30);
    EXPECT_EQ(editor->lBox(0)->width(), list.width() + 30);

    // Moving DH(1) 20 up shrinks the canvas by 20, raises the strip and the form's top by 20, and
    // makes the form 20 taller.
    editor->DH(1)->setPosition(383 - 20);
    EXPECT_EQ(editor->cVas()->height(), canvas.height() - 20);
    EXPECT_EQ(editor->sttext(17)->y(), strip.y() - 20);
    EXPECT_EQ(editor->tPanel()->geometry().top(), form.top() - 20);
    EXPECT_EQ(editor->tPanel()->height(), form.height() + 20);
    EXPECT_EQ(editor->DH(1)->Position(), 363);
    snapshot("splitters-moved");
    // The splitters stop at their minimums, and the form keeps its design height.
    editor->DH(1)->setPosition(10);
    // 10 is below the minimum, so the position stops at 78.
    EXPECT_EQ(editor->DH(1)->Position(), 78);
    split = editor->DH(1);
    const QPoint bar = split->mapToGlobal(QPoint(100, 2));
    split->pressAt(QPoint(100, 2), bar);
    split->dragTo(bar + QPoint(0, 600));
    split->releaseAt(bar + QPoint(0, 600));
    // Dragged 600 down, it stops at 383, where the form is back at its height of 184.
    EXPECT_EQ(split->Position(), 383);
    EXPECT_EQ(editor->tPanel()->height(), 184);
}

TEST_F(EditorGeometry, WithNothingStoredTheDesignSizeIsCentredOnTheMainScreen)
{
    ASSERT_TRUE(engine->WatermarkEditorDimensions.isEmpty());
    open();
    EXPECT_EQ(editor->centralWidget()->size(), QSize(690, 630));
    // The offset between the window frame's centre and the screen area's centre, allowed up to 12
    // in Manhattan length.
    const QPoint off = editor->frameGeometry().center() - screenArea().center();
    // The menu bar settles its height when shown.
    EXPECT_LE(off.manhattanLength(), 12);
}
