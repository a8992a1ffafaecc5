#include "platform/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Whole numbers from a fraction drop it, toward zero.
int truncated(double value)
{
    return int(value);
}

ScreenPlacement::ScreenArea screenOf(const QRect &window, const QList<ScreenPlacement::ScreenArea> &screens)
{
    if (screens.isEmpty())
        return {};
    return screens[ScreenPlacement::WindowScreenID(window, screens)];
}
} // namespace

QList<ScreenPlacement::ScreenArea> ScreenPlacement::Screens()
{
    QList<ScreenArea> areas;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append({screen->geometry(), screen->availableGeometry()});
    return areas;
}

int ScreenPlacement::WindowScreenID(const QRect &window, const QList<ScreenArea> &screens)
{
    for (int i = 0; i < screens.size(); ++i) {
        const QRect &s = screens[i].whole;
        if (s.left() <= window.left() && window.left() <= s.left() + s.width() && s.top() <= window.top()
            && window.top() <= s.top() + s.height())
            return i;
    }
    return 0;
}

QPoint ScreenPlacement::WindowPlaceAccordingtoAHIG(const QRect &window, const QList<ScreenArea> &screens)
{
    const QRect a = screenOf(window, screens).available;
    const int left = truncated((a.width() - window.width()) / 2.0 + a.left());
    int top = truncated((a.height() - window.height()) / 3.0 + a.top() + 40);
    if (top < a.top() + 40)
        top = a.top() + 40;
    return QPoint(left, top);
}

std::optional<QPoint> ScreenPlacement::MakeWindowOnScreen(const QRect &window, const QList<ScreenArea> &screens)
{
    const QRect a = screenOf(window, screens).available;
    const bool offScreen = window.left() + window.width() < a.left() + 30
                           || window.left() > a.left() + a.width() - 30 || window.top() < a.top()
                           || window.top() > a.top() + a.height() - 30;
    if (!offScreen)
        return std::nullopt;
    return WindowPlaceAccordingtoAHIG(window, screens);
}
