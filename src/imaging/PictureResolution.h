#pragma once

#include "platform/Picture.h"

#include <cmath>

// A picture's resolution in dots per inch, kept in its image's dots per metre.
// A new picture has 72 dpi, as the platform's pictures do.
namespace PictureResolution {

constexpr int kDefaultDpi = 72;

inline int dpiFromDotsPerMeter(int dpm) { return int(std::lround(dpm * 0.0254)); }
inline int dotsPerMeterFromDpi(double dpi) { return int(std::lround(dpi / 0.0254)); }

inline int horizontal(const Picture &p) { return dpiFromDotsPerMeter(p.image().dotsPerMeterX()); }
inline int vertical(const Picture &p) { return dpiFromDotsPerMeter(p.image().dotsPerMeterY()); }

inline void set(QImage &image, double horizontalDpi, double verticalDpi)
{
    if (horizontalDpi > 0)
        image.setDotsPerMeterX(dotsPerMeterFromDpi(horizontalDpi));
    if (verticalDpi > 0)
        image.setDotsPerMeterY(dotsPerMeterFromDpi(verticalDpi));
}
inline void set(Picture &p, double horizontalDpi, double verticalDpi) { set(p.image(), horizontalDpi, verticalDpi); }
inline void copy(Picture &to, const Picture &from)
{
    to.image().setDotsPerMeterX(from.image().dotsPerMeterX());
    to.image().setDotsPerMeterY(from.image().dotsPerMeterY());
}

} // namespace PictureResolution
