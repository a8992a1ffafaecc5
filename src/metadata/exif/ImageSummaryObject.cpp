#include "metadata/exif/ImageSummaryObject.h"

#include "core/Localized.h"

#include <cmath>

double ImageSummaryObject::Megapixel() const
{
    return double(Width) * double(Height) / 1000000.0;
}

QString ImageSummaryObject::AspectRatio() const
{
    const double w = Width, h = Height;
    double d, r;
    if (h < w) {
        d = w - h;
        r = h / w;
    } else {
        d = h - w;
        r = w / h;
    }
    // Wide formats: a seventh of the difference serves as the unit.
    if (r < 0.6)
        d = std::trunc(d / 7);
    if (d == 0 && Width != 0 && Height != 0)
        return QStringLiteral("1:1");
    // A quotient of exactly 0 shows as 1; 0/0 (a side of 0 and no difference)
    // shows as 0.
    auto side = [](double q) {
        if (q == 0)
            return QStringLiteral("1");
        if (!std::isfinite(q))
            return QStringLiteral("0");
        return QString::number(std::llround(q));
    };
    return side(w / d) + QLatin1Char(':') + side(h / d);
}

bool ImageSummaryObject::isGreyScale() const
{
    return ColorSpace.compare(ColorSpaceGrayScale(), Qt::CaseInsensitive) == 0;
}

void ImageSummaryObject::setIsGreyScale(bool grey)
{
    if (grey)
        ColorSpace = ColorSpaceGrayScale();
}

QString ImageSummaryObject::ColorSpaceGrayScale() { return Localized("ImageSummaryObject.ColorSpaceGrayScale", QStringLiteral("Grayscale")); }
QString ImageSummaryObject::ColorSpaceBlackWhite() { return Localized("ImageSummaryObject.ColorSpaceBlackWhite", QStringLiteral("Black & White")); }
QString ImageSummaryObject::ColorSpaceIndexed() { return Localized("ImageSummaryObject.ColorSpaceIndexed", QStringLiteral("Indexed Color")); }
QString ImageSummaryObject::ColorSpaceRGB() { return Localized("ImageSummaryObject.ColorSpaceRGB", QStringLiteral("RGB")); }
QString ImageSummaryObject::ColorSpaceCMYK() { return Localized("ImageSummaryObject.ColorSpaceCMYK", QStringLiteral("CMYK")); }
QString ImageSummaryObject::ColorSpaceMultichannel() { return Localized("ImageSummaryObject.ColorSpaceMultichannel", QStringLiteral("Multichannel")); }
QString ImageSummaryObject::ColorSpaceDuotone() { return Localized("ImageSummaryObject.ColorSpaceDuotone", QStringLiteral("Duotone")); }
QString ImageSummaryObject::ColorSpaceLab() { return Localized("ImageSummaryObject.ColorSpaceLab", QStringLiteral("Lab")); }
QString ImageSummaryObject::ColorSpaceUnknown() { return Localized("ImageSummaryObject.ColorSpaceUnknown", QStringLiteral("Unknown")); }
