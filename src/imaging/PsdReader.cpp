#include "imaging/PsdReader.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "imaging/PackBits.h"
#include "imaging/PictureResolution.h"
#include "imaging/SampleConversion.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Every length, count and offset comes from the file and is checked against the
// bytes that are there before it is used. The picture is allocated only once the
// merged image's rows are known to lie in the file, and packed rows at a size
// they can really unpack to, so a small file cannot claim a huge picture.

namespace {

constexpr long long kMaxPixels = 1LL << 28;  // as the TIFF reader
constexpr int kMaxChannels = 56;
constexpr uint16_t kResolutionInfo = 0x03ED;

struct ColourMode {
    uint16_t code;
    const char *name;
    int colourChannels;  // 0: not read
};
constexpr ColourMode kColourModes[] = {
    {0, "Bitmap", 0}, {1, "Grayscale", 1},    {2, "Indexed", 0}, {3, "RGB", 3},
    {4, "CMYK", 4},   {7, "Multichannel", 0}, {8, "Duotone", 0}, {9, "Lab", 0},
};

const ColourMode *colourMode(uint16_t code)
{
    for (const ColourMode &m : kColourModes)
        if (m.code == code)
            return &m;
    return nullptr;
}

// A reason to refuse the file, other than running out of bytes.
struct Refusal {
    QString reason;
};

struct Resolution {
    double horizontal = PictureResolution::kDefaultDpi, vertical = PictureResolution::kDefaultDpi;
};

// The resolution resource, in pixels per inch whatever unit it is shown in.
// Damaged resources leave the default: they are not the picture.
Resolution readResolution(ByteReader resources)
{
    Resolution out;
    try {
        while (!resources.atEnd()) {
            const QByteArray signature = resources.bytes(4);
            const uint16_t id = resources.u16();
            const uint8_t nameLength = resources.u8();
            resources.skip(nameLength + ((nameLength + 1) & 1));  // the name is padded to even
            const uint32_t length = resources.u32();
            const ByteReader block = resources.sub(resources.pos(), length);
            resources.skip(length);
            resources.skip(std::min<size_t>(length & 1, resources.remaining()));
            if (signature == "8BIM" && id == kResolutionInfo && length >= 16) {
                if (const uint32_t h = block.u32At(0); h > 0)
                    out.horizontal = h / 65536.0;
                if (const uint32_t v = block.u32At(8); v > 0)
                    out.vertical = v / 65536.0;
                break;
            }
        }
    } catch (const ByteReaderError &) {
    }
    return out;
}

class MergedImage {
public:
    explicit MergedImage(const ByteReader &r) : m_r(r) {}

    Picture decode()
    {
        readHeader();
        m_r.skip(m_r.u32());  // colour mode data
        const uint32_t resourcesLength = m_r.u32();
        const Resolution resolution = readResolution(m_r.sub(m_r.pos(), resourcesLength));
        m_r.skip(resourcesLength);
        const uint64_t layersLength = m_version == 1 ? m_r.u32() : m_r.u64();
        if (layersLength > m_r.remaining())
            throw ByteReaderError("layer section past the end");
        m_r.skip(size_t(layersLength));
        locateRows();

        Picture picture{int(m_width), int(m_height)};
        QImage *mask = m_alpha ? &picture.mask() : nullptr;
        if (picture.isNull() || (mask && mask->isNull()))
            throw std::bad_alloc();
        PictureResolution::set(picture, resolution.horizontal, resolution.vertical);
        std::vector<uint8_t> unpacked(m_compression == 1 ? m_rowLength : 0);
        std::vector<uint8_t> samples(size_t(m_used) * m_width);  // one row, channel after channel
        for (uint32_t y = 0; y < m_height; ++y) {
            for (int c = 0; c < m_used; ++c)
                readRow(c, y, unpacked, samples.data() + size_t(c) * m_width);
            composeRow(picture.image(), mask, int(y), samples.data());
        }
        return picture;
    }

private:
    void readHeader()
    {
        if (!m_r.contains(0, 4) || std::memcmp(m_r.data(), "8BPS", 4) != 0)
            throw Refusal{QStringLiteral("The file is not a Photoshop file.")};
        m_r.seek(4);
        m_version = m_r.u16();
        m_r.skip(6);
        const int channels = m_r.u16();
        m_height = m_r.u32();
        m_width = m_r.u32();
        const int depth = m_r.u16();
        const uint16_t modeCode = m_r.u16();
        if (m_version != 1 && m_version != 2)
            throw Refusal{QStringLiteral("The Photoshop file's version (%1) cannot be read.").arg(m_version)};
        if (channels < 1 || channels > kMaxChannels)
            throw Refusal{QStringLiteral("The Photoshop file's channel count (%1) is not valid.").arg(channels)};
        const uint32_t maxSide = m_version == 1 ? 30000 : 300000;
        if (m_width == 0 || m_height == 0 || m_width > maxSide || m_height > maxSide)
            throw Refusal{QStringLiteral("The Photoshop file gives an invalid image size (%1 x %2 pixels).")
                              .arg(m_width).arg(m_height)};
        if (uint64_t(m_width) * m_height > uint64_t(kMaxPixels))
            throw Refusal{QStringLiteral("The image in the Photoshop file is too large (%1 x %2 pixels).")
                              .arg(m_width).arg(m_height)};
        m_mode = colourMode(modeCode);
        if (!m_mode || m_mode->colourChannels == 0) {
            const QString name = m_mode ? QString::fromLatin1(m_mode->name) : QString::number(modeCode);
            throw Refusal{QStringLiteral("Photoshop files in %1 mode cannot be read.").arg(name)};
        }
        if (depth != 8 && depth != 16)
            throw Refusal{QStringLiteral("Photoshop files with %1 bits per channel cannot be read.").arg(depth)};
        if (channels < m_mode->colourChannels)
            throw Refusal{QStringLiteral("The Photoshop file has too few channels (%1) for %2 mode.")
                              .arg(channels).arg(QString::fromLatin1(m_mode->name))};
        m_channels = channels;
        m_alpha = channels > m_mode->colourChannels;
        m_used = m_mode->colourChannels + (m_alpha ? 1 : 0);
        m_sampleBytes = size_t(depth / 8);
        m_rowLength = m_width * m_sampleBytes;
    }

    // Finds where each channel's rows start, checking that every row the picture
    // needs lies in the file.
    void locateRows()
    {
        m_compression = m_r.u16();
        if (m_compression == 2 || m_compression == 3)
            throw Refusal{QStringLiteral("The Photoshop file's image data is ZIP-compressed, which cannot be read.")};
        if (m_compression != 0 && m_compression != 1)
            throw Refusal{QStringLiteral("The Photoshop file's image data is compressed in an unknown way (%1).")
                              .arg(m_compression)};
        m_next.resize(size_t(m_used));
        if (m_compression == 0) {
            const uint64_t plane = uint64_t(m_rowLength) * m_height;
            if (!m_r.contains(m_r.pos(), plane * uint64_t(m_used)))
                throw ByteReaderError("image data past the end");
            for (int c = 0; c < m_used; ++c)
                m_next[size_t(c)] = m_r.pos() + size_t(plane) * size_t(c);
            return;
        }
        // Every row of every channel has its packed length in one table, then the rows.
        m_countSize = m_version == 1 ? 2 : 4;
        const uint64_t tableLength = uint64_t(m_channels) * m_height * m_countSize;
        if (!m_r.contains(m_r.pos(), tableLength))
            throw ByteReaderError("row table past the end");
        m_counts = m_r.pos();
        // No packed run yields more than 128 bytes for its 2.
        const uint64_t shortestRow = 2 * ((uint64_t(m_rowLength) + 127) / 128);
        uint64_t at = m_counts + tableLength;
        for (int c = 0; c < m_used; ++c) {
            m_next[size_t(c)] = size_t(at);
            for (uint32_t y = 0; y < m_height; ++y) {
                const uint32_t n = count(c, y);
                if (n < shortestRow)
                    throw ByteReaderError("packed row too short");
                at += n;
            }
            if (at > m_r.size())
                throw ByteReaderError("packed rows past the end");
        }
    }

    uint32_t count(int channel, uint32_t y) const
    {
        const size_t at = m_counts + (size_t(channel) * m_height + y) * m_countSize;
        return m_countSize == 2 ? m_r.u16At(at) : m_r.u32At(at);
    }

    // Row y of one channel as 8-bit samples.
    void readRow(int c, uint32_t y, std::vector<uint8_t> &unpacked, uint8_t *out)
    {
        size_t &at = m_next[size_t(c)];
        const uint8_t *row;
        if (m_compression == 0) {
            row = m_r.sub(at, m_rowLength).data();
            at += m_rowLength;
        } else {
            const uint32_t n = count(c, y);
            const ByteReader packed = m_r.sub(at, n);
            at += n;
            if (!PackBits::unpack(packed.data(), n, unpacked.data(), m_rowLength))
                throw ByteReaderError("packed row does not unpack to its width");
            row = unpacked.data();
        }
        if (m_sampleBytes == 1) {
            std::memcpy(out, row, m_width);
        } else {
            for (size_t x = 0; x < m_width; ++x)
                out[x] = uint8_t(eightBitsFromSixteen((row[2 * x] << 8) | row[2 * x + 1]));
        }
    }

    void composeRow(QImage &image, QImage *mask, int y, const uint8_t *s) const
    {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const size_t w = m_width;
        switch (m_mode->colourChannels) {
        case 1:
            for (size_t x = 0; x < w; ++x)
                out[x] = qRgb(s[x], s[x], s[x]);
            break;
        case 3:
            for (size_t x = 0; x < w; ++x)
                out[x] = qRgb(s[x], s[w + x], s[2 * w + x]);
            break;
        default:
            // Inks are stored inverted: 255 is none.
            for (size_t x = 0; x < w; ++x)
                out[x] = rgbFromCmyk(255 - s[x], 255 - s[w + x], 255 - s[2 * w + x], 255 - s[3 * w + x]);
            break;
        }
        if (mask) {
            const uint8_t *alpha = s + size_t(m_mode->colourChannels) * w;
            uchar *m = mask->scanLine(y);
            for (size_t x = 0; x < w; ++x)
                m[x] = uchar(255 - alpha[x]);
        }
    }

    ByteReader m_r;
    int m_version = 0, m_channels = 0, m_used = 0, m_compression = 0;
    uint32_t m_width = 0, m_height = 0;
    const ColourMode *m_mode = nullptr;
    bool m_alpha = false;
    size_t m_sampleBytes = 1, m_rowLength = 0, m_countSize = 2, m_counts = 0;
    std::vector<size_t> m_next;  // where each used channel's next row starts
};

} // namespace

bool PsdReader::isPhotoshop(const QByteArray &head) { return head.startsWith("8BPS"); }

Picture PsdReader::open(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return read(file.readAll(), error);
}

Picture PsdReader::read(const QByteArray &data, QString *error)
{
    return read(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()), error);
}

Picture PsdReader::read(const uint8_t *data, size_t size, QString *error)
{
    DebugPoint dp("PsdReader", "read");
    QString reason;
    try {
        return MergedImage(ByteReader(data, size, ByteOrder::Big)).decode();
    } catch (const Refusal &refusal) {
        reason = refusal.reason;
    } catch (const ByteReaderError &) {
        reason = QStringLiteral("The Photoshop file is damaged.");
    } catch (const std::bad_alloc &) {
        reason = QStringLiteral("Not enough memory to decode picture");
    }
    if (error)
        *error = reason;
    return {};
}
