#include "core/ErrorReporter.h"
#include "imaging/PictureDrawing.h"
#include "imaging/PictureEffects.h"
#include "imaging/PictureResolution.h"

#include <algorithm>

using namespace PictureDrawing;

Picture PictureEffects::Resize(const Picture &source, int width, int height)
{
    if (source.isNull() || width < 10 || height < 10)
        return {};
    DebugPoint dp("PictureEffects", "Resize");
    // Colours are scaled at full strength; the transparency lives only in the mask.
    Picture result(scaled(source.image(), width, height));
    if (result.isNull())
        return {};
    if (const QImage *mask = source.maskIfAny()) {
        QImage m = scaled(*mask, width, height);
        if (m.isNull())
            return {};
        result.setMask(m);
    }
    PictureResolution::copy(result, source);
    return result;
}

Picture PictureEffects::PictureResizeCanvas(const Picture &source, int width, int height)
{
    if (source.isNull())
        return {};
    Picture result(width, height);
    if (result.isNull())
        return {};
    const int dx = int((width - source.width()) / 2.0);
    const int dy = int((height - source.height()) / 2.0);
    if (PictureResolution::horizontal(source) > 0 && PictureResolution::vertical(source) > 0)
        PictureResolution::copy(result, source);
    QImage &mask = result.mask();
    mask.fill(255u);
    if (const QImage *m = source.maskIfAny())
        draw(mask, *m, nullptr, dx, dy);
    else
        drawColour(mask, qRgb(0, 0, 0), nullptr, source.size(), dx, dy);
    draw(result.image(), source.image(), nullptr, dx, dy);
    return result;
}

Picture PictureEffects::BFMODPictureArrayComposite(std::span<const Picture> layers, bool drawOnly)
{
    int width = 0, height = 0;
    for (const Picture &layer : layers) {
        if (layer.isNull())
            continue;
        width = std::max(width, layer.width());
        height = std::max(height, layer.height());
    }
    Picture result;
    for (const Picture &layer : layers) {
        if (layer.isNull())
            continue;
        if (result.isNull()) {
            result = Picture(width, height);
            if (result.isNull())
                return {};
            if (!drawOnly) {
                result.mask().fill(255u);
                result.image().fill(qRgb(0, 0, 0));
            }
        }
        const int dx = int((width - layer.width()) / 2.0);
        const int dy = int((height - layer.height()) / 2.0);
        const QImage *layerMask = layer.maskIfAny();
        draw(result.image(), layer.image(), layerMask, dx, dy);
        // The layer's coverage darkens the merged mask in proportion: black
        // drawn through the layer's own mask.
        if (!drawOnly)
            drawColour(result.mask(), qRgb(0, 0, 0), layerMask, layer.size(), dx, dy);
    }
    return result;
}
