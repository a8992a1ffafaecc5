#include "ImagingTestTools.h"
#include "TestSupport.h"

#include "imaging/PictureEffects.h"
#include "imaging/PictureResolution.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb kBlue = 0x3366CC;

// A 40 x 30 picture whose opaque shape is the rectangle x 10..29, y 8..21.
Picture shapePicture()
{
    Picture p(40, 30);
    p.image().fill(kBlue | 0xFF000000u);
    QImage &m = p.mask();
    m.fill(255u);
    for (int y = 8; y <= 21; ++y)
        for (int x = 10; x <= 29; ++x)
            m.scanLine(y)[x] = 0;
    return p;
}

QRgb colourAt(const Picture &p, int x, int y) { return p.image().pixel(x, y) & 0xFFFFFFu; }
int maskAt(const Picture &p, int x, int y) { return p.maskIfAny() ? p.maskIfAny()->constScanLine(y)[x] : 0; }
bool allMask(const Picture &p, int level)
{
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (maskAt(p, x, y) != level)
                return false;
    return true;
}
void show(const Picture &p, const char *name) { p.toARGB().save(testOutputPath(QString::fromLatin1(name))); }

TEST(ShapeEffects, OuterBevelRimsAndShift)
{
    // Offsets (2, 0): dark rim right of the shape, light rim left of it; the
    // softness moves the whole relief by Int(softness / 2).
    struct Case {
        int softness, strength;
        int darkX, lightX, clearRight, clearLeft, level;
    } cases[] = {
        {0, 100, 30, 9, 32, 7, 0},
        {-3, 100, 30, 7, 31, 6, 0},
        {0, 0, 31, 8, 32, 7, 254},  // strength 0: faintly visible still
    };
    const Picture source = shapePicture();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.softness);
        const Picture b = PictureEffects::PictureEffectBevelOuter(source, 2, 0, c.strength, c.softness);
        ASSERT_EQ(b.size(), source.size());
        EXPECT_EQ(maskAt(b, c.darkX, 15), c.level);
        EXPECT_EQ(colourAt(b, c.darkX, 15), 0x000000u);
        EXPECT_EQ(maskAt(b, c.lightX, 15), c.level);
        EXPECT_EQ(colourAt(b, c.lightX, 15), 0xFFFFFFu);
        EXPECT_EQ(maskAt(b, c.clearRight, 15), 255);
        EXPECT_EQ(maskAt(b, c.clearLeft, 15), 255);
        EXPECT_EQ(maskAt(b, 20, 15), 255);  // never over the shape
    }
    Picture hiRes = shapePicture();
    PictureResolution::set(hiRes, 300, 300);
    const Picture soft = PictureEffects::PictureEffectBevelOuter(hiRes, 2, 2, 100, 3);
    EXPECT_EQ(PictureResolution::horizontal(soft), 300);
    EXPECT_LT(maskAt(soft, 31, 23), 255);  // blurred rim beyond the shape's corner
    EXPECT_EQ(maskAt(soft, 20, 15), 255);
    show(soft, "bevel-outer.png");

    EXPECT_TRUE(allMask(PictureEffects::PictureEffectBevelOuter(gradientPicture(20, 10), 2, 2, 100, 2), 255));
    EXPECT_TRUE(PictureEffects::PictureEffectBevelOuter(Picture(), 2, 2, 100, 2).isNull());
}

TEST(ShapeEffects, InnerBevelStaysInsideTheShape)
{
    const Picture source = shapePicture();
    const Picture r = PictureEffects::PictureEffectBevelInner(source, 2, 0, 100, 0);
    ASSERT_EQ(r.size(), source.size());
    EXPECT_EQ(maskAt(r, 29, 15), 0);  // dark inside the right edge
    EXPECT_EQ(colourAt(r, 29, 15), 0x000000u);
    EXPECT_EQ(maskAt(r, 10, 15), 0);  // light inside the left edge
    EXPECT_EQ(colourAt(r, 10, 15), 0xFFFFFFu);
    EXPECT_EQ(maskAt(r, 20, 15), 255);
    EXPECT_EQ(maskAt(r, 5, 15), 255);
    EXPECT_EQ(maskAt(r, 31, 15), 255);
    EXPECT_EQ(maskAt(source, 20, 15), 0);  // the source is as it was
    show(PictureEffects::PictureEffectBevelInner(source, 2, 2, 80, 2), "bevel-inner.png");
    EXPECT_TRUE(allMask(PictureEffects::PictureEffectBevelInner(gradientPicture(20, 10), 2, 2, 100, 2), 255));
}

TEST(ShapeEffects, ShadowGeometryAndStrength)
{
    struct Case {
        QSize source;
        double softness;
        int offsetY;
        QSize result;
    } cases[] = {{{100, 50}, 2, 4, {104, 58}}, {{101, 51}, 2, 0, {104, 54}}, {{40, 30}, -4, 0, {32, 22}}};
    for (const Case &c : cases) {
        Picture source(c.source.width(), c.source.height());
        const Picture s = PictureEffects::PictureEffectShadowOuter(source, 0, c.offsetY, 100, 0x112233, c.softness);
        EXPECT_EQ(s.size(), c.result);
        EXPECT_EQ(colourAt(s, 0, 0), 0x112233u);
    }
    const Picture source = shapePicture();
    const Picture full = PictureEffects::PictureEffectShadowOuter(source, 4, 4, 100, 0x000000, 4);
    EXPECT_EQ(full.size(), QSize(2 * int((40 + 8 + 4) / 2), 2 * int((30 + 8 + 4) / 2)));
    EXPECT_LT(maskAt(full, 20 + 8, 15 + 8), 40);  // under the silhouette's middle, moved by softness + offset
    EXPECT_EQ(maskAt(full, 0, 0), 255);
    show(full, "shadow.png");
    const Picture faint = PictureEffects::PictureEffectShadowOuter(source, 4, 4, 0, 0x000000, 4);
    int darkest = 255;
    for (int y = 0; y < faint.height(); ++y)
        for (int x = 0; x < faint.width(); ++x)
            darkest = std::min(darkest, maskAt(faint, x, y));
    EXPECT_GE(darkest, 250);
    EXPECT_LT(darkest, 255);
}

TEST(ShapeEffects, StrokeModes)
{
    // strokeWidth 3, scale 1: canvas larger by 7 on every side; shape x 17..36.
    const Picture source = shapePicture();
    struct Case {
        int mode;
        int outsideMask;  // 2 px right of the shape
        QRgb insideColour;  // 2 px inside its right edge
    } cases[] = {{0, 0, kBlue}, {1, 0, 0xFFFFFF}, {2, 255, 0xFFFFFF}, {3, 0, 0xFFFFFF}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        const Picture n = PictureEffects::PictureEffectStroke(source, 0xFF0000, 50, c.mode, 3, 1.0);
        ASSERT_EQ(n.size(), QSize(54, 44));
        EXPECT_EQ(maskAt(n, 38, 20), c.outsideMask);
        EXPECT_EQ(colourAt(n, 38, 20), 0xFFFFFFu);  // white whatever colour is asked for
        EXPECT_EQ(colourAt(n, 35, 20), c.insideColour);
        EXPECT_EQ(maskAt(n, 35, 20), 0);
        EXPECT_EQ(maskAt(n, 45, 20), 255);
        if (c.mode == 0)
            show(n, "stroke.png");
    }
}

TEST(ShapeEffects, NamedEffects)
{
    Picture p = gradientPicture(8, 8);
    const QRgb before = p.image().pixel(3, 3);
    const Picture blurred = PictureEffects::PictureApplyEffect(p, QStringLiteral("blur"));
    ASSERT_EQ(blurred.size(), p.size());
    EXPECT_EQ(p.image().pixel(3, 3), before);
    Picture edge(8, 8);
    edge.image().fill(Qt::black);
    edge.image().setPixel(4, 4, qRgb(255, 255, 255));
    const Picture b = PictureEffects::PictureApplyEffect(edge, QStringLiteral("Blur"));
    EXPECT_GT(qRed(b.image().pixel(3, 4)), 0);
    EXPECT_LT(qRed(b.image().pixel(4, 4)), 255);
    EXPECT_EQ(PictureEffects::PictureApplyEffect(edge, QStringLiteral("EdgeDetect")).size(), edge.size());
    EXPECT_TRUE(PictureEffects::PictureApplyEffect(p, QStringLiteral("Sharpen")).isNull());
    const Picture inverted = PictureEffects::PictureApplyEffect(p, QStringLiteral("InvertPicture"));
    EXPECT_EQ(p.image().pixel(3, 3) & 0xFFFFFF, ~before & 0xFFFFFF);  // in place
    EXPECT_EQ(inverted.image().pixel(3, 3), p.image().pixel(3, 3));
}

TEST(ColourEffects, PlaqueFaceBevelsAndCopies)
{
    // A transparent source shows the bare plate.
    Picture clear(200, 100);
    clear.mask().fill(255u);
    const QRgb base = 0x608040;
    const Picture q = PictureEffects::PictureAsPlaque(clear, base, 2.5);
    ASSERT_EQ(q.size(), QSize(210, 110));
    EXPECT_FALSE(q.hasMask());
    EXPECT_EQ(colourAt(q, 100, 5), 0x406020u);    // face top: dark
    EXPECT_EQ(colourAt(q, 100, 103), 0x80A060u);  // row n: light
    EXPECT_EQ(colourAt(q, 100, 104), base);       // last face row keeps the base colour
    EXPECT_EQ(colourAt(q, 100, 1), 0x80A060u);    // top bevel: light
    EXPECT_EQ(colourAt(q, 100, 108), 0x406020u);  // bottom bevel: dark
    EXPECT_EQ(colourAt(q, 204, 50), colourAt(q, 5, 50));

    // Channels beyond 255 are clamped, not wrapped.
    const Picture bright = PictureEffects::PictureAsPlaque(clear, 0xFFE13C, 1);
    EXPECT_EQ(bright.size(), QSize(204, 104));
    EXPECT_EQ(colourAt(bright, 100, 0), 0xFFFF5Cu);

    // An opaque source: light copy 'size' below, dark copy above, the source on top.
    Picture solid(200, 100);
    solid.image().fill(Qt::red);
    const Picture withCopies = PictureEffects::PictureAsPlaque(solid, base, 2.5);
    EXPECT_EQ(colourAt(withCopies, 100, 50), 0xFF0000u);
    EXPECT_GT(qRed(withCopies.image().pixel(100, 106)), qRed(0x80A060));  // whitened below
    EXPECT_LT(qGreen(withCopies.image().pixel(100, 3)), 0x80);            // darkened above
    show(PictureEffects::PictureAsPlaque(shapePicture(), 0xC0C0C0, 3), "plaque.png");
    EXPECT_TRUE(PictureEffects::PictureAsPlaque(Picture(), base, 2).isNull());
}

TEST(ColourEffects, KnockOutWhite)
{
    Picture p(4, 2);
    const QRgb row[4] = {qRgb(255, 255, 255), qRgb(250, 250, 250), qRgb(128, 128, 128), qRgb(0, 0, 0)};
    for (int x = 0; x < 4; ++x) {
        p.image().setPixel(x, 0, row[x]);
        p.image().setPixel(x, 1, qRgb(0, 0, 0));
    }
    p.mask().fill(0u);
    p.mask().scanLine(1)[0] = 255;  // a transparent black pixel
    const Picture k = PictureEffects::PictureKnockOutWhite(p);
    const int expected[2][4] = {{255, 255, 0, 0}, {255, 0, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(maskAt(k, x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(colourAt(k, 2, 0), 0x808080u);  // the source's own colour where it is opaque
    show(PictureEffects::PictureKnockOutWhite(gradientPicture(64, 64)), "knockout.png");
}

TEST(ColourEffects, InvertAndGrey)
{
    Picture p = gradientPicture(16, 16);
    const QImage original = p.image().copy();
    PictureEffects::Invert(PictureEffects::Invert(p));
    EXPECT_EQ(p.image(), original);
    QImage mask = PictureEffects::Invert(p.mask());
    EXPECT_EQ(mask.constScanLine(3)[3], 255);
    Picture shown = gradientPicture(64, 64);
    show(PictureEffects::Invert(shown), "invert.png");

    const Picture grey = PictureEffects::GrayScale(p, 0, nullptr);
    EXPECT_EQ(p.image(), original);
    for (int x = 0; x < 16; ++x) {
        const QRgb c = grey.image().pixel(x, 7);
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
    }
    show(grey, "greyscale.png");
}

} // namespace
