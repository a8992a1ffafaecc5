/*
 * Checks pnlSegmentView, a row of segments, each with a caption, an optional picture and a Tag.
 * Most checks avoid drawing and compare what selectSeg hits, which Action signals and
 * Selected/Pressed flags clicks and keys leave, and the SegmentPaint records the view would paint.
 * Tests write public fields such as Width, Enabled, Unclickable and Selected directly, then call
 * layoutSegments where hit testing must see new widths. setListBar and threeSegments build the two
 * layouts most tests share. The final test saves a picture of every style for a person to compare.
 */
#include "KitTestSupport.h"

#include "controls/kit/KitStoredPictures.h"
#include "controls/kit/PaneloomSupport.h"
#include "controls/kit/pnlSegmentView.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The editor's bar under its set list: 180 wide, widths 80, 60, 30 and the rest.
void setListBar(pnlSegmentView &v)
{
    v.resize(180, 24);
    // Mode 2 is the momentary mode: the clicks table shows it leaves no segment selected.
    v.Mode = 2;
    v.setStyle(2);
    v.AddSegment(QStringLiteral("Watermark"), PaneloomSupport::buttonIcon(pnlButtonIconID::Plus), QStringLiteral("ADD"));
    v.AddSegment(QStringLiteral("Remove"), Picture(), QStringLiteral("REMOVE"));
    v.AddSegment(QStringLiteral("Use"), Picture(), QStringLiteral("USE"));
    // The fourth segment has no caption, picture or tag. With Width -1 below, it takes the
    // remaining width.
    v.AddSegment(QString(), Picture(), QVariant());
    const int widths[] = {80, 60, 30, -1};
    for (int i = 0; i < 4; ++i)
        v.Segment[i]->Width = widths[i];
    v.Segment[3]->Unclickable = true;
    // Layout has to run after the widths are set, or selectSeg would still use the old bounds.
    v.layoutSegments();
}

void threeSegments(pnlSegmentView &v, int mode)
{
    v.resize(150, 22);
    v.Mode = mode;
    for (const char *caption : {"A", "B", "C"})
        v.AddSegment(QString::fromLatin1(caption), Picture(), QString::fromLatin1(caption));
    for (auto &s : v.Segment)
        s->Width = 50;
}

QString tagOf(SegmentViewPiece *piece)
{
    // Null maps to "none" so table rows can compare plain strings.
    return piece ? piece->Tag.toString() : QStringLiteral("none");
}

} // namespace

TEST(pnlSegmentView, HitTestByTable)
{
    pnlSegmentView bar;
    setListBar(bar);
    // Both expected auto widths match the leftover width less 2, split evenly over the -1
    // segments: (180 - 170 - 2) / 1 = 8 here and (180 - 100 - 2) / 2 = 39 below.
    EXPECT_EQ(bar.autoWidth(), 8);
    struct Case { int x; const char *hit; };
    // A hit needs x strictly inside a segment, so the borders 0, 80 and 170 miss. ADD covers 1 to
    // 79, and 175 falls in the unclickable filler.
    const Case cases[] = {{0, "none"}, {1, "ADD"}, {79, "ADD"}, {80, "none"}, {81, "REMOVE"}, {170, "none"},
                          {175, "none"}, {500, "none"}};
    for (const Case &c : cases)
        EXPECT_EQ(tagOf(bar.selectSeg(c.x)), QString::fromLatin1(c.hit)) << c.x;
    // Once the filler is clickable and tagged, the same x = 175 hits it.
    bar.Segment[3]->Unclickable = false;
    bar.Segment[3]->Tag = QStringLiteral("FILLER");
    EXPECT_EQ(tagOf(bar.selectSeg(175)), "FILLER");

    // A disabled segment is skipped by hit testing, but the following segment keeps its position.
    bar.Segment[1]->Enabled = false;   // skipped, and the next keeps its place
    EXPECT_EQ(tagOf(bar.selectSeg(100)), "none");
    EXPECT_EQ(tagOf(bar.selectSeg(150)), "USE");

    // Segment 2 now spans only 140 to 141, and neither end counts as inside, so both miss.
    bar.Segment[2]->Width = 1;   // no whole X lies strictly inside
    EXPECT_EQ(tagOf(bar.selectSeg(140)), "none");
    EXPECT_EQ(tagOf(bar.selectSeg(141)), "none");

    pnlSegmentView two;
    two.resize(180, 24);
    for (int w : {60, 40, -1, -1}) {
        two.AddSegment(QStringLiteral("x"), Picture(), QVariant());
        two.Segment.last()->Width = w;
    }
    two.layoutSegments();
    EXPECT_EQ(two.autoWidth(), 39);
}

TEST(pnlSegmentView, ClicksByMode)
{
    struct Case { const char *name; int mode; std::vector<int> clicks; std::vector<bool> selected; int actions; };
    // Each click presses and releases at the centre of segment i, x = i * 50 + 25. The rows cover
    // one-selected mode 0, toggling mode 1 and momentary mode 2. An unknown mode 7 changes nothing
    // and emits no Action.
    const Case cases[] = {
        {"one selected", 0, {0, 2}, {false, false, true}, 2},
        {"one selected, same again", 0, {2, 2}, {false, false, true}, 2},
        {"toggle", 1, {1, 1}, {false, false, false}, 2},
        {"toggle two", 1, {0, 2}, {true, false, true}, 2},
        {"momentary", 2, {0, 1}, {false, false, false}, 2},
        {"unknown mode", 7, {0}, {false, false, false}, 0},
    };
    for (const Case &c : cases) {
        pnlSegmentView v;
        threeSegments(v, c.mode);
        v.layoutSegments();
        int actions = 0;
        SegmentViewPiece *last = nullptr;
        QObject::connect(&v, &pnlSegmentView::Action, [&](SegmentViewPiece *p) { ++actions; last = p; });
        for (int i : c.clicks) {
            v.pressAt(i * 50 + 25, 5);
            v.releaseAt(i * 50 + 25, 5);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(v.Segment[i]->Selected, c.selected[i]) << c.name << " segment " << i;
        EXPECT_EQ(actions, c.actions) << c.name;
        if (actions) {
            // The last Action must name the last clicked segment.
            EXPECT_EQ(last, v.Segment[c.clicks.back()].get()) << c.name;
        }
        // After every release, no segment may stay marked as pressed.
        for (auto &s : v.Segment)
            EXPECT_FALSE(s->Pressed) << c.name;
    }
}

TEST(pnlSegmentView, PressDragAndRelease)
{
    pnlSegmentView v;
    threeSegments(v, 2);
    v.layoutSegments();
    std::vector<QString> actions;
    QObject::connect(&v, &pnlSegmentView::Action, [&](SegmentViewPiece *p) { actions.push_back(p->Caption); });
    // Dragging from A onto B moves the pressed look to B, and the release acts on B alone.
    v.pressAt(25, 5);
    v.dragTo(75, 5);
    EXPECT_FALSE(v.Segment[0]->Pressed);
    EXPECT_TRUE(v.Segment[1]->Pressed);
    v.releaseAt(75, 5);
    EXPECT_EQ(actions, std::vector<QString>{"B"});

    v.pressAt(25, 5);
    v.dragTo(400, 5);   // outside every segment: the last one stays pressed
    EXPECT_TRUE(v.Segment[0]->Pressed);
    // Releasing outside every segment clears the press and emits no Action, so the count stays at
    // 1.
    v.releaseAt(400, 5);
    EXPECT_FALSE(v.Segment[0]->Pressed);
    EXPECT_EQ(actions.size(), 1u);

    // A host that claims the press: no pressed look, the release still acts.
    v.MouseDown = [](int, int, SegmentViewPiece *) { return true; };
    v.pressAt(125, 5);
    EXPECT_FALSE(v.Segment[2]->Pressed);
    v.releaseAt(125, 5);
    EXPECT_EQ(actions.back(), "C");
}

TEST(pnlSegmentView, KeyboardByTable)
{
    struct Case {
        const char *name; std::vector<bool> unclickable; int start; std::vector<int> keys; int index; int actions;
    };
    // Each row builds one segment per unclickable flag and moves the keyboard index to start with
    // Tab. It then sends the keys and compares the final keyboard index and the Action count.
    // Right skips unclickable segments but stops on an unclickable last one.
    const Case cases[] = {
        {"right skips unclickable", {false, true, false}, 0, {Qt::Key_Right}, 2, 0},
        {"right stops on an unclickable last", {false, true}, 0, {Qt::Key_Right}, 1, 0},
        {"left stays on the first", {false, false, false}, 0, {Qt::Key_Left}, 0, 0},
        {"tab on the last changes nothing", {false, false, false}, 2, {Qt::Key_Tab}, 2, 0},
        {"tab steps", {false, false, false}, 0, {Qt::Key_Tab}, 1, 0},
        {"space clicks the keyboard segment", {false, false, false}, 1, {Qt::Key_Space}, 1, 1},
        {"space on an unclickable does nothing", {false, true}, 0, {Qt::Key_Right, Qt::Key_Space}, 1, 0},
    };
    for (const Case &c : cases) {
        pnlSegmentView v;
        v.Mode = 0;
        for (bool u : c.unclickable) {
            v.AddSegment(QStringLiteral("s"), Picture(), QVariant());
            v.Segment.last()->Unclickable = u;
        }
        // The Tab presses happen before the Action connection, so only the keys under test are
        // counted.
        for (int i = 0; i < c.start; ++i)
            v.keyDown(Qt::Key_Tab);
        int actions = 0;
        QObject::connect(&v, &pnlSegmentView::Action, [&] { ++actions; });
        for (int key : c.keys)
            v.keyDown(key);
        EXPECT_EQ(v.keyboardIndex(), c.index) << c.name;
        EXPECT_EQ(actions, c.actions) << c.name;
    }

    // A disabled segment is not pressed by a key; no segments, no harm.
    pnlSegmentView v;
    threeSegments(v, 0);
    v.Segment[0]->Enabled = false;
    int actions = 0;
    QObject::connect(&v, &pnlSegmentView::Action, [&] { ++actions; });
    // The keyboard index is 0 here, on the disabled segment, so Space neither acts nor selects.
    v.keyDown(Qt::Key_Space);
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(v.Segment[0]->Selected);
    // With the segment list emptied, every handled key must still return quietly.
    v.Segment.clear();
    for (int key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Left, Qt::Key_Tab})
        v.keyDown(key);
    EXPECT_EQ(actions, 0);

    // Real key events on a focused control.
    auto window = activeWindow();
    pnlSegmentView shown(window.get());
    threeSegments(shown, 1);
    shown.show();
    shown.setFocus();
    // Right moves from segment 0 to 1, and Space then toggles it on in mode 1.
    QTest::keyClick(&shown, Qt::Key_Right);
    QTest::keyClick(&shown, Qt::Key_Space);
    EXPECT_TRUE(shown.Segment[1]->Selected);
}

TEST(pnlSegmentView, LookUpsAndToolTips)
{
    pnlSegmentView v;
    // Count gives the index of the last segment: -1 when empty and 3 for the four segments of the
    // list bar.
    EXPECT_EQ(v.Count(), -1);
    EXPECT_EQ(v.SelectedSegment(), nullptr);
    setListBar(v);
    EXPECT_EQ(v.Count(), 3);
    // "use" finds the segment tagged "USE", so tag look-up ignores case.
    EXPECT_EQ(v.SegmentByTag(QStringLiteral("use")), v.Segment[2].get());
    EXPECT_EQ(v.SegmentByTag(QStringLiteral("NOPE")), nullptr);
    v.Segment[1]->Selected = v.Segment[2]->Selected = true;
    // With two segments selected, the first in order is returned.
    EXPECT_EQ(v.SelectedSegment(), v.Segment[1].get());

    v.Segment[0]->ToolTip = QStringLiteral("New watermark set");
    // Hovering sets the widget's tool tip from the segment under the pointer. The filler has none,
    // so the tool tip becomes empty.
    v.moveTo(40, 5);
    EXPECT_EQ(v.toolTip(), "New watermark set");
    v.moveTo(175, 5);
    EXPECT_EQ(v.toolTip(), "");
}

TEST(pnlSegmentView, PaintRecords)
{
    auto window = activeWindow();
    pnlSegmentView v(window.get());
    threeSegments(v, 0);
    v.show();
    v.setFocus();
    QApplication::processEvents();
    v.keyDown(Qt::Key_Right);
    // One record per segment. The fifth value steps with the segment's place, and the last differs
    // between the keyboard segment (20) and the others (16, or 0 for the last segment).
    QList<SegmentPaint> r = v.paintRecords();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].segment, (ThemeSegmentRecord{1, 0, 0, 0, 0, 16}));
    EXPECT_EQ(r[1].segment, (ThemeSegmentRecord{1, 0, 0, 0, 1, 20}));
    EXPECT_EQ(r[2].segment, (ThemeSegmentRecord{1, 0, 0, 0, 2, 0}));
    v.keyDown(Qt::Key_Right);
    // After a second Right the keyboard segment is the last one, whose adornment becomes 4.
    EXPECT_EQ(v.paintRecords()[2].segment.adornment, 4);

    // Selected on an older system: pressed down.
    v.Segment[0]->Selected = true;
    // The version query is replaced with one reporting 0x1049, which makes a selected segment
    // paint with state 3. With the hook cleared again it paints with state 1 and value 1.
    PaneloomSupport::setVersionQuery([](int &version) { version = 0x1049; return true; });
    EXPECT_EQ(v.paintRecords()[0].segment.state, 3);
    PaneloomSupport::setVersionQuery(nullptr);
    EXPECT_EQ(v.paintRecords()[0].segment.state, 1);
    EXPECT_EQ(v.paintRecords()[0].segment.value, 1);

    // Activating another window makes the view inactive. Every record then drops the 4 bit, uses
    // the inactive theme state and disabled icons, and has state 1.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    r = v.paintRecords();
    for (const SegmentPaint &p : r) {
        EXPECT_EQ(p.segment.adornment & 4, 0);
        EXPECT_EQ(p.themeState, pnlThemeState::Inactive);
        EXPECT_EQ(p.iconStyle, pnlIconStyle::Disabled);
        EXPECT_EQ(p.segment.state, 1);
    }

    pnlSegmentView one;
    one.AddSegment(QStringLiteral("only"), Picture(), QVariant());
    // A lone segment gets position 3 and no adornment.
    EXPECT_EQ(one.paintRecords()[0].segment.position, 3);
    EXPECT_EQ(one.paintRecords()[0].segment.adornment, 0);
}

TEST(pnlSegmentView, StylesAndBands)
{
    pnlSegmentView buttons;
    setListBar(buttons);   // Style 2, Size 0
    buttons.Segment[0]->Selected = true;
    QList<SegmentPaint> r = buttons.paintRecords();
    // Style 2 paints segments as buttons of kind 31 over the full height of 24. The selected
    // segment's text is engraved inversed, the others plain engraved.
    EXPECT_TRUE(r[0].asButton);
    EXPECT_EQ(r[0].button.kind, 31);
    EXPECT_EQ(r[0].body.height(), 24);
    EXPECT_EQ(r[0].textStyle, pnlTextStyle::EngravedInversed);
    EXPECT_EQ(r[1].textStyle, pnlTextStyle::Engraved);

    // In style 4 at 40 high the band is 25 high and the bodies start at y 5. The hovered segment 1
    // gets button state 6 and the pressed segment 2 gets state 2 with inversed text. The
    // background is a 1 x 25 band picture from the stored data.
    buttons.setStyle(4);
    buttons.resize(180, 40);
    buttons.selectSeg(100);   // hovered in this style
    buttons.Segment[2]->Pressed = true;
    r = buttons.paintRecords();
    EXPECT_EQ(buttons.bandHeight(), 25);
    EXPECT_EQ(r[1].body.top(), 5);
    EXPECT_EQ(r[1].button.state, 6);
    EXPECT_EQ(r[1].button.kind, 36);
    EXPECT_EQ(r[2].button.state, 2);
    EXPECT_EQ(r[2].textStyle, pnlTextStyle::EngravedInversed);
    ASSERT_EQ(buttons.backgroundPicture().size(), QSize(1, 25));
    EXPECT_EQ(buttons.backgroundPicture().pixel(0, 0), qRgb(0xE9, 0xE9, 0xE9));
    EXPECT_EQ(buttons.backgroundPicture().pixel(0, 24), qRgb(0x93, 0x93, 0x93));
    EXPECT_EQ(QByteArray::fromBase64(KitStoredPictures::kGradientBand).size(), 87);

    buttons.setStyle(3);
    r = buttons.paintRecords();
    // Style 3 picks palette column 2 for the selected segment and 0 for an unselected one.
    EXPECT_EQ(r[0].paletteColumn, 2);
    EXPECT_EQ(r[1].paletteColumn, 0);
    EXPECT_EQ(buttons.backgroundPicture().pixel(2, 13), qRgb(0x52, 0xAC, 0xED));

    struct Case { int size; int band; int themeSize; };
    // Sizes 0 to 3 give band heights 30, 22, 19 and 16 and theme sizes 0, 0, 1 and 3. An
    // out-of-range size such as 9 behaves as size 0.
    for (const Case c : {Case{0, 30, 0}, Case{1, 22, 0}, Case{2, 19, 1}, Case{3, 16, 3}, Case{9, 30, 0}}) {
        pnlSegmentView v;
        v.resize(100, 30);
        v.setSize(c.size);
        v.AddSegment(QStringLiteral("x"), Picture(), QVariant());
        EXPECT_EQ(v.bandHeight(), c.band) << c.size;
        EXPECT_EQ(v.paintRecords()[0].segment.size, c.themeSize) << c.size;
    }
}

TEST(pnlSegmentView, PicturesOfEveryStyle)
{
    auto window = activeWindow(300, 260);
    auto *layout = new QVBoxLayout(window.get());
    std::vector<pnlSegmentView *> views;
    for (int style = 0; style < 5; ++style) {
        auto *v = new pnlSegmentView;
        // Styles 3 and 4 get a height of 25, the band height those styles use.
        v->setFixedSize(242, style >= 3 ? 25 : 22);
        v->setStyle(style);
        v->setSize(style == 2 ? 0 : 1);
        v->Mode = 0;
        for (const char *caption : {"B", "I", "U"})
            v->AddSegment(QString::fromLatin1(caption), Picture(), QVariant());
        v->Segment[0]->Bold = v->Segment[1]->Italic = v->Segment[2]->Underline = true;
        for (int glyph : {pnlButtonIconID::AlignLeft, pnlButtonIconID::AlignCenter, pnlButtonIconID::AlignRight})
            v->AddSegment(QString(), PaneloomSupport::buttonIcon(glyph), QVariant());
        v->AddSegment(QStringLiteral("Apply"), Picture(), QVariant());
        // Only the first six widths are fixed; Apply keeps its default width.
        for (int i = 0; i < 6; ++i)
            v->Segment[i]->Width = 26;
        v->Segment[1]->Selected = true;
        v->Segment[4]->Pressed = true;
        v->Segment[5]->Enabled = false;
        layout->addWidget(v);
        views.push_back(v);
    }
    views[0]->setFocus();
    window->adjustSize();
    QApplication::processEvents();
    savePicture(window.get(), QStringLiteral("segments"));
    for (int style = 0; style < 5; ++style)
        savePicture(views[style], QStringLiteral("segments-style-%1").arg(style));

    pnlSegmentView bar(window.get());
    setListBar(bar);
    bar.show();
    savePicture(&bar, QStringLiteral("segments-set-list-bar"));
}
