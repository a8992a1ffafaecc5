/*
 * Reads and writes icns icon files and dispatches ICO reading. OpenAsIcon loads bytes from a file
 * or a buffer, clears or sets Error and ErrorMessage, resets the family and picks readICNS or
 * processICO by the first four bytes. readICNS walks type/length elements and hands those listed
 * in kIcnsElements to StoreData. read32BitIcon and read8bitMask decode element payloads into
 * Pictures. SaveAsIcon settles the format and extension, then has writeICNS or writeICO build
 * every byte in memory after checking stored sizes. It writes the result through SafeFile.
 */
#include "media/iconObject.h"

#include "core/ByteReader.h"
#include "core/SafeFile.h"
#include "media/MediaLog.h"

#include <QFile>

namespace {
// Element types of an icns file that become element records.
struct IcnsElement {
    // Four-character element type, matched without regard to case.
    const char *type;
    // Side in pixels the element is stored under.
    int size;
    int depth;
    // Kind passed to StoreData, telling compressed, 32-bit colour and 8-bit mask data apart.
    int kind;
};
// Several types share one size with different kinds; for example ic07, it32 and t8mk are all
// stored under 128.
constexpr IcnsElement kIcnsElements[] = {
    {"ic09", 512, 32, iconObject::kKindCompressed}, {"ic08", 256, 32, iconObject::kKindCompressed},
    {"ic07", 128, 32, iconObject::kKindCompressed}, {"ic06", 48, 32, iconObject::kKindCompressed},
    {"ic05", 32, 32, iconObject::kKindCompressed},  {"ic04", 16, 32, iconObject::kKindCompressed},
    {"it32", 128, 32, iconObject::kKindColour32},   {"t8mk", 128, 8, iconObject::kKindMask8},
    {"ih32", 48, 32, iconObject::kKindColour32},    {"h8mk", 48, 8, iconObject::kKindMask8},
    {"il32", 32, 32, iconObject::kKindColour32},    {"l8mk", 32, 8, iconObject::kKindMask8},
    {"is32", 16, 32, iconObject::kKindColour32},    {"s8mk", 16, 8, iconObject::kKindMask8},
};

// Linear search, so 'IC08' still finds ic08; unknown types give null and are skipped by the
// reader.
const IcnsElement *findElement(const QByteArray &type)
{
    for (const IcnsElement &e : kIcnsElements)
        if (type.compare(e.type, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// The image elements the icns writer makes, in file order: size, type, coding
// (0 literal run-length rows, else a codec), the mask element that follows it,
// and the formats that write it.
struct IcnsWrite {
    int size;
    const char *type;
    int coding;
    // Null for elements written without a separate mask element.
    const char *maskType;
    bool inFull;        // FileFormat 1
    bool inCompressed;  // FileFormat 3
};
// A full write gives ic09, ic08, it32+t8mk, ih32+h8mk, il32+l8mk and is32+s8mk. A compressed write
// gives only ic09 and ic07, both JPEG 2000.
constexpr IcnsWrite kIcnsWrites[] = {
    {512, "ic09", iconObject::kCodecJPEG2000, nullptr, true, true},
    {256, "ic08", iconObject::kCodecJPEG2000, nullptr, true, false},
    {128, "it32", 0, "t8mk", true, false},
    {128, "ic07", iconObject::kCodecJPEG2000, nullptr, false, true},
    {48, "ih32", 0, "h8mk", true, false},
    {32, "il32", 0, "l8mk", true, false},
    {16, "is32", 0, "s8mk", true, false},
};

// Compared with an element's first big-endian word to recognise JPEG 2000 data.
constexpr uint32_t kJpeg2000Signature = 12;
const QByteArray kPngSignature("\x89PNG", 4);
const QByteArray kIcoMagic("\x00\x00\x01\x00", 4);
// Icon files are small; a larger file is no icon and is not read into memory.
constexpr qint64 kMaxIconFile = 64ll * 1024 * 1024;
} // namespace

void iconObject::OpenAsIcon(const FolderItem &file, const QByteArray *data)
{
    // Cleared first so a successful open never keeps an earlier message.
    Error = false;
    ErrorMessage.clear();
    QByteArray bytes;
    bool haveSource = false;
    // A buffer is used only when no file is given; a given file wins even if data is also passed.
    if (file.isNull() && data) {
        bytes = *data;
        haveSource = true;
    } else if (!file.isNull()) {
        QFile in(file.absolutePath());
        if (in.open(QIODevice::ReadOnly)) {
            haveSource = true;
            // Reading one byte past the limit lets the size check below tell an oversized file
            // from one exactly at the limit; an oversized file is reported as an unknown format.
            bytes = in.read(kMaxIconFile + 1);
        }
    }
    // Failing to open returns before Reset, so the previous family stays.
    if (!haveSource) {
        Error = true;
        ErrorMessage = QStringLiteral("Unable to open the file");
        return;
    }

    // Reset comes before format detection, so an unrecognised file leaves the family empty.
    Reset();
    const QByteArray magic = bytes.left(4);
    if (bytes.size() <= kMaxIconFile && magic.size() == 4 && magic.compare("icns", Qt::CaseInsensitive) == 0) {
        FileFormat = kFormatICNS;
        ByteReader stream(bytes, ByteOrder::Big);
        readICNS(stream);
    } else if (bytes.size() <= kMaxIconFile && magic == kIcoMagic) {
        FileFormat = kFormatICO;
        ByteReader stream(bytes, ByteOrder::Little);
        // Past the magic; processICO seeks back to 0 for its own header.
        stream.seek(4);
        processICO(stream);
    } else {
        Error = true;
        ErrorMessage = QStringLiteral("Don't understand the format of this file.");
        FileFormat = kFormatNone;
    }
}

void iconObject::readICNS(ByteReader &stream)
{
    // Fewer than 8 bytes: nothing is stored and no error is set.
    if (!stream.has(8))
        return;
    // Read unsigned: a total past the data ends the reading at the end of the data.
    const int64_t total = stream.u32At(4);
    stream.seek(8);
    // Each element is a 4-byte type and a big-endian length that counts those 8 header bytes.
    while (int64_t(stream.pos()) < total && !stream.atEnd()) {
        const size_t start = stream.pos();
        if (!stream.has(8))
            break;
        const QByteArray type = stream.bytes(4);
        // Example: a length field of 1032 gives 1024 payload bytes. Length fields with the top bit
        // set read negative and stop the loop.
        const int64_t length = int64_t(stream.i32()) - 8;
        // A damaged element ends the reading; what came before it stays.
        if (length < 1 || uint64_t(length) > stream.remaining())
            break;
        const QByteArray data = stream.bytes(size_t(length));
        // Unknown element types are not stored but are still stepped over.
        if (const IcnsElement *e = findElement(type))
            StoreData(e->size, kFormatICNS, e->depth, e->kind, data);
        // Seeking from the element start keeps the next element at start + 8 + length.
        stream.seek(start + 8 + size_t(length));
    }
}

PicturePtr iconObject::read32BitIcon(const ByteReader &data, int size)
{
    const size_t length = data.size();
    const QByteArray head = QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(std::min<size_t>(length, 4)));
    // Payloads starting with the JPEG 2000 word or the PNG signature go to AlphaDataOpen, shrunk
    // to size if larger.
    if ((length >= 4 && data.u32At(0) == kJpeg2000Signature) || head == kPngSignature)
        return AlphaDataOpen(QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(length)), size);

    const size_t pixels = size_t(size) * size_t(size);
    auto picture = std::make_shared<Picture>(size, size);
    QImage &image = picture->image();
    const uint8_t *bytes = data.data();

    // Integer division, so 4×pixels up to 5×pixels−1 bytes counts as raw; for example a 16×16
    // element with 1024 bytes.
    if (length / pixels == 4) {
        // Raw: alpha, red, green, blue per pixel.
        QImage &mask = picture->mask();
        for (int y = 0; y < size; ++y) {
            auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
            uchar *m = mask.scanLine(y);
            for (int x = 0; x < size; ++x) {
                const uint8_t *p = bytes + 4 * (size_t(y) * size + x);
                px[x] = qRgb(p[1], p[2], p[3]);
                // Alpha goes into the mask as transparency, 255 minus alpha.
                m[x] = uchar(255 - p[0]);
            }
        }
        return picture;
    }

    // Run-length planes of red, green and blue; four leading zero bytes are skipped.
    size_t pos = (length >= 4 && data.u32At(0) == 0) ? 4 : 0;
    static constexpr int kShift[3] = {16, 8, 0};
    for (int plane = 0; plane < 3; ++plane) {
        size_t n = 0;
        // Masks out only this plane's byte, so channels written by earlier planes survive.
        const QRgb keep = ~(QRgb(0xFF) << kShift[plane]);
        auto set = [&](uint8_t value) {
            // Values past the plane's pixel count are counted but dropped, so a long run neither
            // writes outside the image nor spills into the next plane.
            if (n < pixels) {
                QRgb &px = reinterpret_cast<QRgb *>(image.scanLine(int(n / size)))[n % size];
                px = (px & keep) | (QRgb(value) << kShift[plane]);
            }
            ++n;
        };
        while (n < pixels && pos < length) {
            const uint8_t header = bytes[pos++];
            // Below 0x80 is a literal run of header+1 bytes; for example 0x7F copies 128 bytes.
            if (header < 0x80) {
                for (int i = 0; i <= header && pos < length; ++i)
                    set(bytes[pos++]);
            } else if (pos < length) {
                const uint8_t value = bytes[pos++];
                for (int i = 0; i < header - 125; ++i)
                    set(value);
            }
        }
    }
    // When data runs short, the remaining pixels stay as the Picture was created.
    return picture;
}

PicturePtr iconObject::read8bitMask(const ByteReader &data, int size)
{
    auto levels = std::make_shared<Picture>(size, size);
    QImage &image = levels->image();
    // Extra bytes are ignored, and missing ones leave pixels untouched.
    const size_t count = std::min(data.size(), size_t(size) * size_t(size));
    for (size_t i = 0; i < count; ++i) {
        // An opaque byte 255 becomes grey level 0, matching the mask convention where 0 is opaque.
        const int level = 255 - data.data()[i];
        reinterpret_cast<QRgb *>(image.scanLine(int(i / size)))[i % size] = qRgb(level, level, level);
    }
    return levels;
}

bool iconObject::checkElementSize(const PicturePtr &picture, int size)
{
    // A missing picture passes; only a stored picture of other dimensions fails, e.g. 'The
    // 128-pixel image is 120 x 128 pixels'.
    if (!picture || (picture->width() == size && picture->height() == size))
        return true;
    Error = true;
    ErrorMessage = QStringLiteral("The %1-pixel image is %2 x %3 pixels; it cannot be saved as a %1-pixel icon.")
                       .arg(size)
                       .arg(picture->width())
                       .arg(picture->height());
    return false;
}

void iconObject::SaveAsIcon(const FolderItem &file, int format)
{
    // kFormatNone keeps the current FileFormat.
    if (format != kFormatNone)
        FileFormat = format;
    if (FileFormat != kFormatICNS && FileFormat != kFormatICO && FileFormat != kFormatICNSCompressed) {
        Error = true;
        ErrorMessage = QStringLiteral("Cannot save a file in an unknown format");
        return;
    }
    if (file.isNull()) {
        Error = true;
        ErrorMessage = QStringLiteral("Unable to create the output stream");
        return;
    }

    QString name = file.name();
    // Only ICNS and ICO get an extension added; the compressed ICNS format keeps the name as
    // given.
    if (FileFormat == kFormatICNS && !name.endsWith(QLatin1String(".icns"), Qt::CaseInsensitive))
        name += QLatin1String(".icns");
    else if (FileFormat == kFormatICO && !name.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive))
        name += QLatin1String(".ico");
    // A sibling in the same folder: 'App' saved as ICNS becomes 'App.icns' beside it.
    const FolderItem target = file.parent().child(name);

    ByteWriter out(FileFormat == kFormatICO ? ByteOrder::Little : ByteOrder::Big);
    // Building fails only on a wrongly sized stored image, with Error already set by
    // checkElementSize; nothing is written then.
    const bool built = FileFormat == kFormatICO ? writeICO(out) : writeICNS(out, FileFormat);
    if (!built)
        return;

    // Read before writing, since the file exists afterwards either way.
    const bool existed = !target.isNull() && target.exists();
    if (target.isNull() || !SafeFile::writeBytes(target.absolutePath(), out.bytes())) {
        Error = true;
        ErrorMessage = QStringLiteral("Unable to create the output stream");
        return;
    }
    // Only a newly created file gets a Mac type; an existing file keeps its own.
    if (!existed) {
        FolderItem written = target;
        written.setMacType(QStringLiteral("????"));
    }
}

bool iconObject::writeICNS(ByteWriter &out, int format)
{
    const bool full = format == kFormatICNS;
    // All sizes are checked before any byte is appended, so a bad size leaves out untouched.
    for (const IcnsWrite &w : kIcnsWrites)
        if ((full ? w.inFull : w.inCompressed) && !checkElementSize(RetrieveData(w.size), w.size))
            return false;

    out.append("icns", 4);
    // Placeholder for the total length, patched once every element is appended.
    out.u32(0);
    for (const IcnsWrite &w : kIcnsWrites) {
        if (!(full ? w.inFull : w.inCompressed))
            continue;
        const PicturePtr picture = RetrieveData(w.size);
        // Sizes the family lacks are left out.
        if (!picture)
            continue;
        // A mask follows its colour element only when that element was written.
        if (write32BitICNSicon(*picture, out, w.type, w.coding) && w.maskType)
            write8BitICNSmask(*picture, out, w.maskType);
    }
    // Total file length, including the 8-byte file header.
    out.put32At(4, uint32_t(out.size()));
    return true;
}

bool iconObject::write32BitICNSicon(const Picture &picture, ByteWriter &out, const char *type, int coding)
{
    QByteArray payload;
    if (coding == 0) {
        // One literal packet per row: nothing is compressed, and every reader takes it.
        const int width = picture.width();
        // Four zero bytes before 128-pixel data, matching the prefix read32BitIcon skips.
        if (width == 128)
            payload.append(4, '\0');
        static constexpr int kShift[3] = {16, 8, 0};
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < picture.height(); ++y) {
                const auto *px = reinterpret_cast<const QRgb *>(picture.image().constScanLine(y));
                // Header width−1 declares a literal run of width bytes; for example 16 pixels
                // gives 15.
                payload.append(char(width - 1));
                for (int x = 0; x < width; ++x)
                    payload.append(char((px[x] >> kShift[plane]) & 0xFF));
            }
    } else {
        payload = AlphaDataSave(coding, picture);
        if (payload.isEmpty()) {
            qCWarning(lcMedia).noquote() << QStringLiteral("The %1 element could not be encoded and was left out.")
                                                .arg(QLatin1String(type));
            // A failed encoding drops this element and, through the caller, its mask, but the file
            // is still written.
            return false;
        }
    }
    out.append(type, 4);
    // The length counts the 8-byte type/length header.
    out.u32(uint32_t(payload.size() + 8));
    out.append(payload);
    return true;
}

void iconObject::write8BitICNSmask(const Picture &picture, ByteWriter &out, const char *type)
{
    out.append(type, 4);
    out.u32(uint32_t(picture.width() * picture.height() + 8));
    // Without a mask, every pixel is written fully opaque (255).
    const QImage *mask = picture.maskIfAny();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            out.u8(mask ? uint8_t(255 - mask->constScanLine(y)[x]) : uint8_t(255));
}
