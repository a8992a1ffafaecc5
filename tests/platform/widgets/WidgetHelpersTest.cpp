#include "platform/widgets/ToolbarItems.h"
#include "platform/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

TEST(ToolbarItems, EmptyCaptionAndNoIconStillMakeAButton)
{
    std::unique_ptr<QToolButton> button(ToolbarItems::createToolbarItem("", QIcon(), 42, Qt::ToolButtonTextUnderIcon));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->objectName(), "42");
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

TEST(WindowPlacement, FarAwayWindowComesBack)
{
    QWidget window;
    window.resize(300, 200);
    window.move(-5000, -5000);
    WindowPlacement::MakeWindowOnScreen(&window);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.geometry().top(), std::max(available.top() + 40, (available.height() - 200) / 3 + available.top() + 40));
    EXPECT_THROW(WindowPlacement::MakeWindowOnScreen(nullptr), std::exception);
}
