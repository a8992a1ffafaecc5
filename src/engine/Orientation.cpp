#include "engine/Orientation.h"

#include <QTransform>

namespace Orientation {

namespace {

enum class Op { None, MirrorH, MirrorV, Rotate90, Rotate180, Rotate270, Transpose, Transverse };

struct Row {
    int orientation;
    Op upright;
    Op back;
};

// Quarter turns are clockwise; 5 and 7 are their own inverses.
constexpr Row kRows[] = {
    {2, Op::MirrorH, Op::MirrorH},
    {3, Op::Rotate180, Op::Rotate180},
    {4, Op::MirrorV, Op::MirrorV},
    {5, Op::Transpose, Op::Transpose},
    {6, Op::Rotate90, Op::Rotate270},
    {7, Op::Transverse, Op::Transverse},
    {8, Op::Rotate270, Op::Rotate90},
};

const Row *rowFor(int orientation)
{
    for (const Row &r : kRows)
        if (r.orientation == orientation)
            return &r;
    return nullptr;
}

QImage rotated(const QImage &image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

QImage apply(const QImage &image, Op op)
{
    QImage out;
    switch (op) {
    case Op::None: return image;
    case Op::MirrorH: out = image.mirrored(true, false); break;
    case Op::MirrorV: out = image.mirrored(false, true); break;
    case Op::Rotate90: out = rotated(image, 90); break;
    case Op::Rotate180: out = image.mirrored(true, true); break;
    case Op::Rotate270: out = rotated(image, 270); break;
    case Op::Transpose: out = rotated(image, 90).mirrored(true, false); break;
    case Op::Transverse: out = rotated(image, 270).mirrored(true, false); break;
    }
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

Picture applyToPicture(const Picture &picture, Op op)
{
    if (op == Op::None || picture.isNull())
        return picture;
    Picture out(apply(picture.image(), op));
    if (const QImage *mask = picture.maskIfAny())
        out.setMask(apply(*mask, op));
    return out;
}

} // namespace

bool Turns(int orientation)
{
    return rowFor(orientation) != nullptr;
}

Picture TurnUpright(const Picture &picture, int orientation)
{
    const Row *r = rowFor(orientation);
    return r ? applyToPicture(picture, r->upright) : picture;
}

Picture TurnBack(const Picture &picture, int orientation)
{
    const Row *r = rowFor(orientation);
    return r ? applyToPicture(picture, r->back) : picture;
}

} // namespace Orientation
