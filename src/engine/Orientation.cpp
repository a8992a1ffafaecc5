#include "engine/Orientation.h"

#include "platform/PictureBuffer.h"

#include <QColorSpace>
#include <QTransform>
#include <algorithm>
#include <cstdint>
#include <cstring>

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

// A quarter turn moves the stored pixel (x, y) of a w x h picture to column
// flipColumn ? h-1-y : y and row flipRow ? w-1-x : x.
struct QuarterTurn {
    Op op;
    bool flipColumn;
    bool flipRow;
};

constexpr QuarterTurn kQuarterTurns[] = {
    {Op::Rotate90, true, false},
    {Op::Rotate270, false, true},
    {Op::Transpose, false, false},
    {Op::Transverse, true, true},
};

const QuarterTurn *quarterTurn(Op op)
{
    for (const QuarterTurn &q : kQuarterTurns)
        if (q.op == op)
            return &q;
    return nullptr;
}

// In tiles, so that both pictures are walked through the cache rather than
// one of them a whole column at a time.
template <typename Pixel>
void turnPixels(const QImage &from, QImage &to, const QuarterTurn &q)
{
    constexpr int kTile = 64;
    const int w = from.width();
    const int h = from.height();
    const uchar *src = from.constBits();
    const qsizetype srcLine = from.bytesPerLine();
    uchar *dst = to.bits();
    const qsizetype dstLine = to.bytesPerLine();
    for (int y0 = 0; y0 < h; y0 += kTile) {
        const int y1 = std::min(h, y0 + kTile);
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int x1 = std::min(w, x0 + kTile);
            for (int x = x0; x < x1; ++x) {
                auto *out = reinterpret_cast<Pixel *>(dst + dstLine * (q.flipRow ? w - 1 - x : x));
                const uchar *in = src + qsizetype(x) * qsizetype(sizeof(Pixel));
                for (int y = y0; y < y1; ++y) {
                    Pixel p;
                    std::memcpy(&p, in + srcLine * y, sizeof p);
                    out[q.flipColumn ? h - 1 - y : y] = p;
                }
            }
        }
    }
}

void copyMetadata(const QImage &from, QImage &to)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setColorSpace(from.colorSpace());
    for (const QString &key : from.textKeys())
        to.setText(key, from.text(key));
}

QImage quarterTurned(const QImage &image, const QuarterTurn &q, PictureBuffer *spare)
{
    const int depth = image.depth();
    if (depth != 32 && depth != 8) {
        // Not a picture or mask format: Qt turns it, whatever it is.
        QImage out = image.transformed(QTransform().rotate(q.op == Op::Rotate270 || q.op == Op::Transverse ? 270 : 90));
        if (q.op == Op::Transpose || q.op == Op::Transverse)
            out.mirror(true, false);
        return out;
    }
    QImage out = spare ? spare->image(image.height(), image.width(), image.format()) : QImage();
    if (out.isNull())
        out = QImage(image.height(), image.width(), image.format());
    if (out.isNull())
        return out;
    if (image.format() == QImage::Format_Indexed8)
        out.setColorTable(image.colorTable());
    if (depth == 32)
        turnPixels<uint32_t>(image, out, q);
    else
        turnPixels<uint8_t>(image, out, q);
    copyMetadata(image, out);
    return out;
}

// `image` is changed in place when nobody shares it.
void apply(QImage &image, Op op, PictureBuffer *spare)
{
    switch (op) {
    case Op::None: return;
    case Op::MirrorH: image.mirror(true, false); return;
    case Op::MirrorV: image.mirror(false, true); return;
    case Op::Rotate180: image.mirror(true, true); return;
    default: break;
    }
    if (const QuarterTurn *q = quarterTurn(op)) {
        QImage turned = quarterTurned(image, *q, spare);
        // The source goes before the caller's next picture needs its memory.
        image = std::move(turned);
    }
}

Picture applyToPicture(Picture picture, Op op, PictureBuffer *spare)
{
    if (op == Op::None || picture.isNull())
        return picture;
    apply(picture.image(), op, spare);
    // The mask is rare and small beside the picture: new memory for it.
    if (picture.hasMask())
        apply(picture.mask(), op, nullptr);
    return picture;
}

} // namespace

bool Turns(int orientation)
{
    return rowFor(orientation) != nullptr;
}

Picture TurnUpright(Picture picture, int orientation, PictureBuffer *spare)
{
    const Row *r = rowFor(orientation);
    return r ? applyToPicture(std::move(picture), r->upright, spare) : picture;
}

Picture TurnBack(Picture picture, int orientation, PictureBuffer *spare)
{
    const Row *r = rowFor(orientation);
    return r ? applyToPicture(std::move(picture), r->back, spare) : picture;
}

} // namespace Orientation
