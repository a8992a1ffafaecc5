#include "engine/WatermarkStamp.h"

#include "core/ErrorReporter.h"
#include "engine/StampGeometry.h"

#include <QPainter>
#include <algorithm>
#include <climits>

namespace WatermarkStamp {

namespace {

void invertColours(QImage &image)
{
    image.invertPixels(QImage::InvertRgb);
}

void doubleContrast(QImage &image)
{
    uchar map[256];
    for (int v = 0; v < 256; ++v)
        map[v] = uchar(std::clamp(int(((v / 255.0 - 0.5) * 2.0 + 0.5) * 255.0), 0, 255));
    for (int y = 0; y < image.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            px[x] = qRgb(map[qRed(px[x])], map[qGreen(px[x])], map[qBlue(px[x])]);
    }
}

// Replaces the stamp's colours by the treated image region it will cover; its
// mask stays, so the image shows through exactly where the watermark is.
void takeColoursFromImage(Picture &stamp, const QImage &image, QPoint at, int effect)
{
    QImage region(stamp.size(), QImage::Format_RGB32);
    region.fill(Qt::white);
    {
        QPainter p(&region);
        p.drawImage(QPoint(0, 0), image, QRect(at, region.size()));
    }
    if (effect == kEffectInverse)
        invertColours(region);
    else
        doubleContrast(region);
    region.setDotsPerMeterX(stamp.image().dotsPerMeterX());
    region.setDotsPerMeterY(stamp.image().dotsPerMeterY());
    stamp.image() = region;
}

} // namespace

QString TooSmallReason(QSize image, QSize stamp, int scaleValue)
{
    return QStringLiteral("the image (%1 × %2 pixels) is too small for the watermark: at %3% of the image the "
                          "watermark would be %4 × %5 pixels, and it needs at least %6 pixels on each side")
        .arg(image.width())
        .arg(image.height())
        .arg(std::clamp(scaleValue, 0, StampGeometry::kMaxScale))
        .arg(stamp.width())
        .arg(stamp.height())
        .arg(StampGeometry::kMinimumSide);
}

Picture Scaled(const Picture &picture, int w, int h, int minimum)
{
    if (picture.isNull() || w < minimum || h < minimum || !Picture::withinCap(w, h))
        return Picture();
    Picture out(picture.image().scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    out.image().setDotsPerMeterX(picture.image().dotsPerMeterX());
    out.image().setDotsPerMeterY(picture.image().dotsPerMeterY());
    if (const QImage *mask = picture.maskIfAny())
        out.setMask(mask->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return out;
}

QString Stamp(Picture &image, const Picture &watermark, const StampSettings &s, double scale)
{
    using StampGeometry::kMinimumSide;
    Picture wm = watermark;
    if (scale != 1.0 && scale != 0.0) {
        ErrorReporter::UpdateDebugPoint(QStringLiteral("ApplyingOverRideScale ") + QString::number(scale, 'g', 10));
        // Sides in double first: a huge factor must not overflow an int.
        const double w = watermark.width() * scale, h = watermark.height() * scale;
        const bool fits = w < INT_MAX && h < INT_MAX && w * h <= double(Picture::kMaxPixels);
        wm = fits ? Scaled(watermark, int(w), int(h), kMinimumSide) : Picture();
        if (wm.isNull()) {
            const QString why = fits ? QStringLiteral("the watermark scaled by %1 would be %2 × %3 pixels, and it needs at "
                                                      "least %4 pixels on each side")
                                           .arg(scale)
                                           .arg(int(w))
                                           .arg(int(h))
                                           .arg(kMinimumSide)
                                     : QStringLiteral("the watermark scaled by %1 would be too large").arg(scale);
            ErrorReporter::LogItem(why, true);
            return why;
        }
    }

    Picture stamp;
    if (!s.scale) {
        ErrorReporter::UpdateDebugPoint(QStringLiteral("using unscaled watermark"));
        stamp = wm;
    } else {
        ErrorReporter::UpdateDebugPoint(QStringLiteral("Using scaled Watermark"));
        const QSize fit = StampGeometry::FitToImage(image.size(), wm.size(), s.scaleValue);
        stamp = Scaled(wm, fit.width(), fit.height(), kMinimumSide);
        if (stamp.isNull()) {
            const QString why = TooSmallReason(image.size(), fit, s.scaleValue);
            ErrorReporter::LogItem(why, true);
            return why;
        }
    }
    const bool fromImage = s.effect == kEffectInverse || s.effect == kEffectBurn;
    // Only Inverse and Burn change the stamp, by replacing its colours: the
    // caller's watermark, whose pixels the stamp shares, is never drawn into.
    const QRect bounds(QPoint(0, 0), image.size());

    if (!s.repeat) {
        ErrorReporter::UpdateDebugPoint(QStringLiteral("Simply drawing watermark in user specified location."));
        const QPoint at = StampGeometry::Placement(s.location, image.size(), stamp.size(), s.offsetX);
        if (fromImage) {
            ErrorReporter::UpdateDebugPoint(s.effect == kEffectInverse ? QStringLiteral("Inverse the watermark")
                                                                      : QStringLiteral("Burning the watermark"));
            takeColoursFromImage(stamp, image.image(), at, s.effect);
        }
        ErrorReporter::UpdateDebugPoint(QStringLiteral("Drawing Single Watermark"));
        image.drawPicture(stamp, at.x(), at.y());
        return QString();
    }

    ErrorReporter::UpdateDebugPoint(QStringLiteral("Repeating watermark to cover image"));
    const StampGeometry::Tiles tiles = StampGeometry::TileGrid(image.size(), stamp.size());
    for (int row = 0; row <= tiles.rows; ++row) {
        for (int col = 0; col <= tiles.cols; ++col) {
            const QPoint at(col * stamp.width(), row * stamp.height());
            if (!bounds.intersects(QRect(at, stamp.size())))
                continue;   // wholly clipped
            if (fromImage)
                takeColoursFromImage(stamp, image.image(), at, s.effect);
            image.drawPicture(stamp, at.x(), at.y());
        }
    }
    return QString();
}

} // namespace WatermarkStamp
