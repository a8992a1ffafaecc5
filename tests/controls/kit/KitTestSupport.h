#pragma once

#include "TestSupport.h"

#include <QTest>
#include <QWidget>
#include <memory>

// A shown, active window for a control, so it draws with the active theme state.
inline std::unique_ptr<QWidget> activeWindow(int width = 320, int height = 120)
{
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    window->show();
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get());
    return window;
}

// Writes what a widget shows, so a person can look at each state.
inline void savePicture(QWidget *widget, const QString &name)
{
    widget->grab().save(testOutputPath(QStringLiteral("kit-") + name + QStringLiteral(".png")));
}
