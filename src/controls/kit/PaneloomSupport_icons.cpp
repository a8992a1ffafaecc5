/*
 * Makes effect variants of an icon: each result is a new Picture, built from a copy of the source
 * whose colours or mask are remapped through a 256-entry table, or, for the engraved forms,
 * rebuilt one row taller. A null source throws NilObjectException naming the effect.
 */
#include "controls/kit/PaneloomSupport.h"

#include "platform/NilObjectException.h"

#include <algorithm>
#include <array>

namespace {

using Table = std::array<uchar, 256>;

// Each scan line is read as QRgb, so the image must be 32 bits a pixel; copyIcon converts to RGB32
// for this.
void applyToPixels(QImage &image, const Table &table)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            px[x] = qRgb(table[qRed(px[x])], table[qGreen(px[x])], table[qBlue(px[x])]);
    }
}

void applyToMask(QImage &mask, const Table &table)
{
    for (int y = 0; y < mask.height(); ++y) {
        uchar *m = mask.scanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            m[x] = table[m[x]];
    }
}

template <typename F>
Table makeTable(F f)
{
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uchar(std::clamp(f(i), 0, 255));
    return t;
}

const Picture &need(const Picture &icon, const char *where)
{
    if (icon.isNull())
        throw NilObjectException(where);
    return icon;
}

// Every pixel of the source, also those its mask hides, with a copy of its mask.
Picture copyIcon(const Picture &source)
{
    Picture copy(source.width(), source.height());
    // copy() forces a separate pixel buffer even when the source is already RGB32, so remapping
    // the result leaves the source unchanged.
    copy.image() = source.image().convertToFormat(QImage::Format_RGB32).copy();
    if (const QImage *mask = source.maskIfAny())
        copy.setMask(mask->copy());
    return copy;
}

// Darkens a mask where a shape's mask is opaque, as drawing the shape in black
// onto the mask would.
void stampShape(QImage &target, const QImage &shape, int dy)
{
    for (int y = 0; y < shape.height(); ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= target.height())
            continue;
        const uchar *s = shape.constScanLine(y);
        uchar *t = target.scanLine(ty);
        for (int x = 0; x < std::min(shape.width(), target.width()); ++x)
            t[x] = uchar((t[x] * s[x] + 127) / 255);
    }
}

} // namespace

namespace PaneloomSupport {

Picture AsDisabledIcon(const Picture &icon)
{
    Picture result = copyIcon(need(icon, "AsDisabledIcon"));
    // Mask levels are squeezed into 128..255: 0 becomes 128 and 255 stays 255, so every pixel
    // moves at least halfway towards clear.
    applyToMask(result.mask(), makeTable([](int i) { return 128 + i * 127 / 255; }));
    return result;
}

Picture AsPressedIcon(const Picture &icon)
{
    Picture result = copyIcon(need(icon, "AsPressedIcon"));
    // Each channel drops by 128, floored at 0: 200 becomes 72 and anything up to 128 turns black;
    // the mask is kept.
    applyToPixels(result.image(), makeTable([](int i) { return std::max(i - 128, 0); }));
    return result;
}

Picture AsEngraved(const Picture &icon)
{
    const Picture &source = need(icon, "AsEngraved");
    Picture result(source.width(), source.height() + 1);
    QImage shape(source.size(), QImage::Format_Grayscale8);
    // Without a mask the shape is all 0, the opaque level, so the whole rectangle is stamped.
    if (const QImage *mask = source.maskIfAny())
        shape = mask->copy();
    else
        shape.fill(0);
    QImage &mask = result.mask();
    mask.fill(255);
    stampShape(mask, shape, 0);
    // The second stamp, one row down, stretches the shape into the extra bottom row the result
    // has.
    stampShape(mask, shape, 1);
    // Twice, as the look was made: soft edges come out a little darker.
    result.drawPicture(source, 0, 0);
    result.drawPicture(source, 0, 0);
    return result;
}

Picture AsEngravedInversed(const Picture &icon)
{
    Picture result = AsEngraved(icon);
    // Only the colour channels are inverted; the mask AsEngraved built stays as it was.
    applyToPixels(result.image(), makeTable([](int i) { return 255 - i; }));
    return result;
}

} // namespace PaneloomSupport
