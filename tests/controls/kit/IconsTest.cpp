/*
 * Checks the icon effects and the button glyphs on Picture values, each a colour image with an
 * optional mask. In these tests a mask level of 0 is opaque and 255 transparent, as squareIcon
 * sets it. The effects must return new pictures and leave their source untouched. buttonIcon must
 * return each glyph at its size with a mask and give independent copies. decodeRawGlyph must
 * reproduce the stored bytes pixel for pixel and return a null picture for short or bad data.
 */
#include "KitTestSupport.h"

#include "controls/kit/KitStoredPictures.h"
#include "controls/kit/PaneloomSupport.h"
#include "platform/NilObjectException.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace PaneloomSupport;

namespace {

int maskAt(const Picture &p, int x, int y)
{
    // A picture without a mask reads as 0 everywhere, the same as fully opaque.
    return p.maskIfAny() ? p.maskIfAny()->pixelColor(x, y).red() : 0;
}

// A 16 x 16 black square of 8 x 8 in the middle, transparent around it.
Picture squareIcon()
{
    Picture p(16, 16);
    p.image().fill(Qt::black);
    // The whole mask starts transparent; the loop below makes the middle 8 x 8 opaque, rows and
    // columns 4 to 11.
    p.mask().fill(255);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            p.mask().setPixel(x, y, 0);
    return p;
}

} // namespace

TEST(IconEffects, DisabledFadesTheMaskAndKeepsColours)
{
    Picture icon = squareIcon();
    icon.image().setPixel(5, 5, qRgb(200, 100, 50));
    const Picture disabled = AsDisabledIcon(icon);
    // Opaque 0 becomes half at 128, transparent 255 stays 255, and the colour under the mask is
    // kept.
    EXPECT_EQ(maskAt(disabled, 5, 5), 128);
    EXPECT_EQ(maskAt(disabled, 0, 0), 255);
    EXPECT_EQ(disabled.image().pixel(5, 5), qRgb(200, 100, 50));

    // Without a mask the result gets one of 128 everywhere, while the source still has none
    // afterwards.
    Picture plain(4, 4);   // no mask: half opaque everywhere
    const Picture fromPlain = AsDisabledIcon(plain);
    EXPECT_EQ(maskAt(fromPlain, 3, 3), 128);
    EXPECT_FALSE(plain.hasMask());
}

TEST(IconEffects, PressedDarkensEveryChannel)
{
    Picture icon = squareIcon();
    icon.image().setPixel(5, 5, qRgb(200, 100, 50));
    const Picture pressed = AsPressedIcon(icon);
    // Red goes from 200 to 72 and green and blue bottom out at 0; the mask is copied unchanged.
    EXPECT_EQ(pressed.image().pixel(5, 5), qRgb(72, 0, 0));
    EXPECT_EQ(maskAt(pressed, 0, 0), 255);
    EXPECT_EQ(maskAt(pressed, 5, 5), 0);
}

TEST(IconEffects, EngravedAddsALightLineUnderTheShape)
{
    const Picture icon = squareIcon();
    const Picture engraved = AsEngraved(icon);
    // The result is one row taller so the light line can sit under the lowest shape row.
    ASSERT_EQ(engraved.size(), QSize(16, 17));
    // The shape covers rows 4 to 11, so row 12 is the new white line, opaque in the mask, while
    // row 11 keeps the shape's black.
    EXPECT_EQ(engraved.image().pixel(6, 12), qRgb(255, 255, 255));   // the row under the shape
    EXPECT_EQ(maskAt(engraved, 6, 12), 0);
    EXPECT_EQ(engraved.image().pixel(6, 11), qRgb(0, 0, 0));
    EXPECT_EQ(maskAt(engraved, 1, 1), 255);                           // transparent stays so
    // Row 3, just above the shape, stays transparent, so the line is added below only.
    EXPECT_EQ(maskAt(engraved, 6, 3), 255);

    // The inversed variant swaps the two colours: the shape row turns white and the added row is
    // black.
    const Picture inversed = AsEngravedInversed(icon);
    EXPECT_EQ(inversed.image().pixel(6, 11), qRgb(255, 255, 255));
    EXPECT_EQ(inversed.image().pixel(6, 12), qRgb(0, 0, 0));
}

TEST(IconEffects, SourceStaysAsItWas)
{
    const Picture icon = squareIcon();
    const QImage pixels = icon.image().copy();
    const QImage mask = icon.maskIfAny()->copy();
    // Each result is thrown away; comparing with copies taken before shows no effect writes into
    // its source's pixels or mask.
    for (auto effect : {AsDisabledIcon, AsPressedIcon, AsEngraved, AsEngravedInversed}) {
        effect(icon);
        EXPECT_EQ(icon.image(), pixels);
        EXPECT_EQ(*icon.maskIfAny(), mask);
    }
    // A null Picture is refused with an exception rather than returning an empty result.
    EXPECT_THROW(AsEngraved(Picture()), NilObjectException);
}

TEST(Glyphs, EachGlyphHasItsSize)
{
    // Expected width and height for glyph indexes 0 to 14, in index order.
    const QSize sizes[15] = {{9, 9},   {9, 9},   {16, 16}, {16, 16}, {16, 16}, {21, 15}, {11, 10}, {11, 10},
                             {13, 10}, {8, 8},   {8, 8},   {10, 10}, {10, 10}, {15, 15}, {14, 14}};
    // Each glyph gets a 24-pixel cell with a 4-pixel inset on a white sheet that is saved for a
    // visual check.
    QImage sheet(15 * 24, 24, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter g(&sheet);
    for (int glyph = 0; glyph < 15; ++glyph) {
        const Picture p = buttonIcon(glyph);
        ASSERT_FALSE(p.isNull()) << glyph;
        EXPECT_EQ(p.size(), sizes[glyph]) << glyph;
        EXPECT_TRUE(p.hasMask()) << glyph;
        drawPicture(g, p, glyph * 24 + 4, 4);
    }
    g.end();
    sheet.save(testOutputPath(QStringLiteral("kit-glyphs.png")));
    // Indexes outside 0 to 14 give a null Picture on either side.
    EXPECT_TRUE(buttonIcon(15).isNull());
    EXPECT_TRUE(buttonIcon(-1).isNull());
    // Two calls for the same glyph give separate images: painting one red leaves the other as it
    // was.
    Picture a = buttonIcon(pnlButtonIconID::Plus), b = buttonIcon(pnlButtonIconID::Plus);
    a.image().fill(Qt::red);
    EXPECT_NE(a.image(), b.image());
}

TEST(Glyphs, StoredBitmapsDecodeExactly)
{
    // bytes is the decoded length: 12 header bytes plus 4 per pixel, for example 12 + 14 × 14 × 4
    // = 796.
    struct Case { const char *base64; int bytes; QSize size; };
    const Case cases[] = {{KitStoredPictures::kFullScreen, 1272, {21, 15}},
                          {KitStoredPictures::kGearLarge, 912, {15, 15}},
                          {KitStoredPictures::kClear, 796, {14, 14}}};
    for (const Case &c : cases) {
        const QByteArray raw = QByteArray::fromBase64(c.base64);
        ASSERT_EQ(raw.size(), c.bytes);
        const Picture p = decodeRawGlyph(raw);
        ASSERT_EQ(p.size(), c.size);
        // Every pixel as stored: mask level, then red, green, blue.
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                // Pixels are stored row by row after the 12-byte header. For example, pixel (1, 0)
                // of a 14-wide glyph starts at 12 + 4 = 16, and pixel (0, 1) starts at 12 + 56 =
                // 68.
                const int at = 12 + 4 * (y * p.width() + x);
                ASSERT_EQ(maskAt(p, x, y), uchar(raw[at]));
                ASSERT_EQ(p.image().pixel(x, y), qRgb(uchar(raw[at + 1]), uchar(raw[at + 2]), uchar(raw[at + 3])));
            }
    }
    // The glyph colours the artwork promises.
    EXPECT_EQ(buttonIcon(pnlButtonIconID::FullScreen).image().pixel(10, 7), qRgb(0, 0, 0));
    const Picture gear = buttonIcon(pnlButtonIconID::GearLarge);
    // Mask 255 at the middle of the large gear is transparent, so the centre is open.
    EXPECT_EQ(maskAt(gear, 7, 7), 255);   // the hole
}

TEST(Glyphs, ShortOrEmptyBitmapsGiveNoPicture)
{
    QByteArray raw = QByteArray::fromBase64(KitStoredPictures::kClear);
    // One byte short of the full length gives no picture, and so do eight zero bytes.
    EXPECT_TRUE(decodeRawGlyph(raw.left(795)).isNull());
    EXPECT_TRUE(decodeRawGlyph(QByteArray(8, '\0')).isNull());
    // Setting the first four bytes to FF FF FF 7F makes even full-length data decode to a null
    // picture.
    raw[0] = char(0xFF);
    raw[1] = char(0xFF);
    raw[2] = char(0xFF);
    raw[3] = char(0x7F);
    EXPECT_TRUE(decodeRawGlyph(raw).isNull());
}

TEST(Glyphs, DrawnShapesAsDescribed)
{
    const Picture right = buttonIcon(pnlButtonIconID::TriangleRight);
    // Row 0: two pixels, the second one softer; the middle row reaches the tip.
    EXPECT_EQ(maskAt(right, 0, 0), 0x7C);
    EXPECT_EQ(maskAt(right, 1, 0), 0xB8);
    EXPECT_EQ(maskAt(right, 2, 0), 255);
    EXPECT_EQ(maskAt(right, 7, 4), 0x39);
    EXPECT_EQ(maskAt(right, 8, 4), 0xB8);
    const Picture left = buttonIcon(pnlButtonIconID::TriangleLeft);
    // The left triangle mirrors the right one: its column 8 matches the right one's column 0, and
    // its tip is at column 0.
    EXPECT_EQ(maskAt(left, 8, 0), 0x7C);
    EXPECT_EQ(maskAt(left, 0, 4), 0xB8);

    const Picture alignRight = buttonIcon(pnlButtonIconID::AlignRight);
    EXPECT_EQ(maskAt(alignRight, 15, 4), 0x39);
    EXPECT_EQ(maskAt(alignRight, 3, 4), 255);
    EXPECT_EQ(maskAt(alignRight, 11, 8), 255);

    const Picture plus = buttonIcon(pnlButtonIconID::Plus);
    // The plus is drawn in grey 0x48 and is opaque at (3, 0), where the minus is transparent; that
    // vertical bar is what tells them apart.
    EXPECT_EQ(plus.image().pixel(0, 0), qRgb(0x48, 0x48, 0x48));
    EXPECT_EQ(maskAt(plus, 0, 4), 0);
    EXPECT_EQ(maskAt(plus, 3, 0), 0);
    EXPECT_EQ(maskAt(buttonIcon(pnlButtonIconID::Minus), 3, 0), 255);
    const Picture gear = buttonIcon(pnlButtonIconID::Gear);
    EXPECT_EQ(maskAt(gear, 1, 1), 0x6F);
    EXPECT_EQ(maskAt(gear, 3, 3), 0x4B);
    EXPECT_EQ(maskAt(gear, 0, 4), 0);
}
