#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "imaging/SampleConversion.h"
#include "imaging/JpegCodec.h"
#include "imaging/PictureDrawing.h"
#include "imaging/PictureResolution.h"
#include "imaging/TIFFHandler.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <vector>

// Every offset, count and size below comes from the file and is checked against
// the data before it is used; nothing is allocated by what the file claims
// beyond the image itself, whose area is capped and bounded by the data.

namespace {

constexpr long long kMaxPixels = 1LL << 28;
// An uncompressed image holds at least one byte per pixel; a file may be cut
// short, but not to a sliver of what it claims.
constexpr long long kRawPixelsPerByte = 4;
constexpr long long kSmallImagePixels = 1LL << 20;
constexpr size_t kMaxBlocks = size_t(1) << 22;
constexpr int kMaxSubIfdMoves = 4;
constexpr long long kMaxTileSide = 65536;

enum Tag : uint16_t {
    NewSubfileType = 0x00FE,
    ImageWidth = 0x0100,
    ImageLength = 0x0101,
    BitsPerSample = 0x0102,
    Compression = 0x0103,
    Photometric = 0x0106,
    StripOffsets = 0x0111,
    SamplesPerPixel = 0x0115,
    RowsPerStrip = 0x0116,
    StripByteCounts = 0x0117,
    XResolution = 0x011A,
    YResolution = 0x011B,
    PlanarConfiguration = 0x011C,
    TileWidth = 0x0142,
    TileLength = 0x0143,
    TileOffsets = 0x0144,
    TileByteCounts = 0x0145,
    SubIFDs = 0x014A,
    ExtraSamples = 0x0152,
    JPEGTables = 0x015B,
    JPEGInterchangeFormat = 0x0201,
    JPEGInterchangeFormatLength = 0x0202,
};

// Bytes per value of each field type; 0 for the types the walk stops at.
int typeSize(uint16_t type)
{
    static constexpr int kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

struct Fields {
    long long width = 0, height = 0;
    long long bitsPerSample = 1, compression = 1, photometric = 0, samplesPerPixel = 1;
    long long xResolution = 72, yResolution = 72;
    long long newSubfileType = 0, extraSamples = 0, planar = 1;
    long long rowsPerStrip = 0, tileWidth = 0, tileLength = 0;
    bool tiled = false;
    std::vector<uint64_t> offsets, counts;
    long long jpegOffset = -1, jpegLength = -1;
    QByteArray jpegTables;
};

long long whole(double v) { return (v >= -1e15 && v <= 1e15) ? (long long)v : 0; }

class DirectoryWalker {
public:
    DirectoryWalker(const ByteReader &r, Fields &f) : m_r(r), m_f(f) {}
    QString failure;

    void walk(uint64_t offset)
    {
        m_visited.insert(offset);
        const uint16_t n = m_r.u16At(size_t(offset));
        bool reducedHere = false;
        for (uint32_t i = 0; i < n && !m_stopped && failure.isEmpty(); ++i) {
            const uint64_t at = offset + 2 + 12ull * i;
            if (!m_r.contains(at, 12))
                return;  // a directory cut short: keep what was read
            const uint16_t tag = m_r.u16At(size_t(at)), type = m_r.u16At(size_t(at + 2));
            const uint32_t count = m_r.u32At(size_t(at + 4));
            const int size = typeSize(type);
            if (size == 0) {
                if (count >= 1)
                    m_stopped = true;
                continue;
            }
            if (count == 0)
                continue;
            const uint64_t total = uint64_t(count) * size;
            const uint64_t where = total > 4 ? m_r.u32At(size_t(at + 8)) : at + 8;
            if (!m_r.contains(where, total))
                continue;  // values outside the file
            if (tag == NewSubfileType)
                reducedHere = value(type, where, 0) == 1;
            if (tag == SubIFDs && reducedHere) {
                const uint64_t sub = uint64_t(value(type, where, 0));
                if (m_r.contains(sub, 2) && !m_visited.count(sub) && m_moves < kMaxSubIfdMoves) {
                    ++m_moves;
                    m_f.offsets.clear();
                    m_f.counts.clear();
                    walk(sub);
                    return;
                }
                continue;
            }
            keep(tag, type, count, where);
        }
    }

private:
    double value(uint16_t type, uint64_t where, uint32_t index) const
    {
        const size_t at = size_t(where + uint64_t(index) * typeSize(type));
        switch (type) {
        case 1: case 7: return m_r.u8At(at);
        case 3: return m_r.u16At(at);
        case 4: return m_r.u32At(at);
        case 6: return int8_t(m_r.u8At(at));
        case 8: return int16_t(m_r.u16At(at));
        case 9: return int32_t(m_r.u32At(at));
        case 11: {
            const uint32_t bits = m_r.u32At(at);
            float f;
            std::memcpy(&f, &bits, 4);
            return std::isfinite(f) ? f : 0.0;
        }
        case 5: {
            const uint32_t den = m_r.u32At(at + 4);
            return den ? double(m_r.u32At(at)) / den : 0.0;
        }
        case 10: {
            const int32_t den = int32_t(m_r.u32At(at + 4));
            return den ? double(int32_t(m_r.u32At(at))) / den : 0.0;
        }
        default: return 0;  // text is not a number
        }
    }

    void appendAll(std::vector<uint64_t> &list, uint16_t type, uint32_t count, uint64_t where)
    {
        if (list.size() + count > kMaxBlocks) {
            failure = QStringLiteral("The TIFF file lists more image blocks than can be read.");
            return;
        }
        for (uint32_t j = 0; j < count; ++j)
            list.push_back(uint64_t(std::max(0LL, whole(value(type, where, j)))));
    }

    void keep(uint16_t tag, uint16_t type, uint32_t count, uint64_t where)
    {
        if (type == 2)
            return;
        auto first = [&] { return whole(value(type, where, 0)); };
        switch (tag) {
        case ImageWidth: m_f.width = first(); break;
        case ImageLength: m_f.height = first(); break;
        case BitsPerSample: m_f.bitsPerSample = first(); break;
        case Compression: m_f.compression = first(); break;
        case Photometric: m_f.photometric = first(); break;
        case SamplesPerPixel: m_f.samplesPerPixel = first(); break;
        case RowsPerStrip: m_f.rowsPerStrip = first(); break;
        case PlanarConfiguration: m_f.planar = first(); break;
        case XResolution: m_f.xResolution = first(); break;
        case YResolution: m_f.yResolution = first(); break;
        case NewSubfileType: m_f.newSubfileType = first(); break;
        case ExtraSamples: m_f.extraSamples = first(); break;
        case TileWidth: m_f.tileWidth = first(); break;
        case TileLength: m_f.tileLength = first(); break;
        case JPEGInterchangeFormat: m_f.jpegOffset = first(); break;
        case JPEGInterchangeFormatLength: m_f.jpegLength = first(); break;
        case StripOffsets: appendAll(m_f.offsets, type, count, where); break;
        case StripByteCounts: appendAll(m_f.counts, type, count, where); break;
        case TileOffsets:
            m_f.tiled = true;
            appendAll(m_f.offsets, type, count, where);
            break;
        case TileByteCounts: appendAll(m_f.counts, type, count, where); break;
        case JPEGTables:
            if (type == 7 || type == 1)
                m_f.jpegTables = QByteArray(reinterpret_cast<const char *>(m_r.data() + where), qsizetype(count));
            break;
        default: break;
        }
    }

    const ByteReader &m_r;
    Fields &m_f;
    std::set<uint64_t> m_visited;
    int m_moves = 0;
    bool m_stopped = false;
};

enum class Layout { None, LinearRaw, Grey, GreyInverted, RgbAlpha, Rgb, Cmyk, CmykAlpha, Rgb16 };

Layout layoutOf(const Fields &f)
{
    const long long spp = f.samplesPerPixel, bps = f.bitsPerSample, pi = f.photometric;
    const bool alpha = f.extraSamples == 1 || f.extraSamples == 2;
    if (spp > 1 && f.planar == 2)
        return Layout::None;  // separate planes
    if (spp == 3 && pi == 34892)
        return bps == 8 ? Layout::LinearRaw : Layout::None;
    if (spp == 1 && bps == 8 && pi == 1)
        return Layout::Grey;
    if (spp == 1 && bps == 8 && pi == 0)
        return Layout::GreyInverted;
    if (bps == 8 && pi == 2 && spp == 4 && alpha)
        return Layout::RgbAlpha;
    if (bps == 8 && pi == 2 && spp >= 3 && spp <= 16)
        return Layout::Rgb;
    if (bps == 8 && pi == 5 && spp == 4)
        return Layout::Cmyk;
    if (bps == 8 && pi == 5 && spp == 5)
        return Layout::CmykAlpha;
    if (bps == 16 && pi == 2 && spp == 3)
        return Layout::Rgb16;
    return Layout::None;
}

int bytesPerPixel(Layout layout, const Fields &f)
{
    switch (layout) {
    case Layout::Grey: case Layout::GreyInverted: return 1;
    case Layout::LinearRaw: return 3;
    case Layout::RgbAlpha: case Layout::Cmyk: return 4;
    case Layout::Rgb: return int(f.samplesPerPixel);
    case Layout::CmykAlpha: return 5;
    case Layout::Rgb16: return 6;
    case Layout::None: break;
    }
    return 0;
}

QRgb fromCmyk(const uint8_t *s) { return rgbFromCmyk(s[0], s[1], s[2], s[3]); }

// Decodes n pixels of one layout from `s` into a row of colours and of the mask.
void decodeRun(Layout layout, int bpp, bool bigEndian, const uint8_t *s, int n, QRgb *out, uchar *mask)
{
    switch (layout) {
    case Layout::Grey:
        for (int i = 0; i < n; ++i)
            out[i] = qRgb(s[i], s[i], s[i]);
        break;
    case Layout::GreyInverted:
        for (int i = 0; i < n; ++i)
            out[i] = qRgb(255 - s[i], 255 - s[i], 255 - s[i]);
        break;
    case Layout::LinearRaw:
    case Layout::Rgb:
        for (int i = 0; i < n; ++i, s += bpp)
            out[i] = qRgb(s[0], s[1], s[2]);
        break;
    case Layout::RgbAlpha:
        for (int i = 0; i < n; ++i, s += 4) {
            out[i] = qRgb(s[0], s[1], s[2]);
            if (mask)
                mask[i] = uchar(255 - s[3]);
        }
        break;
    case Layout::Cmyk:
        for (int i = 0; i < n; ++i, s += 4)
            out[i] = fromCmyk(s);
        break;
    case Layout::CmykAlpha:
        for (int i = 0; i < n; ++i, s += 5) {
            out[i] = fromCmyk(s);
            if (mask)
                mask[i] = uchar(255 - s[4]);
        }
        break;
    case Layout::Rgb16:
        for (int i = 0; i < n; ++i, s += 6) {
            int c[3];
            for (int k = 0; k < 3; ++k) {
                const int v = bigEndian ? (s[2 * k] << 8) | s[2 * k + 1] : (s[2 * k + 1] << 8) | s[2 * k];
                c[k] = eightBitsFromSixteen(v);
            }
            out[i] = qRgb(c[0], c[1], c[2]);
        }
        break;
    case Layout::None: break;
    }
}

QString notEnoughData(uint64_t expected, uint64_t remaining, uint64_t offset, size_t block)
{
    return QStringLiteral("Not Enough Data, expecting %1 but there is only %2 from %3 (Strip %4)")
        .arg(expected).arg(remaining).arg(offset).arg(block + 1);
}

class Decoder {
public:
    Decoder(const ByteReader &r, Fields &f, QString &message) : m_r(r), m_f(f), m_message(message) {}

    Picture uncompressed()
    {
        const Layout layout = layoutOf(m_f);
        if (layout == Layout::None) {
            m_message = QStringLiteral("The TIFFHandler is unable to decode this kind of image (photometric %1, "
                                       "%2 bits per sample, %3 samples per pixel%4).")
                            .arg(m_f.photometric).arg(m_f.bitsPerSample).arg(m_f.samplesPerPixel)
                            .arg(m_f.planar == 2 ? QStringLiteral(", separate planes") : QString());
            return {};
        }
        if (m_f.width * m_f.height > std::max(kSmallImagePixels, (long long)m_r.size() * kRawPixelsPerByte)) {
            m_message = QStringLiteral("The image size in the TIFF file is far larger than its data.");
            return {};
        }
        if (m_f.offsets.empty()) {
            m_message = QStringLiteral("The TIFF file holds no image data.");
            return {};
        }
        if (!tileSizeReadable())
            return {};
        m_layout = layout;
        m_bpp = bytesPerPixel(layout, m_f);
        if (!makePicture())
            return {};
        const bool alpha = m_f.extraSamples == 1 || m_f.extraSamples == 2;
        m_mask = alpha ? &m_picture.mask() : nullptr;
        if (m_f.tiled)
            tiles();
        else
            strips();
        return m_picture;
    }

    Picture jpeg()
    {
        if (m_f.jpegOffset >= 0 && m_f.jpegLength > 0 && m_r.contains(uint64_t(m_f.jpegOffset), uint64_t(m_f.jpegLength))) {
            // Old-style: one whole JPEG stream.
            Picture p = JpegImporter::OpenFromTiffData(m_r.data() + m_f.jpegOffset, size_t(m_f.jpegLength),
                                                       int(m_f.photometric), &m_jpegError);
            if (p.isNull())
                return jpegFailed();
            setResolution(p);
            return p;
        }
        if (m_f.offsets.empty())
            return jpegFailed();
        if (!tileSizeReadable())
            return {};
        const bool tiled = m_f.tiled;
        const long long stripRows = m_f.rowsPerStrip > 0 ? std::min(m_f.rowsPerStrip, m_f.height) : m_f.height;
        const long long across = tiled ? (m_f.width + m_f.tileWidth - 1) / m_f.tileWidth : 1;
        for (size_t i = 0; i < m_f.offsets.size(); ++i) {
            const uint64_t offset = m_f.offsets[i];
            const uint64_t count = i < m_f.counts.size() ? m_f.counts[i] : 0;
            if (!m_r.contains(offset, count) || count == 0)
                return jpegFailed();
            const QByteArray &stream = streamFor(offset, count);
            Picture block = JpegImporter::OpenFromTiffData(reinterpret_cast<const uint8_t *>(stream.constData()),
                                                           size_t(stream.size()), int(m_f.photometric), &m_jpegError);
            if (block.isNull())
                return jpegFailed();
            const long long x = tiled ? (long long)(i % across) * m_f.tileWidth : 0;
            const long long y = tiled ? (long long)(i / across) * m_f.tileLength : (long long)i * stripRows;
            if (y >= m_f.height)
                break;
            if (m_f.offsets.size() == 1 && block.width() == m_f.width && block.height() == m_f.height) {
                setResolution(block);
                return block;  // the common single-strip case needs no copy
            }
            if (m_picture.isNull() && !makePicture())
                return {};
            PictureDrawing::draw(m_picture.image(), block.image(), nullptr, int(x), int(y));
        }
        return m_picture;
    }

private:
    bool tileSizeReadable()
    {
        if (!m_f.tiled || (m_f.tileWidth > 0 && m_f.tileLength > 0 && m_f.tileWidth <= kMaxTileSide
                           && m_f.tileLength <= kMaxTileSide))
            return true;
        m_message = QStringLiteral("The tile size in the TIFF file (%1 x %2) cannot be read.")
                        .arg(m_f.tileWidth).arg(m_f.tileLength);
        return false;
    }

    bool makePicture()
    {
        try {
            m_picture = Picture(int(m_f.width), int(m_f.height));
        } catch (const std::bad_alloc &) {
            m_picture = Picture();
        }
        if (m_picture.isNull()) {
            m_message = QStringLiteral("Damn... Not enough memory to create the picture object to draw into!");
            return false;
        }
        setResolution(m_picture);
        return true;
    }

    void setResolution(Picture &p) const
    {
        PictureResolution::set(p, m_f.xResolution > 0 ? double(m_f.xResolution) : 72.0,
                               m_f.yResolution > 0 ? double(m_f.yResolution) : 72.0);
    }

    Picture jpegFailed()
    {
        m_message = QStringLiteral("An error occured while reading the embedded JPEG image");
        return {};
    }

    // A block's JPEG stream, completed by the shared tables when the file has them.
    const QByteArray &streamFor(uint64_t offset, uint64_t count)
    {
        const char *block = reinterpret_cast<const char *>(m_r.data() + offset);
        QByteArray tables = m_f.jpegTables;
        if (tables.size() >= 4 && count >= 2 && uchar(block[0]) == 0xFF && uchar(block[1]) == 0xD8) {
            if (uchar(tables[tables.size() - 2]) == 0xFF && uchar(tables[tables.size() - 1]) == 0xD9)
                tables.chop(2);
            m_stream = tables + QByteArray(block + 2, qsizetype(count - 2));
        } else {
            m_stream = QByteArray(block, qsizetype(count));
        }
        return m_stream;
    }

    void strips()
    {
        std::vector<uint64_t> &counts = m_f.counts;
        const size_t k = m_f.offsets.size();
        counts.resize(k, 0);
        // The byte counts are made to add up to what the dimensions call for.
        long long sum = 0;
        for (size_t i = 0; i < k; ++i)
            sum += (long long)std::min<uint64_t>(counts[i], uint64_t(1) << 40);
        const long long expected = (long long)(double(m_f.width) * m_f.height * (m_f.bitsPerSample / 8.0) * m_f.samplesPerPixel);
        counts[k - 1] = uint64_t(std::max(0LL, (long long)counts[k - 1] + expected - sum));

        const long long total = m_f.width * m_f.height;
        const int w = int(m_f.width);
        long long cursor = 0;
        const bool big = m_r.order() == ByteOrder::Big;
        for (size_t i = 0; i < k && cursor < total; ++i) {
            const uint64_t offset = m_f.offsets[i], count = counts[i];
            const uint64_t remaining = offset < m_r.size() ? m_r.size() - offset : 0;
            if (remaining < count) {
                m_message = notEnoughData(count, remaining, offset, i);
                return;
            }
            long long pixels = (long long)(count / m_bpp);
            const uint8_t *s = m_r.data() + offset;
            while (pixels > 0 && cursor < total) {
                const int x = int(cursor % w), y = int(cursor / w);
                const int n = int(std::min<long long>(pixels, w - x));
                decodeRun(m_layout, m_bpp, big, s, n, reinterpret_cast<QRgb *>(m_picture.image().scanLine(y)) + x,
                          m_mask ? m_mask->scanLine(y) + x : nullptr);
                s += size_t(n) * m_bpp;
                cursor += n;
                pixels -= n;
            }
        }
    }

    void tiles()
    {
        const long long tw = m_f.tileWidth, th = m_f.tileLength;
        const long long across = (m_f.width + tw - 1) / tw, down = (m_f.height + th - 1) / th;
        const uint64_t need = uint64_t(tw) * uint64_t(th) * uint64_t(m_bpp);
        const bool big = m_r.order() == ByteOrder::Big;
        for (size_t i = 0; i < m_f.offsets.size() && (long long)i < across * down; ++i) {
            const uint64_t offset = m_f.offsets[i];
            const uint64_t remaining = offset < m_r.size() ? m_r.size() - offset : 0;
            if (remaining < need) {
                m_message = notEnoughData(need, remaining, offset, i);
                return;
            }
            const long long x0 = (long long)(i % across) * tw, y0 = (long long)(i / across) * th;
            const int n = int(std::min(tw, m_f.width - x0));
            for (long long row = 0; row < th && y0 + row < m_f.height; ++row) {
                const int y = int(y0 + row);
                decodeRun(m_layout, m_bpp, big, m_r.data() + offset + uint64_t(row) * tw * m_bpp, n,
                          reinterpret_cast<QRgb *>(m_picture.image().scanLine(y)) + x0,
                          m_mask ? m_mask->scanLine(y) + x0 : nullptr);
            }
        }
    }

    const ByteReader &m_r;
    Fields &m_f;
    QString &m_message;
    Picture m_picture;
    QImage *m_mask = nullptr;
    Layout m_layout = Layout::None;
    int m_bpp = 0;
    QByteArray m_stream;
    QString m_jpegError;
};

} // namespace

Picture TIFFHandler::OpenAsTIFF(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return TIFFDataToPicture(file.readAll());
}

Picture TIFFHandler::TIFFDataToPicture(const QByteArray &data)
{
    DebugPoint dp("TIFFHandler", "TIFFDataToPicture");
    QString &msg = message();
    msg.clear();
    try {
        if (data.size() < 2 || !((data[0] == 'M' && data[1] == 'M') || (data[0] == 'I' && data[1] == 'I')))
            return {};
        ByteReader r(data, data[0] == 'M' ? ByteOrder::Big : ByteOrder::Little);
        if (!r.contains(0, 8) || r.u16At(2) != 42) {
            msg = QStringLiteral("Not a valid tiff file");
            return {};
        }
        const uint32_t first = r.u32At(4);
        if (!r.contains(first, 2)) {
            msg = QStringLiteral("The image file directory lies outside the TIFF file.");
            return {};
        }
        Fields f;
        DirectoryWalker walker(r, f);
        walker.walk(first);
        if (!walker.failure.isEmpty()) {
            msg = walker.failure;
            return {};
        }
        if (f.width <= 0 || f.height <= 0) {
            msg = QStringLiteral("The TIFF file does not give the image's size.");
            return {};
        }
        if (f.width > INT32_MAX || f.height > INT32_MAX || f.width * f.height > kMaxPixels) {
            msg = QStringLiteral("The image in the TIFF file is too large (%1 x %2 pixels).").arg(f.width).arg(f.height);
            return {};
        }
        Decoder decoder(r, f, msg);
        if (f.compression == 6 || f.compression == 7)
            return decoder.jpeg();
        if (f.compression == 1)
            return decoder.uncompressed();
        msg = QStringLiteral("This image is compressed and currently The TIFFHandler is unable to decompress it.");
        return {};
    } catch (const ByteReaderError &) {
        msg = QStringLiteral("The TIFF file is damaged.");
    } catch (const std::bad_alloc &) {
        msg = QStringLiteral("Not enough memory to decode picture");
    }
    return {};
}
