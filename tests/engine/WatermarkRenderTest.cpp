#include "engine/RunSet.h"
#include "engine/WatermarkRender.h"
#include "engine/WatermarkStamp.h"
#include "sets/StyledText.h"
#include "sets/WatermarkSetObject.h"

#include <gtest/gtest.h>

namespace {
Picture block(int w, int h, QRgb colour)
{
    Picture p(w, h);
    p.image().fill(colour);
    p.mask();   // opaque
    return p;
}
int maskAt(const Picture &p, int x, int y) { return qGray(p.maskIfAny()->pixel(x, y)); }
} // namespace

TEST(WatermarkRender, TextAndPictureLayout)
{
    // A 300 x 60 text and a 100 x 100 picture, 10 pixels apart.
    const struct {
        int location;
        QSize canvas;
        QPoint picture, text;
    } cases[] = {
        {0, {300, 170}, {100, 0}, {0, 110}},
        {1, {410, 100}, {310, 0}, {0, 0}},
        {2, {300, 170}, {100, 70}, {0, 0}},
        {3, {410, 100}, {0, 0}, {110, 0}},
    };
    for (const auto &c : cases) {
        const WatermarkRender::Layout l = WatermarkRender::Combine(c.location, {100, 100}, {300, 60});
        EXPECT_EQ(l.canvas, c.canvas) << c.location;
        EXPECT_EQ(l.picture, c.picture) << c.location;
        EXPECT_EQ(l.text, c.text) << c.location;
    }
    EXPECT_EQ(WatermarkRender::EffectSize(24), 1.0);
    EXPECT_EQ(WatermarkRender::EffectSize(480), 10.0);
}

TEST(WatermarkRender, PlateRotationAndTranslucency)
{
    const Picture text = block(40, 20, qRgb(0, 0, 255));
    RenderSettings s;

    // Both parts in mode 2: the picture above the text, the rest of the canvas transparent.
    s.mode = 2;
    const Picture both = WatermarkRender::Render(s, block(10, 10, qRgb(255, 0, 0)), text);
    ASSERT_EQ(both.size(), QSize(40, 40));
    EXPECT_EQ(maskAt(both, 0, 0), 255);
    EXPECT_EQ(maskAt(both, 20, 5), 0);
    EXPECT_EQ(both.image().pixel(20, 5), qRgb(255, 0, 0));
    EXPECT_EQ(both.image().pixel(5, 30), qRgb(0, 0, 255));

    // Nothing the mode can show: no watermark at all.
    s.mode = 1;
    EXPECT_TRUE(WatermarkRender::Render(s, Picture(), Picture()).isNull());

    // An oval plate at half translucency behind a transparent-cornered text.
    s = RenderSettings();
    s.background = true;
    s.backgroundShape = 1;
    s.backgroundColor = QColor(0, 255, 0);
    s.backgroundTranslucency = 128;
    Picture sparse = block(40, 20, qRgb(0, 0, 0));
    sparse.mask().fill(255);
    const Picture plated = WatermarkRender::Render(s, Picture(), sparse);
    EXPECT_EQ(maskAt(plated, 0, 0), 255);            // outside the oval
    EXPECT_NEAR(maskAt(plated, 20, 10), 128, 2);     // inside it
    EXPECT_EQ(plated.image().pixel(20, 10), qRgb(0, 255, 0));

    // A quarter turn swaps the sides; the whole watermark at 255 is invisible.
    s = RenderSettings();
    s.rotation = 90;
    s.translucency = 255;
    const Picture turned = WatermarkRender::Render(s, Picture(), text);
    EXPECT_EQ(turned.size(), QSize(20, 40));
    EXPECT_EQ(maskAt(turned, 10, 20), 255);

    // A negative angle is a turn the other way, not none: -90 is 270.
    Picture marked = text;
    marked.image().setPixel(0, 0, qRgb(255, 0, 0));
    s = RenderSettings();
    s.rotation = -90;
    const Picture back = WatermarkRender::Render(s, Picture(), marked);
    s.rotation = 270;
    const Picture round = WatermarkRender::Render(s, Picture(), marked);
    ASSERT_EQ(back.size(), QSize(20, 40));
    EXPECT_EQ(back.image(), round.image());
    EXPECT_EQ(qRed(back.image().pixel(0, 39)), 255);   // the top-left corner went to the bottom left

    // Emboss keeps no colour.
    s = RenderSettings();
    s.effect = WatermarkRender::kEmboss;
    const Picture embossed = WatermarkRender::Render(s, Picture(), text);
    ASSERT_FALSE(embossed.isNull());
    for (int x = 0; x < embossed.width(); x += 7) {
        const QRgb px = embossed.image().pixel(x, embossed.height() / 2);
        EXPECT_TRUE(qRed(px) == qGreen(px) && qGreen(px) == qBlue(px));
    }
}

TEST(WatermarkStamp, InverseBurnAndTiles)
{
    Picture wm = block(10, 10, qRgb(255, 0, 0));
    wm.mask().fill(0);
    for (int x = 0; x < 10; ++x)
        wm.mask().setPixel(x, 9, qRgb(255, 255, 255));   // last row transparent
    auto image = [] {
        Picture p(40, 30);
        p.image().fill(qRgb(100, 150, 200));
        return p;
    };
    StampSettings s;
    s.location = 0;

    s.effect = WatermarkStamp::kEffectInverse;
    Picture inverted = image();
    EXPECT_TRUE(WatermarkStamp::Stamp(inverted, wm, s, 1.0).isEmpty());
    EXPECT_EQ(inverted.image().pixel(5, 5), qRgb(155, 105, 55));
    EXPECT_EQ(inverted.image().pixel(5, 9), qRgb(100, 150, 200));   // under the transparent row
    EXPECT_EQ(inverted.image().pixel(15, 5), qRgb(100, 150, 200));

    s.effect = WatermarkStamp::kEffectBurn;
    Picture burnt = image();
    WatermarkStamp::Stamp(burnt, wm, s, 1.0);
    EXPECT_EQ(burnt.image().pixel(5, 5), qRgb(72, 172, 255));

    // Tiles cover the whole image; the shared watermark is never drawn into.
    s.effect = 0;
    s.repeat = true;
    Picture tiled = image();
    WatermarkStamp::Stamp(tiled, wm, s, 1.0);
    EXPECT_EQ(tiled.image().pixel(35, 25), qRgb(255, 0, 0));
    EXPECT_EQ(tiled.image().pixel(35, 29), qRgb(100, 150, 200));
    EXPECT_EQ(wm.image().pixel(0, 0), qRgb(255, 0, 0));

    // An override scale that leaves a side under 10 pixels gives up, image unchanged.
    s.repeat = false;
    Picture untouched = image();
    EXPECT_FALSE(WatermarkStamp::Stamp(untouched, wm, s, 0.5).isEmpty());
    EXPECT_EQ(untouched.image(), image().image());
}

TEST(RunSet, PerImageTextsStayInTheRunsCopy)
{
    auto set = std::make_shared<WatermarkSetObject>();
    auto text = std::make_shared<StyledText>();
    StyleRun run;
    run.Text = QStringLiteral("<filename>");
    run.Size = 20;
    text->AppendStyleRun(run);
    set->setText(text);
    auto copy = RunSet::copyOf(set);
    PlaceholderSource shortName, longName;
    shortName.fileName = "a.jpg";
    longName.fileName = "a-much-longer-file-name.jpg";
    const Picture a = copy->renderResolved(shortName);
    const Picture b = copy->renderResolved(longName);
    EXPECT_GT(b.width(), a.width() + 50);
    EXPECT_EQ(set->Text()->Text(), "<filename>");
    EXPECT_EQ(copy->plainText(), "<filename>");
    set->Text()->styleRun(0).Text = "changed meanwhile";
    EXPECT_EQ(copy->plainText(), "<filename>");
}
