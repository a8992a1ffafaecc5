#include "imaging/PictureDrawing.h"

#include <algorithm>
#include <vector>

namespace PictureDrawing {
namespace {

bool isGrey(const QImage &image) { return image.format() == QImage::Format_Grayscale8; }

// The part of a w x h source drawn at (x, y) that lands inside the target, in
// source coordinates.
struct Span {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};
Span overlap(QSize target, QSize source, int x, int y)
{
    return {std::max(0, -x), std::max(0, -y), std::min(source.width(), target.width() - x),
            std::min(source.height(), target.height() - y)};
}

template <bool TargetGrey, bool SourceGrey, bool Masked>
void drawRows(QImage &target, const QImage &source, const QImage *mask, const Span &s, int x, int y)
{
    for (int sy = s.y0; sy < s.y1; ++sy) {
        const uchar *src = source.constScanLine(sy);
        const uchar *m = Masked ? mask->constScanLine(sy) : nullptr;
        uchar *dst = target.scanLine(sy + y);
        for (int sx = s.x0; sx < s.x1; ++sx) {
            const int a = Masked ? 255 - m[sx] : 255;
            if (a == 0)
                continue;
            const int dx = sx + x;
            if constexpr (TargetGrey) {
                const int v = SourceGrey ? src[sx] : qGray(reinterpret_cast<const QRgb *>(src)[sx]);
                dst[dx] = uchar(a == 255 ? v : mix(v, dst[dx], a));
            } else {
                const QRgb c = SourceGrey ? qRgb(src[sx], src[sx], src[sx]) : reinterpret_cast<const QRgb *>(src)[sx];
                QRgb &d = reinterpret_cast<QRgb *>(dst)[dx];
                d = a == 255 ? (c | 0xFF000000u)
                             : qRgb(mix(qRed(c), qRed(d), a), mix(qGreen(c), qGreen(d), a), mix(qBlue(c), qBlue(d), a));
            }
        }
    }
}

template <bool TargetGrey, bool SourceGrey>
void drawMaskedOrNot(QImage &target, const QImage &source, const QImage *mask, const Span &s, int x, int y)
{
    if (mask)
        drawRows<TargetGrey, SourceGrey, true>(target, source, mask, s, x, y);
    else
        drawRows<TargetGrey, SourceGrey, false>(target, source, mask, s, x, y);
}

template <int Bytes>
void blurRows(const QImage &in, QImage &out)
{
    const int w = in.width(), h = in.height(), rowBytes = w * Bytes;
    QImage horizontal(in.size(), in.format());
    for (int y = 0; y < h; ++y) {
        const uchar *s = in.constScanLine(y);
        uchar *d = horizontal.scanLine(y);
        for (int i = 0; i < rowBytes; ++i) {
            const int left = i >= Bytes ? s[i - Bytes] : s[i];
            const int right = i + Bytes < rowBytes ? s[i + Bytes] : s[i];
            d[i] = uchar((left + 2 * s[i] + right + 2) >> 2);
        }
    }
    for (int y = 0; y < h; ++y) {
        const uchar *up = horizontal.constScanLine(std::max(0, y - 1));
        const uchar *mid = horizontal.constScanLine(y);
        const uchar *down = horizontal.constScanLine(std::min(h - 1, y + 1));
        uchar *d = out.scanLine(y);
        for (int i = 0; i < rowBytes; ++i)
            d[i] = uchar((up[i] + 2 * mid[i] + down[i] + 2) >> 2);
    }
}

} // namespace

void draw(QImage &target, const QImage &source, const QImage *sourceMask, int x, int y)
{
    if (target.isNull() || source.isNull())
        return;
    const Span s = overlap(target.size(), source.size(), x, y);
    if (s.empty())
        return;
    const bool tg = isGrey(target), sg = isGrey(source);
    if (tg && sg)
        drawMaskedOrNot<true, true>(target, source, sourceMask, s, x, y);
    else if (tg)
        drawMaskedOrNot<true, false>(target, source, sourceMask, s, x, y);
    else if (sg)
        drawMaskedOrNot<false, true>(target, source, sourceMask, s, x, y);
    else
        drawMaskedOrNot<false, false>(target, source, sourceMask, s, x, y);
}

void drawColour(QImage &target, QRgb colour, const QImage *sourceMask, QSize size, int x, int y)
{
    if (target.isNull())
        return;
    const Span s = overlap(target.size(), size, x, y);
    if (s.empty())
        return;
    const bool grey = isGrey(target);
    const int level = qGray(colour);
    colour |= 0xFF000000u;
    for (int sy = s.y0; sy < s.y1; ++sy) {
        const uchar *m = sourceMask ? sourceMask->constScanLine(sy) : nullptr;
        uchar *dst = target.scanLine(sy + y);
        for (int sx = s.x0; sx < s.x1; ++sx) {
            const int a = m ? 255 - m[sx] : 255;
            if (a == 0)
                continue;
            const int dx = sx + x;
            if (grey) {
                dst[dx] = uchar(a == 255 ? level : mix(level, dst[dx], a));
            } else {
                QRgb &d = reinterpret_cast<QRgb *>(dst)[dx];
                d = a == 255 ? colour
                             : qRgb(mix(qRed(colour), qRed(d), a), mix(qGreen(colour), qGreen(d), a),
                                    mix(qBlue(colour), qBlue(d), a));
            }
        }
    }
}

QImage scaled(const QImage &image, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    if (image.width() == width && image.height() == height)
        return image;
    QImage out = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.format() != image.format())
        out = out.convertToFormat(image.format());
    return out;
}

QImage greyImage(QSize size, int level)
{
    QImage image(size, QImage::Format_Grayscale8);
    if (!image.isNull())
        image.fill(uint(std::clamp(level, 0, 255)));
    return image;
}

QImage blurred(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage out(image.size(), image.format());
    if (out.isNull())
        return {};
    if (isGrey(image))
        blurRows<1>(image, out);
    else
        blurRows<4>(image, out);
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

} // namespace PictureDrawing
