#pragma once

#include "platform/Picture.h"

#include <QString>

// What stamping reads of a watermark set.
struct StampSettings {
    bool scale = false;       // size relative to the image
    int scaleValue = 0;       // percent of the image's sides
    bool repeat = false;      // tile over the whole image
    int location = 0;         // 0-8, top left to bottom right
    int offsetX = 0;          // 0-255 of the square root of the image's area
    int effect = 0;           // 5 Inverse and 10 Burn act here
};

namespace WatermarkStamp {

constexpr int kEffectInverse = 5;
constexpr int kEffectBurn = 10;

// Draws `watermark` (with its mask) onto `image` in place, only over the
// rectangles it covers. `scale` other than exactly 0 or 1 first resizes the
// watermark. Returns an empty text when stamped, else why it was not (the image
// is then unchanged).
QString Stamp(Picture &image, const Picture &watermark, const StampSettings &settings, double scale);

// Why a watermark fitted to `scaleValue` per cent of an image comes out too
// small to draw, in words a user understands.
QString TooSmallReason(QSize image, QSize stamp, int scaleValue);

// A picture and its mask scaled to w x h; a null picture when a side is under
// `minimum` or the picture would pass the picture-size cap.
Picture Scaled(const Picture &picture, int w, int h, int minimum = 1);

} // namespace WatermarkStamp
