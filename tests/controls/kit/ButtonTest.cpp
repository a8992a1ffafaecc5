/*
 * Drives pnlButton through its pointer, key and code entry points and checks the mouse status,
 * value and Action signals that result. It also checks how a host's MouseDown callback takes over
 * the press, how a drop-down menu reports its choice through MenuAction, which properties and keys
 * are ignored, and the ButtonDrawRecord each style, size and state produces. The last test draws
 * every style in four states into a grid and saves pictures for inspection.
 */
#include "KitTestSupport.h"

#include "controls/kit/PaneloomSupport.h"
#include "controls/kit/pnlButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Step {
    char op;   // p press, d drag, r release, c contextual click, e enter, l leave, s space, P Push
    int x = 10, y = 10;
};

// Replays the steps in order on one button. Coordinates default to 10,10, inside the 40 by 20 test
// button.
void run(pnlButton &b, const std::vector<Step> &steps)
{
    for (const Step &s : steps) {
        switch (s.op) {
        case 'p': b.pressAt(s.x, s.y); break;
        case 'd': b.dragTo(s.x, s.y); break;
        case 'r': b.releaseAt(s.x, s.y); break;
        case 'c': b.contextClickAt(s.x, s.y); break;
        case 'e': b.pointerEntered(); break;
        case 'l': b.pointerLeft(); break;
        case 's': QTest::keyClick(&b, Qt::Key_Space); break;
        case 'P': b.Push(); break;
        }
    }
}

} // namespace

TEST(pnlButton, PointerAndKeysByTable)
{
    struct Case {
        const char *name; int type; std::vector<Step> steps; int status; bool value; int actions;
    };
    // Expected values hold after all of a case's steps. The status is compared as the button
    // reports it, and the actions column counts Action signals. A release at x or y of 0 counts as
    // outside, but one at x = 39 counts as inside.
    const Case cases[] = {
        {"click", 0, {{'p'}, {'r'}}, 3, false, 1},
        {"released on the left column", 0, {{'p'}, {'r', 0, 10}}, 0, false, 0},
        {"released on the top row", 0, {{'p'}, {'r', 10, 0}}, 0, false, 0},
        {"released on the last column", 0, {{'p'}, {'r', 39, 10}}, 3, false, 1},
        {"dragged out and released outside", 1, {{'p'}, {'d', 50, 10}, {'r', 50, 10}}, 0, false, 0},
        {"dragged out and back", 0, {{'p'}, {'d', 50, 10}, {'d', 20, 10}, {'r', 20, 10}}, 3, false, 1},
        {"toggle once", 1, {{'p'}, {'r'}}, 3, true, 1},
        {"toggle twice", 1, {{'p'}, {'r'}, {'p'}, {'r'}}, 3, false, 2},
        {"toggle with space", 1, {{'s'}}, 0, false, 1},
        {"toggle pushed by code", 1, {{'P'}}, 0, false, 1},
        {"stays on", 2, {{'p'}, {'r'}, {'p'}, {'r'}}, 3, true, 2},
        {"unknown type acts as push", 5, {{'p'}, {'r'}}, 3, false, 1},
        {"contextual click", 0, {{'c'}}, 2, false, 0},
        {"contextual click then enter", 0, {{'c'}, {'e'}}, 3, false, 0},
        {"enter and leave", 0, {{'e'}, {'l'}}, 0, false, 0},
    };
    auto window = activeWindow();
    for (const Case &c : cases) {
        // A fresh button for each case, so no state carries over from one row to the next.
        pnlButton b(window.get());
        b.setGeometry(0, 0, 40, 20);
        b.show();
        b.setFocus();
        // Type 0 acts as a push button, type 1 flips its value on each click, type 2 stays on
        // after repeated clicks, and an unknown type such as 5 falls back to push behaviour.
        b.setType(c.type);
        int actions = 0;
        QObject::connect(&b, &pnlButton::Action, [&] { ++actions; });
        run(b, c.steps);
        EXPECT_EQ(b.mouseStatus(), c.status) << c.name;
        EXPECT_EQ(b.Value(), c.value) << c.name;
        EXPECT_EQ(actions, c.actions) << c.name;
    }
}

TEST(pnlButton, HostClaimsThePress)
{
    pnlButton b;
    b.resize(40, 20);
    std::vector<QString> heard;
    // A MouseDown handler that returns true claims the press. The drag and release that follow are
    // passed on as MouseDrag and MouseUP signals with their coordinates, and the button neither
    // fires Action nor flips its toggle value.
    b.MouseDown = [&](int x, int y) { heard.push_back(QStringLiteral("down %1,%2").arg(x).arg(y)); return true; };
    QObject::connect(&b, &pnlButton::MouseDrag, [&](int x, int y) { heard.push_back(QStringLiteral("drag %1,%2").arg(x).arg(y)); });
    QObject::connect(&b, &pnlButton::MouseUP, [&](int x, int y) { heard.push_back(QStringLiteral("up %1,%2").arg(x).arg(y)); });
    int actions = 0;
    QObject::connect(&b, &pnlButton::Action, [&] { ++actions; });
    b.setType(1);
    run(b, {{'p', 5, 6}, {'d', 7, 8}, {'r', 9, 9}});
    EXPECT_EQ(heard, (std::vector<QString>{"down 5,6", "drag 7,8", "up 9,9"}));
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(b.Value());
    EXPECT_EQ(b.mouseStatus(), 0);
}

TEST(pnlButton, DropDownMenu)
{
    auto window = activeWindow();
    pnlButton b(window.get());
    b.resize(40, 20);
    b.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    QAction *save = menu.addAction(QStringLiteral("Save"));
    b.Menu = &menu;
    int actions = 0;
    QObject::connect(&b, &pnlButton::Action, [&] { ++actions; });

    // Nobody listens for the choice: no menu at all.
    EXPECT_FALSE(b.pressAt(10, 10));
    EXPECT_EQ(b.mouseStatus(), 0);

    std::vector<QAction *> chosen;
    QObject::connect(&b, &pnlButton::MenuAction, [&](QAction *item) { chosen.push_back(item); });
    // The timer is queued before the press so that it fires while the popup is open. It presses
    // Down the given number of times and then Return, or Escape when the count is 0. If no popup
    // is active it does nothing.
    auto pick = [](int downs) {
        QTimer::singleShot(50, [downs] {
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, downs ? Qt::Key_Return : Qt::Key_Escape);
        });
    };
    // Two Down presses land on the second entry, "Save", which the first MenuAction must report.
    pick(2);
    EXPECT_FALSE(b.pressAt(10, 10));
    pick(0);   // dismissed: still reported, with no item
    b.setFocus();
    // Space opens the same menu, and the Escape queued by pick(0) dismisses it. MenuAction then
    // reports a null item, and neither menu use fires Action.
    QTest::keyClick(&b, Qt::Key_Space);   // the keyboard opens the menu as a click does
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], save);
    EXPECT_EQ(chosen[1], nullptr);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(b.mouseStatus(), 0);
}

TEST(pnlButton, PropertiesAndKeysThatDoNothing)
{
    auto window = activeWindow();
    pnlButton b(window.get());
    b.resize(40, 20);
    int resized = 0, actions = 0;
    QObject::connect(&b, &pnlButton::Resized, [&] { ++resized; });
    QObject::connect(&b, &pnlButton::Action, [&] { ++actions; });
    // The two setSize calls and the resize are expected to produce exactly two Resized signals in
    // total.
    b.setSize(0);
    b.setSize(0);
    b.resize(80, 20);
    EXPECT_EQ(resized, 2);
    b.setIntegerValue(2);
    // A negative integer value is rejected and the previous value 2 stays.
    b.setIntegerValue(-1);
    EXPECT_EQ(b.IntegerValue(), 2);

    // Keys never press a hidden button, and only a plain space presses.
    b.show();
    b.setFocus();
    QTest::keyClick(&b, Qt::Key_Return);
    QTest::keyClick(&b, Qt::Key_Space, Qt::ShiftModifier);
    b.hide();
    // The space goes to the button after it is hidden, and must not press it.
    QTest::keyClick(&b, Qt::Key_Space);
    EXPECT_EQ(actions, 0);
}

TEST(pnlButton, DrawRecordsByTable)
{
    auto window = activeWindow();
    struct Case {
        const char *name; int style; int size; int value; bool enabled; bool hovered; bool def; int iconPlacement;
        int kind; int drawHeight; int state; int adornment; int inset; int textStyle; int iconStyle; double top;
        int placement;
    };
    // Buttons are 100 by 30. Rows whose draw height equals H use the full widget height, and the
    // others draw at a smaller fixed height.
    const int H = 30;
    const Case cases[] = {
        {"push, size 0", 0, 0, 0, true, false, false, 0, 0, H, 1, 0, 0, 0, 0, 0, 0},
        {"small push", 0, 2, 0, true, false, false, 0, 26, 17, 1, 0, 0, 0, 0, 0, 0},
        {"editor round button", 9, 2, 0, true, false, false, 0, 11, 20, 1, 0, 0, 0, 0, -2, 0},
        {"small check box", 1, 2, 0, true, false, false, 0, 13, 16, 1, 0, 14, 0, 0, 0, 0},
        {"mixed check box", 1, 1, 2, true, false, false, 0, 1, 18, 1, 256, 18, 0, 0, 0, 0},
        {"on, default", 0, 1, 1, true, false, true, 0, 25, 20, 1, 513, 0, 0, 0, 0, 0},
        {"disabled", 13, 1, 0, false, false, false, 0, 32, 22, 0, 0, 0, 0, 1, -2, 0},
        {"style 13 on", 13, 1, 1, true, false, false, 0, 32, 22, 1, 512, 0, 3, 0, -2, 0},
        {"style 13 off", 13, 1, 0, true, false, false, 0, 32, 22, 1, 0, 0, 2, 0, -2, 0},
        {"rollover", 17, 1, 0, true, true, false, 0, 36, 24, 6, 0, 0, 3, 0, 0, 0},
        {"rollover, not under the pointer", 17, 1, 0, true, false, false, 0, 36, 24, 1, 0, 0, 2, 0, 0, 0},
        {"odd icon placement", 3, 7, 0, true, false, false, 5, 3, H, 1, 0, 0, 0, 0, 0, 0},
        {"other size of a size-free style", 9, 7, 0, true, false, false, 0, 12, 20, 1, 0, 0, 0, 0, -2, 0},
    };
    for (const Case &c : cases) {
        pnlButton b(window.get());
        b.setGeometry(0, 0, 100, H);
        b.show();
        b.setStyle(c.style);
        b.setSize(c.size);
        b.setIntegerValue(c.value);
        b.setEnabled(c.enabled);
        b.Default = c.def;
        b.iconPlacement = c.iconPlacement;
        // Where the pointer is decides, not where the offscreen cursor happens to be.
        if (c.hovered)
            b.pointerEntered();
        else
            b.pointerLeft();
        // drawRecord computes what paint would draw without painting, so the test can compare its
        // fields directly.
        const ButtonDrawRecord r = b.drawRecord();
        EXPECT_EQ(r.body.kind, c.kind) << c.name;
        EXPECT_EQ(r.drawHeight, c.drawHeight) << c.name;
        EXPECT_EQ(r.body.state, c.state) << c.name;
        EXPECT_EQ(r.body.adornment, c.adornment) << c.name;
        EXPECT_EQ(r.captionInset, c.inset) << c.name;
        EXPECT_EQ(r.textStyle, c.textStyle) << c.name;
        EXPECT_EQ(r.iconStyle, c.iconStyle) << c.name;
        EXPECT_EQ(r.bounds.top(), c.top) << c.name;
        EXPECT_EQ(r.iconPlacement, c.placement) << c.name;
    }
}

TEST(pnlButton, HighlightStyleAndKindKeptOutsideTheTable)
{
    auto window = activeWindow();
    pnlButton b(window.get());
    b.resize(80, 24);
    b.show();
    b.setStyle(16);
    ButtonDrawRecord r = b.drawRecord();
    // Style 16 draws no theme body and shows a highlight only while its value is on. When on, it
    // also forces a bold caption and changes the text and icon styles.
    EXPECT_FALSE(r.themeBody);
    EXPECT_FALSE(r.highlight);
    EXPECT_EQ(r.textStyle, 0);
    b.setValue(true);
    r = b.drawRecord();
    EXPECT_TRUE(r.highlight);
    EXPECT_TRUE(r.forceBold);
    EXPECT_EQ(r.textStyle, 1);
    EXPECT_EQ(r.iconStyle, 2);

    b.setStyle(4);
    // The record for style 4 is built and then discarded. Only the style 20 record is checked.
    b.drawRecord();
    b.setStyle(20);
    EXPECT_EQ(b.drawRecord().body.kind, 5);
    // For style 20 the draw height equals the widget's own height of 24.
    EXPECT_EQ(b.getDrawHeight(), 24);
}

TEST(pnlButton, PicturesOfEveryStyleAndState)
{
    // Room for a label column and four 120-wide buttons per row, across 18 rows of 30-pixel
    // buttons, including spacing.
    auto window = activeWindow(4 * 130 + 120, 18 * 34 + 10);
    auto *grid = new QGridLayout(window.get());
    const char *states[] = {"normal", "pressed", "on", "disabled"};
    for (int style = 0; style < 18; ++style) {
        grid->addWidget(new QLabel(QStringLiteral("Style %1").arg(style)), style, 0);
        for (int state = 0; state < 4; ++state) {
            auto *b = new pnlButton;
            b->setFixedSize(120, 30);
            b->setStyle(style);
            b->setSize(1);
            b->setCaption(QStringLiteral("&Button"));
            b->setIcon(PaneloomSupport::buttonIcon(pnlButtonIconID::Gear));
            if (state == 1)
                b->pressAt(5, 5);
            if (state == 2)
                b->setIntegerValue(1);
            if (state == 3)
                b->setEnabled(false);
            grid->addWidget(b, style, state + 1);
            // Only the style 0 row is named after its state, so findChild can find exactly one
            // button per state to save separately.
            if (style == 0)
                b->setObjectName(QString::fromLatin1(states[state]));
        }
    }
    window->adjustSize();
    QApplication::processEvents();
    savePicture(window.get(), QStringLiteral("buttons"));
    for (const char *state : states)
        savePicture(window->findChild<pnlButton *>(QString::fromLatin1(state)), QStringLiteral("button-") + state);
}
