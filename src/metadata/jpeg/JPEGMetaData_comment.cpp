#include "metadata/jpeg/JPEGMetaData.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "metadata/jpeg/JPEGSegments.h"

#include <QFileInfo>

namespace {

constexpr uint8_t kComment = 0xFE;

const JPEGSegment *firstComment(const JPEGHeader &header)
{
    for (const JPEGSegment &segment : header.segments)
        if (segment.marker == kComment)
            return &segment;
    return nullptr;
}

} // namespace

QByteArray JPEGMetaData::JPEGComment()
{
    if (!RawJPEGComment.isEmpty())
        return RawJPEGComment;
    if (triedtoreadjpegcomment)
        return {};
    if (File.isEmpty()) {
        ErrorMessage = Localized("JPEGMetaData.kNoFileForReading", QStringLiteral("No file set for reading from."));
        return {};
    }
    if (!QFileInfo::exists(File)) {
        ErrorMessage = Localized("JPEGMetaData.kFileMissingForReading", QStringLiteral("The file <name> does not exist."))
                           .replace(QStringLiteral("<name>"), quotedFileName(File));
        return {};
    }
    DebugPoint dp("JPEGMetaData", "JPEGComment");
    QByteArray file;
    if (!readFileBytes(File, file))
        return {};
    const JPEGHeader header = walkJPEGHeader(file);
    if (const JPEGSegment *comment = firstComment(header))
        RawJPEGComment = segmentPayload(file, *comment);
    triedtoreadjpegcomment = true;
    return RawJPEGComment;
}

bool JPEGMetaData::setJPEGComment(const QString &text)
{
    DebugPoint dp("JPEGMetaData", "setJPEGComment");
    QString reason;
    if (!checkWritableFile(File, reason))
        return fail(reason);
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > 0xFFFF - 2)
        return fail(Localized("JPEGMetaData.kCommentTooLong",
                              QStringLiteral("The comment is too long for one JPEG segment.")));
    QByteArray file;
    JPEGHeader header;
    if (!readJPEGForRewrite(File, file, header, reason))
        return fail(reason);

    const qsizetype head = headSize(header);
    QByteArray rest = file.mid(head);
    if (const JPEGSegment *old = firstComment(header))
        rest.remove(old->offset - head, old->size);
    ByteWriter segment;
    segment.u16(0xFFFE);
    segment.u16(uint16_t(bytes.size() + 2));
    segment.append(bytes);
    if (!SafeFile::writeBytes(File, file.left(head) + segment.bytes() + rest, &reason))
        return fail(reason);
    RawJPEGComment = bytes;
    return true;
}
