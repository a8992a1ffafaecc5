#include "imaging/PartsOfQRXDrawing.h"
#include "imaging/PictureDrawing.h"
#include "imaging/PictureEffects.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

using namespace PictureDrawing;

namespace {

using ChannelMap = std::array<uchar, 256>;

// Passes every red, green and blue value through one table, in place.
void transform(QImage &image, const ChannelMap &map)
{
    if (image.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < image.height(); ++y) {
            uchar *p = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                p[x] = map[p[x]];
        }
        return;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *p = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = p[x];
            p[x] = 0xFF000000u | (uint(map[qRed(c)]) << 16) | (uint(map[qGreen(c)]) << 8) | map[qBlue(c)];
        }
    }
}

uchar clampChannel(double v) { return uchar(std::clamp(int(v), 0, 255)); }

// The platform's 16-colour palette, white first.
constexpr QRgb kSixteenColours[] = {
    0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
    0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000,
};

QRgb nearestOfSixteen(QRgb c)
{
    QRgb best = kSixteenColours[0];
    int bestDistance = INT32_MAX;
    for (QRgb p : kSixteenColours) {
        const int dr = qRed(c) - qRed(p), dg = qGreen(c) - qGreen(p), db = qBlue(c) - qBlue(p);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best | 0xFF000000u;
}

} // namespace

Picture &PictureEffects::Invert(Picture &picture)
{
    Invert(picture.image());
    return picture;
}

QImage &PictureEffects::Invert(QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < image.height(); ++y) {
            uchar *p = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                p[x] = uchar(255 - p[x]);
        }
    } else if (image.format() == QImage::Format_RGB32) {
        for (int y = 0; y < image.height(); ++y) {
            auto *p = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                p[x] ^= 0x00FFFFFFu;
        }
    }
    return image;
}

Picture PictureEffects::GrayScale(const Picture &picture, int, const QImage *)
{
    if (picture.isNull())
        return {};
    Picture result(picture.width(), picture.height());
    if (result.isNull())
        return {};
    for (int y = 0; y < picture.height(); ++y) {
        const auto *s = reinterpret_cast<const QRgb *>(picture.image().constScanLine(y));
        auto *d = reinterpret_cast<QRgb *>(result.image().scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int g = qGray(s[x]);
            d[x] = qRgb(g, g, g);
        }
    }
    return result;
}

void PictureEffects::Translucency(Picture &picture, int t)
{
    if (picture.isNull())
        return;
    t = std::clamp(t, 0, 255);
    const double k = (255 - t) / 255.0;
    ChannelMap map;
    for (int v = 0; v < 256; ++v)
        map[v] = clampChannel(t + v * k);
    transform(picture.mask(), map);
}

Picture &PictureEffects::Contrast(Picture &picture, int amount)
{
    const double f = amount / 100.0 + 1;
    ChannelMap map;
    for (int v = 0; v < 256; ++v)
        map[v] = clampChannel(((v / 255.0 - 0.5) * f + 0.5) * 255);
    if (!picture.isNull())
        transform(picture.image(), map);
    return picture;
}

Picture PictureEffects::PictureAsPlaque(const Picture &source, QRgb colour, double size)
{
    if (source.isNull())
        return {};
    const int w = source.width(), h = source.height();
    const int m = int(2 * size);
    const int xr = int(2 * size + (w - 1));
    const int W = int(w + 4 * size), H = int(h + 4 * size);
    Picture q(W, H);
    if (q.isNull())
        return {};
    // Channels beyond 0..255 after the shift are clamped rather than wrapped.
    auto shifted = [colour](int by) {
        return qRgb(std::clamp(qRed(colour) + by, 0, 255), std::clamp(qGreen(colour) + by, 0, 255),
                    std::clamp(qBlue(colour) + by, 0, 255));
    };
    const QRgb dark = shifted(-0x20), light = shifted(0x20), base = colour | 0xFF000000u;

    QImage &img = q.image();
    img.fill(light);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(dark));
        p.setBrush(QColor(dark));
        const QPoint bevel[] = {{0, H}, {m, m + h}, {xr, m + h}, {W, H}};
        p.drawPolygon(bevel, 4);
        p.fillRect(m, m, w, h, QColor(base));
        p.setPen(QColor(base));
        p.drawLine(0, 0, m, m);
        p.drawLine(xr, m, W, 0);
    }
    // The face shades from dark at its top to light at row h - 2.
    const int n = h - 2;
    auto shade = [n](int from, int to, int i) { return n > 0 ? from + double(to - from) * i / n : double(from); };
    for (int i = 0; i <= n; ++i) {
        const int y = m + i;
        if (y < 0 || y >= H)
            continue;
        const QRgb c = qRgb(clampChannel(shade(qRed(dark), qRed(light), i)),
                            clampChannel(shade(qGreen(dark), qGreen(light), i)),
                            clampChannel(shade(qBlue(dark), qBlue(light), i)));
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = std::max(m, 0); x <= std::min(xr, W - 1); ++x)
            row[x] = c;
    }
    // Embossed copies of the silhouette, 0x88-grey opaque: light below, dark above.
    QImage k = greyImage(source.size(), 255);
    drawColour(k, qRgb(0x88, 0x88, 0x88), source.maskIfAny(), source.size(), 0, 0);
    drawColour(img, qRgb(255, 255, 255), &k, k.size(), m, int(m + size));
    drawColour(img, qRgb(0, 0, 0), &k, k.size(), m, int(m - size));
    q.drawPicture(source, m, m);
    return q;
}

Picture PictureEffects::PictureKnockOutWhite(const Picture &source)
{
    if (source.isNull())
        return {};
    const int w = source.width(), h = source.height();
    Picture r(w, h);
    if (r.isNull())
        return {};
    QImage &mask = r.mask();
    const QImage *sourceMask = source.maskIfAny();
    for (int y = 0; y < h; ++y) {
        const auto *s = reinterpret_cast<const QRgb *>(source.image().constScanLine(y));
        const uchar *sm = sourceMask ? sourceMask->constScanLine(y) : nullptr;
        auto *d = reinterpret_cast<QRgb *>(r.image().scanLine(y));
        uchar *dm = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The source over white, then matched to the 16 colours.
            const int a = sm ? 255 - sm[x] : 255;
            const QRgb c = qRgb(mix(qRed(s[x]), 255, a), mix(qGreen(s[x]), 255, a), mix(qBlue(s[x]), 255, a));
            const QRgb q = nearestOfSixteen(c);
            const bool white = (q & 0xFFFFFFu) == 0xFFFFFFu;
            dm[x] = white ? 255 : 0;
            // The source's own colours where it is opaque, the 16-colour ones elsewhere.
            d[x] = a == 255 ? (s[x] | 0xFF000000u)
                            : qRgb(mix(qRed(s[x]), qRed(q), a), mix(qGreen(s[x]), qGreen(q), a),
                                   mix(qBlue(s[x]), qBlue(q), a));
        }
    }
    return r;
}
