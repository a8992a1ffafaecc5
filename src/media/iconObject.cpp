/*
 * Keeps an icon family as a map from pixel size to an entry that is either nothing, a shared
 * picture or a block of packed element records. Each record is a format byte, a depth byte, a kind
 * byte, a big-endian 32-bit length and then that many data bytes, and StoreData appends records to
 * a size's block. RetrieveData decodes a block the first time it is asked for and puts the picture
 * in its place. BestIcon and Operator_Convert choose among the sizes through RetrieveData. The
 * media logging category is defined here too.
 */
#include "media/iconObject.h"

#include "core/ByteReader.h"
#include "media/MediaLog.h"

// Defines the category that MediaLog.h declares.
Q_LOGGING_CATEGORY(lcMedia, "glimmerlay.media")

namespace {
// The sizes the rest of the program uses, smallest first.
constexpr int kAscendingSizes[] = {12, 16, 24, 32, 48, 128, 256, 512};
// BestIcon falls back to these, largest first, when no size at or above the request is stored.
constexpr int kDescendingSizes[] = {512, 256, 128, 48, 32, 24, 16, 12};
// The sizes a family converts to as one picture, in order of preference.
constexpr int kConvertSizes[] = {512, 256, 128, 32, 24, 16};
// One byte each for format, depth and kind, plus four for the length, comes to seven header bytes.
constexpr int kRecordHeader = 7;

bool isStandardSize(int size)
{
    for (int s : kAscendingSizes)
        if (s == size)
            return true;
    return false;
}

// The source scaled to size × size, colours and transparency alike. Scaling the
// premultiplied form keeps transparent colours from bleeding into the edges.
PicturePtr scaledPicture(const Picture &source, int size)
{
    const QImage scaled = source.toARGB()
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    // The colour image is kept opaque and the mask holds 255 minus alpha. An opaque pixel (alpha
    // 255) gets 0, and a fully transparent one gets 255.
    auto result = std::make_shared<Picture>(size, size);
    result->image() = scaled.convertToFormat(QImage::Format_RGB32);
    QImage &mask = result->mask();
    for (int y = 0; y < size; ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        uchar *m = mask.scanLine(y);
        for (int x = 0; x < size; ++x)
            m[x] = uchar(255 - qAlpha(px[x]));
    }
    return result;
}
} // namespace

// Reset runs first so the family starts empty; a null file leaves it that way.
iconObject::iconObject(const FolderItem &file)
{
    Reset();
    if (!file.isNull())
        OpenAsIcon(file, nullptr);
}

void iconObject::Reset()
{
    DataStorage.clear();
}

// Replaces anything the size held, packed records included. A null picture is stored as Nothing,
// which RetrieveData reports as absent.
void iconObject::StoreData(int size, PicturePtr picture)
{
    if (picture)
        DataStorage[size] = std::move(picture);
    else
        DataStorage[size] = Nothing{};
}

// The first record for a size starts its block, and later ones append to it. A size that already
// holds a picture or Nothing refuses records with a warning. Byte 2 of the block is the first
// record's kind, so a block that starts with a compressed record silently drops the rest.
void iconObject::StoreData(int size, int format, int depth, int kind, const QByteArray &data)
{
    ByteWriter record(ByteOrder::Big);
    record.u8(uint8_t(format));
    record.u8(uint8_t(depth));
    record.u8(uint8_t(kind));
    record.u32(uint32_t(data.size()));
    record.append(data);

    auto it = DataStorage.find(size);
    if (it == DataStorage.end()) {
        DataStorage.emplace(size, record.bytes());
        return;
    }
    const QString refused = QStringLiteral("Error Adding %1 of depth %2 of type %3").arg(size).arg(depth).arg(kind);
    auto *block = std::get_if<QByteArray>(&it->second);
    if (!block) {
        qCWarning(lcMedia).noquote() << refused + QStringLiteral(" because there is something in memory that shouldn't be!");
        return;
    }
    if (block->isEmpty()) {
        qCWarning(lcMedia).noquote() << refused + QStringLiteral(" because the memory space is empty.");
        return;
    }
    // A size whose first element is a compressed image with its own transparency takes no more.
    if (uchar(block->at(2)) == kKindCompressed)
        return;
    block->append(record.bytes());
}

// Only icns records are used. A colour or compressed record replaces the result, and a mask record
// copies the red channel of its levels into the result's mask over the area both share. A mask
// therefore has to come after its colour record, or the next colour record replaces its work.
PicturePtr iconObject::RetrieveData(int size)
{
    auto it = DataStorage.find(size);
    if (it == DataStorage.end() || std::holds_alternative<Nothing>(it->second))
        return nullptr;
    if (auto *picture = std::get_if<PicturePtr>(&it->second))
        return *picture;

    const QByteArray block = std::get<QByteArray>(it->second);
    auto result = std::make_shared<Picture>(size, size);
    ByteReader stream(block, ByteOrder::Big);
    try {
        while (stream.pos() + kRecordHeader < stream.size()) {
            const int format = stream.u8();
            stream.u8(); // depth: kept for messages only
            const int kind = stream.u8();
            const uint32_t length = stream.u32();
            const size_t start = stream.pos();
            const ByteReader data = stream.sub(start, length);
            if (format == kFormatICNS) {
                if (kind == kKindCompressed || kind == kKindColour32) {
                    result = read32BitIcon(data, size);
                } else if (kind == kKindMask8 && result) {
                    const PicturePtr levels = read8bitMask(data, size);
                    QImage &mask = result->mask();
                    const int w = std::min(mask.width(), levels->width());
                    const int h = std::min(mask.height(), levels->height());
                    for (int y = 0; y < h; ++y) {
                        const auto *src = reinterpret_cast<const QRgb *>(levels->image().constScanLine(y));
                        uchar *dst = mask.scanLine(y);
                        for (int x = 0; x < w; ++x)
                            dst[x] = uchar(qRed(src[x]));
                    }
                }
            }
            // Every record is skipped by its declared length, whether it was used or not.
            stream.seek(start + length);
        }
    } catch (const ByteReaderError &) {
        // Records are our own; a short one ends the decoding with what was made.
    }
    // The block is replaced, so later calls share this picture without decoding again. A failed
    // decode is kept as Nothing and is never retried.
    if (result)
        it->second = result;
    else
        it->second = Nothing{};
    return result;
}

// Checks the exact standard size first, then the smallest stored size above the request, then the
// largest stored size. For 40, 48 is tried and then 128, which is scaled down to 40. Each size it
// tries is decoded and cached as a side effect. Only the exact-size result is the shared stored
// picture; any scaled result is new.
PicturePtr iconObject::BestIcon(int size)
{
    if (size <= 0)
        return nullptr;
    if (isStandardSize(size))
        if (PicturePtr exact = RetrieveData(size))
            return exact;

    PicturePtr source;
    for (int s : kAscendingSizes)
        if (s >= size && (source = RetrieveData(s)))
            break;
    if (!source)
        for (int s : kDescendingSizes)
            if ((source = RetrieveData(s)))
                break;
    if (!source || source->isNull())
        return nullptr;
    return scaledPicture(*source, size);
}

// Sizes 48 and 12 are never chosen here. The picture returned is the stored one, shared with the
// caller.
PicturePtr iconObject::Operator_Convert()
{
    for (int s : kConvertSizes)
        if (PicturePtr p = RetrieveData(s))
            return p;
    return nullptr;
}

void iconObject::SetImageFromDLL(const FolderItem &, int)
{
    Reset();
}
