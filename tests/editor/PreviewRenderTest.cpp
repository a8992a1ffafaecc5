#include "PreviewTestSupport.h"
#include "editor/PreviewImageSource.h"
#include "editor/PreviewRenderer.h"

#include <QSignalSpy>

namespace {

const QRgb kMark = qRgb(255, 0, 255);

// Pixels of the stamp's colour, as a small grid of booleans.
QList<bool> markedCells(const QImage &image, QSize grid)
{
    QList<bool> cells;
    const QImage small = image.scaled(grid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x) {
            const QRgb p = small.pixel(x, y);
            cells << (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) > 200);
        }
    return cells;
}

} // namespace

TEST_F(PreviewFixture, RendersEachEffectOnItsOwnCopyOfTheSet)
{
    const QString photo = copyIn("photos/gps/DSCN0010.jpg");
    const auto prepared = PreviewImageSource::Prepare({photo}, 0, {513, 384}, Picture());
    ASSERT_FALSE(prepared.picture.isNull());

    const char *names[] = {"none", "none", "engraved", "shadow", "outline", "inverse",
                           "emboss", "brass-plaque", "silver-plaque", "gold-plaque", "burn"};
    QList<QImage> looks;
    for (int effect = 1; effect <= 10; ++effect) {
        const WatermarkSetPtr set = styledTextSet(QStringLiteral("© Preview"), 96);
        set->Effect = effect;
        set->Translucency = 40;
        const StyledTextPtr before = set->Text();
        const Picture result = PreviewRenderer::Render(*PreviewRenderer::CopyOf(*set), prepared.picture, prepared.viewScale);
        ASSERT_EQ(result.size(), prepared.picture.size());
        result.image().save(testOutputPath(QStringLiteral("preview-effect-%1-%2.png").arg(effect).arg(names[effect])));
        EXPECT_GT(meanDifference(result.image(), prepared.picture.image(), {128, 96}), 0.5) << names[effect];
        for (const QImage &other : looks)
            EXPECT_NE(other, result.image()) << names[effect];
        looks << result.image();
        // The render leaves the user's set and the clean picture alone.
        EXPECT_EQ(set->Text(), before);
        EXPECT_EQ(set->Effect, effect);
    }
    EXPECT_FALSE(prepared.picture.image() == looks.first());
    // The same set on the same picture renders the same picture every time.
    const WatermarkSetPtr again = styledTextSet(QStringLiteral("© Preview"), 96);
    again->Effect = 1;
    again->Translucency = 40;
    EXPECT_EQ(PreviewRenderer::Render(*again, prepared.picture, prepared.viewScale).image(), looks.first());
}

TEST_F(PreviewFixture, NewerRequestsSupersedeAndTheEngineWatermarkIsUntouched)
{
    PreviewRenderer renderer;
    QSignalSpy rendered(&renderer, &PreviewRenderer::rendered);
    QSignalSpy busy(&renderer, &PreviewRenderer::busyChanged);
    Picture base(400, 300);
    base.image().fill(qRgb(20, 60, 20));

    // Five edits in a row: the block walks through the corners.
    const WatermarkSetPtr set = blockSet(kMark, 60, 40, 0);
    for (int location : {0, 2, 6, 8, 4}) {
        set->Location = location;
        renderer.request(set, base, 1.0);
    }
    ASSERT_TRUE(waitFor([&] { return !renderer.isBusy(); }));
    ASSERT_EQ(rendered.size(), 1);
    const Picture last = rendered.first().first().value<Picture>();
    EXPECT_EQ(last.image().pixel(200, 150), kMark);   // centre: the newest request
    EXPECT_NE(last.image().pixel(5, 5), kMark);
    EXPECT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy.first().first().toBool());
    EXPECT_FALSE(busy.last().first().toBool());
    // The picture the render loaded went back into the user's set.
    EXPECT_FALSE(set->Picture.isNull());
    // The engine's single watermark, shared with a batch, was never replaced.
    EXPECT_TRUE(engine.watermarkPicture().isNull());
    // The base picture is never drawn on.
    EXPECT_EQ(base.image().pixel(200, 150), qRgb(20, 60, 20));
}

TEST_F(PreviewFixture, OrientedPhotosShowTheWatermarkWhereTheBatchPutsIt)
{
    // A block a quarter of the image wide in the top right corner: wherever
    // the picture is turned, the batch and the preview must agree.
    const WatermarkSetPtr set = blockSet(kMark, 40, 20, 2);
    set->Scale = true;
    set->ScaleValue = 25;
    engine.CurrentWatermark = set;
    engine.OutPutFileFormat = 3;
    engine.WatermarkUse = true;
    for (int o = 1; o <= 8; ++o)
        copyIn(QStringLiteral("photos/orientation/landscape_%1.jpg").arg(o));

    engine.Process();
    engine.wait();
    ASSERT_TRUE(waitFor([&] { return !engine.Processing; }));

    for (int o = 5; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const QString source = QDir(in).filePath(QStringLiteral("landscape_%1.jpg").arg(o));
        const QImage batch(QDir(out).filePath(QStringLiteral("landscape_%1wtmk.png").arg(o)));
        ASSERT_FALSE(batch.isNull());
        const auto prepared = PreviewImageSource::Prepare({source}, 0, {513, 384}, Picture());
        const Picture preview = PreviewRenderer::Render(*PreviewRenderer::CopyOf(*set), prepared.picture, prepared.viewScale);
        preview.image().save(testOutputPath(QStringLiteral("preview-orientation-%1.png").arg(o)));

        EXPECT_EQ(batch.width() * preview.height(), batch.height() * preview.width());
        EXPECT_LT(meanDifference(preview.image(), batch), 8.0);
        const QList<bool> want = markedCells(batch, {16, 12});
        EXPECT_EQ(markedCells(preview.image(), {16, 12}), want);
        EXPECT_TRUE(want.contains(true));
    }
}
