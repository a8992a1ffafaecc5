/*
 * Tests the pure geometry helpers behind the wells. These are: aspect-preserving fitting with
 * scaledToFit and centring with centred; replacementWell::pictureRect in its scaled and own-size
 * modes; the layout of the icon pile for each item count; and hit testing on the small buttons.
 * Each expected rectangle comes from integer results traced by hand, so a change in rounding shows
 * up as a failure.
 */
#include "controls/WellGeometry.h"
#include "controls/replacementWell.h"

#include <gtest/gtest.h>

using PileIcon = WellGeometry::PileIcon;

TEST(WellGeometry, PicturesFitAndCentre)
{
    struct Case {
        QSize well;
        int margin;
        QSize picture;
        QRect want;   // where the picture is drawn
    } cases[] = {
        // drop-well previews: the box is the well less its margin
        {{220, 128}, 10, {400, 300}, {31, 5, 157, 118}},
        {{220, 128}, 10, {100, 50}, {5, 11, 210, 105}},
        // the picture well
        {{384, 160}, 0, {100, 50}, {32, 0, 320, 160}},
        {{384, 160}, 0, {1000, 2000}, {152, 0, 80, 160}},
        // a huge panorama shrinks to a line, a tall sliver to nothing wide
        {{384, 160}, 0, {1000000, 1}, {0, 80, 384, 0}},
        {{384, 160}, 0, {1, 1000000}, {192, 0, 0, 160}},
    };
    for (const Case &c : cases) {
        // Drop-well cases fit into the well less its margin, but are centred in the full well. For
        // 220 by 128 with margin 10, the box is 210 by 118. A 400 by 300 picture then scales by
        // 118/300 to 157 by 118, and centring gives x = (220 - 157) / 2 = 31 and y = 5.
        const QSize box(c.well.width() - c.margin, c.well.height() - c.margin);
        const QSize size = WellGeometry::scaledToFit(box, c.picture);
        // For the 1000000 by 1 panorama the scale is 384/1000000, so the height rounds down to 0
        // and the empty rectangle lands at y = 80, the middle of the 160-high well.
        EXPECT_EQ(QRect(WellGeometry::centred(c.well, size), size), c.want) << c.picture.width() << "x" << c.picture.height();
    }
    // Nothing to fit, or nowhere to fit it.
    for (const auto &[box, picture] : {std::pair{QSize(210, 118), QSize(0, 0)}, {QSize(210, 118), QSize(0, 50)},
                                       {QSize(210, 118), QSize(50, 0)}, {QSize(-4, -4), QSize(50, 50)}, {QSize(0, 10), QSize(5, 5)}})
        EXPECT_TRUE(WellGeometry::scaledToFit(box, picture).isEmpty());
}

TEST(WellGeometry, PictureWellPlacesAtOwnSizeOrScaled)
{
    struct Case {
        QSize picture;
        bool autoScale;
        QRect want;
    } cases[] = {
        {{100, 50}, true, {32, 0, 320, 160}},
        {{100, 50}, false, {142, 55, 100, 50}},
        {{1000, 2000}, true, {152, 0, 80, 160}},
        {{1000, 2000}, false, {-308, -920, 1000, 2000}},   // centred and cut at the edges
        {{0, 0}, true, {}},
        {{0, 0}, false, {}},
    };
    // Without autoScale the picture keeps its size and is only centred. For 1000 by 2000 that
    // gives (384 - 1000) / 2 = -308 and (160 - 2000) / 2 = -920, so it overhangs every edge.
    for (const Case &c : cases)
        EXPECT_EQ(replacementWell::pictureRect({384, 160}, c.picture, c.autoScale), c.want)
            << c.picture.width() << "x" << c.picture.height() << " " << c.autoScale;
}

TEST(WellGeometry, IconPileByItemCount)
{
    const QList<QList<PileIcon>> want = {
        {},
        {{0, 0, 64}},
        {{0, 0, 48}, {16, 16, 48}},
        {{0, 0, 32}, {32, 32, 32}, {16, 16, 32}},
        {{0, 0, 32}, {32, 0, 32}, {32, 32, 32}, {0, 32, 32}},
        {{0, 0, 32}, {32, 0, 32}, {32, 32, 32}, {0, 32, 32}, {16, 16, 32}},
        {{0, 0, 32}, {32, 0, 32}, {32, 32, 32}, {0, 32, 32}, {16, 16, 32}},   // six: five drawn
    };
    // Counts 0 to 6: one icon is drawn at 64, two at 48 offset by 16, and from three on at 32.
    // Four fill the corners and a fifth sits in the middle.
    for (int n = 0; n < want.size(); ++n)
        EXPECT_EQ(WellGeometry::iconPile(n), want[n]) << n;
    EXPECT_TRUE(WellGeometry::iconPile(-1).isEmpty());
    // Negative counts draw nothing, and any count above five is capped at five icons.
    EXPECT_EQ(WellGeometry::iconPile(10000).size(), 5);
}

TEST(WellGeometry, SmallButtonsTakeClicksStrictlyInside)
{
    // The buttons are 14 pixels square in a row at y = 10, starting at x = 10 and stepping 16 to
    // the right.
    EXPECT_EQ(WellGeometry::smallButton(0), QRect(10, 10, 14, 14));
    EXPECT_EQ(WellGeometry::smallButton(1), QRect(26, 10, 14, 14));
    EXPECT_EQ(WellGeometry::smallButton(2), QRect(42, 10, 14, 14));
    struct Case {
        int x, y;
        int button;   // -1: none
    } cases[] = {
        {11, 11, 0}, {23, 23, 0}, {10, 10, -1}, {24, 11, -1}, {11, 24, -1},
        {27, 11, 1}, {39, 23, 1}, {26, 11, -1}, {40, 11, -1},
        {43, 11, 2}, {55, 23, 2}, {42, 11, -1}, {56, 11, -1},
    };
    for (const Case &c : cases) {
        int hit = -1;
        // The loop stops at the first hit. The table shows that a click on the left or top edge
        // misses while x or y of 23 still hits button 0, and that 24 misses too.
        for (int i = 0; i < 3 && hit < 0; ++i)
            if (WellGeometry::hitsButton(WellGeometry::smallButton(i), c.x, c.y))
                hit = i;
        EXPECT_EQ(hit, c.button) << c.x << "," << c.y;
    }
}
