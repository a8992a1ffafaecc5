#pragma once

#include "metadata/reader/JpegSegments.h"

#include <QByteArray>
#include <QList>
#include <QSize>

// Facts about whole image files that preserving, restoring and rebuilding share.
namespace MetadataFiles {

enum class Kind { Unknown, Jpeg, Tiff, Photoshop, PartialPhotoshop };

// By the first bytes: FF D8; "II"/"MM" with 42; "8BPS" version 1 ("8B" with
// anything else after it is a partial Photoshop header).
Kind kindOf(const QByteArray &file);

// What follows the metadata of a JPEG file: its segments before the scan that
// are neither APPn nor COM (DQT, DHT, DRI, the frame header), then the scan and
// everything after it.
QByteArray jpegImageData(const QByteArray &file, const JpegSegments::Layout &layout);

// The value field of the first StripOffsets entry of IFD0 (its first two bytes
// for a SHORT entry); -1 when there is none or the header is damaged.
qint64 tiffFirstStrip(const QByteArray &file);

// The position of a Photoshop file's image-resources length field; -1 when the
// sections before it do not fit the file.
qint64 photoshopResourcesAt(const QByteArray &file);
QSize photoshopSize(const QByteArray &file);

} // namespace MetadataFiles

namespace MetadataFiles {

// One entry of a TIFF file's IFD0, as its bytes give it.
struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;   // a single SHORT or LONG value, or the offset of the values
    uint32_t byteSize = 0; // count times the size of one value (0 for an unknown type)
};
// IFD0 of a TIFF file and its position; an empty list when it does not fit the bytes.
QList<TiffEntry> tiffIfd0(const QByteArray &file, uint32_t *ifdOffset = nullptr);

} // namespace MetadataFiles
