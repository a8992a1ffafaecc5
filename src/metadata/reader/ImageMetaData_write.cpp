/*
 * Writes the in-memory metadata back as JPEG segments in front of an image's compressed data.
 * WriteTo picks the image data to keep (an existing JPEG's own, or the caller's), then emits SOI,
 * JFIF, the Exif APP1, resources, comment, XMP, ICC, DCT and kept markers in that order, and saves
 * through SafeFile. exifSegment measures each directory with BlockSize, patches the pointer
 * entries to the measured offsets, and serialises each directory with BlockAsString. The free
 * helpers split oversized content over several segments of one marker.
 */
#include "metadata/reader/ImageMetaData.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "core/SafeFile.h"
#include "metadata/exif/ColorProfileObject.h"
#include "metadata/exif/DCTProfileObject.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/exif/GPSDataObject.h"
#include "metadata/exif/InteroperabilityDataObject.h"
#include "metadata/exif/JFIFDataObject.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/ImageResources.h"
#include "metadata/iptc/PhotoshopDataObject.h"
#include "metadata/reader/JpegSegments.h"
#include "metadata/reader/MacRoman.h"
#include "metadata/reader/MetadataFiles.h"
#include "metadata/reader/XmpDocument.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/tags/ThumbnailHolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kXmpExtensionSignature[] = "http://ns.adobe.com/xmp/extension/";
// The largest packet a single XMP segment holds (65533 less the signature and its NUL).
constexpr qsizetype kMaxStandardXmp = JpegSegments::kMaxContent - 29;
// An ICC chunk spends 14 bytes on its identifier, sequence number and count, which leaves this
// much profile per segment.
constexpr qsizetype kMaxIccChunk = JpegSegments::kMaxContent - 14;
// Written as the software name in the thumbnail directory.
constexpr char kThumbnailSoftware[] = "Glimmerlay metadata writer 3.0";

uint16_t tagNumber(const QString &key)
{
    // Four hex digits become two bytes, so key 1234 gives 0x12 << 8 | 0x34 = 0x1234.
    return uint16_t((key.left(2).toUInt(nullptr, 16) << 8) | key.right(2).toUInt(nullptr, 16));
}

// A value that is already bytes passes through unchanged.
QByteArray asciiBytes(const TagValue &value)
{
    if (value.isBytes())
        return value.toBytes();
    const QString text = value.toText();
    bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    // Characters outside ASCII travel as UTF-8, which readers of these tags accept.
    return ascii ? text.toLatin1() : text.toUtf8();
}

// Appends one value in the writer's byte order according to the TIFF field type number. Types not
// listed append nothing.
void encodeValue(ByteWriter &out, int type, const TagValue &value)
{
    switch (type) {
    case 1:
    case 7: out.append(value.toBytes()); break;
    case 2: out.append(asciiBytes(value)); out.u8(0); break;
    case 3: out.u16(uint16_t(value.toInt())); break;
    case 4:
    case 13: out.u32(uint32_t(value.toInt())); break;
    case 5:
    case 10: {
        const RationalRef r = value.rational();
        // A null rational is written as 0/0.
        if (!r) {
            out.u32(0);
            out.u32(0);
        } else if (r->signed_) {
            out.u32(uint32_t(int32_t(r->numerator)));
            out.u32(uint32_t(int32_t(r->denominator)));
        } else {
            out.u32(uint32_t(int64_t(r->numerator)));
            out.u32(uint32_t(int64_t(r->denominator)));
        }
        break;
    }
    case 6:
        // A byte payload is written whole, so one value can supply several bytes; BlockAsString
        // then counts bytes instead of values.
        if (value.isBytes())
            out.append(value.toBytes());
        else
            out.u8(uint8_t(int8_t(value.toInt())));
        break;
    case 8: out.u16(uint16_t(int16_t(value.toInt()))); break;
    case 9: out.u32(uint32_t(int32_t(value.toInt()))); break;
    case 11:
        // Read as the 32 bits of the float; a computed number is converted.
        if (value.kind() == TagValue::Kind::Double) {
            const float f = float(value.toDouble());
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            out.u32(bits);
        } else {
            out.u32(uint32_t(value.toInt()));
        }
        break;
    // This is eight bytes, so such a value never fits inline in an entry.
    case 12: out.f64(value.toDouble()); break;
    default: break;
    }
}

// Splits content that is too long for one segment into several of the same marker.
void appendSegments(QByteArray &out, uint8_t marker, const QByteArray &content)
{
    // Empty content still produces one segment.
    if (content.isEmpty()) {
        out += JpegSegments::segment(marker, content);
        return;
    }
    // For example, content of kMaxContent + 10 bytes gives two segments, the second holding 10
    // bytes.
    for (qsizetype at = 0; at < content.size(); at += JpegSegments::kMaxContent)
        out += JpegSegments::segment(marker, content.mid(at, JpegSegments::kMaxContent));
}

QByteArray xmpSegments(const QByteArray &packet)
{
    if (packet.size() <= kMaxStandardXmp)
        return JpegSegments::segment(0xE1, QByteArray(kXmpSignature) + '\0' + packet);
    // Too large for one segment: the whole packet goes into extended-XMP chunks,
    // announced by a small standard packet that names it by its digest.
    const QByteArray guid = QCryptographicHash::hash(packet, QCryptographicHash::Md5).toHex().toUpper();
    const QByteArray standard =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmpNote:HasExtendedXMP=\""
        + guid + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    QByteArray out = JpegSegments::segment(0xE1, QByteArray(kXmpSignature) + '\0' + standard);
    const QByteArray head = QByteArray(kXmpExtensionSignature) + '\0' + guid;
    // Each chunk carries the head plus two u32 values (the full packet size and this chunk's
    // offset), and the rest of the segment holds packet data.
    const qsizetype chunk = JpegSegments::kMaxContent - head.size() - 8;
    for (qsizetype at = 0; at < packet.size(); at += chunk) {
        ByteWriter content(ByteOrder::Big);
        content.append(head);
        content.u32(uint32_t(packet.size()));
        content.u32(uint32_t(at));
        content.append(packet.mid(at, chunk));
        out += JpegSegments::segment(0xE1, content.bytes());
    }
    return out;
}

QByteArray iccSegments(const QByteArray &profile)
{
    // This is ceiling division, so a profile of 2 * kMaxIccChunk + 1 bytes needs 3 chunks. An
    // empty profile needs 0 chunks and writes no segment, and more than 255 chunks cannot be
    // numbered in a byte.
    const qsizetype chunks = (profile.size() + kMaxIccChunk - 1) / kMaxIccChunk;
    if (chunks > 255) {
        ErrorReporter::LogItem(QStringLiteral("ICC profile too large for a JPEG file; not written."));
        return QByteArray();
    }
    QByteArray out;
    for (qsizetype i = 0; i < chunks; ++i) {
        // The 12 bytes include the literal's terminating NUL.
        QByteArray content = QByteArray("ICC_PROFILE", 12);
        content += char(i + 1);
        content += char(chunks);
        content += profile.mid(i * kMaxIccChunk, kMaxIccChunk);
        out += JpegSegments::segment(0xE2, content);
    }
    return out;
}

// Image resources in as many APP13 segments as they need; a block longer than
// one segment continues in the next.
QByteArray photoshopSegments(const QByteArray &resources)
{
    QByteArray out;
    for (const QByteArray &content : ImageResources::jpegSegmentContents(resources))
        out += JpegSegments::segment(0xED, content);
    return out;
}

} // namespace

// Serialises one directory placed at position offset relative to the TIFF header: a count, 12-byte
// entries sorted by tag number, the next offset, then values longer than four bytes. A long
// value's entry holds offset + 2 + 12n + 4 + its tail position; for n = 3 at offset 8, the first
// lands at 8 + 2 + 36 + 4 = 50. Each tail value is followed by one zero byte, and later offsets
// include it.
QByteArray ImageMetaData::BlockAsString(TiffDataCoreClass &store, uint32_t offset, uint32_t nextOffset)
{
    QList<QString> keys;
    for (int i = 0; i < store.Count(); ++i)
        keys.append(store.Key(i));
    // The sort is stable, so keys with equal tag numbers keep their store order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString &a, const QString &b) { return tagNumber(a) < tagNumber(b); });
    const uint32_t n = uint32_t(keys.size());
    ByteWriter head(ByteOrder::Big);
    ByteWriter tail(ByteOrder::Big);
    head.u16(uint16_t(n));
    for (const QString &key : keys) {
        int type = store.TagType(key);
        // An unknown type 0 is written as type 7 with its raw bytes.
        if (type == 0)
            type = 7;
        ByteWriter value(ByteOrder::Big);
        const int count = store.ValueCount(key);
        for (int v = 1; v <= count; ++v)
            encodeValue(value, type, store.Value(key, v));
        // For byte, text and undefined types the count is the encoded length, with text including
        // the NUL added by encodeValue; type 6 counts bytes once a byte payload has made the size
        // differ from the value count.
        const bool byteCounted = type == 1 || type == 2 || type == 7 || (type == 6 && value.size() != count);
        head.u16(tagNumber(key));
        head.u16(uint16_t(type));
        head.u32(byteCounted ? uint32_t(value.size()) : uint32_t(count));
        // Four bytes or fewer go inline, left-aligned and padded with zeros.
        if (value.size() <= 4) {
            QByteArray field = value.bytes();
            field.resize(4, '\0');
            head.append(field);
        } else {
            head.u32(offset + 2 + 12 * n + 4 + uint32_t(tail.size()));
            tail.append(value.bytes());
            tail.u8(0);
        }
    }
    head.u32(nextOffset);
    head.append(tail.bytes());
    return head.bytes();
}

// For a new file, kind 0 fails and kind 1 writes a JPEG around data. An existing JPEG forces kind
// 1 and supplies its own image data in place of data. Existing TIFF and layered-image files are
// returned from untouched, with no error reported.
void ImageMetaData::WriteTo(const QString &file, int kind, const QByteArray &data)
{
    DebugPoint dp("ImageMetaData", "WriteTo");
    if (file.isEmpty())
        return;
    QByteArray imageData = data;
    const bool existed = QFileInfo::exists(file);
    if (existed) {
        QFile existing(file);
        // Opened for writing too, so that a file that can only be read is told apart.
        if (!existing.open(QIODevice::ReadWrite)) {
            ErrorOccured(7, QStringLiteral("Unable to open file stream"));
            return;
        }
        const QByteArray content = existing.readAll();
        const MetadataFiles::Kind found = MetadataFiles::kindOf(content);
        if (found == MetadataFiles::Kind::Jpeg) {
            const JpegSegments::Layout layout = JpegSegments::walk(content);
            if (!layout.ok()) {
                // The image data cannot be told apart from the metadata: the
                // file stays as it is rather than lose its picture.
                ErrorOccured(9, QStringLiteral("Unknown File format."));
                return;
            }
            // The existing picture is kept and only its metadata is rebuilt.
            kind = 1;
            imageData = MetadataFiles::jpegImageData(content, layout);
        } else if (found == MetadataFiles::Kind::Tiff || found == MetadataFiles::Kind::Photoshop) {
            // No metadata layout is rebuilt for these; their image data alone
            // would not be a valid file, so they stay as they are.
            return;
        } else if (kind == 0) {
            ErrorOccured(9, QStringLiteral("Unknown File format."));
            return;
        }
    }

    QByteArray out;
    if (kind == 0) {
        ErrorOccured(9, QStringLiteral("Unknown File format."));
    } else if (kind == 1) {
        out += QByteArray("\xFF\xD8", 2);
        if (JFIFData) {
            ByteWriter app0(ByteOrder::Big);
            app0.append("JFIF\0\x01\x01\x01", 8);
            app0.u16(uint16_t(JFIFData->Xdensity));
            app0.u16(uint16_t(JFIFData->Ydensity));
            app0.u16(0);
            out += JpegSegments::segment(0xE0, app0.bytes());
        }
        // exifSegment returns empty when there is nothing to write or the data does not fit one
        // segment, and then nothing is added.
        out += exifSegment();
        if (IPTCData) {
            // IPTC data is stored as the resource under key 0404, created if absent, and replaces
            // any value already there.
            if (!Photoshop)
                Photoshop = std::make_shared<PhotoshopDataObject>();
            Photoshop->parent = this;
            Photoshop->setValue(QStringLiteral("0404"), 1, TagValue(IPTCData->asRawData()));
        }
        if (Photoshop)
            out += photoshopSegments(Photoshop->asRawData());
        if (!JPEGComment.isEmpty())
            appendSegments(out, 0xFE, MacRoman::encode(JPEGComment));
        if (XMP)
            out += xmpSegments(XMP->source());
        if (ColorProfile)
            out += iccSegments(ColorProfile->RawData);
        // DCT data longer than one segment is cut, not split.
        if (DCT)
            out += JpegSegments::segment(0xEE, DCT->asRawData().left(JpegSegments::kMaxContent));
        // Kept markers carry a three-byte prefix: byte 1 gives the marker, and the rest, cut to
        // one segment, is the content.
        for (const QByteArray &marker : OtherMarker)
            if (marker.size() >= 3)
                out += JpegSegments::segment(uint8_t(marker.at(1)), marker.mid(3).left(JpegSegments::kMaxContent));
    }
    out += imageData;
    QString reason;
    if (!SafeFile::writeBytes(file, out, &reason)) {
        ErrorReporter::LogItem(QStringLiteral("Metadata not written to ") + file + QStringLiteral(": ") + reason);
        if (existed)
            ErrorOccured(7, QStringLiteral("Unable to open file stream"));
        else
            ErrorOccured(8, QStringLiteral("Unable to create file stream"));
    }
}

// Builds the Exif APP1 content: the identifier, an 8-byte header, IFD0, then the Exif,
// Interoperability and GPS directories, then the thumbnail directory and its bytes. Offsets count
// from the header, six bytes into the content. Creates TIFFData when only a thumbnail exists, and
// returns empty without TIFFData or when even the version without the thumbnail exceeds one
// segment.
QByteArray ImageMetaData::exifSegment()
{
    QByteArray thumbnail = Thumbnail ? Thumbnail->PictureData() : QByteArray();
    if (!TIFFData && !thumbnail.isEmpty())
        TIFFData = std::make_shared<TIFFDataObject>();
    if (!TIFFData)
        return QByteArray();
    // Interoperability is written only under an Exif directory, which holds its pointer.
    const bool withInterop = ExifData && Interoperability;
    // Placeholders first, so that every pointer entry is there while measuring.
    if (ExifData)
        TIFFData->setValue(QStringLiteral("8769"), 1, TagValue(uint32_t(101)));
    if (withInterop)
        ExifData->setValue(QStringLiteral("A005"), 1, TagValue(uint32_t(101)));
    if (GPSData)
        TIFFData->setValue(QStringLiteral("8825"), 1, TagValue(uint32_t(101)));

    // Returns the total directory size s and the thumbnail directory's position. Each pointer is s
    // + 8 because the header takes the first 8 bytes, so an IFD0 of 100 bytes puts the next
    // directory at 108.
    auto layOut = [&](bool withThumbnail) {
        uint32_t s = uint32_t(BlockSize(*TIFFData));
        if (ExifData) {
            TIFFData->setValue(QStringLiteral("8769"), 1, TagValue(s + 8));
            s += uint32_t(BlockSize(*ExifData));
            if (withInterop) {
                ExifData->setValue(QStringLiteral("A005"), 1, TagValue(s + 8));
                s += uint32_t(BlockSize(*Interoperability));
            }
        }
        if (GPSData) {
            TIFFData->setValue(QStringLiteral("8825"), 1, TagValue(s + 8));
            s += uint32_t(BlockSize(*GPSData));
        }
        uint32_t ifd1 = 0;
        if (withThumbnail) {
            ifd1 = s + 8;
            if (!Thumbnail->TIFFData)
                Thumbnail->TIFFData = std::make_shared<TIFFDataObject>();
            TIFFDataObject &t = *Thumbnail->TIFFData;
            t.setCompression(6);
            t.setSoftware(QString::fromLatin1(kThumbnailSoftware));
            t.setOrientation(0);
            t.setResolutionUnit(1);
            t.setXResolution(makeRational(72, 1));
            t.setYResolution(makeRational(72, 1));
            t.setValue(QStringLiteral("0202"), 1, TagValue(uint32_t(thumbnail.size())));
            // The entry must exist before the directory is measured, or a store
            // without one (a thumbnail from image resources) points 12 bytes short.
            t.setValue(QStringLiteral("0201"), 1, TagValue(uint32_t(101)));
            // The thumbnail bytes follow their directory directly, at ifd1 plus its size.
            t.setValue(QStringLiteral("0201"), 1, TagValue(uint32_t(ifd1 + BlockSize(t))));
            s += uint32_t(BlockSize(t)) + uint32_t(thumbnail.size());
        }
        return std::pair<uint32_t, uint32_t>(s, ifd1);
    };
    bool withThumbnail = !thumbnail.isEmpty();
    auto [size, ifd1] = layOut(withThumbnail);
    // 14 is the six-byte identifier plus the eight-byte header.
    if (withThumbnail && size + 14 > uint32_t(JpegSegments::kMaxContent)) {
        // A thumbnail that does not fit beside the tags is left out.
        withThumbnail = false;
        // The second layout rewrites every pointer; ifd1 is then 0, which ends IFD0's chain.
        std::tie(size, ifd1) = layOut(false);
    }
    if (size + 14 > uint32_t(JpegSegments::kMaxContent)) {
        ErrorReporter::LogItem(QStringLiteral("Exif data too large for a JPEG segment; not written."));
        return QByteArray();
    }
    ByteWriter content(ByteOrder::Big);
    content.append("Exif\0\0MM\0\x2A\0\0\0\x08", 14);
    // A content position minus 6 is the offset from the header, as layOut computed. The
    // directories below must be placed in the same order layOut summed them, or the pointers will
    // not match.
    const qsizetype origin = 6;
    auto place = [&](TiffDataCoreClass &store, uint32_t next) {
        content.append(BlockAsString(store, uint32_t(content.size() - origin), next));
    };
    // IFD0's next offset links to the thumbnail directory, or is 0 without one.
    place(*TIFFData, ifd1);
    if (ExifData)
        place(*ExifData, 0);
    if (withInterop)
        place(*Interoperability, 0);
    if (GPSData)
        place(*GPSData, 0);
    if (withThumbnail) {
        place(*Thumbnail->TIFFData, 0);
        content.append(thumbnail);
    }
    return JpegSegments::segment(0xE1, content.bytes());
}
