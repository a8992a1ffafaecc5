#include "KitTestSupport.h"

#include "controls/kit/PaneloomSupport.h"
#include "controls/kit/pnlColors.h"
#include "platform/DockTile.h"
#include "platform/FunctionNotFoundException.h"
#include "platform/NamedFunctions.h"

#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace PaneloomSupport;

TEST(PaneloomSupport, DisplayableLooksOnlyAtTheImmediatePanelPage)
{
    QTabWidget tabs;
    QWidget *pages[3] = {new QWidget, new QWidget, new QWidget};
    for (QWidget *page : pages)
        tabs.addTab(page, QStringLiteral("page"));
    tabs.setCurrentIndex(0);
    QWidget onHiddenPage(pages[2]);
    QGroupBox box(pages[2]);
    QWidget inBox(&box);
    QWidget onShownPage(pages[0]);
    QWidget loose;
    QWidget hidden(pages[0]);
    hidden.setVisible(false);

    struct Case { const char *name; QWidget *control; bool displayable; };
    const Case cases[] = {
        {"page 2 while page 0 shows", &onHiddenPage, false},
        {"group box on that page", &inBox, true},
        {"shown page", &onShownPage, true},
        {"no parent", &loose, true},
        {"not visible", &hidden, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Displayable(c.control), c.displayable) << c.name;
    tabs.setCurrentIndex(2);
    EXPECT_TRUE(Displayable(&onHiddenPage));
}

TEST(PaneloomSupport, EnabledStatusNeedsAnActiveWindow)
{
    auto window = activeWindow();
    QWidget control(window.get());
    control.show();
    EXPECT_EQ(EnabledStatus(&control), pnlThemeState::Active);
    control.setEnabled(false);
    EXPECT_EQ(EnabledStatus(&control), pnlThemeState::Inactive);
    control.setEnabled(true);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(EnabledStatus(&control), pnlThemeState::Inactive);
}

TEST(PaneloomSupport, ContextsAreCountedFromBeginToRelease)
{
    ReleaseQDCGRef(0);   // before any context: nothing happens
    EXPECT_EQ(CreateCGContext(nullptr, true), 0);
    QPainter idle;
    EXPECT_EQ(CreateCGContext(&idle, true), 0);

    QImage image(50, 100, QImage::Format_RGB32);
    QPainter g(&image);
    const int before = std::max(openContextCount(), 0);
    const qintptr flipped = CreateCGContext(&g, true);
    ASSERT_NE(flipped, 0);
    EXPECT_EQ(contextPainter(flipped)->transform().map(QPointF(0, 0)), QPointF(0, 0));
    EXPECT_EQ(contextPainter(flipped)->transform().map(QPointF(0, 100)), QPointF(0, 100));
    ReleaseQDCGRef(flipped);

    const qintptr a = CreateCGContext(&g, false);
    EXPECT_EQ(g.transform().map(QPointF(0, 0)), QPointF(0, 100));   // the theme's own origin: bottom-left
    QImage other(10, 10, QImage::Format_RGB32);
    QPainter g2(&other);
    const qintptr b = CreateCGContext(&g2, true);
    EXPECT_EQ(openContextCount(), before + 2);
    ReleaseQDCGRef(a);   // either order
    ReleaseQDCGRef(b);
    EXPECT_EQ(openContextCount(), before);
    EXPECT_TRUE(g.transform().isIdentity());
    EXPECT_THROW(ReleaseQDCGRef(a), std::out_of_range);
    ReleaseQDCGRef(0);
}

TEST(PaneloomSupport, SystemVersionDecidesLeopard)
{
    struct Case { bool ok; int version; bool leopard; };
    const Case cases[] = {{true, 0x1049, false}, {true, 0x1050, true}, {true, 0x1062, true}, {false, 0x1062, false}};
    for (const Case &c : cases) {
        setVersionQuery([c](int &v) { v = c.version; return c.ok; });
        EXPECT_EQ(isLeopardOrHigher(), c.leopard) << std::hex << c.version;
    }
    // A failed query is asked again at the next call.
    int asked = 0;
    setVersionQuery([&](int &) { ++asked; return false; });
    isLeopardOrHigher();
    isLeopardOrHigher();
    EXPECT_EQ(asked, 2);
    setVersionQuery(nullptr);
    EXPECT_TRUE(isLeopardOrHigher());
}

TEST(PaneloomSupport, BoundsAndScreenPositionFollowContainers)
{
    QWidget window;
    window.resize(400, 300);
    QWidget container(&window);
    container.setGeometry(100, 50, 200, 200);
    QWidget control(&container);
    control.setGeometry(10, 20, 30, 40);
    EXPECT_EQ(getBounds(&control), QRectF(110, 70, 30, 40));
    EXPECT_EQ(getScreenXY(&control), QPointF(window.mapToGlobal(QPoint(110, 70))));
    EXPECT_EQ(getGraphics(&control), &window);
    EXPECT_EQ(getGraphics(nullptr), nullptr);
}

TEST(PaneloomSupport, MetricsThemeAndDockTile)
{
    QWidget window;
    EXPECT_EQ(FixedSize(19), FixedSize(19, &window, QStringLiteral("text"), 99));
    EXPECT_GT(FixedSize(131), 0);
    EXPECT_EQ(FixedSize(-7), 0);
    EXPECT_TRUE(isUsingVisualTheme());

    DockTile::clearForTest();
    DockTile::DrawProgressTrack(1, 4);
    DockTileReset();
    EXPECT_EQ(DockTile::state().resets, 1);
    EXPECT_FALSE(DockTile::state().trackShown);

    // Functions looked up by name fail at the call when missing.
    NamedFunctions::setAvailable(QStringLiteral("Carbon"), QStringLiteral("GetThemeMetric"), false);
    NamedFunctions::setAvailable(QStringLiteral("Carbon"), QStringLiteral("CopyThemeIdentifier"), false);
    EXPECT_THROW(FixedSize(19), FunctionNotFoundException);
    EXPECT_THROW(CurrentVisualTheme(false), FunctionNotFoundException);
    NamedFunctions::restoreAll();
}

TEST(pnlColors, ThemeComponentsBecomeEightBits)
{
    struct Case { quint16 component; int eight; };
    const Case cases[] = {{65535, 255}, {0, 0}, {32767, 128}, {255, 1}, {254, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(pnlColors::fromThemeComponents(c.component, c.component, c.component), QColor(c.eight, c.eight, c.eight))
            << c.component;
}

TEST(pnlColors, UnknownThemeColoursFallBack)
{
    EXPECT_EQ(pnlColors::rawThemeColor(9999), QColor(0, 0, 0));
    EXPECT_EQ(pnlColors::TextColor(9999), QColor(0, 0, 0));
    QColor kept(1, 2, 3);
    EXPECT_FALSE(pnlColors::GetTextColor(9999, kept));
    EXPECT_EQ(kept, QColor(1, 2, 3));
    EXPECT_TRUE(pnlColors::GetTextColor(36, kept));
    EXPECT_EQ(pnlColors::TextDisabled(), kept);
    EXPECT_NE(pnlColors::TextActive(), pnlColors::TextDisabled());
}
