#pragma once

#include <QRect>
#include <QSize>

// The preview's two pieces of arithmetic, kept apart from any drawing so they
// can be checked by table. Int() truncates toward zero, as everywhere.
namespace PreviewGeometry {

// How a picture is shrunk to the preview area when it is larger; a smaller one
// keeps its size and scale 1.
struct Fit {
    QSize size;
    double scale = 1.0;
    bool shrunk = false;
};
Fit FitInto(QSize picture, QSize canvas);

// Where the rendered preview is drawn on the canvas: the largest size that fits
// the canvas less 10 pixels each way (enlarged or reduced), centred.
QRect DrawRect(QSize canvas, QSize picture);

} // namespace PreviewGeometry
