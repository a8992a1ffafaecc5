#include "metadata/jpeg/JPEGSegments.h"

#include "core/ByteReader.h"
#include "core/Localized.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Markers that stand alone, without a length field.
bool isStandalone(uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

JPEGHeader walkJPEGHeader(const QByteArray &file)
{
    JPEGHeader header;
    ByteReader in(file);
    if (file.size() < 2 || in.u16At(0) != 0xFFD8) {
        header.damage = Localized("JPEGMetaData.kNotJPEG", QStringLiteral("The file is not a JPEG image."));
        return header;
    }
    header.isJPEG = true;
    const QString damaged = Localized("JPEGMetaData.kDamagedHeader",
                                      QStringLiteral("The JPEG file's header is damaged."));
    size_t p = 2;
    try {
        while (true) {
            if (p == in.size()) {
                header.end = qsizetype(p);
                return header;
            }
            if (in.u8At(p) != 0xFF) {
                header.damage = damaged;
                header.end = qsizetype(p);
                return header;
            }
            // Fill bytes: any number of FF may stand before a marker.
            size_t q = p + 1;
            while (in.u8At(q) == 0xFF)
                ++q;
            const uint8_t marker = in.u8At(q);
            const size_t markerAt = q - 1;
            if (marker == 0xDA || marker == 0xD9) {
                header.end = qsizetype(markerAt);
                return header;
            }
            JPEGSegment segment;
            segment.marker = marker;
            segment.offset = qsizetype(markerAt);
            if (isStandalone(marker)) {
                segment.size = 2;
            } else {
                const uint16_t length = in.u16At(q + 1);
                if (length < 2 || !in.contains(q + 1, length)) {
                    header.damage = damaged;
                    header.end = qsizetype(p);
                    return header;
                }
                segment.size = 2 + length;
            }
            header.segments.append(segment);
            p = size_t(segment.end());
        }
    } catch (const ByteReaderError &) {
        header.damage = damaged;
        header.end = qsizetype(p);
    }
    return header;
}

bool payloadStartsWith(const QByteArray &file, const JPEGSegment &segment, const QByteArray &identifier)
{
    return segment.payloadSize() >= identifier.size()
        && file.mid(segment.payloadOffset(), identifier.size()) == identifier;
}

QByteArray segmentPayload(const QByteArray &file, const JPEGSegment &segment)
{
    return file.mid(segment.payloadOffset(), segment.payloadSize());
}

bool readFileBytes(const QString &path, QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool readJPEGForRewrite(const QString &path, QByteArray &file, JPEGHeader &header, QString &reason)
{
    if (!readFileBytes(path, file, &reason))
        return false;
    header = walkJPEGHeader(file);
    reason = header.damage;
    return header.sound();
}

qsizetype headSize(const JPEGHeader &header)
{
    if (!header.segments.isEmpty() && header.segments.first().offset == 2 && header.segments.first().marker == 0xE0)
        return header.segments.first().end();
    return 2;
}

qsizetype afterLastAPP0(const JPEGHeader &header)
{
    qsizetype at = 2;
    for (const JPEGSegment &segment : header.segments)
        if (segment.marker == 0xE0)
            at = segment.end();
    return at;
}

QString quotedFileName(const QString &path)
{
    return QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
}

bool checkWritableFile(const QString &path, QString &reason)
{
    if (path.isEmpty()) {
        reason = Localized("JPEGMetaData.kNoFileForWriting", QStringLiteral("No file set for writing to."));
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        reason = Localized("JPEGMetaData.kFileMissingForWriting", QStringLiteral("The file <name> does not exist"))
                     .replace(QStringLiteral("<name>"), quotedFileName(path));
        return false;
    }
    if (!info.isWritable()) {
        reason = Localized("JPEGMetaData.kNotPermitted", QStringLiteral("Not permitted to write to file <name>"))
                     .replace(QStringLiteral("<name>"), quotedFileName(path));
        return false;
    }
    return true;
}

