/*
 * Carries metadata from a source image into an output image that was written later. PreserveData
 * keeps the raw metadata bytes of the source in RAWMetaData and records its format in
 * RAWMetaDataType (1 JPEG segments, 2 TIFF head, 3 Photoshop resources). RestoreData reads the
 * output file and, only when the output is of that same format, rebuilds the file with the kept
 * metadata in front of the output's own image data. Before that, the metadata is patched to fit
 * the output: pixel size, upright orientation, and previews dropped or rebuilt from the output's
 * picture. PreserveData must run before RestoreData, and the rebuilt bytes replace the output
 * through SafeFile.
 */
#include "metadata/reader/ImageMetaData.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "core/SafeFile.h"
#include "metadata/iptc/ImageResources.h"
#include "metadata/reader/JpegSegments.h"
#include "metadata/reader/MetadataFiles.h"
#include "metadata/reader/TiffBlockEditor.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

namespace {

constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";
// The length is given explicitly because the literal holds NULs, which a plain char* conversion
// would stop at.
const QByteArray kExifHeader("Exif\0\0", 6);
const QByteArray &kPhotoshopHeader = ImageResources::kJpegSignature;
// Resources with a new thumbnail longer than this lose the thumbnail instead.
constexpr qsizetype kMaxPhotoshopRun = 16 * JpegSegments::kMaxContent;
// Thumbnails are scaled to fit inside 160 by 120, keeping their aspect ratio.
constexpr QSize kThumbnailBox(160, 120);

// A symlink is resolved first. A file that cannot be opened gives an empty result, which kindOf
// then has to classify.
QByteArray readWhole(const QString &path)
{
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    QFile file(target);
    if (target.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A small picture as thumbnail JPEG bytes: its pixels only, so that no comment
// or profile of the output travels into its own preview.
QByteArray thumbnailJpeg(const QImage &small)
{
    const QImage rgb = small.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return QByteArray();
    // Wrapping the raw bits leaves out any text keys or color space of the input; copy() then
    // detaches the result from rgb's buffer, which goes away when this function returns.
    const QImage picture =
        QImage(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), QImage::Format_RGB32).copy();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(75);
    if (!writer.write(picture))
        return QByteArray();
    return out.data();
}

// The output's own picture, small, as JPEG bytes; empty when it does not decode.
QByteArray thumbnailOf(const QByteArray &jpeg)
{
    QBuffer in;
    in.setData(jpeg);
    QImageReader reader(&in, "jpeg");
    // The picture is decoded as stored, not turned by an orientation tag it may carry.
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    if (full.isEmpty())
        return QByteArray();
    // expandedTo keeps a side from reaching 0. For example, 4000 by 10 scales to 160 by 0, which
    // becomes 160 by 1.
    reader.setScaledSize(full.scaled(kThumbnailBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return thumbnailJpeg(reader.read());
}

// The same from the picture that was saved; `grey` when the output holds one
// channel, which the thumbnail then shows too (with the encoder's weights).
QByteArray thumbnailFrom(const QImage &picture, bool grey)
{
    if (picture.isNull())
        return QByteArray();
    const QSize small = picture.size().scaled(kThumbnailBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage image = picture.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    if (grey) {
        for (int y = 0; y < image.height(); ++y) {
            auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // The weights add up to 65536, so the shift divides by 65536, and the added 32768
                // rounds. White gives (65536 * 255 + 32768) >> 16 = 255.
                const int v = (19595 * qRed(px[x]) + 38470 * qGreen(px[x]) + 7471 * qBlue(px[x]) + 32768) >> 16;
                px[x] = qRgb(v, v, v);
            }
        }
    }
    return thumbnailJpeg(image);
}

// The thumbnail resource: a 28-byte header (format 1 = JPEG, sizes, 24 bits, one
// plane) and the JPEG bytes.
QByteArray thumbnailResource(const QByteArray &jpeg)
{
    QBuffer in;
    in.setData(jpeg);
    const QSize size = QImageReader(&in, "jpeg").size();
    // Rows are padded to a multiple of 4 bytes. For example, a width of 5 gives (120 + 31) / 32 *
    // 4 = 16 bytes, where 15 bytes of pixels would do.
    const uint32_t rowBytes = (uint32_t(size.width()) * 24 + 31) / 32 * 4;
    ByteWriter out(ByteOrder::Big);
    out.u32(1);
    out.u32(uint32_t(size.width()));
    out.u32(uint32_t(size.height()));
    out.u32(rowBytes);
    out.u32(rowBytes * uint32_t(size.height()));
    out.u32(uint32_t(jpeg.size()));
    out.u16(24);
    out.u16(1);
    out.append(jpeg);
    return out.bytes();
}

// Brings an XMP packet in line with the output: size, orientation, no previews.
QByteArray patchedXmp(const QByteArray &packet, const QSize &size, bool upright)
{
    // The text is kept so it can be compared at the end. Untouched packets come back as the
    // original bytes, not as re-encoded text.
    QString text = QString::fromUtf8(packet);
    const QString original = text;
    auto setNumber = [&](const char *property, qint64 value) {
        const QString name = QRegularExpression::escape(QLatin1String(property));
        // Handles both the attribute form (name="6") and the element form (<name>6</name>). Only a
        // value made of digits is replaced, and the quote marks are kept through groups 1 and 2.
        const QRegularExpression attribute(QStringLiteral("(\\b%1\\s*=\\s*[\"'])\\s*\\d+\\s*([\"'])").arg(name));
        const QRegularExpression element(QStringLiteral("(<%1>)\\s*\\d+\\s*(</%1>)").arg(name));
        text.replace(attribute, QStringLiteral("\\1%1\\2").arg(value));
        text.replace(element, QStringLiteral("\\1%1\\2").arg(value));
    };
    if (upright)
        setNumber("tiff:Orientation", 1);
    if (size.isValid() && !size.isEmpty()) {
        setNumber("exif:PixelXDimension", size.width());
        setNumber("exif:PixelYDimension", size.height());
        setNumber("tiff:ImageWidth", size.width());
        setNumber("tiff:ImageLength", size.height());
    }
    static const QRegularExpression previews(
        QStringLiteral("<(xmp|xap):Thumbnails\\b[^>]*>.*?</\\1:Thumbnails>|<(xmp|xap):Thumbnails\\b[^>]*/>"),
        QRegularExpression::DotMatchesEverythingOption);
    text.remove(previews);
    return text == original ? packet : text.toUtf8();
}

QByteArray patchedExif(const QByteArray &tiff, const QSize &size, bool upright, const QByteArray &thumbnail,
                       qsizetype maxSize)
{
    // Exif that the editor cannot parse is passed on unchanged, without the new size, orientation
    // or thumbnail.
    TiffBlockEditor editor(tiff);
    if (!editor.isValid())
        return tiff;
    if (upright)
        editor.setOrientationUpright();
    if (size.isValid() && !size.isEmpty())
        editor.setPixelSize(uint32_t(size.width()), uint32_t(size.height()));
    // Any old thumbnail goes first; appendThumbnail is then given the new one and the room allowed
    // in maxSize.
    editor.removeThumbnail();
    editor.appendThumbnail(thumbnail, maxSize);
    return editor.bytes();
}

// Image resources with the previews of the original replaced (or dropped) and
// the Exif and XMP resources brought in line with the output. Returns the run
// unchanged when nothing in it needs that.
QByteArray patchedResources(const QByteArray &run, const QSize &size, bool upright, const QByteArray &thumbnail,
                            qsizetype maxSize)
{
    QList<ImageResources::Block> blocks = ImageResources::parse(run);
    bool changed = false;
    bool thumbnailWritten = false;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        ImageResources::Block &b = blocks[i];
        // The first thumbnail resource takes the new thumbnail under id 040C. Any further
        // thumbnail resources are removed, and so are all of them when no thumbnail is given.
        if (b.id == 0x0409 || b.id == 0x040C) {
            changed = true;
            if (!thumbnailWritten && !thumbnail.isEmpty()) {
                b.id = 0x040C;
                b.data = thumbnailResource(thumbnail);
                thumbnailWritten = true;
            } else {
                // The index is moved back so that the element that slides into place i is not
                // skipped.
                blocks.removeAt(i--);
            }
        } else if (b.id == 0x0422) {
            // The Exif resource gets no thumbnail (empty, with room 0), since the resource run
            // carries its own.
            b.data = patchedExif(b.data, size, upright, QByteArray(), 0);
            changed = true;
        } else if (b.id == 0x0424) {
            b.data = patchedXmp(b.data, size, upright);
            changed = true;
        }
    }
    if (!changed)
        return run;
    QByteArray out = ImageResources::serialize(blocks);
    // A run that has grown past maxSize drops the new thumbnail resource, and the other patches
    // stay.
    if (thumbnailWritten && out.size() > maxSize) {
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                    [](const ImageResources::Block &b) { return b.id == 0x040C; }),
                     blocks.end());
        out = ImageResources::serialize(blocks);
    }
    return out;
}

} // namespace

void ImageMetaData::PreserveData(const QString &source)
{
    DebugPoint dp("ImageMetaData", "PreserveData");
    // Cleared first, so a source that fails to read leaves nothing for RestoreData to write.
    RAWMetaData.clear();
    if (source.isEmpty() || !QFileInfo::exists(source))
        return;
    const QByteArray file = readWhole(source);
    switch (MetadataFiles::kindOf(file)) {
    case MetadataFiles::Kind::Jpeg: {
        RAWMetaDataType = 1;
        // Only whole segments travel: one cut by the end of the file would
        // swallow the output's own bytes behind it.
        for (const JpegSegments::Segment &s : JpegSegments::walk(file).segments)
            if (s.isAppOrComment())
                RAWMetaData += file.mid(s.offset, s.size);
        break;
    }
    case MetadataFiles::Kind::Tiff: {
        RAWMetaDataType = 2;
        const qint64 firstStrip = MetadataFiles::tiffFirstStrip(file);
        // The TIFF head is every byte before the first strip; a file without a strip offset above
        // 0 keeps nothing.
        if (firstStrip > 0)
            RAWMetaData = file.left(qsizetype(firstStrip));
        break;
    }
    case MetadataFiles::Kind::Photoshop: {
        RAWMetaDataType = 3;
        const qint64 at = MetadataFiles::photoshopResourcesAt(file);
        if (at >= 0)
            RAWMetaData = file.mid(qsizetype(at) + 4, qsizetype(ByteReader(file).u32At(size_t(at))));
        break;
    }
    case MetadataFiles::Kind::PartialPhotoshop:
        ErrorReporter::LogItem(QStringLiteral("This file has a partial PS header."));
        break;
    case MetadataFiles::Kind::Unknown:
        break;
    }
}

void ImageMetaData::RestoreData(const QString &output, const RestoredImage &image)
{
    DebugPoint dp("ImageMetaData", "RestoreData");
    if (RAWMetaData.isEmpty())
        return;
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    QByteArray restored;
    const MetadataFiles::Kind kind = MetadataFiles::kindOf(bytes);
    // Metadata goes back only into an output of the same format it came from; any other pairing
    // changes nothing.
    if (kind == MetadataFiles::Kind::Jpeg && RAWMetaDataType == 1)
        restored = restoredJpeg(bytes, image);
    else if (kind == MetadataFiles::Kind::Tiff && RAWMetaDataType == 2)
        restored = restoredTiff(bytes, image);
    else if (kind == MetadataFiles::Kind::Photoshop && RAWMetaDataType == 3)
        restored = restoredPhotoshop(bytes, image);
    else if (kind == MetadataFiles::Kind::PartialPhotoshop && RAWMetaDataType == 3)
        ErrorReporter::LogItem(QStringLiteral("This file has a partial PS header."));
    // The file is written only when there is a result and it differs from what is already there.
    if (restored.isEmpty() || restored == bytes)
        return;
    QString reason;
    if (!SafeFile::writeBytes(output, restored, &reason))
        ErrorReporter::LogItem(QStringLiteral("Metadata not restored into ") + output + QStringLiteral(": ") + reason);
}

QByteArray ImageMetaData::restoredJpeg(const QByteArray &output, const RestoredImage &image) const
{
    const JpegSegments::Layout layout = JpegSegments::walk(output);
    if (!layout.ok())
        return QByteArray();
    // A size given by the caller wins over the size in the output's frame header.
    const QSize size = image.size.isEmpty() ? QSize(layout.width, layout.height) : image.size;
    const QByteArray thumbnail =
        image.picture.isNull() ? thumbnailOf(output) : thumbnailFrom(image.picture, layout.components == 1);

    // The output's own Adobe segment says how its samples are encoded.
    QByteArray outputAdobe;
    for (const JpegSegments::Segment &s : layout.segments)
        if (s.marker == 0xEE && s.contentSize() >= 12)
            outputAdobe = output.mid(s.contentOffset(), s.contentSize());
    // Byte 11 of the Adobe segment is taken from the output's own segment. Without one, 1 is used
    // for three components and 0 for one; any other count leaves the source's byte as it was (-1).
    int transform = -1;
    if (!outputAdobe.isEmpty())
        transform = uint8_t(outputAdobe.at(11));
    else if (layout.components == 3)
        transform = 1;
    else if (layout.components == 1)
        transform = 0;

    QByteArray photoshopRun;
    // The first pass only gathers the Photoshop run from every ED segment, so that it can be
    // patched whole before any segment is written.
    for (ByteReader in(RAWMetaData, ByteOrder::Big); in.remaining() >= 4;) {
        in.skip(1);
        const uint8_t marker = in.u8();
        const uint16_t length = in.u16();
        // A length below 2, or one that runs past the kept bytes, ends the walk; the segments
        // before it still count.
        if (length < 2 || !in.has(length - 2u))
            break;
        const QByteArray content = in.bytes(length - 2u);
        if (marker == 0xED && content.startsWith(kPhotoshopHeader))
            photoshopRun += content.mid(kPhotoshopHeader.size());
    }
    bool photoshopDone = false;

    QByteArray meta;
    bool sourceAdobe = false;
    ByteReader in(RAWMetaData, ByteOrder::Big);
    while (in.remaining() >= 4) {
        in.skip(1);
        const uint8_t marker = in.u8();
        const uint16_t length = in.u16();
        if (length < 2 || !in.has(length - 2u))
            break;
        QByteArray content = in.bytes(length - 2u);
        if (marker == 0xE0 && content.startsWith(QByteArray("JFIF\0", 5)) && content.size() >= 14) {
            // The JFIF thumbnail is the original's picture.
            content.truncate(14);
            // Only the first 14 bytes are kept, with the last two set to 0, so none of the
            // original thumbnail bytes remain.
            content[12] = 0;
            content[13] = 0;
        } else if (marker == 0xE0 && content.startsWith(QByteArray("JFXX\0", 5))) {
            continue;
        } else if (marker == 0xE1 && content.startsWith(kExifHeader)) {
            // The Exif block and its thumbnail have to fit in one segment after the 6-byte header.
            const qsizetype room = JpegSegments::kMaxContent - kExifHeader.size();
            content = kExifHeader + patchedExif(content.mid(6), size, image.upright, thumbnail, room);
        } else if (marker == 0xE1 && content.startsWith(QByteArray(kXmpSignature) + '\0')) {
            // sizeof counts the signature's terminating NUL, so head covers the signature and its
            // NUL.
            const qsizetype head = qsizetype(sizeof(kXmpSignature));
            const QByteArray patched = content.left(head) + patchedXmp(content.mid(head), size, image.upright);
            // A patched packet too large for one segment is dropped, and the original packet is
            // kept.
            if (patched.size() <= JpegSegments::kMaxContent)
                content = patched;
        } else if (marker == 0xE2 && content.startsWith(QByteArray("MPF\0", 4))) {
            // Describes images stored after the original's end; the output has none.
            continue;
        } else if (marker == 0xED && content.startsWith(kPhotoshopHeader)) {
            // The run of resources may continue from segment to segment: it is
            // patched whole and written back in the place of its first segment.
            if (photoshopDone)
                continue;
            photoshopDone = true;
            const QByteArray run = patchedResources(photoshopRun, size, image.upright, thumbnail, kMaxPhotoshopRun);
            // The patched run may need several segments; together they take the place of the first
            // ED segment, and the later ones are skipped.
            for (const QByteArray &part : ImageResources::jpegSegmentContents(run))
                meta += JpegSegments::segment(0xED, part);
            continue;
        } else if (marker == 0xEE) {
            sourceAdobe = true;
            // The source's Adobe segment is kept, with its byte 11 changed to describe the
            // output's samples.
            if (content.size() >= 12 && transform >= 0)
                content[11] = char(transform);
        }
        meta += JpegSegments::segment(marker, content);
    }
    // When the source had no Adobe segment, the output's own one is added, so the sample encoding
    // is still described.
    if (!sourceAdobe && !outputAdobe.isEmpty())
        meta += JpegSegments::segment(0xEE, outputAdobe);
    // The rebuilt file is: start marker, the kept metadata, then the output's image data.
    return QByteArray("\xFF\xD8", 2) + meta + MetadataFiles::jpegImageData(output, layout);
}

QByteArray ImageMetaData::restoredTiff(const QByteArray &output, const RestoredImage &image) const
{
    // The source's head can only stand in front of the output's strip when that
    // strip is laid out as the head describes it: one strip of the same size and
    // encoding, and a head that holds its directory and every value it points to.
    uint32_t headIfd = 0;
    const QList<MetadataFiles::TiffEntry> head = MetadataFiles::tiffIfd0(RAWMetaData, &headIfd);
    const QList<MetadataFiles::TiffEntry> out = MetadataFiles::tiffIfd0(output);
    const qint64 outStrip = MetadataFiles::tiffFirstStrip(output);
    // An output or head without a readable IFD0, or an output without a first strip, is left as it
    // is.
    if (head.isEmpty() || out.isEmpty() || outStrip <= 0)
        return QByteArray();
    const uint64_t headSize = uint64_t(RAWMetaData.size());
    // The head must hold its whole directory: the 2-byte count, 12 bytes per entry and the 4-byte
    // next link.
    if (uint64_t(headIfd) + 2 + 12ull * uint64_t(head.size()) + 4 > headSize)
        return QByteArray();
    auto find = [](const QList<MetadataFiles::TiffEntry> &list, uint16_t tag) -> const MetadataFiles::TiffEntry * {
        for (const auto &e : list)
            if (e.tag == tag)
                return &e;
        return nullptr;
    };
    // Every value stored outside its entry has to lie inside the head.
    for (const auto &e : head)
        if (e.byteSize > 4 && uint64_t(e.value) + e.byteSize > headSize)
            return QByteArray();
    // Each of these tags must appear once in both files with an equal value. Since 0117 is among
    // them, find(out, 0x0117) further down cannot be null.
    for (uint16_t tag : {uint16_t(0x0100), uint16_t(0x0101), uint16_t(0x0102), uint16_t(0x0103), uint16_t(0x0106),
                         uint16_t(0x0115), uint16_t(0x0117)}) {
        const auto *a = find(head, tag);
        const auto *b = find(out, tag);
        if (!a || !b || a->count != 1 || b->count != 1 || a->value != b->value)
            return QByteArray();
    }
    const auto *strips = find(head, 0x0111);
    const auto *outStrips = find(out, 0x0111);
    // The head's single strip must start right at its own end, which is where the output's strip
    // is appended below.
    if (!strips || !outStrips || strips->count != 1 || outStrips->count != 1 || strips->value != headSize)
        return QByteArray();
    // The value of 0117 is used as the strip's byte length, and the output must hold that many
    // bytes from the strip start.
    if (uint64_t(outStrip) + find(out, 0x0117)->value > uint64_t(output.size()))
        return QByteArray();
    TiffBlockEditor editor(RAWMetaData);
    if (image.upright)
        editor.setOrientationUpright();
    editor.removeThumbnail();
    QByteArray restored = editor.bytes();
    // The edited head is brought back to the original head length, so the strip still starts at
    // the offset the head gives.
    restored.resize(RAWMetaData.size(), '\0');
    return restored + output.mid(qsizetype(outStrip));
}

QByteArray ImageMetaData::restoredPhotoshop(const QByteArray &output, const RestoredImage &image) const
{
    const qint64 at = MetadataFiles::photoshopResourcesAt(output);
    if (at < 0)
        return QByteArray();
    // The section runs from the 4-byte length at `at` through that many bytes; tailAt is the first
    // byte after it.
    const uint64_t tailAt = uint64_t(at) + 4 + ByteReader(output).u32At(size_t(at));
    if (tailAt > uint64_t(output.size()))
        return QByteArray();
    const QSize size = image.size.isEmpty() ? MetadataFiles::photoshopSize(output) : image.size;
    // A Photoshop file carries no picture this program can shrink: previews go.
    const QByteArray resources = patchedResources(RAWMetaData, size, image.upright, QByteArray(), 0);
    ByteWriter out(ByteOrder::Big);
    // Everything before the section and after it is taken from the output, and only the resources
    // between them are replaced.
    out.append(output.left(qsizetype(at)));
    out.u32(uint32_t(resources.size()));
    out.append(resources);
    out.append(output.mid(qsizetype(tailAt)));
    return out.bytes();
}
