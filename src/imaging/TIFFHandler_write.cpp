#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "core/SafeFile.h"
#include "imaging/EncoderSupport.h"
#include "imaging/PictureResolution.h"
#include "imaging/TIFFHandler.h"

#include <QIODevice>
#include <vector>

namespace {

enum FieldType : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;  // a SHORT sits in the first two bytes
};

bool writeAll(QIODevice &out, const QByteArray &bytes) { return out.write(bytes) == bytes.size(); }

} // namespace

QString &TIFFHandler::message()
{
    thread_local QString text;
    return text;
}

QString TIFFHandler::ErrorMessage() { return message(); }

bool TIFFHandler::writeTIFF(QIODevice &out, const Picture &picture, int photometric, bool noAlpha)
{
    if (picture.isNull()) {
        message() = QStringLiteral("There is no picture to save.");
        return false;
    }
    if (photometric != 2) {
        message() = QStringLiteral("Only RGB TIFF files can be written.");
        return false;
    }
    const QImage rgb = EncoderSupport::rgb32(picture);
    const QImage *mask = noAlpha ? nullptr : picture.maskIfAny();
    const bool alpha = !noAlpha;  // a picture without a mask is opaque: alpha 255
    const uint64_t w = uint64_t(rgb.width()), h = uint64_t(rgb.height());
    const uint32_t samples = alpha ? 4 : 3;
    const uint64_t pixelBytes = w * h * samples;
    // The directory starts on a word boundary.
    const uint64_t ifd = 8 + pixelBytes + (pixelBytes & 1);
    const uint32_t entryCount = alpha ? 15 : 14;
    const uint64_t values = ifd + 2 + 12 * entryCount + 4;
    const uint64_t total = values + 4 * samples + 16;
    if (total > 0xFFFFFFFFull) {
        message() = QStringLiteral("The picture is too large for a TIFF file.");
        return false;
    }

    ByteWriter head(ByteOrder::Big);
    head.append("MM", 2);
    head.u16(42);
    head.u32(uint32_t(ifd));
    if (!writeAll(out, head.bytes()))
        return false;

    // Colour samples as they are, with unassociated alpha (255 - mask level).
    QByteArray row(qsizetype(w * samples), Qt::Uninitialized);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        const uchar *m = mask ? mask->constScanLine(y) : nullptr;
        auto *d = reinterpret_cast<uchar *>(row.data());
        for (uint64_t x = 0; x < w; ++x) {
            *d++ = uchar(qRed(px[x]));
            *d++ = uchar(qGreen(px[x]));
            *d++ = uchar(qBlue(px[x]));
            if (alpha)
                *d++ = uchar(m ? 255 - m[x] : 255);
        }
        if (!writeAll(out, row))
            return false;
    }

    const uint32_t bitsAt = uint32_t(values), formatAt = bitsAt + 2 * samples;
    const uint32_t xResAt = formatAt + 2 * samples, yResAt = xResAt + 8;
    std::vector<Entry> entries = {
        {0x0100, kLong, 1, uint32_t(w)},
        {0x0101, kLong, 1, uint32_t(h)},
        {0x0102, kShort, samples, bitsAt},
        {0x0103, kShort, 1, 1},             // no compression
        {0x0106, kShort, 1, uint32_t(photometric)},
        {0x0111, kLong, 1, 8},              // the one strip
        {0x0112, kShort, 1, 1},             // top left
        {0x0115, kShort, 1, samples},
        {0x0116, kLong, 1, uint32_t(h)},    // rows per strip
        {0x0117, kLong, 1, uint32_t(pixelBytes)},
        {0x011A, kRational, 1, xResAt},
        {0x011B, kRational, 1, yResAt},
        {0x011C, kShort, 1, 1},             // chunky
    };
    if (alpha)
        entries.push_back({0x0152, kShort, 1, 2});  // unassociated alpha
    entries.push_back({0x0153, kShort, samples, formatAt});

    ByteWriter tail(ByteOrder::Big);
    if (pixelBytes & 1)
        tail.u8(0);
    tail.u16(uint16_t(entries.size()));
    for (const Entry &e : entries) {
        tail.u16(e.tag);
        tail.u16(e.type);
        tail.u32(e.count);
        if (e.type == kShort && e.count == 1) {
            tail.u16(uint16_t(e.value));
            tail.u16(0);
        } else {
            tail.u32(e.value);
        }
    }
    tail.u32(0);  // no next directory
    for (uint32_t i = 0; i < samples; ++i)
        tail.u16(8);
    for (uint32_t i = 0; i < samples; ++i)
        tail.u16(1);  // unsigned integers
    tail.u32(uint32_t(PictureResolution::horizontal(picture) * 1000));
    tail.u32(1000);
    tail.u32(uint32_t(PictureResolution::vertical(picture) * 1000));
    tail.u32(1000);
    return writeAll(out, tail.bytes());
}

QByteArray TIFFHandler::asTIFFData(const Picture &picture, int photometric, bool noAlpha)
{
    return EncoderSupport::toBytes([&](QIODevice &out, QString *) { return writeTIFF(out, picture, photometric, noAlpha); });
}

bool TIFFHandler::SaveAsTIFF(const QString &path, const Picture &picture, int photometric, bool noAlpha,
                             QString *error)
{
    DebugPoint dp("TIFFHandler", "SaveAsTIFF");
    message().clear();
    QString fileError;
    const bool ok = SafeFile::write(
        path, [&](QIODevice &out) { return writeTIFF(out, picture, photometric, noAlpha); }, &fileError);
    if (!ok) {
        if (message().isEmpty())
            message() = QStringLiteral("Unable to create filestream.");
        if (error)
            *error = fileError.isEmpty() ? message() : fileError;
    }
    return ok;
}
