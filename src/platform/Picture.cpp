#include "platform/Picture.h"

#include <algorithm>
#include <cmath>

Picture::Picture(int width, int height)
    : m_image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32)
{
    if (!m_image.isNull()) {
        m_image.fill(Qt::white);
        // New pictures are 72 dpi, as on the desktop this program comes from; Qt would say 96.
        m_image.setDotsPerMeterX(2835);
        m_image.setDotsPerMeterY(2835);
    }
}

Picture::Picture(const QImage &image)
{
    if (image.hasAlphaChannel())
        *this = fromARGB(image);
    else
        m_image = image.convertToFormat(QImage::Format_RGB32);
}

QImage &Picture::mask()
{
    if (!m_mask) {
        QImage m(m_image.size(), QImage::Format_Grayscale8);
        m.fill(0);
        m_mask = std::move(m);
    }
    return *m_mask;
}

void Picture::setMask(const QImage &mask)
{
    if (mask.isNull()) {
        m_mask.reset();
        return;
    }
    QImage m = mask.convertToFormat(QImage::Format_Grayscale8);
    if (m.size() != m_image.size())
        m = m.scaled(m_image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_mask = std::move(m);
}

QImage Picture::toARGB() const
{
    QImage out = m_image.convertToFormat(QImage::Format_ARGB32);
    if (!m_mask)
        return out;
    for (int y = 0; y < out.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uchar *m = m_mask->constScanLine(y);
        for (int x = 0; x < out.width(); ++x)
            px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), 255 - m[x]);
    }
    return out;
}

Picture Picture::fromARGB(const QImage &argbIn)
{
    Picture p;
    QImage argb = argbIn.convertToFormat(QImage::Format_ARGB32);
    p.m_image = argb.convertToFormat(QImage::Format_RGB32);
    bool opaque = true;
    QImage m(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *mm = m.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            mm[x] = uchar(255 - qAlpha(px[x]));
            opaque = opaque && mm[x] == 0;
        }
    }
    if (!opaque)
        p.m_mask = std::move(m);
    return p;
}

void Picture::drawPicture(const Picture &source, int x0, int y0, double opacity)
{
    if (source.isNull() || isNull())
        return;
    const int a = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
    const QImage &src = source.image();
    const QImage *smask = source.maskIfAny();
    const int xs = std::max(0, -x0), ys = std::max(0, -y0);
    const int xe = std::min(src.width(), width() - x0), ye = std::min(src.height(), height() - y0);
    for (int y = ys; y < ye; ++y) {
        const auto *sp = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        const uchar *sm = smask ? smask->constScanLine(y) : nullptr;
        auto *dp = reinterpret_cast<QRgb *>(m_image.scanLine(y + y0)) + x0;
        for (int x = xs; x < xe; ++x) {
            const int alpha = (sm ? 255 - sm[x] : 255) * a / 255;
            if (alpha == 0)
                continue;
            const QRgb s = sp[x], d = dp[x];
            auto mix = [alpha](int sv, int dv) { return (sv * alpha + dv * (255 - alpha) + 127) / 255; };
            dp[x] = qRgb(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)), mix(qBlue(s), qBlue(d)));
        }
    }
}
