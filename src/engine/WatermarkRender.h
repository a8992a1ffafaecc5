#pragma once

#include "platform/Picture.h"

#include <QColor>

// What the render reads of a watermark set beside its text and picture.
struct RenderSettings {
    int mode = 0;                    // 0 text, 1 picture, 2 both
    int imageRelativeLocation = 0;   // picture 0 above, 1 right, 2 below, 3 left of the text
    bool knockOutWhite = false;
    bool background = false;
    int backgroundShape = 0;         // 0 rectangle, 1 oval, 2 rounded rectangle
    QColor backgroundColor = Qt::white;
    int backgroundTranslucency = 0;  // 0 opaque .. 255 invisible
    int rotation = 0;                // degrees clockwise; negative turns anticlockwise
    int effect = 0;                  // 0-10
    int translucency = 0;            // 0-255
};

namespace WatermarkRender {

// A watermark's text and its picture are each made no larger than this on a
// side: a picture file of any size costs at most this much memory.
constexpr int kMaxPartSide = 4096;

enum Effect {
    kEngraved = 2, kShadow = 3, kOutline = 4, kInverse = 5, kEmboss = 6,
    kBrassPlaque = 7, kSilverPlaque = 8, kGoldPlaque = 9, kBurn = 10,
};

// Text and picture combined, then plate, rotation, effect and translucency.
// `picture` is the set's picture with its mask (null when there is none or the
// mode does not use it), `text` the rendered text (null when there is none).
// A null result when the mode finds nothing to show.
Picture Render(const RenderSettings &settings, const Picture &picture, const Picture &text);

// The canvas size and the positions of picture and text for mode 2.
struct Layout {
    QSize canvas;
    QPoint picture;
    QPoint text;
};
Layout Combine(int imageRelativeLocation, QSize picture, QSize text);

// Height / 48, at least 1: the scale of the effects.
double EffectSize(int watermarkHeight);

// The whole picture turned clockwise by `degrees` on a white ground, and its
// mask with it (corners outside the turned picture transparent).
Picture Rotate(const Picture &picture, double degrees);

} // namespace WatermarkRender
