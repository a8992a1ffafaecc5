#include "metadata/jpeg/JPEGMetaData.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "metadata/jpeg/JPEGSegments.h"

#include <QCryptographicHash>
#include <algorithm>
#include "metadata/iptc/ImageResources.h"

namespace {

const QByteArray &kPhotoshopIdentifier = ImageResources::kJpegSignature;
constexpr uint16_t kIPTCResourceId = 0x0404;
constexpr uint16_t kIPTCDigestId = 0x0425;

bool sameBlock(const ImageResources::Block &a, const ImageResources::Block &b)
{
    return a.signature == b.signature && a.id == b.id && a.name == b.name && a.data == b.data;
}

bool isIPTC(const ImageResources::Block &block)
{
    return block.signature == "8BIM" && block.id == kIPTCResourceId;
}

// The Photoshop APP13 segments of a header and their resources, joined: a block
// too large for one segment continues in the next.
struct PhotoshopSegments {
    QList<JPEGSegment> segments;
    QList<ImageResources::Block> resources;
};

PhotoshopSegments photoshopSegments(const QByteArray &file, const JPEGHeader &header)
{
    PhotoshopSegments found;
    QByteArray stream;
    for (const JPEGSegment &segment : header.segments) {
        if (segment.marker != 0xED || !payloadStartsWith(file, segment, kPhotoshopIdentifier))
            continue;
        found.segments.append(segment);
        stream += file.mid(segment.payloadOffset() + kPhotoshopIdentifier.size(),
                           segment.payloadSize() - kPhotoshopIdentifier.size());
    }
    found.resources = ImageResources::parse(stream);
    return found;
}

} // namespace

bool JPEGMetaData::WriteIPTC()
{
    DebugPoint dp("JPEGMetaData", "WriteIPTC", QStringLiteral("Building the IPTC record"));
    ErrorMessage.clear();
    if (!IPTCData)
        return fail(Localized("JPEGMetaData.kNoIPTCValues", QStringLiteral("No IPTC values were given.")));

    QString reason;
    QByteArray record;
    if (!buildIIMRecord(*IPTCData, record, reason))
        return fail(reason);
    if (!checkWritableFile(File, reason))
        return fail(reason);

    dp.step(QStringLiteral("Reading the file"));
    QByteArray file;
    JPEGHeader header;
    if (!readJPEGForRewrite(File, file, header, reason))
        return fail(reason);

    // Keep every other resource of the old segments, read as one run. Copies of
    // one resource in several segments are kept once.
    dp.step(QStringLiteral("Building the APP13 segment"));
    const PhotoshopSegments old = photoshopSegments(file, header);
    QList<ImageResources::Block> resources;
    QList<QByteArray> records;    // the source's records, each once
    qsizetype iptcAt = -1;
    for (const ImageResources::Block &resource : old.resources) {
        if (std::any_of(resources.begin(), resources.end(), [&](const auto &kept) { return sameBlock(kept, resource); })
            || (isIPTC(resource) && records.contains(resource.data)))
            continue;
        // The user's fields go into the first record, and no further record keeps
        // an old value of them; every other dataset stays as it is.
        if (isIPTC(resource)) {
            records.append(resource.data);
            QByteArray merged;
            if (!mergeIIMRecord(resource.data, *IPTCData, merged, reason, iptcAt < 0))
                return fail(reason);
            if (iptcAt < 0) {
                iptcAt = resources.size();
                record = merged;
            }
            resources.append(resource);
            resources.last().data = merged;
        } else {
            resources.append(resource);
        }
    }
    if (iptcAt < 0)
        resources.prepend(ImageResources::Block{"8BIM", kIPTCResourceId, {}, record});
    // The digest of the record tells readers whether it still matches the XMP.
    for (ImageResources::Block &resource : resources)
        if (resource.signature == "8BIM" && resource.id == kIPTCDigestId)
            resource.data = QCryptographicHash::hash(record, QCryptographicHash::Md5);

    RawIPTC.clear();
    for (const QByteArray &content : ImageResources::jpegSegmentContents(ImageResources::serialize(resources))) {
        ByteWriter segment;
        segment.u16(0xFFED);
        segment.u16(uint16_t(content.size() + 2));
        segment.append(content);
        RawIPTC += segment.bytes();
    }

    QByteArray rewritten;
    if (old.segments.isEmpty()) {
        const qsizetype head = afterLastAPP0(header);
        rewritten = file.left(head) + RawIPTC + file.mid(head);
    } else {
        qsizetype from = 0;
        for (const JPEGSegment &s : old.segments) {
            rewritten += file.mid(from, s.offset - from);
            if (s.offset == old.segments.first().offset)
                rewritten += RawIPTC;
            from = s.end();
        }
        rewritten += file.mid(from);
    }

    dp.step(QStringLiteral("Writing the file"));
    if (rewritten != file && !SafeFile::writeBytes(File, rewritten, &reason))
        return fail(reason);
    return true;
}

bool JPEGMetaData::ReadIPTC()
{
    DebugPoint dp("JPEGMetaData", "ReadIPTC");
    RawIPTC.clear();
    QByteArray file;
    if (File.isEmpty() || !readFileBytes(File, file))
        return false;
    const JPEGHeader header = walkJPEGHeader(file);
    for (const JPEGSegment &segment : header.segments) {
        if (segment.marker == 0xED) {
            RawIPTC = file.mid(segment.offset, segment.size);
            break;
        }
    }
    IPTCDictionary values;
    if (!RawIPTC.isEmpty()) {
        AddMessage(QStringLiteral("Processing the RAW IPTC information from the file."));
        for (const ImageResources::Block &resource : photoshopSegments(file, header).resources) {
            if (isIPTC(resource)) {
                values = parseIIMRecord(resource.data);
                break;
            }
        }
    }
    IPTCData = values;
    return true;
}
