#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

// Where windows go on the screens of the session: the rules, over screens
// given as whole and usable areas, so they can be checked without a display.
class ScreenPlacement {
public:
    struct ScreenArea {
        QRect whole;
        QRect available;
    };
    static QList<ScreenArea> Screens();                // the screens of this session
    static int WindowScreenID(const QRect &window, const QList<ScreenArea> &screens);
    // The window's new top-left corner at the standard opening position.
    static QPoint WindowPlaceAccordingtoAHIG(const QRect &window, const QList<ScreenArea> &screens);
    // The new top-left corner when the window is off its screen's usable area, else nothing.
    static std::optional<QPoint> MakeWindowOnScreen(const QRect &window, const QList<ScreenArea> &screens);
};
