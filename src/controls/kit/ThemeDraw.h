#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The theme's drawing calls of the kit, done with the widget style and palette.
// Each takes the record the control fills, so what a control asks the theme
// for can be checked without pixels.

// Theme draw states.
namespace ThemeState {
enum : int { Inactive = 0, Active = 1, Pressed = 2, PressedDown = 3, Rollover = 6 };
}

struct ThemeButtonRecord {
    int state = 0;
    int kind = 0;
    int value = 0;        // 0 off, 1 on, 2 mixed
    int adornment = 0;    // 1 default, 4 focus, 256 mixed, 512 on
    bool operator==(const ThemeButtonRecord &) const = default;
};

namespace ThemeTrackAttribute {
enum : int { Horizontal = 1, ShowThumb = 4, ThumbIsNotGhost = 8, HasFocus = 32 };
}

struct ThemeTrackRecord {
    int kind = 0;
    QRectF bounds;
    int min = 0;
    int max = 0;
    int value = 0;
    int attributes = 0;
    int enableState = 0;      // 0 active, 1 disabled
    int thumbDirection = 0;   // 0 plain, 1 upward, 2 downward
    int thumbLength = 0;      // along the track, in pixels
};

struct ThemeSegmentRecord {
    int state = 0;
    int value = 0;
    int size = 0;
    int kind = 0;
    int position = 0;     // 0 first, 1 middle, 2 last, 3 only
    int adornment = 0;    // 16 trailing separator, 4 focus
    bool operator==(const ThemeSegmentRecord &) const = default;
};

namespace ThemeDraw {
void button(QPainter &g, const QWidget *widget, const QRectF &bounds, const ThemeButtonRecord &record);
void track(QPainter &g, const QWidget *widget, const ThemeTrackRecord &record, const QRectF &ghost);
void tickMarks(QPainter &g, const QWidget *widget, const ThemeTrackRecord &record, int count);
void paneSplitter(QPainter &g, const QWidget *widget, const QRectF &bounds, int state);
void segment(QPainter &g, const QWidget *widget, const QRectF &bounds, const ThemeSegmentRecord &record);
void focusRing(QPainter &g, const QWidget *widget, const QRectF &bounds);
} // namespace ThemeDraw
