#include "platform/Picture.h"

#include <gtest/gtest.h>

TEST(Picture, NewPictureIsWhiteWithoutMaskAndMaskStartsOpaque)
{
    Picture p(4, 3);
    EXPECT_EQ(p.image().pixel(2, 1), qRgb(255, 255, 255));
    EXPECT_EQ(qRound(p.image().dotsPerMeterX() * 0.0254), 72);
    EXPECT_FALSE(p.hasMask());
    EXPECT_EQ(p.mask().pixelColor(0, 0).value(), 0);
    EXPECT_TRUE(p.hasMask());
}

TEST(Picture, DrawingBlendsThroughMaskAndOpacity)
{
    Picture dst(2, 1);
    dst.image().fill(qRgb(0, 0, 0));
    Picture src(2, 1);
    src.image().fill(qRgb(200, 100, 0));
    src.mask().scanLine(0)[0] = 0;     // opaque
    src.mask().scanLine(0)[1] = 255;   // transparent
    dst.drawPicture(src, 0, 0, 0.5);
    EXPECT_EQ(dst.image().pixel(0, 0), qRgb(100, 50, 0));
    EXPECT_EQ(dst.image().pixel(1, 0), qRgb(0, 0, 0));

    // Partly outside the target: clipped, no crash.
    dst.drawPicture(src, -1, 0);
    dst.drawPicture(src, 5, 5);
}

TEST(Picture, ArgbRoundTripKeepsMaskAsAlpha)
{
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(10, 20, 30, 255));
    argb.setPixel(1, 0, qRgba(40, 50, 60, 64));
    Picture p = Picture::fromARGB(argb);
    ASSERT_TRUE(p.hasMask());
    EXPECT_EQ(qAlpha(p.toARGB().pixel(1, 0)), 64);
    EXPECT_EQ(p.toARGB().pixel(0, 0), qRgba(10, 20, 30, 255));

    QImage opaque(2, 2, QImage::Format_ARGB32);
    opaque.fill(qRgba(1, 2, 3, 255));
    EXPECT_FALSE(Picture::fromARGB(opaque).hasMask());
}
