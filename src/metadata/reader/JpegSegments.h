#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// The marker segments of a JPEG file up to its first scan. The walk never
// reads entropy-coded data as markers: it ends at the start-of-scan marker (or
// at an end-of-image marker before any scan).
namespace JpegSegments {

struct Segment {
    uint8_t marker = 0;    // the second marker byte (E1 for APP1)
    qsizetype offset = 0;  // position of the FF byte
    qsizetype size = 0;    // marker, length field and content
    qsizetype contentOffset() const { return offset + 4; }
    qsizetype contentSize() const { return size - 4; }
    bool isAppOrComment() const { return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE; }
};

struct Layout {
    QList<Segment> segments;  // the segments between SOI and the scan, in file order
    qsizetype scanOffset = -1; // the SOS (or EOI) marker; -1 when the walk failed
    uint8_t components = 0;    // from the first frame header; 0 when none
    int width = 0, height = 0;
    bool ok() const { return scanOffset >= 0; }
};

// Walks `file`, which must begin with FF D8. Fill bytes (FF FF ...) before a
// marker are skipped. A segment that runs past the end, or bytes that are no
// marker, make the walk fail (scanOffset -1); the segments before stay listed.
Layout walk(const QByteArray &file);

// One segment: marker, 16-bit length, content. The content must be at most 65533 bytes.
QByteArray segment(uint8_t marker, const QByteArray &content);
constexpr qsizetype kMaxContent = 65533;

} // namespace JpegSegments
