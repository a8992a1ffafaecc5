#include "engine/StampGeometry.h"

#include <algorithm>
#include <cmath>

namespace StampGeometry {

int Offset(QSize image, int offsetX)
{
    // The offset slider's range: no stored value reaches outside the image's size.
    offsetX = std::clamp(offsetX, 0, kMaxOffset);
    return int(std::sqrt(double(image.width()) * double(image.height())) * offsetX / 255.0);
}

QPoint Placement(int location, QSize image, QSize stamp, int offsetX)
{
    const int W = image.width(), H = image.height(), w = stamp.width(), h = stamp.height();
    const int o = Offset(image, offsetX);
    const int left = o, centreX = int((W - w) / 2.0), right = W - o - w;
    const int top = o, centreY = int((H - h) / 2.0), bottom = H - o - h;
    switch (location) {
    case 0: return {left, top};
    case 1: return {centreX, top};
    case 2: return {right, top};
    case 3: return {left, centreY};
    case 4: return {centreX, centreY};
    case 5: return {right, centreY};
    case 6: return {left, bottom};
    case 7: return {centreX, bottom};
    case 8: return {right, bottom};
    default: return {0, 0};
    }
}

QSize FitToImage(QSize image, QSize watermark, int scaleValue)
{
    if (watermark.isEmpty())
        return {0, 0};
    // Never larger than the image: the scale menu ends at 100%.
    const double p = std::clamp(scaleValue, 0, kMaxScale) / 100.0;
    const int bw = int(image.width() * p), bh = int(image.height() * p);
    double r = double(bw) / watermark.width();
    if (bh < watermark.height() * r)
        r = double(bh) / watermark.height();
    return {int(watermark.width() * r), int(watermark.height() * r)};
}

Tiles TileGrid(QSize image, QSize stamp)
{
    if (stamp.isEmpty())
        return {0, 0};
    return {int(double(image.width()) / stamp.width() + 1), int(double(image.height()) / stamp.height() + 1)};
}

} // namespace StampGeometry
