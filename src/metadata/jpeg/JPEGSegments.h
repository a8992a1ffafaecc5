#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The marker segments of a JPEG file's header, from the start of image up to the
// start of scan. Nothing after the start of scan is looked at: compressed data
// can hold any byte pattern.
struct JPEGSegment {
    uint8_t marker = 0;     // second byte of the marker: 0xE0 for APP0, 0xED for APP13
    qsizetype offset = 0;   // of the FF byte
    qsizetype size = 0;     // the whole segment: marker, length field and payload

    qsizetype end() const { return offset + size; }
    qsizetype payloadOffset() const { return offset + 4; }
    qsizetype payloadSize() const { return size - 4; }
};

struct JPEGHeader {
    QList<JPEGSegment> segments;
    // Where the header walk stopped: the start-of-scan or end-of-image marker,
    // or the end of the file for a file that holds only header segments.
    qsizetype end = 0;
    // Empty when the header is sound; otherwise why it is not. The segments
    // found before the damage are still listed.
    QString damage;
    bool isJPEG = false;    // begins with the start-of-image marker

    bool sound() const { return isJPEG && damage.isEmpty(); }
};

JPEGHeader walkJPEGHeader(const QByteArray &file);

// A segment's payload (after its length field), and whether it begins with an identifier.
QByteArray segmentPayload(const QByteArray &file, const JPEGSegment &segment);
bool payloadStartsWith(const QByteArray &file, const JPEGSegment &segment, const QByteArray &identifier);

// The whole file; false with a readable reason when it cannot be read.
bool readFileBytes(const QString &path, QByteArray &bytes, QString *error = nullptr);

// Reads a JPEG file that is about to be rewritten: false with the reason when it
// cannot be read or its header is not sound.
bool readJPEGForRewrite(const QString &path, QByteArray &file, JPEGHeader &header, QString &reason);

// The size of the head a new segment is put behind: the start of image, and the
// APP0 segment when one follows it directly.
qsizetype headSize(const JPEGHeader &header);

// Where a new APP13 goes: after the last APP0 segment (JFIF, JFXX, CIFF), whose
// readers look for them first; right after the start of image when there is none.
qsizetype afterLastAPP0(const JPEGHeader &header);

// Whether a writer may replace the file: it is named, exists and may be written.
// Otherwise false with the reason.
bool checkWritableFile(const QString &path, QString &reason);

// The file's name between double quotes, for messages.
QString quotedFileName(const QString &path);
