/*
 * Checks pnlSlider through its public members: clamping on assignment, arrow-key steps, mapping a
 * pointer position to a value, and live versus deferred dragging. It also covers the connected
 * text field, handlers that assign again while a change is being reported, and the theme track
 * records it would paint. Counter counts the three signals from the moment it is built.
 * qualitySlider gives the 0 to 100 live slider most cases share. The last test saves pictures of
 * each kind and state.
 */
#include "KitTestSupport.h"

#include "controls/kit/pnlSlider.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <climits>
#include <gtest/gtest.h>

namespace {

struct Counter {
    // Counts start only when Counter is built, so earlier assignments are not counted.
    int changed = 0, started = 0, stopped = 0;
    explicit Counter(pnlSlider &s)
    {
        QObject::connect(&s, &pnlSlider::ValueChanged, [this] { ++changed; });
        QObject::connect(&s, &pnlSlider::DraggingStarted, [this] { ++started; });
        QObject::connect(&s, &pnlSlider::DraggingStopped, [this] { ++stopped; });
    }
};

// The main window's quality slider: 0 to 100, live, ten tick marks, 150 x 30.
void qualitySlider(pnlSlider &s)
{
    s.resize(150, 30);
    s.Minimum = 0;
    s.Maximum = 100;
    s.LiveScroll = true;
    s.NumTickMarks = 10;
    s.TickDirection = 1;
}

} // namespace

TEST(pnlSlider, AssignmentClamps)
{
    struct Case { int min, max, assigned, stored; };
    // When Minimum is above Maximum, the maximum wins: both 7 and -100 are stored as 5.
    const Case cases[] = {{0, 100, 150, 100}, {0, 100, -5, 0}, {0, 100, 42, 42}, {10, 5, 7, 5}, {10, 5, -100, 5}};
    for (const Case &c : cases) {
        pnlSlider s;
        s.Minimum = c.min;
        s.Maximum = c.max;
        s.setValue(c.assigned);
        EXPECT_EQ(s.value(), c.stored) << c.min << ".." << c.max << " <- " << c.assigned;
    }
    pnlSlider s;
    s.Maximum = 100;
    s.setValue(30);
    Counter n(s);
    // Assigning the value it already holds emits no ValueChanged.
    s.setValue(30);
    EXPECT_EQ(n.changed, 0);
}

TEST(pnlSlider, ArrowKeysByTable)
{
    struct Case { const char *name; int min, max, ticks, start, key; bool shift; int after; };
    // A plain arrow steps by range / ticks, for example 100 / 10 = 10, and Shift steps by 1. Up
    // and Down jump to the ends. A step below 1, such as 5 / 10, becomes 10 and is then clamped to
    // 5. Zero or negative tick counts step by 10, and steps near INT_MAX or INT_MIN stop at the
    // end instead of wrapping.
    const Case cases[] = {
        {"right a tick", 0, 100, 10, 50, Qt::Key_Right, false, 60},
        {"left a tick", 0, 100, 10, 50, Qt::Key_Left, false, 40},
        {"right with shift", 0, 100, 10, 50, Qt::Key_Right, true, 51},
        {"left with shift", 0, 100, 10, 50, Qt::Key_Left, true, 49},
        {"up to the maximum", 0, 100, 10, 50, Qt::Key_Up, true, 100},
        {"down to the minimum", 0, 100, 10, 50, Qt::Key_Down, false, 0},
        {"step below one becomes ten", 0, 5, 10, 0, Qt::Key_Right, false, 5},
        {"no tick marks step by ten", 0, 255, 0, 64, Qt::Key_Right, false, 74},
        {"negative tick marks step by ten", 0, 255, -3, 64, Qt::Key_Left, false, 54},
        {"no overflow at the top", 0, INT_MAX, 0, INT_MAX - 3, Qt::Key_Right, false, INT_MAX},
        {"no overflow at the bottom", INT_MIN, 0, 0, INT_MIN + 3, Qt::Key_Left, false, INT_MIN},
        {"other keys", 0, 100, 10, 50, Qt::Key_A, false, 50},
    };
    for (const Case &c : cases) {
        pnlSlider s;
        s.Minimum = c.min;
        s.Maximum = c.max;
        s.NumTickMarks = c.ticks;
        s.setValue(c.start);
        s.keyDown(c.key, c.shift);
        EXPECT_EQ(s.value(), c.after) << c.name;
    }
    // Through real key events as well.
    auto window = activeWindow();
    pnlSlider s(window.get());
    qualitySlider(s);
    s.show();
    s.setFocus();
    QTest::keyClick(&s, Qt::Key_Right);
    // From 0, Right gives 10 and Shift+Right one more, 11.
    QTest::keyClick(&s, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(s.value(), 11);
}

TEST(pnlSlider, PointerMapping)
{
    pnlSlider s;
    qualitySlider(s);   // 150 wide, the regular thumb is 20
    ASSERT_EQ(s.GetThumbWidth(), 20);
    struct Case { int x; int value; };
    // The thumb's half width, 10, is lost at each end, so values map over x 10 to 140: x 75 gives
    // (75 - 10) / 130 × 100 = 50. Points beyond either end clamp.
    for (const Case c : {Case{10, 0}, Case{140, 100}, Case{75, 50}, Case{-40, 0}, Case{400, 100}})
        EXPECT_EQ(s.GetValueFromCoords(c.x, 5), c.value) << c.x;
    s.resize(40, 40);   // square: vertical, growing downward
    EXPECT_FALSE(s.isHorizontal());
    EXPECT_EQ(s.GetValueFromCoords(0, 30), 100);
    // A slider no longer than its thumb has no travel and maps any point to the minimum.
    s.resize(15, 8);    // no longer than its thumb
    EXPECT_EQ(s.GetValueFromCoords(10, 4), 0);
}

TEST(pnlSlider, LiveAndDeferredPresses)
{
    pnlSlider live;
    qualitySlider(live);
    Counter l(live);
    live.pressAt(75, 10);   // a click on the track takes at once
    EXPECT_EQ(live.value(), 50);
    EXPECT_EQ(l.changed, 1);
    live.dragTo(75, 10);
    // Dragging counts one DraggingStarted, one more ValueChanged on reaching 140, and one
    // DraggingStopped on release.
    live.dragTo(140, 10);
    live.releaseAt(140, 10);
    EXPECT_EQ(live.value(), 100);
    EXPECT_EQ(l.changed, 2);
    EXPECT_EQ(l.started, 1);
    EXPECT_EQ(l.stopped, 1);

    pnlSlider deferred;
    qualitySlider(deferred);
    // Deferred: while dragging, the value stays 0 and only the ghost follows the pointer. The
    // release commits the release point.
    deferred.LiveScroll = false;
    Counter d(deferred);
    deferred.pressAt(75, 10);
    deferred.dragTo(140, 10);
    EXPECT_EQ(deferred.value(), 0);
    EXPECT_EQ(deferred.ghost(), 100);
    EXPECT_TRUE(deferred.thumbPressed());
    deferred.releaseAt(500, 10);   // outside: still the release point, limited to the maximum
    EXPECT_EQ(deferred.value(), 100);
    EXPECT_EQ(d.changed, 1);
    EXPECT_FALSE(deferred.thumbPressed());
    // Pressing and releasing where the value already is changes nothing and reports nothing.
    deferred.pressAt(140, 10);
    deferred.releaseAt(140, 10);   // no change: no report
    EXPECT_EQ(d.changed, 1);

    pnlSlider claimed;
    qualitySlider(claimed);
    // A MouseDown hook returning true claims the press, so the slider neither moves nor emits any
    // signal.
    claimed.MouseDown = [](int, int) { return true; };
    Counter c(claimed);
    claimed.pressAt(75, 10);
    claimed.releaseAt(75, 10);
    EXPECT_EQ(claimed.value(), 0);
    EXPECT_EQ(c.started + c.changed + c.stopped, 0);
}

TEST(pnlSlider, ConnectedFieldAndHandlersThatAssignAgain)
{
    pnlSlider s;
    s.Maximum = 100;
    QLineEdit field;
    // The connected field is updated before ValueChanged handlers run, so the handler already
    // reads "42".
    s.connectedControl = &field;
    QString seen;
    QObject::connect(&s, &pnlSlider::ValueChanged, [&] { seen = field.text(); });
    s.setValue(42);
    EXPECT_EQ(seen, "42");

    // Assigning the same value again inside the handler reports nothing more.
    pnlSlider same;
    same.Maximum = 100;
    int reports = 0;
    QObject::connect(&same, &pnlSlider::ValueChanged, [&] { ++reports; same.setValue(same.value()); });
    same.setValue(10);
    EXPECT_EQ(reports, 1);

    // A handler that moves the value on is heard once more, after it returns.
    pnlSlider stepping;
    stepping.Maximum = 5;
    std::vector<int> heard;
    // Each new value is reported after the previous handler returns, giving 1 to 5 in order.
    // setValue(6) clamps to 5, which is no change, so the chain ends.
    QObject::connect(&stepping, &pnlSlider::ValueChanged, [&] { heard.push_back(stepping.value()); stepping.setValue(stepping.value() + 1); });
    stepping.setValue(1);
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4, 5}));

    // One that never settles is cut off instead of recursing without end.
    pnlSlider restless;
    restless.Maximum = 10;
    int flips = 0;
    // Flipping between 3 and 4 never settles. The slider stops reporting after a bounded number of
    // rounds, and a later plain assignment must still work.
    QObject::connect(&restless, &pnlSlider::ValueChanged, [&] { ++flips; restless.setValue(restless.value() == 3 ? 4 : 3); });
    restless.setValue(3);
    EXPECT_GT(flips, 1);
    EXPECT_LT(flips, 1000);
    restless.setValue(restless.value());
}

TEST(pnlSlider, TrackRecords)
{
    auto window = activeWindow();
    pnlSlider s(window.get());
    qualitySlider(s);
    s.show();
    s.setFocus();
    QApplication::processEvents();
    // Enabled, the quality slider's record has kind 2, attributes 45 and thumb direction 2.
    // Disabling it changes enableState from 0 to 1.
    ThemeTrackRecord r = s.trackRecord();
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.attributes, 45);
    EXPECT_EQ(r.enableState, 0);
    EXPECT_EQ(r.thumbDirection, 2);
    s.setEnabled(false);
    EXPECT_EQ(s.trackRecord().enableState, 1);

    // The editor's translucency slider while dragged, then released.
    pnlSlider e(window.get());
    e.setGeometry(0, 40, 129, 23);
    e.Maximum = 255;
    e.setSize(2);
    e.show();
    e.pressAt(60, 10);
    e.dragTo(100, 10);
    r = e.trackRecord();
    EXPECT_EQ(r.kind, 6);
    EXPECT_EQ(r.attributes, 5);
    EXPECT_EQ(r.thumbDirection, 0);
    // During the drag the ghost is 12 x 12, and its y equals the slider's top of 40 in the window.
    EXPECT_EQ(e.ghostRect().size(), QSizeF(12, 12));
    EXPECT_EQ(e.ghostRect().y(), 40);
    savePicture(&e, QStringLiteral("slider-deferred-dragging"));
    e.releaseAt(100, 10);
    EXPECT_EQ(e.trackRecord().attributes, 13);
    // After release the ghost rectangle is empty and the attributes change from 5 to 13.
    EXPECT_EQ(e.ghostRect(), QRectF(0, 0, 0, 0));

    struct Case { int kind, size, max, ticks, track, direction; };
    // Each row sets kind, size, maximum and ticks and expects a track kind and thumb direction.
    // Kind 1 gives different track kinds with maximum 0 and maximum 100, an unknown kind 9 gives
    // 0, and negative ticks on kind 0 give direction 1.
    const Case cases[] = {
        {1, 0, 0, 0, 8, 0}, {1, 2, 0, 0, 4, 0}, {1, 3, 100, 0, 11, 0}, {1, 1, 100, 0, 7, 0},
        {2, 2, 100, 0, 5, 0}, {3, 0, 100, 0, 0, 0}, {3, 3, 100, 0, 9, 0}, {9, 2, 100, 0, 0, 0},
        {0, 3, 100, -2, 10, 1},
    };
    for (const Case &c : cases) {
        pnlSlider k;
        k.resize(150, 30);
        k.setKind(c.kind);
        k.setSize(c.size);
        k.Maximum = c.max;
        k.NumTickMarks = c.ticks;
        EXPECT_EQ(k.trackRecord().kind, c.track) << c.kind << "/" << c.size;
        EXPECT_EQ(k.trackRecord().thumbDirection, c.direction) << c.kind << "/" << c.size;
    }

    pnlSlider none;   // no maximum: the ghost stays put
    none.resize(150, 30);
    none.pressAt(75, 10);
    // With maximum 0 the press moves nothing, and the ghost stays at x 0.
    EXPECT_EQ(none.ghostRect().x(), 0);
}

TEST(pnlSlider, PicturesOfKindsAndStates)
{
    auto window = activeWindow(200, 400);
    auto *layout = new QVBoxLayout(window.get());
    struct Look { const char *name; int kind, size, value, ticks, direction; bool enabled, focus; };
    // Each look is one slider in the window and also gets its own picture under its name.
    const Look looks[] = {
        {"slider", 0, 0, 70, 10, 1, true, true},     {"slider-upward", 0, 0, 30, 10, 0, true, false},
        {"slider-small", 0, 2, 64, 0, 0, true, false}, {"slider-disabled", 0, 0, 50, 10, 1, false, false},
        {"progress", 1, 0, 40, 0, 0, true, false},   {"progress-indeterminate", 1, 0, 0, 0, 0, true, false},
        {"relevance", 2, 0, 60, 0, 0, true, false},  {"scroll-bar", 3, 0, 20, 0, 0, true, false},
    };
    std::vector<pnlSlider *> sliders;
    for (const Look &l : looks) {
        auto *s = new pnlSlider;
        s->setFixedSize(150, l.size == 2 ? 23 : 30);
        s->setKind(l.kind);
        s->setSize(l.size);
        // The indeterminate progress look is made by giving that progress bar a maximum of 0.
        s->Maximum = l.kind == 1 && l.value == 0 ? 0 : 100;
        s->setValue(l.value);
        s->NumTickMarks = l.ticks;
        s->TickDirection = l.direction;
        s->setEnabled(l.enabled);
        layout->addWidget(s);
        sliders.push_back(s);
    }
    window->adjustSize();
    sliders[0]->setFocus();
    QApplication::processEvents();
    savePicture(window.get(), QStringLiteral("sliders"));
    for (size_t i = 0; i < sliders.size(); ++i)
        savePicture(sliders[i], QString::fromLatin1(looks[i].name));
}
