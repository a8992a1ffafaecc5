#include "imaging/PictureEffects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr PictureEffects::PictureSize kPictureSizes[] = {
    {"160 x 120", "QQVGA (Quarter - QVGA)"},
    {"174 x 144", "Multimedia Messages (cell phone)"},
    {"208 x 320", "Sony Ericsson P900/910i (cell phone)"},
    {"320 x 240", "QVGA (Quarter VGA) or iPod Video"},
    {"352 x 288", "Multimedia Messages (cell phone)"},
    {"480 x 272", "Sony Playstation Portable"},
    {"480 x 320", "Palm (WideScreen)"},
    {"480 x 360", "Multimedia Messages (cell phone)"},
    {"512 x 384", "9\" Monitor (Classic Macintosh)"},
    {"640 x 480", "VGA (Video Graphics Adaptor), 0.3 Megapixel"},
    {"720 x 480", "DVD (NTSC)"},
    {"720 x 576", "DVD (PAL)"},
    {"800 x 480", "WGA (Widescreen Graphics Adaptor)"},
    {"800 x 600", "SVGA (Super VGA)"},
    {"1024 x 480", "Sony PictureBook"},
    {"1024 x 768", "XGA (eXtended GA) iMac G3/4, 12\"iBook, PowerBook G4"},
    {"1120 x 832", "NeXT Cube"},
    {"1152 x 768", "15\" PowerBook G4 (400-667)"},
    {"1280 x 720", "HDTV 720p"},
    {"1280 x 800", "WXGA (Widescreen Extended Graphics Adaptor)"},
    {"1280 x 854", "15\" PowerBook G4 (800-1.67ghz)"},
    {"1280 x 960", "1.2 Megapixel"},
    {"1280 x 1024", "SXGA (Super eXtended GA)"},
    {"1440 x 900", "WSXGA or WXGA+ 17\" PowerBook G4, iMac G5 or 15\" PowerBook G4HD, MacBook Pro"},
    {"1600 x 1200", "UXGA (Ultra-eXtended GA) 2.0 Megapixel"},
    {"1680 x 1050", "20\" Cinema Display, iMac G5 or 17\" PowerBook G4HD"},
    {"1920 x 1080", "HDTV 1080i"},
    {"1920 x 1200", "23\" Cinema Display"},
    {"2048 x 1536", "3.1 Megapixel"},
    {"2288 x 1712", "4.0 Megapixel"},
    {"2560 x 1600", "30\" Cinema Display"},
    {"2560 x 1920", "5.0 Megapixel"},
    {"2592 x 1944", "5.1 Megapixel"},
    {"3088 x 2056", "6.3 Megapixel"},
    {"3264 x 2448", "8.0 Megapixel"},
    {"3680 x 2760", "10.0 Megapixel"},
    {"4064 x 2704", "11.1 Megapixel"},
    {"7680 x 4800", "WHUXGA"},
};

// A whole number, halves away from zero.
QString wholeNumber(double v) { return QString::number(std::llround(v)); }

} // namespace

std::span<const PictureEffects::PictureSize> PictureEffects::PictureSizes() { return kPictureSizes; }

QString PictureEffects::PictureAspectRatio(int width, int height)
{
    if (width == height)
        return QStringLiteral("1:1");
    const int larger = std::max(width, height), smaller = std::min(width, height);
    const long long d = (long long)larger - smaller;
    const double r = larger != 0 ? double(smaller) / larger : 0.0;
    long long divisor = r < 0.6 ? (long long)(d / 7.0) : d;
    // Very narrow sizes that differ by only a few pixels would divide by zero.
    if (divisor == 0)
        divisor = d;
    return wholeNumber(width / double(divisor)) + u':' + wholeNumber(height / double(divisor));
}

QString PictureEffects::PictureSizeInRealWorld(int width, int height)
{
    const QString key = QString::number(width) + QStringLiteral(" x ") + QString::number(height);
    QString name;
    for (const PictureSize &s : kPictureSizes)
        if (key == QLatin1String(s.key)) {
            name = QString::fromUtf8(s.name);
            break;
        }
    if (name.isEmpty())
        name = QString::number(double(width) * double(height) / 1000000.0, 'f', 1) + QStringLiteral(" mega pixel");
    return name + QStringLiteral(", ") + PictureAspectRatio(width, height) + QStringLiteral(" ratio");
}

QString PictureEffects::PictureSizeInRealWorld(const Picture &picture)
{
    return PictureSizeInRealWorld(picture.width(), picture.height());
}
