/*
 * Produces the kit's built-in glyphs as Pictures. Most are drawn at run time on a GlyphCanvas,
 * whose colour plane holds one colour everywhere while the shape lives only in the mask. In that
 * mask, by the constants here, 0 is opaque and 255 clear, with levels between them for soft edges.
 * Three larger glyphs are stored as base64 raw bitmaps instead and decoded by decodeRawGlyph.
 * buttonIcon picks the route by glyph number and builds a new picture on every call.
 */
#include "controls/kit/PaneloomSupport.h"

#include "controls/kit/KitStoredPictures.h"
#include "core/ByteReader.h"

namespace {

constexpr uchar kOpaque = 0;
constexpr uchar kClear = 255;

// A glyph under construction: one colour everywhere, the shape in the mask.
class GlyphCanvas {
public:
    // Each drawing step writes over what is there, so where steps overlap the later one wins.
    GlyphCanvas(int width, int height, QRgb colour, uchar maskLevel) : m_picture(width, height)
    {
        m_picture.image().fill(colour);
        m_picture.mask().fill(maskLevel);
    }

    void set(int x, int y, uchar level)
    {
        QImage &mask = m_picture.mask();
        // Points outside the canvas are ignored, so shapes may run off an edge without harm.
        if (x >= 0 && y >= 0 && x < mask.width() && y < mask.height())
            mask.scanLine(y)[x] = level;
    }
    // Straight lines with both end points, as a one-pixel pen draws them.
    void line(int x0, int y0, int x1, int y1, uchar level)
    {
        // Fills the bounding rectangle of the two points, so only horizontal and vertical lines
        // come out as lines; a diagonal pair would fill a block.
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
                set(x, y, level);
    }
    // Width and height count the border pixels; a side of 2 leaves no inside, giving a solid bar
    // two pixels thick, as the Plus and Minus bars use.
    void outline(int left, int top, int width, int height, uchar level)
    {
        line(left, top, left + width - 1, top, level);
        line(left, top + height - 1, left + width - 1, top + height - 1, level);
        line(left, top, left, top + height - 1, level);
        line(left + width - 1, top, left + width - 1, top + height - 1, level);
    }
    // Moves the picture out and leaves the canvas empty, so take is called once, last.
    Picture take() { return std::move(m_picture); }

private:
    Picture m_picture;
};

Picture triangle(bool pointsRight)
{
    // kRuns[row] is how many pixels of that row, counted from the triangle's base, stay covered;
    // row 4, the tip row, reaches all 9.
    constexpr int kRuns[9] = {2, 4, 6, 8, 9, 8, 6, 4, 2};
    GlyphCanvas g(9, 9, qRgb(0, 0, 0), 0x39);
    for (int row = 0; row < 9; ++row) {
        const int run = kRuns[row];
        // For a left-pointing triangle the base is on the right, so i is mirrored to 8 - i.
        auto at = [&](int i) { return pointsRight ? i : 8 - i; };   // i counts from the base
        // Row 0 of a right-pointing triangle has run 2: pixels 2..8 are cleared, pixel 1 gets 0xB8
        // and pixel 0 gets 0x7C; untouched pixels keep the canvas level, and row 4 skips the
        // second edge pixel.
        for (int i = run; i < 9; ++i)
            g.set(at(i), row, kClear);
        g.set(at(run - 1), row, 0xB8);
        if (row != 4)
            g.set(at(run - 2), row, 0x7C);
    }
    return g.take();
}

struct AlignmentLines {
    int glyph;
    // Four horizontal strokes per glyph; two share row 8 with a gap between them.
    int lines[4][3];   // x0, x1, y
};
constexpr AlignmentLines kAlignmentLines[] = {
    {pnlButtonIconID::AlignLeft, {{0, 12, 4}, {0, 4, 8}, {6, 10, 8}, {0, 8, 12}}},
    {pnlButtonIconID::AlignCenter, {{2, 14, 4}, {3, 7, 8}, {9, 13, 8}, {4, 12, 12}}},
    {pnlButtonIconID::AlignRight, {{4, 16, 4}, {6, 10, 8}, {12, 16, 8}, {8, 16, 12}}},
};

Picture alignment(int glyph)
{
    // A glyph number missing from the table leaves a fully clear canvas.
    GlyphCanvas g(16, 16, qRgb(0, 0, 0), kClear);
    for (const AlignmentLines &a : kAlignmentLines)
        if (a.glyph == glyph)
            for (const auto &l : a.lines)
                g.line(l[0], l[2], l[1], l[2], 0x39);
    return g.take();
}

Picture gear()
{
    // Built in layers: two rings, then four teeth and a middle ring forced to kOpaque, then single
    // corner pixels; each step overwrites the last, so the order shapes the result.
    GlyphCanvas g(10, 10, qRgb(0x48, 0x48, 0x48), kClear);
    g.outline(1, 1, 8, 8, 0xBD);
    g.outline(3, 3, 4, 4, 0xA8);
    for (const QRect r : {QRect(0, 4, 3, 2), QRect(7, 4, 3, 2), QRect(4, 0, 2, 3), QRect(4, 7, 2, 3)})
        g.outline(r.x(), r.y(), r.width(), r.height(), kOpaque);
    g.outline(2, 2, 6, 6, kOpaque);
    for (const QPoint p : {QPoint(1, 2), QPoint(2, 1), QPoint(7, 1), QPoint(8, 2), QPoint(1, 7), QPoint(2, 8),
                           QPoint(7, 8), QPoint(8, 7)})
        g.set(p.x(), p.y(), kOpaque);
    for (const QPoint p : {QPoint(1, 1), QPoint(8, 1), QPoint(1, 8), QPoint(8, 8)})
        g.set(p.x(), p.y(), 0x6F);
    for (const QPoint p : {QPoint(3, 3), QPoint(6, 3), QPoint(3, 6), QPoint(6, 6)})
        g.set(p.x(), p.y(), 0x4B);
    return g.take();
}

Picture home()
{
    GlyphCanvas g(10, 10, qRgb(0, 0, 0), kClear);
    for (int row = 0; row < 5; ++row) {
        const int half = row + 1;                  // 2, 4, 6, 8, 10 wide, centred
        // The four upper roof rows raise the mask level by 6 a row; the widest row uses its own
        // level.
        g.line(5 - half, row, 4 + half, row, row == 4 ? 0x3C : 0x1B + row * 6);
    }
    // Row 5 spans x 1..8 under the roof; rows 6..9 are two walls, with columns 4 and 5 left clear
    // between them.
    g.line(1, 5, 8, 5, 0x1B);
    for (int row = 6; row < 10; ++row) {
        g.line(1, row, 3, row, 0x24);
        g.line(6, row, 8, row, 0x24);
    }
    return g.take();
}

Picture drawn(int glyph)
{
    using namespace pnlButtonIconID;
    // FullScreen, GearLarge and Clear reach default here and would be null; buttonIcon decodes
    // them before calling this.
    switch (glyph) {
    case TriangleLeft: return triangle(false);
    case TriangleRight: return triangle(true);
    case AlignLeft:
    case AlignCenter:
    case AlignRight: return alignment(glyph);
    case IconView: {
        GlyphCanvas g(11, 10, qRgb(0, 0, 0), kClear);
        for (const QPoint p : {QPoint(0, 0), QPoint(7, 0), QPoint(0, 6), QPoint(7, 6)})
            g.outline(p.x(), p.y(), 4, 4, kOpaque);
        return g.take();
    }
    case ListView: {
        GlyphCanvas g(11, 10, qRgb(0, 0, 0), kClear);
        for (int y : {0, 3, 6, 9})
            g.line(0, y, 11, y, kOpaque);
        return g.take();
    }
    case ColumnView: {
        GlyphCanvas g(13, 10, qRgb(0, 0, 0), kClear);
        g.outline(0, 0, 13, 10, kOpaque);
        g.outline(4, 0, 5, 10, kOpaque);
        return g.take();
    }
    case Plus:
    case Minus: {
        GlyphCanvas g(8, 8, qRgb(0x48, 0x48, 0x48), kClear);
        g.outline(0, 3, 8, 2, kOpaque);
        if (glyph == Plus)
            g.outline(3, 0, 2, 8, kOpaque);
        return g.take();
    }
    case Gear: return gear();
    case Home: return home();
    default: return Picture();
    }
}

} // namespace

namespace PaneloomSupport {

Picture decodeRawGlyph(const QByteArray &bytes)
{
    try {
        ByteReader r(bytes, ByteOrder::Little);
        const uint32_t width = r.u32();
        const uint32_t height = r.u32();
        r.u8();   // pixel size: every stored glyph has four bytes a pixel
        // The three bytes after the pixel size are skipped, so pixel data starts at byte 12.
        r.skip(3);
        // The product is formed in 64 bits so a huge width times height cannot wrap round and
        // pass; a 2 by 1 glyph needs 8 bytes after the header, 20 in all.
        if (width == 0 || height == 0 || !r.has(uint64_t(width) * height * 4))
            return Picture();
        Picture picture{int(width), int(height)};
        QImage &mask = picture.mask();
        for (uint32_t y = 0; y < height; ++y) {
            auto *px = reinterpret_cast<QRgb *>(picture.image().scanLine(int(y)));
            uchar *m = mask.scanLine(int(y));
            for (uint32_t x = 0; x < width; ++x) {
                m[x] = r.u8();
                const uint8_t red = r.u8(), green = r.u8(), blue = r.u8();
                px[x] = qRgb(red, green, blue);
            }
        }
        return picture;
    } catch (const ByteReaderError &) {
        return Picture();
    }
}

Picture buttonIcon(int glyph)
{
    switch (glyph) {
    // The stored bytes are decoded again on each call; nothing is cached.
    case pnlButtonIconID::FullScreen: return decodeRawGlyph(QByteArray::fromBase64(KitStoredPictures::kFullScreen));
    case pnlButtonIconID::GearLarge: return decodeRawGlyph(QByteArray::fromBase64(KitStoredPictures::kGearLarge));
    case pnlButtonIconID::Clear: return decodeRawGlyph(QByteArray::fromBase64(KitStoredPictures::kClear));
    default: return drawn(glyph);
    }
}

} // namespace PaneloomSupport
