#include "engine/Orientation.h"
#include "platform/PictureBuffer.h"

#include <QTransform>

#include <gtest/gtest.h>

namespace {
// A 3 x 2 picture whose pixels all differ, with a mask that differs too.
Picture sample()
{
    Picture p(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            p.image().setPixel(x, y, qRgb(x * 80, y * 120, 7));
            p.mask().setPixel(x, y, uint(x + 3 * y) * 20);
        }
    return p;
}
QRgb at(const Picture &p, int x, int y) { return p.image().pixel(x, y); }
} // namespace

TEST(Orientation, UprightMapsTheStoredCornerToTheTopLeft)
{
    const Picture p = sample();
    // For each value: the upright size and which stored pixel lands at (0, 0).
    const struct {
        int orientation;
        QSize size;
        QPoint storedAtTopLeft;
    } cases[] = {
        {1, {3, 2}, {0, 0}}, {2, {3, 2}, {2, 0}}, {3, {3, 2}, {2, 1}}, {4, {3, 2}, {0, 1}},
        {5, {2, 3}, {0, 0}}, {6, {2, 3}, {0, 1}}, {7, {2, 3}, {2, 1}}, {8, {2, 3}, {2, 0}},
        {0, {3, 2}, {0, 0}}, {9, {3, 2}, {0, 0}},
    };
    for (const auto &c : cases) {
        const Picture up = Orientation::TurnUpright(p, c.orientation);
        EXPECT_EQ(up.size(), c.size) << c.orientation;
        EXPECT_EQ(at(up, 0, 0), at(p, c.storedAtTopLeft.x(), c.storedAtTopLeft.y())) << c.orientation;

        const Picture back = Orientation::TurnBack(up, c.orientation);
        EXPECT_EQ(back.image(), p.image()) << c.orientation;
        ASSERT_TRUE(back.hasMask());
        EXPECT_EQ(*back.maskIfAny(), *p.maskIfAny()) << c.orientation;
    }
}

namespace {
// What each value's upright picture is, by Qt's own transforms.
QImage reference(const QImage &stored, int orientation)
{
    auto turned = [&](int degrees) { return stored.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return turned(90).mirrored(true, false);
    case 6: return turned(90);
    case 7: return turned(270).mirrored(true, false);
    case 8: return turned(270);
    default: return stored;
    }
}
} // namespace

TEST(Orientation, TurnsThroughTheSpareBufferMatchQtAndLeaveTheSourceAlone)
{
    // Larger than one tile of the turn, with ragged edges in both directions.
    Picture stored(130, 67);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            stored.image().setPixel(x, y, qRgb(x, y, (x * 7 + y) & 0xFF));
            stored.mask().setPixel(x, y, uint(x + y) & 0xFF);
        }
    const QImage storedImage = stored.image().copy();
    PictureBuffer spare;
    for (int orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // Turned twice into the same spare: the first result must survive the second turn.
        const Picture first = Orientation::TurnUpright(stored, orientation, &spare);
        const Picture second = Orientation::TurnUpright(stored, orientation, &spare);
        EXPECT_EQ(first.image(), reference(storedImage, orientation));
        EXPECT_EQ(second.image(), first.image());
        EXPECT_EQ(first.image().dotsPerMeterX(), storedImage.dotsPerMeterX());
        ASSERT_TRUE(first.hasMask());
        EXPECT_EQ(*first.maskIfAny(), reference(*stored.maskIfAny(), orientation).convertToFormat(QImage::Format_Grayscale8));
        EXPECT_EQ(stored.image(), storedImage);
        // An unshared picture is turned in place or into the spare, and back again.
        EXPECT_EQ(Orientation::TurnBack(Picture(first).clone(), orientation, &spare).image(), storedImage);
    }
}
