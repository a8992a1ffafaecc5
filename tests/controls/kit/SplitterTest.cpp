#include "KitTestSupport.h"

#include "controls/kit/pnlSplitter.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// A window with a bar and three controls around it.
struct SplitterWindow {
    std::unique_ptr<QWidget> window = activeWindow(900, 700);
    pnlSplitter *bar = new pnlSplitter(window.get());
    QWidget *left = new QListWidget(window.get());
    QWidget *right = new QTextEdit(window.get());
    QWidget *rider = new QLabel(QStringLiteral("rides along"), window.get());
    int dragging = 0, dragged = 0;

    SplitterWindow(int direction, QRect barRect)
    {
        bar->Direction = direction;
        bar->setGeometry(barRect);
        left->setGeometry(0, 0, 200, 300);
        right->setGeometry(211, 0, 300, 300);
        rider->setGeometry(100, 320, 80, 20);
        for (QWidget *w : {static_cast<QWidget *>(bar), left, right, rider})
            w->show();
        QObject::connect(bar, &pnlSplitter::Dragging, [this] { ++dragging; });
        QObject::connect(bar, &pnlSplitter::Dragged, [this] { ++dragged; });
    }
    QPoint global(int x, int y) const { return window->mapToGlobal(QPoint(x, y)); }
    // Grabs the bar 3 pixels inside and moves the pointer to a window position.
    void drag(QPoint to)
    {
        bar->pressAt(QPoint(3, 3), global(bar->x() + 3, bar->y() + 3));
        bar->dragTo(global(to.x() + 3, to.y() + 3));
        bar->releaseAt(global(to.x() + 3, to.y() + 3));
    }
};

} // namespace

TEST(pnlSplitter, DragLimitsByTable)
{
    struct Case { const char *name; int minimum, maximum, to, left; };
    const Case cases[] = {
        {"stops at the minimum", 171, 0, 100, 171},
        {"no upper limit", 171, 0, 700, 700},
        {"far edge stops at the maximum", 0, 500, 600, 490},
        {"negative maximum sets no limit", 0, -50, 650, 650},
        {"inside the limits", 171, 500, 300, 300},
    };
    for (const Case &c : cases) {
        SplitterWindow w(0, QRect(200, 0, 10, 632));
        w.bar->Minimum = c.minimum;
        w.bar->Maximum = c.maximum;
        w.drag(QPoint(c.to, 0));
        EXPECT_EQ(w.bar->x(), c.left) << c.name;
        EXPECT_EQ(w.bar->Position(), c.left) << c.name;
    }
}

TEST(pnlSplitter, AttachedControlsFollowByMode)
{
    SplitterWindow w(0, QRect(200, 0, 11, 632));
    w.bar->AddControl(w.left, pnlSplitter::RightEdge);
    w.bar->AddControl(w.right, pnlSplitter::LeftEdge);
    w.bar->AddControl(w.rider, pnlSplitter::TopEdge);   // replaced below: the later mode holds
    w.bar->AddControl(w.rider, pnlSplitter::Travel);
    QObject notAControl;
    w.bar->AddControl(&notAControl, pnlSplitter::Travel);
    w.bar->RemoveControl(&notAControl);
    EXPECT_EQ(w.bar->modeOf(w.rider), pnlSplitter::Travel);

    w.drag(QPoint(220, 0));
    EXPECT_EQ(w.left->geometry(), QRect(0, 0, 220, 300));
    EXPECT_EQ(w.right->geometry(), QRect(231, 0, 280, 300));
    EXPECT_EQ(w.rider->geometry(), QRect(120, 320, 80, 20));
    EXPECT_EQ(w.dragged, 1);

    // A drag step that does not move still reports, and moves nothing.
    const int before = w.dragging;
    w.bar->pressAt(QPoint(3, 3), w.global(223, 3));
    w.bar->dragTo(w.global(223, 3));
    EXPECT_EQ(w.dragging, before + 1);
    EXPECT_EQ(w.left->width(), 220);
    w.bar->releaseAt(w.global(223, 3));

    // Placed by code: the same rules for the controls, both events.
    w.dragging = w.dragged = 0;
    w.bar->setPosition(w.bar->Position());
    EXPECT_EQ(w.dragging, 1);
    EXPECT_EQ(w.dragged, 1);
    EXPECT_EQ(w.left->width(), 220);
    w.bar->setPosition(180);
    EXPECT_EQ(w.left->width(), 180);
    EXPECT_EQ(w.rider->x(), 80);
}

TEST(pnlSplitter, ReleaseAwayFromTheLastStepKeepsControlsInLine)
{
    SplitterWindow w(0, QRect(200, 0, 10, 632));
    w.bar->AddControl(w.left, pnlSplitter::RightEdge);
    w.bar->pressAt(QPoint(3, 3), w.global(203, 3));
    w.bar->dragTo(w.global(253, 3));
    w.bar->releaseAt(w.global(303, 3));   // no drag step at the final place
    EXPECT_EQ(w.bar->x(), 300);
    EXPECT_EQ(w.left->width(), 300);
}

TEST(pnlSplitter, HorizontalBarsCodeLimitsAndOtherDirections)
{
    SplitterWindow w(1, QRect(0, 400, 513, 10));
    w.bar->Minimum = 78;
    w.bar->AddControl(w.rider, pnlSplitter::Travel);
    w.bar->AddControl(w.left, pnlSplitter::BottomEdge);
    w.bar->AddControl(w.right, pnlSplitter::TopEdge);
    w.drag(QPoint(0, 430));
    EXPECT_EQ(w.bar->Position(), 430);
    EXPECT_EQ(w.rider->geometry(), QRect(100, 350, 80, 20));
    EXPECT_EQ(w.left->height(), 330);
    EXPECT_EQ(w.right->geometry(), QRect(211, 30, 300, 270));

    w.bar->Maximum = 500;
    w.bar->setPosition(600);   // by code the position itself stops at the maximum
    EXPECT_EQ(w.bar->Position(), 500);
    w.bar->Maximum = -50;
    w.bar->setPosition(600);   // below the minimum if need be
    EXPECT_EQ(w.bar->Position(), -50);

    SplitterWindow still(2, QRect(300, 300, 10, 10));
    still.drag(QPoint(500, 500));
    EXPECT_EQ(still.bar->Position(), 0);
    EXPECT_EQ(still.bar->pos(), QPoint(300, 300));
}

TEST(pnlSplitter, KeyboardMovesTheBar)
{
    SplitterWindow w(0, QRect(200, 0, 11, 632));
    w.bar->Minimum = 171;
    w.bar->AddControl(w.left, pnlSplitter::RightEdge);
    w.bar->setFocus();
    QTest::keyClick(w.bar, Qt::Key_Right);
    QTest::keyClick(w.bar, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.bar->x(), 211);
    EXPECT_EQ(w.left->width(), 211);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(w.bar, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(w.bar->x(), 171);
    QTest::keyClick(w.bar, Qt::Key_Up);   // across the bar: nothing
    EXPECT_EQ(w.bar->x(), 171);
    EXPECT_GT(w.dragged, 0);
}

TEST(pnlSplitter, Pictures)
{
    auto window = activeWindow(200, 120);
    pnlSplitter drawn(window.get());
    drawn.Direction = 1;
    drawn.setGeometry(10, 20, 180, 10);
    pnlSplitter vertical(window.get());
    vertical.setGeometry(90, 40, 11, 70);
    pnlSplitter invisible(window.get());
    invisible.Style = 1;
    invisible.setGeometry(150, 40, 11, 70);
    for (pnlSplitter *s : {&drawn, &vertical, &invisible})
        s->show();
    vertical.setFocus();
    QApplication::processEvents();
    savePicture(window.get(), QStringLiteral("splitters"));
    savePicture(&drawn, QStringLiteral("splitter-horizontal"));
    savePicture(&vertical, QStringLiteral("splitter-vertical-focused"));
    savePicture(&invisible, QStringLiteral("splitter-style-1"));
}
