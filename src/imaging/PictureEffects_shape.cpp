#include "imaging/PartsOfQRXDrawing.h"
#include "imaging/PictureDrawing.h"
#include "imaging/PictureEffects.h"
#include "imaging/PictureResolution.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace PictureDrawing;

namespace {

// The grey level a relief copy enters a mask with; clamped so that strengths
// outside 0..100 cannot wrap.
int greyLevel(int strength, double factor) { return std::clamp(int((100 - strength) * factor), 0, 255); }

// The shape of a picture as a mask: its own, or opaque all over when it has none.
QImage shapeOf(const Picture &source)
{
    if (const QImage *m = source.maskIfAny())
        return *m;
    return greyImage(source.size(), 0);
}

// Blur passes give other threads a chance between them.
QImage blurredTimes(QImage image, int passes)
{
    for (int i = 0; i < passes; ++i) {
        image = blurred(image);
        QThread::yieldCurrentThread();
    }
    return image;
}

} // namespace

Picture PictureEffects::Blur(const Picture &source)
{
    if (source.isNull())
        return {};
    return Picture(blurred(source.image()));
}

Picture PictureEffects::EdgeDetect(const Picture &source)
{
    if (source.isNull())
        return {};
    const QImage &in = source.image();
    const int w = in.width(), h = in.height();
    Picture result(w, h);
    if (result.isNull())
        return {};
    for (int y = 0; y < h; ++y) {
        auto *d = reinterpret_cast<QRgb *>(result.image().scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sum[3] = {0, 0, 0};
            for (int j = -1; j <= 1; ++j) {
                const auto *row = reinterpret_cast<const QRgb *>(in.constScanLine(std::clamp(y + j, 0, h - 1)));
                for (int i = -1; i <= 1; ++i) {
                    const QRgb c = row[std::clamp(x + i, 0, w - 1)];
                    const int k = (i == 0 && j == 0) ? 8 : -1;
                    sum[0] += k * qRed(c);
                    sum[1] += k * qGreen(c);
                    sum[2] += k * qBlue(c);
                }
            }
            d[x] = qRgb(std::clamp(sum[0], 0, 255), std::clamp(sum[1], 0, 255), std::clamp(sum[2], 0, 255));
        }
    }
    return result;
}

Picture PictureEffects::PictureApplyEffect(Picture &source, const QString &effectName)
{
    if (effectName.compare(QLatin1String("Blur"), Qt::CaseInsensitive) == 0)
        return Blur(source);
    if (effectName.compare(QLatin1String("EdgeDetect"), Qt::CaseInsensitive) == 0)
        return EdgeDetect(source);
    if (effectName.compare(QLatin1String("InvertPicture"), Qt::CaseInsensitive) == 0)
        return Invert(source);
    return {};
}

Picture PictureEffects::PictureEffectBevelOuter(const Picture &source, int offsetX, int offsetY, int strength,
                                                int softness)
{
    if (source.isNull())
        return {};
    const QSize size = source.size();
    const int g = greyLevel(strength, 2.55);

    // The shape, moved by half the softness and blurred.
    QImage shape = greyImage(size, 255);
    const int shift = int(softness / 2.0);
    draw(shape, shapeOf(source), nullptr, shift, shift);
    if (softness > 0)
        shape = blurredTimes(shape, softness + 1);

    Picture b(size.width(), size.height());
    if (b.isNull() || shape.isNull())
        return {};
    PictureResolution::copy(b, source);
    QImage &bMask = b.mask();
    bMask.fill(255u);
    // The dark copy in the colours; light (white) and dark copies in the mask.
    drawColour(b.image(), qRgb(0, 0, 0), &shape, size, offsetX, offsetY);
    drawColour(bMask, qRgb(g, g, g), &shape, size, -offsetX, -offsetY);
    drawColour(bMask, qRgb(g, g, g), &shape, size, offsetX, offsetY);
    // Never over the shape itself.
    drawColour(bMask, qRgb(255, 255, 255), source.maskIfAny(), size, 0, 0);
    return b;
}

Picture PictureEffects::PictureEffectBevelInner(const Picture &source, int offsetX, int offsetY, int strength,
                                                int softness)
{
    if (source.isNull())
        return {};
    Picture inverted = PartsOfQRXDrawing::Clone(source);
    Invert(inverted.mask());
    Picture r = PictureEffectBevelOuter(inverted, -offsetX, -offsetY, strength, softness);
    if (r.isNull())
        return {};
    // Keep the relief only where the source is opaque, in proportion.
    const QImage relief = r.mask();
    QImage &mask = r.mask();
    mask.fill(255u);
    draw(mask, relief, source.maskIfAny(), 0, 0);
    return r;
}

Picture PictureEffects::PictureEffectShadowOuter(const Picture &source, int offsetX, int offsetY, int strength,
                                                 QRgb colour, double softness)
{
    if (source.isNull())
        return {};
    // Built at half scale and enlarged: a quarter of the pixels to blur.
    const int w = int((source.width() + 2 * softness + offsetX) / 2);
    const int h = int((source.height() + 2 * softness + offsetY) / 2);
    if (w <= 0 || h <= 0)
        return {};
    QImage half = greyImage(QSize(w, h), 255);
    const QImage small = scaled(shapeOf(source), source.width() / 2, source.height() / 2);
    draw(half, small, nullptr, int((softness + offsetX) / 2), int((softness + offsetY) / 2));
    const int passes = softness >= 0 ? int(softness / 2) + 1 : 0;
    half = blurredTimes(half, passes);

    Picture b(2 * w, 2 * h);
    if (b.isNull() || half.isNull())
        return {};
    const int g = greyLevel(strength, 2.5);
    QImage &mask = b.mask();
    mask.fill(255u);
    const QImage big = scaled(half, 2 * w, 2 * h);
    const QImage uniform = greyImage(big.size(), g);
    draw(mask, big, &uniform, 0, 0);
    b.image().fill(colour | 0xFF000000u);
    return b;
}

Picture PictureEffects::PictureEffectStroke(const Picture &source, QRgb, int, int mode, int strokeWidth, double scale)
{
    if (source.isNull())
        return {};
    const int d = int(strokeWidth * scale * 2 + 1);
    const int r = int(strokeWidth * scale);
    Picture n = PictureResizeCanvas(source, source.width() + 2 * d, source.height() + 2 * d);
    if (n.isNull())
        return {};
    const int nw = n.width(), nh = n.height();
    QImage &mask = n.mask();

    // Edge pixels: fully transparent with a neighbour that is not. All are found
    // before any disc is drawn, so the discs do not feed back.
    std::vector<QPoint> edges;
    for (int y = strokeWidth + 1; y <= nh - 2; ++y) {
        const uchar *up = mask.constScanLine(y - 1), *mid = mask.constScanLine(y), *down = mask.constScanLine(y + 1);
        for (int x = std::max(strokeWidth + 1, 1); x <= nw - 2; ++x) {
            if (mid[x] != 255)
                continue;
            if (up[x - 1] != 255 || up[x] != 255 || up[x + 1] != 255 || mid[x - 1] != 255 || mid[x + 1] != 255
                || down[x - 1] != 255 || down[x] != 255 || down[x + 1] != 255)
                edges.emplace_back(x, y);
        }
    }
    // A disc of diameter d as one span per row.
    std::vector<std::pair<int, int>> spans;
    const double radius = d / 2.0;
    for (int j = 0; j < d; ++j) {
        const double dy = j + 0.5 - radius;
        const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        spans.emplace_back(int(std::ceil(radius - half - 0.5)), int(std::floor(radius + half - 0.5)));
    }
    for (const QPoint &e : edges) {
        for (int j = 0; j < d; ++j) {
            const int y = e.y() - r + j;
            if (y < 0 || y >= nh)
                continue;
            const int x0 = std::max(0, e.x() - r + spans[j].first), x1 = std::min(nw - 1, e.x() - r + spans[j].second);
            uchar *m = mask.scanLine(y);
            auto *c = reinterpret_cast<QRgb *>(n.image().scanLine(y));
            for (int x = x0; x <= x1; ++x) {
                m[x] = 0;
                c[x] = 0xFFFFFFFFu;
            }
        }
    }
    const int dx = int((nw - source.width()) / 2.0), dy = int((nh - source.height()) / 2.0);
    if (mode == 0) {
        n.drawPicture(source, dx, dy);
    } else if (mode == 2) {
        mask.fill(255u);
        draw(mask, shapeOf(source), nullptr, dx, dy);
    }
    return n;
}
