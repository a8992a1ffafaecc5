#include "media/iconObject.h"

#include "core/ByteReader.h"
#include "media/MediaLog.h"

#include <QList>
#include <climits>
#include <optional>
#include <vector>

namespace {
// Widths an ICO entry is kept under, and written from, in directory order.
constexpr int kIcoSizes[] = {16, 24, 32, 48, 128, 256};
// The one size written as a PNG entry.
constexpr int kIcoPngSize = 256;
constexpr uint32_t kInfoHeaderSize = 40;
// Entries larger than this are no icon images; they are not decoded.
constexpr int kMaxIcoSide = 1024;
// What one file may have decoded in all, and how many entries of one width are
// tried when the later ones give no picture.
constexpr int64_t kMaxIcoPixels = 4 * 1024 * 1024;
constexpr int kMaxTriesPerWidth = 4;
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

// The bytes of one entry, from its offset to the end of the data. Bytes past
// the end read as zero, so a short entry decodes as far as it goes; nothing is
// copied or padded for that.
struct EntryBytes {
    const uint8_t *data;
    size_t size;
    uint8_t at(size_t i) const { return i < size ? data[i] : 0; }
    uint32_t u32le(size_t i) const { return uint32_t(at(i)) | uint32_t(at(i + 1)) << 8 | uint32_t(at(i + 2)) << 16 | uint32_t(at(i + 3)) << 24; }
    uint32_t u32be(size_t i) const { return uint32_t(at(i)) << 24 | uint32_t(at(i + 1)) << 16 | uint32_t(at(i + 2)) << 8 | uint32_t(at(i + 3)); }
    uint16_t u16le(size_t i) const { return uint16_t(at(i) | at(i + 1) << 8); }
};

struct BitmapHeader {
    int width = 0;
    int height = 0;
    int bits = 0;
};

// The info header of a bitmap entry; nothing for another header size or a
// picture that cannot be made.
std::optional<BitmapHeader> bitmapHeader(const EntryBytes &entry)
{
    if (entry.u32le(0) != kInfoHeaderSize)
        return std::nullopt;
    BitmapHeader h{int32_t(entry.u32le(4)), int32_t(entry.u32le(8)) / 2, entry.u16le(14)};
    if (h.width < 1 || h.height < 1 || h.width > kMaxIcoSide || h.height > kMaxIcoSide)
        return std::nullopt;
    return h;
}

// One bitmap entry: the info header, the palette, the colour plane and (for
// palette images) the AND mask.
PicturePtr decodeBitmapEntry(const EntryBytes &entry, const BitmapHeader &h, int colourCount)
{
    const int width = h.width, height = h.height, bits = h.bits;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    // A palette image without a colour count has its full palette; other depths have none.
    const int paletteSize = bits == 8 ? 256 : indexed ? (colourCount ? colourCount : 1 << bits) : 0;
    const size_t colourRow = size_t(rowBytes(width, bits));
    const size_t maskRow = size_t(rowBytes(width, 1));

    std::vector<QRgb> palette;
    size_t pos = kInfoHeaderSize;
    for (int i = 0; i < paletteSize; ++i, pos += 4)
        palette.push_back(qRgb(entry.at(pos + 2), entry.at(pos + 1), entry.at(pos)));

    auto picture = std::make_shared<Picture>(width, height);
    QImage &image = picture->image();
    QImage &mask = picture->mask();
    if (indexed) {
        const size_t plane = pos;
        const int perByte = 8 / bits;
        for (int row = 0; row < height; ++row) {
            auto *px = reinterpret_cast<QRgb *>(image.scanLine(height - 1 - row));
            const size_t line = plane + size_t(row) * colourRow;
            for (int x = 0; x < width; ++x) {
                const int shift = 8 - bits * (x % perByte + 1);
                const size_t index = (entry.at(line + size_t(x / perByte)) >> shift) & ((1 << bits) - 1);
                // An index past the palette is drawn black.
                px[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
            }
        }
        const size_t andMask = plane + colourRow * size_t(height);
        for (int row = 0; row < height; ++row) {
            uchar *m = mask.scanLine(height - 1 - row);
            const size_t line = andMask + size_t(row) * maskRow;
            for (int x = 0; x < width; ++x)
                if (entry.at(line + size_t(x / 8)) & (0x80 >> (x % 8)))
                    m[x] = 255;
        }
    } else if (bits == 32) {
        for (int row = 0; row < height; ++row) {
            auto *px = reinterpret_cast<QRgb *>(image.scanLine(height - 1 - row));
            uchar *m = mask.scanLine(height - 1 - row);
            for (int x = 0; x < width; ++x, pos += 4) {
                px[x] = qRgb(entry.at(pos + 2), entry.at(pos + 1), entry.at(pos));
                m[x] = uchar(255 - entry.at(pos + 3));
            }
        }
    }
    // Any other depth: the picture stays as it was made.
    return picture;
}

// One directory entry that may give a picture of a width the family keeps.
struct Candidate {
    uint32_t offset;
    uint32_t length;
    int colourCount;
    bool png;
    int width;
    int64_t pixels; // as the entry claims them
};
} // namespace

void iconObject::processICO(ByteReader &stream)
{
    Error = false;
    ErrorMessage.clear();
    const uint8_t *all = stream.data();
    const size_t size = stream.size();
    // Only entries of a kept width are decoded, and of those only the last of
    // each width (earlier ones stand in when it gives no picture): many entries
    // pointing at one large image cost no more than one.
    std::vector<Candidate> candidates;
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
            const EntryBytes entry{all + offset, size - offset};
            Candidate c{offset, length, colourCount, false, 0, 0};
            if (QByteArray::fromRawData(reinterpret_cast<const char *>(entry.data), 4) == kPngSignature) {
                // The PNG header's width and height, at 16 and 20.
                c.png = true;
                c.width = int(std::min<uint32_t>(entry.u32be(16), INT_MAX));
                c.pixels = int64_t(c.width) * entry.u32be(20);
            } else if (const auto h = bitmapHeader(entry)) {
                c.width = h->width;
                c.pixels = int64_t(h->width) * h->height;
            }
            if (keptIcoWidth(c.width))
                candidates.push_back(c);
        }
    } catch (const ByteReaderError &) {
        // A directory cut short keeps the entries read before the cut.
    }

    int64_t budget = kMaxIcoPixels;
    for (int width : kIcoSizes) {
        int tries = 0;
        for (auto it = candidates.rbegin(); it != candidates.rend() && tries < kMaxTriesPerWidth; ++it) {
            if (it->width != width)
                continue;
            ++tries;
            if (it->pixels > budget)
                continue;
            budget -= it->pixels;
            const EntryBytes entry{all + it->offset, size - it->offset};
            PicturePtr picture;
            if (it->png)
                picture = AlphaDataOpen(QByteArray(reinterpret_cast<const char *>(entry.data),
                                                   qsizetype(std::min<uint64_t>(it->length, entry.size))));
            else if (const auto h = bitmapHeader(entry))
                picture = decodeBitmapEntry(entry, *h, it->colourCount);
            if (picture && picture->width() == width) {
                StoreData(width, picture);
                break;
            }
        }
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
