#include "ImagingTestTools.h"
#include "TestSupport.h"

#include "imaging/PictureEffects.h"
#include "imaging/PictureResolution.h"

#include <gtest/gtest.h>

namespace {

int maskAt(const Picture &p, int x, int y) { return p.maskIfAny() ? p.maskIfAny()->constScanLine(y)[x] : 0; }

TEST(Geometry, ResizeKeepsColoursMaskAndResolution)
{
    Picture source = gradientPicture(40, 20);
    PictureResolution::set(source, 300, 300);
    QImage &m = source.mask();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            m.scanLine(y)[x] = 255;  // left half transparent
    const QImage colours = source.image().copy(), mask = m.copy();

    EXPECT_TRUE(PictureEffects::Resize(source, 9, 100).isNull());
    EXPECT_TRUE(PictureEffects::Resize(source, 100, 9).isNull());
    EXPECT_EQ(PictureEffects::Resize(source, 10, 10).size(), QSize(10, 10));
    const Picture r = PictureEffects::Resize(source, 80, 40);
    ASSERT_EQ(r.size(), QSize(80, 40));
    EXPECT_EQ(PictureResolution::horizontal(r), 300);
    EXPECT_EQ(maskAt(r, 5, 20), 255);
    EXPECT_EQ(maskAt(r, 70, 20), 0);
    // Colours under the transparent half are the source's, not white or black.
    EXPECT_LE(std::abs(qRed(r.image().pixel(10, 20)) - qRed(source.image().pixel(5, 10))), 8);
    EXPECT_EQ(source.image(), colours);
    EXPECT_EQ(*source.maskIfAny(), mask);

    r.toARGB().save(testOutputPath(QStringLiteral("resize.png")));
    const Picture opaque = PictureEffects::Resize(gradientPicture(30, 30), 15, 15);
    EXPECT_EQ(maskAt(opaque, 7, 7), 0);
    EXPECT_TRUE(PictureEffects::Resize(Picture(), 20, 20).isNull());
}

TEST(Geometry, ResizeCanvasCentres)
{
    Picture source = gradientPicture(100, 50);
    const QImage before = source.image().copy();
    const Picture c = PictureEffects::PictureResizeCanvas(source, 200, 100);
    ASSERT_EQ(c.size(), QSize(200, 100));
    EXPECT_EQ(c.image().pixel(50, 25), source.image().pixel(0, 0));
    EXPECT_EQ(c.image().pixel(149, 74), source.image().pixel(99, 49));
    EXPECT_EQ(maskAt(c, 50, 25), 0);
    EXPECT_EQ(maskAt(c, 49, 25), 255);
    EXPECT_EQ(c.image().pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(source.image(), before);
    c.toARGB().save(testOutputPath(QStringLiteral("resize-canvas.png")));
    // Smaller canvas: the middle part.
    const Picture small = PictureEffects::PictureResizeCanvas(source, 50, 50);
    EXPECT_EQ(small.image().pixel(0, 0), source.image().pixel(25, 0));
    EXPECT_TRUE(PictureEffects::PictureResizeCanvas(Picture(), 5, 5).isNull());
}

TEST(Geometry, CompositeMergesCoverage)
{
    Picture a(100, 40), b(60, 80);
    a.image().fill(Qt::red);
    b.image().fill(Qt::blue);
    const Picture layers[] = {a, Picture(), b};
    const Picture c = PictureEffects::BFMODPictureArrayComposite(layers);
    ASSERT_EQ(c.size(), QSize(100, 80));
    EXPECT_EQ(c.image().pixel(5, 30) & 0xFFFFFF, 0xFF0000u);   // A at (0, 20)
    EXPECT_EQ(c.image().pixel(50, 30) & 0xFFFFFF, 0x0000FFu);  // B over it at (20, 0)
    EXPECT_EQ(c.image().pixel(5, 5) & 0xFFFFFF, 0x000000u);    // corners: black ...
    EXPECT_EQ(maskAt(c, 5, 5), 255);                           // ... and transparent
    EXPECT_EQ(maskAt(c, 5, 30), 0);
    EXPECT_EQ(maskAt(c, 50, 5), 0);

    Picture half(10, 10);
    half.mask().fill(128u);
    const Picture one[] = {half};
    const Picture h = PictureEffects::BFMODPictureArrayComposite(one);
    EXPECT_EQ(maskAt(h, 3, 3), 128);
    EXPECT_EQ(qRed(h.image().pixel(3, 3)), 127);  // white over black, half covered

    const Picture drawn = PictureEffects::BFMODPictureArrayComposite(layers, true);
    EXPECT_FALSE(drawn.hasMask());
    EXPECT_EQ(drawn.image().pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(PictureEffects::BFMODPictureArrayComposite({}).isNull());
    const Picture empties[] = {Picture(), Picture()};
    EXPECT_TRUE(PictureEffects::BFMODPictureArrayComposite(empties).isNull());
    c.toARGB().save(testOutputPath(QStringLiteral("composite.png")));
}

TEST(Tone, TranslucencyMapsTheMask)
{
    struct Case {
        int t, from, to;
    } cases[] = {{0, 37, 37}, {255, 0, 255}, {128, 0, 128}, {128, 255, 255}, {100, 1, 100}, {100, 2, 101},
                 {300, 0, 255}, {-5, 9, 9}};
    for (const Case &c : cases) {
        Picture p(2, 1);
        p.mask().scanLine(0)[0] = uchar(c.from);
        PictureEffects::Translucency(p, c.t);
        EXPECT_EQ(maskAt(p, 0, 0), c.to) << c.t << " " << c.from;
    }
    for (int t = 0; t <= 255; ++t) {
        Picture p(1, 1);
        p.mask().fill(255u);
        PictureEffects::Translucency(p, t);
        ASSERT_EQ(maskAt(p, 0, 0), 255) << t;
    }
    Picture faded = gradientPicture(64, 64);
    PictureEffects::Translucency(faded, 160);
    faded.toARGB().save(testOutputPath(QStringLiteral("translucency.png")));
    Picture noMask(3, 3);
    PictureEffects::Translucency(noMask, 128);
    EXPECT_EQ(maskAt(noMask, 2, 2), 128);
    EXPECT_EQ(noMask.image().pixel(1, 1), qRgb(255, 255, 255));
}

TEST(Tone, Contrast)
{
    Picture p(256, 1);
    for (int v = 0; v < 256; ++v)
        p.image().setPixel(v, 0, qRgb(v, v, 255 - v));
    p.mask().fill(7u);
    Picture &same = PictureEffects::Contrast(p, 100);
    EXPECT_EQ(&same, &p);
    int previous = -1;
    for (int v = 0; v < 256; ++v) {
        const int r = qRed(p.image().pixel(v, 0));
        if (v <= 64) {
            EXPECT_EQ(r, 0) << v;
        }
        if (v >= 192) {
            EXPECT_EQ(r, 255) << v;
        }
        EXPECT_GE(r, previous);
        previous = r;
    }
    EXPECT_EQ(maskAt(p, 100, 0), 7);
    Picture flat = gradientPicture(16, 16);
    PictureEffects::Contrast(flat, -100);
    EXPECT_EQ(flat.image().pixel(3, 9), qRgb(127, 127, 127));
    Picture photo = gradientPicture(64, 64);
    PictureEffects::Contrast(photo, 100).image().save(testOutputPath(QStringLiteral("contrast.png")));
}

} // namespace
