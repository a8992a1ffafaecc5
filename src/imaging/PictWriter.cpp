#include "imaging/PictWriter.h"

#include "core/ByteReader.h"
#include "imaging/EncoderSupport.h"
#include "imaging/PackBits.h"
#include "imaging/PictureResolution.h"

#include <algorithm>
#include <QIODevice>
#include <vector>

namespace {

constexpr int kMaxSide = 32767;   // rectangles are 16-bit
constexpr int kBandWidth = 4000;  // keeps 4 x width within the 14 bits of a row length

void rect(ByteWriter &w, int top, int left, int bottom, int right)
{
    w.u16(uint16_t(top));
    w.u16(uint16_t(left));
    w.u16(uint16_t(bottom));
    w.u16(uint16_t(right));
}

// One DirectBitsRect opcode holding columns [left, left + width) of the image.
void directBits(ByteWriter &w, const QImage &rgb, int left, int width, int dpiX, int dpiY)
{
    const int h = rgb.height();
    // Rows shorter than 8 bytes would be stored unpacked, which readers take
    // differently; a wider row stride keeps every row packed.
    const int rowBytes = std::max(width * 4, 8);
    w.u16(0x009A);
    w.u32(0x000000FF);
    w.u16(uint16_t(rowBytes | 0x8000));
    rect(w, 0, left, h, left + width);
    w.u16(0);                  // version
    w.u16(4);                  // pack type: each component packed apart
    w.u32(0);
    w.u32(uint32_t(dpiX) << 16);
    w.u32(uint32_t(dpiY) << 16);
    w.u16(16);                 // direct RGB
    w.u16(32);                 // bits per pixel
    w.u16(3);                  // components
    w.u16(8);                  // bits per component
    w.u32(0);
    w.u32(0);
    w.u32(0);
    rect(w, 0, left, h, left + width);  // source
    rect(w, 0, left, h, left + width);  // destination
    w.u16(0);                  // copy
    std::vector<uint8_t> planes(size_t(width) * 3);
    QByteArray row;
    for (int y = 0; y < h; ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(rgb.constScanLine(y)) + left;
        for (int x = 0; x < width; ++x) {
            planes[x] = uint8_t(qRed(px[x]));
            planes[width + x] = uint8_t(qGreen(px[x]));
            planes[2 * width + x] = uint8_t(qBlue(px[x]));
        }
        row.clear();
        PackBits::pack(planes.data(), qsizetype(planes.size()), row);
        if (rowBytes > 250)
            w.u16(uint16_t(row.size()));
        else
            w.u8(uint8_t(row.size()));
        w.append(row);
    }
    if (w.size() & 1)
        w.u8(0);  // opcodes start on even offsets
}

} // namespace

bool PictWriter::write(QIODevice &out, const Picture &picture, QString *error)
{
    if (!EncoderSupport::fits(picture, kMaxSide, "PICT", error))
        return false;
    const QImage rgb = EncoderSupport::rgb32(picture);
    const int w = rgb.width(), h = rgb.height();
    const int dpiX = std::clamp(PictureResolution::horizontal(picture), 1, 32767);
    const int dpiY = std::clamp(PictureResolution::vertical(picture), 1, 32767);

    ByteWriter pict(ByteOrder::Big);
    pict.pad(512);             // the file's unused header
    pict.u16(0);               // size, filled in below
    rect(pict, 0, 0, h, w);
    pict.u16(0x0011);
    pict.u16(0x02FF);          // version 2
    pict.u16(0x0C00);          // extended header
    pict.u16(0xFFFE);
    pict.u16(0);
    pict.u32(72u << 16);
    pict.u32(72u << 16);
    rect(pict, 0, 0, h, w);
    pict.u32(0);
    pict.u16(0x001E);          // default highlight
    pict.u16(0x0001);          // clip region: the frame
    pict.u16(10);
    rect(pict, 0, 0, h, w);
    for (int left = 0; left < w; left += kBandWidth)
        directBits(pict, rgb, left, std::min(kBandWidth, w - left), dpiX, dpiY);
    pict.u16(0x00FF);          // end
    pict.put16At(512, uint16_t((pict.size() - 512) & 0xFFFF));
    if (out.write(pict.bytes()) != pict.size()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

QByteArray PictWriter::data(const Picture &picture, QString *error)
{
    return EncoderSupport::toBytes([&](QIODevice &out, QString *e) { return write(out, picture, e); }, error);
}

bool PictWriter::save(const QString &path, const Picture &picture, QString *error)
{
    return EncoderSupport::save(path, [&](QIODevice &out, QString *e) { return write(out, picture, e); }, error);
}
