#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

// Drawing between pictures and masks the way the picture model draws: the drawn
// image blends through its mask (0 replaces the target, 255 keeps it, grey mixes
// in proportion); drawing a colour into a mask writes its grey level. Images are
// RGB32 (colours) or Grayscale8 (masks); everything is clipped to the target.
namespace PictureDrawing {

inline int mix(int source, int target, int alpha) { return (source * alpha + target * (255 - alpha) + 127) / 255; }

// Draws `source` at (x, y) into `target`, through `sourceMask` (nullptr: opaque).
void draw(QImage &target, const QImage &source, const QImage *sourceMask, int x, int y);
// Draws a picture of one colour, `size` large, at (x, y) through `sourceMask`
// (nullptr: opaque, a filled rectangle).
void drawColour(QImage &target, QRgb colour, const QImage *sourceMask, QSize size, int x, int y);
// Smooth scaling that keeps the image's format (RGB32 stays RGB32, masks stay masks).
QImage scaled(const QImage &image, int width, int height);
// A Grayscale8 image filled with `level`.
QImage greyImage(QSize size, int level);
// One pass of a [1 2 1] x [1 2 1] / 16 blur, edges repeated; RGB32 or Grayscale8.
QImage blurred(const QImage &image);

} // namespace PictureDrawing
