#include "engine/Orientation.h"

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
