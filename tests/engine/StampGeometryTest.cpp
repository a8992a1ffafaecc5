#include "engine/StampGeometry.h"

#include <gtest/gtest.h>

TEST(StampGeometry, PlacementTable)
{
    const QSize image(1000, 600), stamp(200, 100);
    const int o = 0;  // offset 0: flush with the edges
    const struct {
        int location;
        QPoint expected;
    } cases[] = {
        {0, {o, o}}, {1, {400, o}}, {2, {800, o}}, {3, {o, 250}}, {4, {400, 250}},
        {5, {800, 250}}, {6, {o, 500}}, {7, {400, 500}}, {8, {800, 500}}, {9, {0, 0}}, {-1, {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StampGeometry::Placement(c.location, image, stamp, 0), c.expected) << c.location;

    // 255 on a 1000 x 1000 image: an offset of the whole side pushes edge placements off the image.
    EXPECT_EQ(StampGeometry::Offset({1000, 1000}, 255), 1000);
    EXPECT_EQ(StampGeometry::Placement(8, {1000, 1000}, {100, 100}, 255), QPoint(-100, -100));
    EXPECT_EQ(StampGeometry::Placement(4, {1000, 1000}, {100, 100}, 255), QPoint(450, 450));
    // Wider than the image: starts left of it.
    EXPECT_EQ(StampGeometry::Placement(1, {100, 100}, {301, 10}, 0), QPoint(-100, 0));
}

TEST(StampGeometry, FitAndTiles)
{
    EXPECT_EQ(StampGeometry::FitToImage({1000, 600}, {50, 50}, 100), QSize(600, 600));
    EXPECT_EQ(StampGeometry::FitToImage({1000, 600}, {50, 50}, 50), QSize(300, 300));
    EXPECT_EQ(StampGeometry::FitToImage({1000, 600}, {400, 20}, 50), QSize(500, 25));
    // Numbers no control offers stay within the image.
    EXPECT_EQ(StampGeometry::FitToImage({600, 450}, {50, 50}, 5000), QSize(450, 450));
    EXPECT_EQ(StampGeometry::FitToImage({600, 450}, {50, 50}, 1000000), QSize(450, 450));
    EXPECT_EQ(StampGeometry::Offset({1000, 1000}, 2147483647), 1000);
    EXPECT_EQ(StampGeometry::Placement(0, {1000, 1000}, {100, 100}, -7), QPoint(0, 0));
    const auto t = StampGeometry::TileGrid({1000, 600}, {300, 200});
    EXPECT_EQ(t.cols, 4);
    EXPECT_EQ(t.rows, 4);
}
