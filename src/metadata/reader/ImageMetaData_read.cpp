/*
 * Reads a JPEG, TIFF or layered-image file into the members of ImageMetaData and builds a text log
 * through AppendToStringResult. ReadFile maps the file and walks it two bytes at a time. JPEG
 * markers are dispatched by their hex code, and an Exif APP1 or a bare TIFF header goes to
 * readTiffBlock, which walks IFD0 through ReadBlock and fills the summary in summariseTiffBlock.
 * Code 3842 goes to readPhotoshopHeader. Per-read state (the read IFDs, the depth and the value
 * budget) is reset at the start of every ReadFile, and ProcessXMPData runs once the walk ends
 * normally.
 */
#include "metadata/reader/ImageMetaData.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "metadata/exif/ColorProfileObject.h"
#include "metadata/exif/DCTProfileObject.h"
#include "metadata/exif/ImageSummaryObject.h"
#include "metadata/exif/JFIFDataObject.h"
#include "metadata/iptc/ImageResources.h"
#include "metadata/reader/JpegSegments.h"
#include "metadata/reader/MacRoman.h"
#include "metadata/reader/XmpDocument.h"
#include "metadata/tags/TIFFDataObject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// A number a file claims, as a summary field: any fraction dropped, kept within
// the field's range (a width of 0xFFFFFFFF or a resolution of 1e300 is no
// negative number); what is not a number gives 0.
int32_t summaryNumber(double value)
{
    // NaN compares neither greater nor less than zero, so it yields 0, while an infinity clamps to
    // the bound of its sign.
    if (!std::isfinite(value))
        return value > 0 ? std::numeric_limits<int32_t>::max() : value < 0 ? std::numeric_limits<int32_t>::min() : 0;
    // The bounds are compared as doubles before any conversion, because casting a value outside
    // the int32_t range is undefined; for example, 4294967295.0 clamps to 2147483647.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The conversion truncates toward zero, so 72.9 gives 72 and -0.5 gives 0.
    return int32_t(value);
}

// The identifier that opens an XMP APP1 segment (followed by one zero byte).
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
// This is the length of kXmpNamespace without its terminator; the XMP branch skips one more byte
// for the NUL that follows it in the segment.
constexpr int kXmpNamespaceLength = 28;
// IFD value bytes a read may decode beyond the size of its file.
constexpr uint64_t kValueBudgetSlack = 64 * 1024;

QString latin1Upto(const QByteArray &bytes)
{
    // The text is cut at the first NUL, so a five-byte identifier with a trailing zero loses that
    // zero; without a NUL the whole array is used.
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero >= 0 ? bytes.left(zero) : bytes);
}

// The file's bytes, mapped when the system allows and read otherwise.
class FileBytes {
public:
    // Returns false only when the file cannot be opened. A zero-length file still succeeds and
    // keeps the empty default view, which ReadFile then rejects by its size.
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = m_file.size();
        if (size > 0) {
            // The mapping stays valid only while m_file is open, so a FileBytes must outlive every
            // ByteReader taken from it.
            if (uchar *mapped = m_file.map(0, size)) {
                m_data = reinterpret_cast<const char *>(mapped);
                m_size = size_t(size);
            } else {
                // When mapping fails, m_data points into m_copy, which is why the copy is a member
                // rather than a local.
                m_copy = m_file.readAll();
                m_data = m_copy.constData();
                m_size = size_t(m_copy.size());
            }
        }
        return true;
    }
    // Every reader starts big-endian; readTiffBlock switches it to little-endian for a 4949
    // header.
    ByteReader reader() const { return ByteReader(m_data, m_size, ByteOrder::Big); }
    size_t size() const { return m_size; }

private:
    QFile m_file;
    QByteArray m_copy;
    const char *m_data = "";
    size_t m_size = 0;
};

// The resources of every Photoshop APP13 segment of the JPEG that `in` reads,
// joined; a null array when one segment holds them all, which is then read in
// place so that offsets stay those of the file.
QByteArray photoshopRun(const ByteReader &in)
{
    // fromRawData does not copy, so segment offsets index the reader's bytes directly.
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(in.data()), qsizetype(in.size()));
    QByteArray run;
    int count = 0;
    for (const JpegSegments::Segment &s : JpegSegments::walk(file).segments) {
        // Only APP13 segments whose content begins with the resource signature count; every other
        // segment is skipped.
        if (s.marker != 0xED || s.contentSize() < ImageResources::kJpegSignature.size()
            || file.mid(s.contentOffset(), ImageResources::kJpegSignature.size()) != ImageResources::kJpegSignature)
            continue;
        ++count;
        // Each match contributes its content after the signature. For example, contents of 100 and
        // 60 bytes with a 14-byte signature join to 86 + 46 = 132 bytes.
        run += file.mid(s.contentOffset() + ImageResources::kJpegSignature.size(),
                        s.contentSize() - ImageResources::kJpegSignature.size());
    }
    // With zero or one match, the null result tells ReadFile to read the current segment in place.
    return count > 1 ? run : QByteArray();
}

} // namespace

// Times itself, resets per-file state, then loops over markers until an end marker, an unreadable
// step, a backward or standing step, or a TIFF or layered-image body stops it. A ByteReaderError
// from any read ends the walk but keeps what was gathered. With stopAfterTIFF set, the walk ends
// after the first TIFF block.
void ImageMetaData::ReadFile(const QString &file, bool stopAfterTIFF)
{
    DebugPoint dp("ImageMetaData", "ReadFile");
    QElapsedTimer clock;
    clock.start();
    timeTaken = 0;
    auto timing = [&] {
        // nsecsElapsed is divided as an integer before the conversion, so fractions of a
        // microsecond are dropped.
        timeTaken = double(clock.nsecsElapsed() / 1000);
        AppendToStringResult(QStringLiteral("Completed in ") + QString::number(qint64(timeTaken))
                             + QStringLiteral(" Microseconds"));
    };
    if (file.isEmpty()) {
        timing();
        return;
    }
    // A link stands for the file it names; a broken one is no file.
    const QFileInfo info(file);
    // canonicalFilePath is empty for a dangling link, and the next check turns that into an early
    // return.
    const QString path = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;

    FileBytes bytes;
    if (!bytes.open(path)) {
        ErrorOccured(0, QStringLiteral("Unable to read file."));
        timing();
        return;
    }
    if (bytes.size() == 0) {
        ErrorOccured(1, QStringLiteral("File is empty."));
        timing();
        return;
    }
    ByteReader in = bytes.reader();
    // A fresh summary for each read keeps fields from an earlier file out of this one.
    ImageSummary = std::make_shared<ImageSummaryObject>();
    mMyFile = path;
    m_readIfds.clear();
    m_depth = 0;
    // For example, a file of 1,000,000 bytes allows 1,000,000 + 65,536 = 1,065,536 value bytes.
    m_valueBudget = uint64_t(bytes.size()) + kValueBudgetSlack;
    AppendToStringResult(QStringLiteral("Reading file: ") + path);

    QString tag;
    qsizetype n = 0;            // the content length of the last segment read
    bool exifSegment = false;   // the next code opens the TIFF header of an Exif APP1
    // This is the file offset where the pending Exif APP1 ends; it bounds the TIFF read and is
    // where the walk resumes after it.
    qsizetype exifSegmentEnd = 0;
    // Together with first, this catches a step that revisits or stays at an earlier position, for
    // example after a seek by a bad length.
    size_t lastCode = 0;
    bool first = true;
    bool aborted = false;
    // Set on the first resource segment handled; photoshopRun has already joined every later one,
    // so none is read again.
    bool photoshopRead = false;

    try {
        while (true) {
            const size_t at = in.pos();
            // Every step moves forward; a length that points back ends the walk.
            if (!first && at <= lastCode)
                break;
            first = false;
            lastCode = at;
            if (in.remaining() < 2) {
                // Recorded so the final "Last Tag" line shows 0000 when the data runs out.
                tag = QStringLiteral("0000");
                break;
            }
            tag = ReadAsHex(in, 2);
            if (tag.startsWith(QLatin1String("FF")))
                AppendToStringResult(QStringLiteral("TagID: ") + tag + QStringLiteral(" at (") + QString::number(at)
                                     + QLatin1Char(')'));
            // Right after an Exif identifier, the next two bytes must be a byte-order mark.
            if (exifSegment && tag != QLatin1String("4D4D") && tag != QLatin1String("4949")) {
                // "Exif" with no TIFF header behind it: the segment holds nothing we read.
                exifSegment = false;
                in.seek(size_t(exifSegmentEnd));
                continue;
            }

            if (tag == QLatin1String("FFD8")) {
                // The start-of-image marker carries no length, so the next step reads the marker
                // right after it.
                if (ImageSummary->FileFormat.isEmpty())
                    ImageSummary->FileFormat = QStringLiteral("JPEG");
            } else if (tag == QLatin1String("3842")) {
                // Nothing after this header is walked as markers.
                readPhotoshopHeader(in);
                break;
            } else if (tag == QLatin1String("FFFE")) {
                // A segment length counts its own two bytes, so the content is length - 2, and a
                // length below 2 reads nothing.
                const uint16_t length = in.u16();
                n = qsizetype(length) - 2;
                const QByteArray text = in.bytes(size_t(qMax<qsizetype>(n, 0)));
                JPEGComment = MacRoman::decode(text);
                AppendToStringResult(QStringLiteral("JPEG Comment"));
                AppendToStringResult(QStringLiteral("    ") + JPEGComment.trimmed());
            } else if (tag == QLatin1String("FFE0")) {
                const uint16_t length = in.u16();
                n = qsizetype(length) - 2;
                const size_t s = in.pos();
                if (n >= 5) {
                    const QByteArray id = in.bytes(5);
                    tag = latin1Upto(id);
                    // n >= 14 ensures that the five identifier bytes plus the nine read below (two
                    // version bytes, units, two 16-bit densities and two thumbnail sizes) lie
                    // inside the segment.
                    if (id == QByteArray("JFIF\0", 5) && n >= 14) {
                        if (!JFIFData)
                            AppendToStringResult(QStringLiteral("JFIF Data"));
                        // A later JFIF segment replaces an earlier one, but the log heading is
                        // written only for the first.
                        JFIFData = std::make_shared<JFIFDataObject>();
                        const int major = in.u8();
                        in.u8(); // minor: the version is kept as its major number
                        JFIFData->Version = major;
                        JFIFData->units = in.u8();
                        JFIFData->Xdensity = in.u16();
                        JFIFData->Ydensity = in.u16();
                        JFIFData->Xthumbnail = in.u8();
                        JFIFData->Ythumbnail = in.u8();
                        AppendToStringResult(QStringLiteral("    Version: ") + QString::number(JFIFData->Version));
                        AppendToStringResult(QStringLiteral("    Units: ") + JFIFData->UnitsText());
                        AppendToStringResult(QStringLiteral("    Xdensity: ") + QString::number(JFIFData->Xdensity));
                        AppendToStringResult(QStringLiteral("    Ydensity: ") + QString::number(JFIFData->Ydensity));
                        AppendToStringResult(QStringLiteral("    XThumbnail: ") + QString::number(JFIFData->Xthumbnail));
                        AppendToStringResult(QStringLiteral("    YThumbnail: ") + QString::number(JFIFData->Ythumbnail));
                        // DPI takes the horizontal density whatever the units byte says.
                        ImageSummary->DPI = JFIFData->Xdensity;
                    }
                }
                // The walk resumes at the end given by the length, skipping any thumbnail or extra
                // bytes that were not read.
                in.seek(s + size_t(qMax<qsizetype>(n, 0)));
            } else if (tag == QLatin1String("FFE1")) {
                const uint16_t length = in.u16();
                n = qsizetype(length) - 2;
                const size_t s = in.pos();
                const size_t end = s + size_t(qMax<qsizetype>(n, 0));
                // An APP1 that runs past the data ends the walk instead of being read in part.
                if (!in.contains(s, size_t(qMax<qsizetype>(n, 0))))
                    break;
                const QByteArray content = in.bytes(size_t(qMax<qsizetype>(n, 0)));
                // The content was copied only to test its identifier, and the position is restored
                // to the segment start.
                in.seek(s);
                if (content.startsWith(QByteArray("Exif\0\0", 6))) {
                    tag = QStringLiteral("Exif");
                    AppendToStringResult(QStringLiteral("EXIF Marker, Exif Data is next"));
                    // This skips the six identifier bytes so the next step reads the TIFF
                    // byte-order mark; the walk continues from here rather than from the segment
                    // end.
                    in.seek(s + 6);
                    exifSegment = true;
                    exifSegmentEnd = qsizetype(end);
                    continue;
                }
                // The identifier is compared case-insensitively over exactly its length, and the
                // NUL after it is dropped by mid(length + 1).
                if (content.size() > kXmpNamespaceLength
                    && content.left(kXmpNamespaceLength).compare(kXmpNamespace, Qt::CaseInsensitive) == 0) {
                    AppendToStringResult(QStringLiteral("Adobe eXtensible Metadata Platform"));
                    XMP = std::make_shared<XmpDocument>();
                    const QByteArray packet = content.mid(kXmpNamespaceLength + 1).trimmed();
                    if (!XMP->load(packet))
                        ErrorReporter::LogItem(QStringLiteral("XMLException reading XMP data within a JPEG block."));
                } else {
                    AppendToStringResult(QStringLiteral("UNKNOWN FFE1 Marker: ") + QString::fromLatin1(content.left(6)));
                    // Kept like any other APPn so that a rebuild loses nothing
                    // (extended XMP, for one).
                    if (!content.isEmpty())
                        OtherMarker.append(QByteArray("\xFF\xE1\x00", 3) + content);
                }
                in.seek(end);
            } else if (tag == QLatin1String("4D4D") || tag == QLatin1String("4949")) {
                Walk next;
                if (exifSegment) {
                    // Exif values lie inside their APP1 segment: offsets stay those
                    // of the file, but nothing past the segment is read.
                    ByteReader segment(in.data(), qMin(size_t(exifSegmentEnd), in.size()), ByteOrder::Big);
                    segment.seek(in.pos());
                    next = readTiffBlock(segment, tag, n, true, stopAfterTIFF, tag);
                    // The walk resumes after the whole APP1, whatever readTiffBlock consumed.
                    in.seek(qMin(size_t(exifSegmentEnd), in.size()));
                } else {
                    // A bare TIFF file has no segment length, and the whole file is in range.
                    next = readTiffBlock(in, tag, 0, false, stopAfterTIFF, tag);
                }
                exifSegment = false;
                if (next == Walk::Abort) {
                    aborted = true;
                    break;
                }
                if (next == Walk::End)
                    break;
            } else if (tag == QLatin1String("FFED")) {
                const uint16_t length = in.u16();
                // A zero length would give n = -2; the walk logs it and continues from just after
                // the length field, which still counts as forward progress.
                if (length == 0) {
                    AppendToStringResult(tag + QStringLiteral(" processing error, a curious tag length of zero."));
                    continue;
                }
                n = qsizetype(length) - 2;
                const size_t s = in.pos();
                const size_t end = s + size_t(qMax<qsizetype>(n, 0));
                // The 14-byte comparison moves the position even when the segment is skipped, but
                // the seek to end below resets it either way.
                if (n >= 14 && in.bytes(14) == ImageResources::kJpegSignature && !photoshopRead) {
                    // One run of resources may continue over several segments: all
                    // of them are read here as one, and none of them again.
                    photoshopRead = true;
                    // photoshopRun rescans the whole file, so resource segments both before and
                    // after this one are joined.
                    const QByteArray run = photoshopRun(in);
                    if (run.isNull()) {
                        // The reader is bounded at the segment end so resource parsing cannot
                        // spill into the next segment, and its offsets stay file offsets.
                        ByteReader segment(in.data(), qMin(end, in.size()), ByteOrder::Big);
                        segment.seek(in.pos());
                        ReadPhotoshopBlock(segment, end);
                    } else {
                        // The joined buffer is separate and starts at offset 0, so its size is the
                        // end passed on.
                        ByteReader joined(run, ByteOrder::Big);
                        ReadPhotoshopBlock(joined, uint64_t(run.size()));
                    }
                }
                in.seek(end);
            } else if (tag == QLatin1String("FFEE")) {
                const uint16_t length = in.u16();
                n = qsizetype(length) - 2;
                // Each APP14 segment replaces any earlier DCT profile.
                DCT = std::make_shared<DCTProfileObject>();
                DCT->fromRawData(in.bytes(size_t(qMax<qsizetype>(n, 0))));
                AppendToStringResult(QStringLiteral("DCT Profile"));
                AppendToStringResult(QStringLiteral("    Kind: ") + QString::fromLatin1(DCT->Kind));
                AppendToStringResult(QStringLiteral("    Version: ") + QString::number(DCT->Version));
                AppendToStringResult(QStringLiteral("    Encoder: ") + QString::number(DCT->EncoderUsed));
                AppendToStringResult(QStringLiteral("    Flags: ") + QString::number(DCT->Flags));
                AppendToStringResult(QStringLiteral("    ColorTransformationCode: ")
                                     + QString::number(DCT->ColorTransformationCode));
            } else if (tag.startsWith(QLatin1String("FFE"))) {
                const uint16_t length = in.u16();
                n = qsizetype(length) - 2;
                // A content length of zero or less is stepped over; the next step starts right
                // after the length field.
                if (n <= 0)
                    continue;
                const QByteArray content = in.bytes(size_t(n));
                // The marker byte is rebuilt from the hex tag (FFE2 gives 0xE2), followed by a
                // zero byte, which forms the three-byte prefix WriteTo strips.
                const QByteArray block = QByteArray(1, '\xFF') + char(tag.right(2).toUInt(nullptr, 16)) + '\0' + content;
                const QString id = latin1Upto(content);
                AppendToStringResult(QStringLiteral("Other Marker: ") + tag + QStringLiteral(" = ") + id);
                // In an ICC chunk, bytes 0 to 11 are the identifier and its NUL, byte 12 is the
                // sequence number, byte 13 is the chunk count, and profile data starts at byte 14.
                if (id == QLatin1String("ICC_PROFILE") && content.size() >= 14) {
                    if (!ColorProfile)
                        ColorProfile = std::make_shared<ColorProfileObject>();
                    ColorProfile->parent = this;
                    ColorProfile->Stored = QStringLiteral("In ") + tag + QStringLiteral(" marker");
                    // Chunks are appended in file order, and the profile is processed once the
                    // sequence number equals the count, for example on chunk 3 of 3.
                    ColorProfile->RawData += content.mid(14);
                    ColorProfile->PartCount = uint8_t(content.at(12));
                    ColorProfile->MaxParts = uint8_t(content.at(13));
                    if (ColorProfile->PartCount == ColorProfile->MaxParts)
                        ColorProfile->ProcessColorProfile();
                } else {
                    OtherMarker.append(block);
                }
            } else if (tag == QLatin1String("FFC0") || tag == QLatin1String("FFC2")) {
                // The frame header holds a precision byte, the height, the width, then the
                // component count that picks the colour space.
                const uint16_t length = in.u16();
                n = qsizetype(length) - 2;
                const size_t s = in.pos();
                ImageSummary->Depth = in.u8();
                ImageSummary->Height = in.u16();
                ImageSummary->Width = in.u16();
                const int components = in.u8();
                if (components == 4)
                    ImageSummary->ColorSpace = ImageSummaryObject::ColorSpaceCMYK();
                else if (components == 3)
                    ImageSummary->ColorSpace = ImageSummaryObject::ColorSpaceRGB();
                else if (components == 1)
                    ImageSummary->ColorSpace = ImageSummaryObject::ColorSpaceGrayScale();
                else
                    ImageSummary->ColorSpace = QStringLiteral("Unknown value in FFC0: ") + QString::number(components);
                // The seek skips the per-component specifications by the segment length.
                in.seek(s + size_t(qMax<qsizetype>(n, 0)));
                AppendToStringResult(QStringLiteral("startOfFrameMarker"));
                AppendToStringResult(QStringLiteral("    ColorSpace: ") + ImageSummary->ColorSpace);
                AppendToStringResult(QStringLiteral("    Depth: ") + QString::number(ImageSummary->Depth));
                AppendToStringResult(QStringLiteral("    Width: ") + QString::number(ImageSummary->Width));
                AppendToStringResult(QStringLiteral("    height: ") + QString::number(ImageSummary->Height));
            } else if (tag == QLatin1String("FFD9") || tag == QLatin1String("FFDA")) {
                // The end of the image, or the start of its entropy-coded data,
                // which holds no markers to read.
                break;
            } else if (tag.startsWith(QLatin1String("FF")) && !tag.endsWith(QLatin1String("FF"))) {
                const uint16_t length = in.u16();
                n = qsizetype(length) - 2;
                in.seek(in.pos() + size_t(qMax<qsizetype>(n, 0)));
            } else if (tag == QLatin1String("FFFF")) {
                // FFFF is not a marker that can be read here, so the walk stops.
                break;
            } else {
                // Bytes that are not a marker are read as a length and skipped; a length below 4
                // ends the walk so that a step is never zero or backward.
                const uint16_t length = in.u16();
                if (int(length) - 2 < 2)
                    break;
                in.seek(in.pos() + length - 2);
            }
        }
    } catch (const ByteReaderError &) {
        // The data ends inside a segment: what was read stays, the walk ends.
    }
    // An abort skips the final log line, the XMP pass and the timing.
    if (aborted)
        return;
    AppendToStringResult(QStringLiteral("Last Tag: ") + tag);
    ProcessXMPData(QByteArray());
    timing();
}

// Reads one TIFF header, with in.pos() just past the two byte-order bytes. It returns End for an
// unreadable header, and Abort when IFD0 lies outside the reader or ReadBlock returns true.
// Otherwise it returns Continue inside an Exif segment, and End for a bare TIFF file or when
// stopAfterTIFF is set. tag receives the hex of the version field.
ImageMetaData::Walk ImageMetaData::readTiffBlock(ByteReader &in, const QString &codeTag, qsizetype segmentLength,
                                                 bool inExifSegment, bool stopAfterTIFF, QString &tag)
{
    // The header starts two bytes back, at the byte-order mark. For an APP1 at file offset 20, the
    // content starts at 24, "Exif" and two NULs fill 24 to 29, and the header offset is 30.
    mTIFFHeaderOffSet = double(in.pos() - 2);
    AppendToStringResult(QStringLiteral("TIFFHeaderOffSet: ") + QString::number(qint64(mTIFFHeaderOffSet)));
    if (codeTag == QLatin1String("4949"))
        in.setOrder(ByteOrder::Little);
    tag = ReadAsHex(in, 2);
    // The version field is read in the chosen byte order; any other value means this is no TIFF
    // header, and the reader is set back to big-endian.
    if (tag != QLatin1String("002A")) {
        in.setOrder(ByteOrder::Big);
        ErrorOccured(2, QStringLiteral("Unable to understand the data"));
        return Walk::End;
    }
    const uint32_t ifd0 = in.u32();
    // The IFD0 offset is relative to the header, so the file position is 30 + 8 = 38 for the
    // example above.
    TIFFDataOffset = double(ifd0) + mTIFFHeaderOffSet;
    const uint64_t ifdPos = uint64_t(ifd0) + uint64_t(mTIFFHeaderOffSet);
    // At least the two-byte entry count must be readable at that position.
    if (!in.contains(ifdPos, 2)) {
        AppendToStringResult(QStringLiteral("### ABORTING ### IFD0 offset ") + QString::number(ifd0)
                             + QStringLiteral(" lies outside the file"));
        return Walk::Abort;
    }
    in.seek(size_t(ifdPos));
    if (ReadBlock(in, 0))
        return Walk::Abort;
    // The segment content starts six bytes before the header, so after - 6 is the segment end; for
    // example, 30 + 100 - 6 = 124 = 24 + 100.
    const uint64_t after = uint64_t(mTIFFHeaderOffSet) + uint64_t(qMax<qsizetype>(segmentLength, 0));
    if (inExifSegment && segmentLength > 6)
        in.seek(size_t(qMin<uint64_t>(after - 6, in.size())));
    // Restored to big-endian so the marker walk that follows reads big-endian lengths.
    in.setOrder(ByteOrder::Big);
    if (TIFFData)
        summariseTiffBlock();
    if (stopAfterTIFF)
        return Walk::End;
    // Behind the header of a TIFF file lies image data, not markers.
    return inExifSegment ? Walk::Continue : Walk::End;
}

// Fills the image summary from IFD0, or from SubIFD when IFD0 has NewSubFileType 1 and SubIFD has
// 0. FileFormat is set only if nothing earlier set it: a .CR2 file name comes first, then the
// presence of DNGVersion decides.
void ImageMetaData::summariseTiffBlock()
{
    ImageSummaryObject &summary = *ImageSummary;
    if (summary.FileFormat.isEmpty()) {
        if (mMyFile.endsWith(QLatin1String(".CR2"), Qt::CaseInsensitive))
            summary.FileFormat = QStringLiteral("Canon CR2");
        else if (TIFFData->DNGVersion().isEmpty())
            summary.FileFormat = QStringLiteral("TIFF");
        else
            summary.FileFormat = QStringLiteral("Adobe DNG");
    }
    TIFFDataObject *source = TIFFData.get();
    if (SubIFD && TIFFData->NewSubFileType() == 1 && SubIFD->NewSubFileType() == 0)
        source = SubIFD.get();
    summary.Width = summaryNumber(source->ImageWidth());
    summary.Height = summaryNumber(source->ImageLength());
    const RationalRef resolution = source->XResolution();
    // A missing resolution counts as 0.
    const double dpi = resolution ? resolution->Value() : 0;
    const bool usable = std::isfinite(dpi);
    // Unit 2 is taken as per inch and unit 3 as per centimetre, scaled by 2.54, so 118.11 per cm
    // gives 299.9994 and then 299. Any other unit leaves DPI unchanged.
    if (source->ResolutionUnit() == 2)
        summary.DPI = usable ? summaryNumber(dpi) : 0;
    else if (source->ResolutionUnit() == 3)
        summary.DPI = usable ? summaryNumber(dpi * 2.54) : 0;
    summary.Depth = summaryNumber(source->BitsPerSample());
    // Values 0 and 1 are greyscale, or black and white at fewer than two bits per sample; any
    // other value uses the stored text under key 0106.
    if (source->PhotometricInterpretation() < 2)
        summary.ColorSpace = source->BitsPerSample() < 2 ? ImageSummaryObject::ColorSpaceBlackWhite()
                                                         : ImageSummaryObject::ColorSpaceGrayScale();
    else
        summary.ColorSpace = source->StringValue(QStringLiteral("0106"));
}

// Called with the reader just past the first two header bytes. It checks the next four bytes,
// skips eight, and reads height, width, depth and mode. It then skips the colour-mode section by
// its stored length and passes the resource section to ReadPhotoshopBlock with its end as an
// absolute position.
void ImageMetaData::readPhotoshopHeader(ByteReader &in)
{
    if (in.bytes(4) != QByteArray("PS\x00\x01", 4)) {
        ErrorReporter::LogItem(QStringLiteral("This file has a partial PS header."));
        return;
    }
    ImageSummaryObject &summary = *ImageSummary;
    if (summary.FileFormat.isEmpty())
        summary.FileFormat = QStringLiteral("Photoshop");
    in.skip(8);
    // A u32 above the int32 range clamps, so 3000000000 gives 2147483647.
    summary.Height = summaryNumber(in.u32());
    summary.Width = summaryNumber(in.u32());
    summary.Depth = in.u16();
    const uint16_t mode = in.u16();
    struct ModeName {
        uint16_t mode;
        QString (*name)();
    };
    static constexpr ModeName kModes[] = {
        {0, ImageSummaryObject::ColorSpaceBlackWhite}, {1, ImageSummaryObject::ColorSpaceGrayScale},
        {2, ImageSummaryObject::ColorSpaceIndexed},    {3, ImageSummaryObject::ColorSpaceRGB},
        {4, ImageSummaryObject::ColorSpaceCMYK},       {7, ImageSummaryObject::ColorSpaceMultichannel},
        {8, ImageSummaryObject::ColorSpaceDuotone},    {9, ImageSummaryObject::ColorSpaceLab},
    };
    // A mode missing from the table, such as 5 or 6, keeps this Unknown text.
    summary.ColorSpace = ImageSummaryObject::ColorSpaceUnknown();
    for (const ModeName &row : kModes)
        if (row.mode == mode)
            summary.ColorSpace = row.name();
    AppendToStringResult(QStringLiteral("Photoshop Marker"));
    AppendToStringResult(QStringLiteral("    ColorSpace: ") + summary.ColorSpace);
    AppendToStringResult(QStringLiteral("    Depth: ") + QString::number(summary.Depth));
    AppendToStringResult(QStringLiteral("    Width: ") + QString::number(summary.Width));
    AppendToStringResult(QStringLiteral("    height: ") + QString::number(summary.Height));
    const uint32_t colourModeLength = in.u32();
    in.skip(colourModeLength);
    const uint32_t resourcesLength = in.u32();
    // The end is computed in 64 bits so that a large length cannot wrap around.
    const uint64_t end = uint64_t(in.pos()) + resourcesLength;
    ReadPhotoshopBlock(in, end);
}
