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

// The stride of a band's pixel map. Rows shorter than 8 bytes would be stored
// unpacked, which readers take differently; a wider stride keeps every row packed.
int rowBytesOf(int width) { return std::max(width * 4, 8); }

// Whether a band of this width reads the same by the format's rule and by
// ImageMagick 6. The format makes a row's byte count a word when rowBytes > 250;
// ImageMagick goes by the packed bytes of a row (3 x width): a word above 200,
// and under 8 the row is taken as unpacked. Widths 63 to 66 fall between the two
// rules, and widths 1 and 2 under ImageMagick's unpacked limit.
bool readersAgree(int width)
{
    const int componentBytes = width * 3;
    return componentBytes >= 8 && (rowBytesOf(width) > 250) == (componentBytes > 200);
}

// The width of the next band for `rest` columns still to write: as wide as the
// format allows, unless this band or the one after it would be read two ways;
// then the rest is halved, which lands both halves where the readers agree.
int nextBandWidth(int rest)
{
    const int band = std::min(kBandWidth, rest);
    const bool split = !readersAgree(band) || (rest > band && !readersAgree(rest - band));
    return split && readersAgree(rest / 2) ? rest / 2 : band;
}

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
    const int rowBytes = rowBytesOf(width);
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
    for (int left = 0, band = 0; left < w; left += band) {
        band = nextBandWidth(w - left);
        directBits(pict, rgb, left, band, dpiX, dpiY);
    }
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
