#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// The arithmetic of the wells, kept apart from their drawing so it can be
// checked by table: pictures fitted into a box, the icon pile, the small
// buttons and their hit test.
class WellGeometry {
public:
    // A picture scaled to fit the box with its aspect kept, larger or smaller,
    // in whole pixels (truncated). An empty picture or box fits as an empty size.
    static QSize scaledToFit(const QSize &box, const QSize &picture);
    // The top-left corner that centres `size` in `area`, halves truncated.
    static QPoint centred(const QSize &area, const QSize &size);

    // One icon of the pile, relative to the icon box's top-left corner.
    struct PileIcon {
        int x, y, size;
        bool operator==(const PileIcon &) const = default;
    };
    // The icons drawn for a well of `count` items, in drawing order (at most five).
    static QList<PileIcon> iconPile(int count);

    // The small button i (0 remove, 1 reveal, 2 info) as laid out by a drawing.
    static QRect smallButton(int i);
    // Whether (x, y) lies strictly inside the button's rectangle.
    static bool hitsButton(const QRect &button, int x, int y);

    static constexpr int kIconBoxTop = 14;
    static constexpr int kIconBoxSize = 64;
    static constexpr int kPreviewMargin = 10;
};
