#include "metadata/jpeg/JPEGMetaData.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "metadata/jpeg/JPEGSegments.h"

#include <algorithm>
#include "metadata/iptc/ImageResources.h"

namespace {

// Every Photoshop APP13 payload begins with it.
const QByteArray kPhotoshopIdentifier("Photoshop 3.0\0", 14);
constexpr uint16_t kIPTCResourceId = 0x0404;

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

    // Keep every other resource of the old segments; the IPTC record takes the
    // place of the first old one. Copies of one resource in several segments are
    // kept once.
    dp.step(QStringLiteral("Building the APP13 segment"));
    const PhotoshopSegments old = photoshopSegments(file, header);
    QList<ImageResources::Block> resources;
    qsizetype iptcAt = -1;
    for (const ImageResources::Block &resource : old.resources) {
        if (isIPTC(resource)) {
            if (iptcAt < 0)
                iptcAt = resources.size();
        } else if (std::none_of(resources.begin(), resources.end(),
                                [&](const auto &kept) { return sameBlock(kept, resource); })) {
            resources.append(resource);
        }
    }
    resources.insert(iptcAt < 0 ? 0 : iptcAt, ImageResources::Block{"8BIM", kIPTCResourceId, {}, record});
    const QByteArray payload = kPhotoshopIdentifier + ImageResources::serialize(resources);
    if (payload.size() + 2 > 0xFFFF)
        return fail(Localized("JPEGMetaData.kAPP13TooLarge",
                              QStringLiteral("The IPTC values and the image's other Photoshop data do not fit "
                                             "in one JPEG segment.")));
    ByteWriter segment;
    segment.u16(0xFFED);
    segment.u16(uint16_t(payload.size() + 2));
    segment.append(payload);
    RawIPTC = segment.bytes();

    QByteArray rewritten;
    if (old.segments.isEmpty()) {
        const qsizetype head = headSize(header);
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
