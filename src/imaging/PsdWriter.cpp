#include "imaging/PsdWriter.h"

#include "core/ByteReader.h"
#include "imaging/EncoderSupport.h"
#include "imaging/PackBits.h"
#include "imaging/PictureResolution.h"

#include <QIODevice>
#include <vector>

namespace {

constexpr int kMaxSide = 30000;  // larger needs the big-document variant

bool writeAll(QIODevice &out, const QByteArray &bytes) { return out.write(bytes) == bytes.size(); }

} // namespace

bool PsdWriter::write(QIODevice &out, const Picture &picture, QString *error)
{
    if (!EncoderSupport::fits(picture, kMaxSide, "Photoshop", error))
        return false;
    const QImage rgb = EncoderSupport::rgb32(picture);
    const QImage *mask = picture.maskIfAny();
    const int w = rgb.width(), h = rgb.height(), channels = mask ? 4 : 3;

    ByteWriter head(ByteOrder::Big);
    head.append("8BPS", 4);
    head.u16(1);
    head.pad(6);
    head.u16(uint16_t(channels));
    head.u32(uint32_t(h));
    head.u32(uint32_t(w));
    head.u16(8);
    head.u16(3);  // RGB
    head.u32(0);  // no colour mode data
    // Image resources: only the resolution, in pixels per inch.
    head.u32(28);
    head.append("8BIM", 4);
    head.u16(0x03ED);
    head.u16(0);  // empty name, padded
    head.u32(16);
    head.u32(uint32_t(PictureResolution::horizontal(picture)) << 16);
    head.u16(1);
    head.u16(1);
    head.u32(uint32_t(PictureResolution::vertical(picture)) << 16);
    head.u16(1);
    head.u16(1);
    head.u32(0);  // no layers
    head.u16(1);  // PackBits

    // Every row of every channel packed, planar: red rows, green rows, blue rows, alpha rows.
    std::vector<uint16_t> lengths(size_t(channels) * h);
    QByteArray packed;
    std::vector<uint8_t> plane(static_cast<size_t>(w));
    for (int c = 0; c < channels; ++c) {
        for (int y = 0; y < h; ++y) {
            if (c == 3) {
                const uchar *m = mask->constScanLine(y);
                for (int x = 0; x < w; ++x)
                    plane[x] = uchar(255 - m[x]);
            } else {
                const auto *px = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
                const int shift = 16 - 8 * c;
                for (int x = 0; x < w; ++x)
                    plane[x] = uchar(px[x] >> shift);
            }
            lengths[size_t(c) * h + y] = uint16_t(PackBits::pack(plane.data(), w, packed));
        }
    }
    for (uint16_t n : lengths)
        head.u16(n);
    if (!writeAll(out, head.bytes()) || !writeAll(out, packed)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

QByteArray PsdWriter::data(const Picture &picture, QString *error)
{
    return EncoderSupport::toBytes([&](QIODevice &out, QString *e) { return write(out, picture, e); }, error);
}

bool PsdWriter::save(const QString &path, const Picture &picture, QString *error)
{
    return EncoderSupport::save(path, [&](QIODevice &out, QString *e) { return write(out, picture, e); }, error);
}
