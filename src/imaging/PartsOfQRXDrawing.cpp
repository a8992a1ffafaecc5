#include "imaging/PartsOfQRXDrawing.h"

#include "imaging/PictureResolution.h"

#include <QPainter>

Picture PartsOfQRXDrawing::Clone(const Picture &source)
{
    if (source.isNull())
        return {};
    // A deep copy, so the copy never shares pixels with its source; the copy has
    // a new picture's resolution.
    QImage colour = source.image().convertToFormat(QImage::Format_RGB32).copy();
    PictureResolution::set(colour, PictureResolution::kDefaultDpi, PictureResolution::kDefaultDpi);
    Picture copy;
    copy.image() = std::move(colour);
    if (const QImage *mask = source.maskIfAny())
        copy.setMask(mask->copy());
    return copy;
}

bool PartsOfQRXDrawing::DrawListBoxRowBackground(QPainter *g, const QSize &cell, int row, bool selected, int style)
{
    if (!g)
        return false;
    const int w = cell.width(), h = cell.height();
    switch (style) {
    case 0:
        if (!selected && row % 2 == 0) {
            g->setPen(QColor(0xB5, 0xD5, 0xFF));
            g->fillRect(0, 0, w, h, QColor(0xB5, 0xD5, 0xFF));
        }
        break;
    case 1:
        g->setPen(QColor(0xF7, 0xF7, 0xF7));
        g->drawLine(-1, h - 1, w, h - 1);
        break;
    case 2:
        if (!selected) {
            g->setPen(QColor(0xE8, 0xED, 0xF5));
            g->fillRect(0, 0, w, h, QColor(0xE8, 0xED, 0xF5));
        }
        break;
    default:
        break;
    }
    return false;
}
