#include "media/iconObject.h"

#include "core/ByteReader.h"
#include "media/MediaLog.h"

#include <QList>
#include <vector>

namespace {
// Widths an ICO entry is kept under, and written from, in directory order.
constexpr int kIcoSizes[] = {16, 24, 32, 48, 128, 256};
// The one size written as a PNG entry.
constexpr int kIcoPngSize = 256;
constexpr uint32_t kInfoHeaderSize = 40;
// Entries larger than this are no icon images; they are not decoded.
constexpr int kMaxIcoSide = 1024;
const QByteArray kPngSignature("\x89PNG", 4);

bool keptIcoWidth(int width)
{
    for (int s : kIcoSizes)
        if (s == width)
            return true;
    return false;
}

// Bytes per row of a bottom-up bitmap plane: whole 32-bit words.
int rowBytes(int width, int bitsPerPixel)
{
    return int((int64_t(width) * bitsPerPixel + 31) / 32 * 4);
}

// One bitmap entry: the info header, the palette, the colour plane and (for
// palette images) the AND mask. The entry's bytes run from its offset to the end
// of the data; bytes past the end read as zero, so a short entry decodes as far as it goes.
PicturePtr decodeBitmapEntry(const QByteArray &all, uint32_t offset, int colourCount)
{
    QByteArray entry = all.mid(offset);
    ByteReader head(entry, ByteOrder::Little);
    if (!head.has(16) || head.u32() != kInfoHeaderSize)
        return nullptr;
    const int32_t width = head.i32();
    const int32_t height = head.i32() / 2;
    head.u16(); // planes
    const int bits = head.u16();
    if (width < 1 || height < 1 || width > kMaxIcoSide || height > kMaxIcoSide)
        return nullptr;

    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    // A palette image without a colour count has its full palette; other depths have none.
    const int paletteSize = bits == 8 ? 256 : indexed ? (colourCount ? colourCount : 1 << bits) : 0;
    const int colourRow = rowBytes(width, bits);
    const int maskRow = rowBytes(width, 1);
    const int64_t needed = kInfoHeaderSize + int64_t(paletteSize) * 4
                           + (indexed || bits == 32 ? int64_t(colourRow) * height : 0)
                           + (indexed ? int64_t(maskRow) * height : 0);
    if (entry.size() < needed)
        entry.resize(needed, '\0');
    ByteReader r(entry, ByteOrder::Little);
    r.seek(kInfoHeaderSize);

    std::vector<QRgb> palette;
    for (int i = 0; i < paletteSize; ++i) {
        const uint8_t b = r.u8(), g = r.u8(), red = r.u8();
        r.u8();
        palette.push_back(qRgb(red, g, b));
    }

    auto picture = std::make_shared<Picture>(width, height);
    QImage &image = picture->image();
    QImage &mask = picture->mask();
    if (indexed) {
        const size_t plane = r.pos();
        const int perByte = 8 / bits;
        for (int row = 0; row < height; ++row) {
            auto *px = reinterpret_cast<QRgb *>(image.scanLine(height - 1 - row));
            const uint8_t *line = r.data() + plane + size_t(row) * colourRow;
            for (int x = 0; x < width; ++x) {
                const int shift = 8 - bits * (x % perByte + 1);
                const size_t index = (line[x / perByte] >> shift) & ((1 << bits) - 1);
                // An index past the palette is drawn black.
                px[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
            }
        }
        const uint8_t *andMask = r.data() + plane + size_t(colourRow) * height;
        for (int row = 0; row < height; ++row) {
            uchar *m = mask.scanLine(height - 1 - row);
            const uint8_t *line = andMask + size_t(row) * maskRow;
            for (int x = 0; x < width; ++x)
                if (line[x / 8] & (0x80 >> (x % 8)))
                    m[x] = 255;
        }
    } else if (bits == 32) {
        for (int row = 0; row < height; ++row) {
            auto *px = reinterpret_cast<QRgb *>(image.scanLine(height - 1 - row));
            uchar *m = mask.scanLine(height - 1 - row);
            for (int x = 0; x < width; ++x) {
                const uint8_t b = r.u8(), g = r.u8(), red = r.u8(), a = r.u8();
                px[x] = qRgb(red, g, b);
                m[x] = uchar(255 - a);
            }
        }
    }
    // Any other depth: the picture stays as it was made.
    return picture;
}
} // namespace

void iconObject::processICO(ByteReader &stream)
{
    Error = false;
    ErrorMessage.clear();
    const QByteArray all(reinterpret_cast<const char *>(stream.data()), qsizetype(stream.size()));
    try {
        stream.seek(0);
        stream.u16(); // reserved
        stream.u16(); // type
        const int count = stream.u16();
        for (int i = 0; i < count; ++i) {
            if (!stream.has(16))
                break;
            stream.skip(2); // width and height: the bitmap says
            const int colourCount = stream.u8();
            stream.skip(5); // reserved, planes, bits per pixel
            const uint32_t length = stream.u32();
            const uint32_t offset = stream.u32();
            if (!stream.contains(offset, 4))
                continue;
            PicturePtr picture;
            if (all.mid(offset, 4) == kPngSignature)
                picture = AlphaDataOpen(all.mid(offset, qsizetype(std::min<uint64_t>(length, all.size() - offset))));
            else
                picture = decodeBitmapEntry(all, offset, colourCount);
            if (picture && keptIcoWidth(picture->width()))
                StoreData(picture->width(), picture);
        }
    } catch (const ByteReaderError &) {
        // A directory cut short keeps the entries read before the cut.
    }
}

int iconObject::calculate1BitMaskSize(const Picture &picture)
{
    return rowBytes(picture.width(), 1) * picture.height();
}

bool iconObject::writeICO(ByteWriter &out)
{
    for (int size : kIcoSizes)
        if (!checkElementSize(RetrieveData(size), size))
            return false;

    struct Entry {
        PicturePtr picture;
        QByteArray data;
    };
    QList<Entry> entries;
    for (int size : kIcoSizes) {
        PicturePtr picture = RetrieveData(size);
        if (!picture)
            continue;
        const int w = picture->width(), h = picture->height();
        ByteWriter bitmap(ByteOrder::Little);
        if (size == kIcoPngSize) {
            bitmap.append(AlphaDataSave(kCodecPNG, *picture));
            if (bitmap.size() == 0) {
                qCWarning(lcMedia).noquote() << QStringLiteral("The %1-pixel ICO image could not be encoded and was left out.").arg(size);
                continue;
            }
        } else {
            const int maskSize = calculate1BitMaskSize(*picture);
            bitmap.u32(kInfoHeaderSize);
            bitmap.u32(uint32_t(w));
            bitmap.u32(uint32_t(2 * h));
            bitmap.u16(1);
            bitmap.u16(32);
            bitmap.u32(0);
            bitmap.u32(uint32_t(w * h * 4 + maskSize));
            bitmap.pad(16);
            const QImage *mask = picture->maskIfAny();
            auto level = [mask](int x, int y) { return mask ? int(mask->constScanLine(y)[x]) : 0; };
            for (int y = h - 1; y >= 0; --y) {
                const auto *px = reinterpret_cast<const QRgb *>(picture->image().constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    bitmap.u8(uint8_t(qBlue(px[x])));
                    bitmap.u8(uint8_t(qGreen(px[x])));
                    bitmap.u8(uint8_t(qRed(px[x])));
                    bitmap.u8(uint8_t(255 - level(x, y)));
                }
            }
            const int maskRow = rowBytes(w, 1);
            for (int y = h - 1; y >= 0; --y) {
                QByteArray row(maskRow, '\0');
                for (int x = 0; x < w; ++x)
                    if (level(x, y) > 127) // more than half transparent
                        row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                bitmap.append(row);
            }
        }
        entries.append({picture, bitmap.bytes()});
    }

    out.u16(0);
    out.u16(1);
    out.u16(uint16_t(entries.size()));
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const Entry &e : entries) {
        out.u8(uint8_t(e.picture->width() & 0xFF));
        out.u8(uint8_t(e.picture->height() & 0xFF));
        out.u8(0);
        out.u8(0);
        out.u16(1);
        out.u16(32);
        out.u32(uint32_t(e.data.size()));
        out.u32(offset);
        offset += uint32_t(e.data.size());
    }
    for (const Entry &e : entries)
        out.append(e.data);
    return true;
}
