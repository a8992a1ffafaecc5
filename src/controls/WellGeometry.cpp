#include "controls/WellGeometry.h"

#include <algorithm>

namespace {

using PileIcon = WellGeometry::PileIcon;

struct PileRow {
    int count;   // the row serves this many items (5: five or more)
    PileIcon icons[5];
    int drawn;
};

// Later icons lie on top of earlier ones.
constexpr PileRow kPile[] = {
    {1, {{0, 0, 64}}, 1},
    {2, {{0, 0, 48}, {16, 16, 48}}, 2},
    {3, {{0, 0, 32}, {32, 32, 32}, {16, 16, 32}}, 3},
    {4, {{0, 0, 32}, {32, 0, 32}, {32, 32, 32}, {0, 32, 32}}, 4},
    {5, {{0, 0, 32}, {32, 0, 32}, {32, 32, 32}, {0, 32, 32}, {16, 16, 32}}, 5},
};

} // namespace

QSize WellGeometry::scaledToFit(const QSize &box, const QSize &picture)
{
    const double bw = box.width(), bh = box.height();
    const double pw = picture.width(), ph = picture.height();
    if (pw <= 0 || ph <= 0 || bw <= 0 || bh <= 0)
        return {};
    // Width first; height decides when the width's scale would overflow it.
    // Each side is divided last, so exact fits stay exact.
    if (bh < ph * (bw / pw))
        return QSize(int(pw * bh / ph), int(bh));
    return QSize(int(bw), int(ph * bw / pw));
}

QPoint WellGeometry::centred(const QSize &area, const QSize &size)
{
    return QPoint(int((area.width() - size.width()) / 2.0), int((area.height() - size.height()) / 2.0));
}

QList<WellGeometry::PileIcon> WellGeometry::iconPile(int count)
{
    if (count <= 0)
        return {};
    const PileRow &row = kPile[std::min(count, 5) - 1];
    return QList<PileIcon>(row.icons, row.icons + row.drawn);
}

QRect WellGeometry::smallButton(int i)
{
    constexpr int w = 14, h = 14;
    return QRect((w + 2) * i + 10, 10, w, h);
}

bool WellGeometry::hitsButton(const QRect &button, int x, int y)
{
    return button.x() < x && x < button.x() + button.width() && button.y() < y && y < button.y() + button.height();
}
