#include "controls/DeckedOutWindow.h"
#include "controls/MenuBar1.h"
#include "controls/WindowMenuItems.h"
#include "controls/WindowMenuRegistry.h"
#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records what the window asks of the application's Window menu, into the
// same log as the window's hooks, so the order shows.
struct RecordingRegistry : WindowMenuRegistry {
    QStringList *log = nullptr;
    bool quitting = false;
    void addWindowToMenu(QWidget *w) override { log->append("add " + w->windowTitle()); }
    void removeWindowfromMenu(QWidget *w) override { log->append("remove " + w->windowTitle()); }
    bool appQuitting() const override { return quitting; }
};

class HookWindow : public DeckedOutWindow {
public:
    explicit HookWindow(QStringList &log, Qt::WindowFlags flags = {}) : DeckedOutWindow(nullptr, flags), log(log)
    {
        setWindowTitle("Hooks");
        resize(300, 200);
    }
    QStringList &log;
    bool keepOpen = false;
    bool reenableZoom = false;

protected:
    void dwEnableMenuItems() override
    {
        log << "dwEnableMenuItems";
        if (reenableZoom)
            MenuItems::WindowZoom()->setEnabled(true);
    }
    void dwRestore() override { log << "dwRestore"; }
    void dwMaximize() override { log << "dwMaximize"; }
    void dwMinimize() override { log << "dwMinimize"; }
    void dwOpen() override { log << "dwOpen"; }
    void dwClose() override { log << "dwClose"; }
    bool dwCancelClose(bool appQuitting) override
    {
        log << QString("dwCancelClose %1").arg(appQuitting);
        return keepOpen;
    }
};

// A window with no hooks of its own.
class PlainWindow : public DeckedOutWindow {};

struct WindowBase : ::testing::Test {
    QStringList log;
    RecordingRegistry registry;
    WindowMenuRegistry *previous = nullptr;
    void SetUp() override
    {
        registry.log = &log;
        previous = WindowMenuRegistry::install(&registry);
    }
    void TearDown() override { WindowMenuRegistry::install(previous); }

    static void bringToFront(QWidget *w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
};

struct Enablement {
    bool minimize, zoom, close;
    bool operator==(const Enablement &) const = default;
};

Enablement windowMenuEnablement()
{
    return {MenuItems::WindowMinimize()->isEnabled(), MenuItems::WindowZoom()->isEnabled(), MenuItems::FileClose()->isEnabled()};
}

} // namespace

TEST_F(WindowBase, OpenAndCloseKeepTheWindowMenuEntryAndRaiseHooksInOrder)
{
    HookWindow w(log);
    EXPECT_TRUE(log.isEmpty());   // nothing before the window shows
    w.show();
    w.keepOpen = true;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    w.keepOpen = false;
    registry.quitting = true;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.log, (QStringList{"add Hooks", "dwOpen", "dwCancelClose 0", "dwCancelClose 1", "remove Hooks", "dwClose"}));

    // Shown again, the window opens anew and is listed once more.
    w.log.clear();
    w.show();
    w.show();
    EXPECT_EQ(w.log, (QStringList{"add Hooks", "dwOpen"}));
}

TEST_F(WindowBase, AWindowWithoutACancelHookClosesAtOnceAndLeavesTheMenu)
{
    PlainWindow w;
    w.setWindowTitle("Plain");
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(log, (QStringList{"add Plain", "remove Plain"}));
}

TEST_F(WindowBase, ADestroyedListedWindowLeavesTheMenu)
{
    {
        PlainWindow w;
        w.setWindowTitle("Gone");
        w.show();
    }
    EXPECT_EQ(log, (QStringList{"add Gone", "remove Gone"}));
}

TEST_F(WindowBase, StateFlagsFollowMinimizeMaximizeAndRestore)
{
    HookWindow w(log);
    w.show();
    w.log.clear();
    struct Step {
        void (QWidget::*show)();
        bool minimized, maximized;
        const char *hook;   // nullptr: no transition, no hook
    } steps[] = {
        {&QWidget::showMinimized, true, false, "dwMinimize"},
        {&QWidget::showMinimized, true, false, nullptr},
        {&QWidget::showMaximized, false, true, "dwMaximize"},
        {&QWidget::showMinimized, true, false, "dwMinimize"},
        {&QWidget::showNormal, false, false, "dwRestore"},
        {&QWidget::showNormal, false, false, nullptr},
        {&QWidget::showMaximized, false, true, "dwMaximize"},
        {&QWidget::showNormal, false, false, "dwRestore"},
    };
    int i = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(i++);
        w.log.clear();
        (w.*s.show)();
        EXPECT_EQ(w.isMinimized(), s.minimized);
        EXPECT_EQ(w.isMaximized(), s.maximized);
        EXPECT_FALSE(w.isMinimized() && w.isMaximized());
        EXPECT_EQ(w.log, s.hook ? QStringList{s.hook} : QStringList{});
    }
}

TEST_F(WindowBase, MenuCommandsToggleTheFrontWindowAndAnswerFalse)
{
    HookWindow w(log);
    bringToFront(&w);
    MenuBar1 *bar = MenuBar1::instance();
    // Through the menu bar, as a choice of the front window reaches it.
    bar->item("WindowZoom")->trigger();
    EXPECT_TRUE(w.isMaximized());
    bar->item("WindowZoom")->trigger();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_FALSE(w.isMinimized());

    // The handlers themselves, whichever window is in front.
    EXPECT_FALSE(w._WindowMinimize_Action());
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(w._WindowMinimize_Action());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w._WindowZoom_Action());
    EXPECT_TRUE(w.isMaximized());
    EXPECT_FALSE(w._WindowZoom_Action());
    EXPECT_FALSE(w.isMaximized());
    EXPECT_FALSE(w._FileClose_Action());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowBase, WindowMenuItemsFollowTheFrontWindowsFrameButtons)
{
    MenuBar1 *bar = MenuBar1::instance();
    struct Case {
        const char *name;
        Qt::WindowFlags flags;
        bool reenableZoom;
        Enablement want;
    } cases[] = {
        {"all-buttons", {}, false, {true, true, true}},
        {"close-only", Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, false, {false, false, true}},
        {"no-buttons", Qt::CustomizeWindowHint | Qt::WindowTitleHint, false, {false, false, false}},
        {"no-buttons-zoom-by-hook", Qt::CustomizeWindowHint | Qt::WindowTitleHint, true, {false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HookWindow w(log, c.flags);
        w.reenableZoom = c.reenableZoom;
        bringToFront(&w);
        w.log.clear();
        bar->updateMenus();
        EXPECT_EQ(windowMenuEnablement(), c.want);
        EXPECT_EQ(w.log, QStringList{"dwEnableMenuItems"});
        w.grab().save(testOutputPath(QString("DeckedOutWindow-%1.png").arg(c.name)));
    }

    // A window not in front leaves the items to the one that is.
    QStringList frontLog;
    HookWindow front(frontLog);
    HookWindow behind(log, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    behind.show();
    bringToFront(&front);
    behind.log.clear();
    bar->updateMenus();
    EXPECT_EQ(windowMenuEnablement(), (Enablement{true, true, true}));
    EXPECT_TRUE(behind.log.isEmpty());
}

TEST_F(WindowBase, MenuSeparatorsShowNoText)
{
    PlainWindow w;
    QMenu *menu = w.menuBar()->findChild<QMenu *>("WindowMenu");
    ASSERT_NE(menu, nullptr);
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            EXPECT_TRUE(a->text().isEmpty());
    }
    menu->adjustSize();
    menu->grab().save(testOutputPath("DeckedOutWindow-window-menu.png"));
}
