/*
 * Two pieces of preview arithmetic. FitInto only ever shrinks, by the tighter of the two ratios.
 * DrawRect scales either way to fit the canvas less 10 pixels, centres the result and truncates
 * every size.
 */
#include "editor/PreviewGeometry.h"

namespace PreviewGeometry {

Fit FitInto(QSize picture, QSize canvas)
{
    Fit fit;
    fit.size = picture;
    if (picture.isEmpty() || canvas.isEmpty())
        return fit;
    if (canvas.width() < picture.width() || canvas.height() < picture.height()) {
        // Example: 2000×1000 into 800×600 gives width ratio 0.4, and 400 fits under 600, so the
        // result is 800×400.
        double scale = double(canvas.width()) / picture.width();
        if (canvas.height() < picture.height() * scale)
            scale = double(canvas.height()) / picture.height();
        fit.scale = scale;
        fit.size = QSize(int(picture.width() * scale), int(picture.height() * scale));
        fit.shrunk = true;
    }
    return fit;
}

QRect DrawRect(QSize canvas, QSize picture)
{
    if (picture.isEmpty() || canvas.isEmpty())
        return {};
    const int W = canvas.width();
    const int H = canvas.height();
    double scale = double(W - 10) / picture.width();
    if (H - 10 < picture.height() * scale)
        scale = double(H - 10) / picture.height();
    const int w = int(picture.width() * scale);
    const int h = int(picture.height() * scale);
    return QRect(int((W - w) / 2.0), int((H - h) / 2.0), w, h);
}

} // namespace PreviewGeometry
