#include "Fixtures.h"

#include "metadata/exif/ColorProfileObject.h"
#include "metadata/exif/DCTProfileObject.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/exif/ImageSummaryObject.h"
#include "metadata/exif/InteroperabilityDataObject.h"
#include "metadata/exif/JFIFDataObject.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/IimRecord.h"
#include "metadata/iptc/PhotoshopDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/reader/XmpDocument.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/tags/ThumbnailHolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Fixtures;

namespace {

struct Read {
    QTemporaryDir dir;
    ImageMetaData meta;
    int errors = 0;
};

std::unique_ptr<Read> readBytes(const QByteArray &bytes, bool stopAfterTIFF = false, const QString &name = "f.jpg")
{
    auto r = std::make_unique<Read>();
    const QString path = r->dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    r->meta.ErrorEvent = [raw = r.get()](int, const QString &) { ++raw->errors; };
    r->meta.ReadFile(path, stopAfterTIFF);
    return r;
}

// An Exif block: IFD0 with orientation 6 and a link to an Exif IFD holding one date.
QByteArray exifBlock(ByteOrder order)
{
    Tiff t(order);
    t.add({{0x0112, 3, 1, t.number(6, 2)}, {0x8769, 4, 1, {}, 1}});
    t.add({{0x9003, 2, 20, ascii("2009:03:14 15:09:26")}});
    return t.bytes();
}

QByteArray iccChunk(int sequence, int count, const QByteArray &piece)
{
    return segment(0xE2, QByteArray("ICC_PROFILE", 12) + char(sequence) + char(count) + piece);
}

QByteArray sampleJpeg()
{
    return hex("FFD8") + segment(0xE0, QByteArray("JFIF\0\x01\x02\x01\x01\x2C\x01\x2C\0\0", 14))
           + segment(0xE1, QByteArray("Exif\0\0", 6) + exifBlock(ByteOrder::Little)) + iccChunk(1, 3, "aaa")
           + iccChunk(2, 3, "bbb") + iccChunk(3, 3, "ccc") + segment(0xE3, QByteArray("META\0data", 9))
           + segment(0xE1, "Other stuff") + hex("FFED0000") + segment(0xFE, "a comment ")
           + segment(0xEE, hex("41646F6265 0064 4000 0000 01")) + frameAndScan(640, 40000, 3);
}

} // namespace

TEST(ImageMetaData, ReadAsHexShowsTheValueMostSignificantByteFirst)
{
    const struct {
        QByteArray bytes;
        ByteOrder order;
        int count;
        const char *text;
    } rows[] = {
        {hex("002A"), ByteOrder::Big, 2, "002A"},
        {hex("2A00"), ByteOrder::Little, 2, "002A"},
        {hex("0A"), ByteOrder::Big, 1, "0A"},
        {hex("0102"), ByteOrder::Big, 0, ""},
    };
    for (const auto &row : rows) {
        ByteReader in(row.bytes, row.order);
        EXPECT_EQ(ImageMetaData::ReadAsHex(in, row.count), row.text);
    }
}

TEST(ImageMetaData, ReadsEverySegmentOfAJpegAndStopsAtTheScan)
{
    auto r = readBytes(sampleJpeg());
    ImageMetaData &m = r->meta;
    EXPECT_EQ(r->errors, 0);
    EXPECT_EQ(m.ImageSummary->FileFormat, "JPEG");
    EXPECT_EQ(m.ImageSummary->ColorSpace, "RGB");
    EXPECT_EQ(m.ImageSummary->Width, 640);
    EXPECT_EQ(m.ImageSummary->Height, 40000);
    EXPECT_EQ(m.ImageSummary->DPI, 300);
    ASSERT_TRUE(m.JFIFData);
    EXPECT_EQ(m.JFIFData->Version, 1);
    ASSERT_TRUE(m.TIFFData && m.ExifData);
    EXPECT_EQ(m.TIFFData->Orientation(), 6);
    EXPECT_FALSE(m.TIFFData->hasKey("8769"));
    EXPECT_EQ(m.ExifData->Value("9003", 1).toText(), "2009:03:14 15:09:26");
    ASSERT_TRUE(m.ColorProfile);
    EXPECT_EQ(m.ColorProfile->RawData, "aaabbbccc");
    EXPECT_EQ(m.ColorProfile->PartCount, 3);
    EXPECT_EQ(m.ColorProfile->MaxParts, 3);
    EXPECT_EQ(m.ColorProfile->Stored, "In FFE2 marker");
    // APP3 and the unknown APP1 are kept; the marker-like bytes in the scan are not read.
    ASSERT_EQ(m.OtherMarker.size(), 2);
    EXPECT_EQ(m.OtherMarker[0], QByteArray("\xFF\xE3\x00META\0data", 12));
    EXPECT_EQ(m.OtherMarker[1], QByteArray("\xFF\xE1\x00Other stuff", 14));
    ASSERT_TRUE(m.DCT);
    EXPECT_EQ(m.DCT->Kind, "Adobe");
    EXPECT_EQ(m.DCT->ColorTransformationCode, 1);
    EXPECT_EQ(m.JPEGComment, "a comment ");
    EXPECT_TRUE(m.StringResult.contains("FFED processing error, a curious tag length of zero."));
    EXPECT_TRUE(m.StringResult.contains("Other Marker: FFE3 = META"));
    EXPECT_TRUE(m.StringResult.contains("\nLast Tag: FFDA\nCompleted in "));

    auto stopped = readBytes(sampleJpeg(), true);
    EXPECT_EQ(stopped->meta.ImageSummary->Height, 0);
    EXPECT_TRUE(stopped->meta.JFIFData && stopped->meta.ExifData);
    EXPECT_FALSE(stopped->meta.DCT);
    EXPECT_TRUE(stopped->meta.StringResult.contains("\nLast Tag: 002A\n"));

    auto quiet = std::make_unique<ImageMetaData>();
    quiet->DisableStringReport = true;
    QTemporaryDir dir;
    QFile f(dir.filePath("q.jpg"));
    f.open(QIODevice::WriteOnly);
    f.write(sampleJpeg());
    f.close();
    quiet->ReadFile(f.fileName(), false);
    EXPECT_TRUE(quiet->StringResult.isEmpty());
    EXPECT_EQ(quiet->TIFFData->Orientation(), 6);
}

TEST(ImageMetaData, ReportsTheErrorsOfTheFile)
{
    const struct {
        const char *name;
        QByteArray bytes;
        int errors;
        int id;
        const char *format;
    } rows[] = {
        {"empty", QByteArray(), 1, 1, ""},
        {"magic 43", hex("FFD8") + segment(0xE1, QByteArray("Exif\0\0MM\0\x2B\0\0\0\x08", 14)), 1, 2, "JPEG"},
        {"png-like", hex("89500001"), 0, 0, ""},
        {"photoshop version 2", QByteArray("8BPS\0\x02", 6) + QByteArray(40, '\0'), 0, 0, ""},
        {"ifd0 outside the file", hex("4D4D002A7FFFFFF0"), 0, 0, ""},
    };
    for (const auto &row : rows) {
        auto r = readBytes(row.bytes);
        EXPECT_EQ(r->errors, row.errors) << row.name;
        if (row.errors) {
            EXPECT_EQ(r->meta.ErrorID, row.id) << row.name;
        }
        if (r->meta.ImageSummary) {
            EXPECT_EQ(r->meta.ImageSummary->FileFormat, row.format) << row.name;
        }
    }
    ImageMetaData missing;
    missing.ReadFile("/nonexistent/file.jpg", false);
    EXPECT_FALSE(missing.ImageSummary);
}

TEST(ImageMetaData, SummarisesTiffFiles)
{
    auto tiff = [](ByteOrder order, uint32_t unit, uint32_t num, uint32_t den, uint32_t bits, uint32_t photometric) {
        Tiff t(order);
        ByteWriter res(order);
        res.u32(num);
        res.u32(den);
        t.add({{0x0100, 3, 1, t.number(120, 2)}, {0x0101, 4, 1, t.number(80, 4)},
               {0x0102, 3, 1, t.number(bits, 2)}, {0x0106, 3, 1, t.number(photometric, 2)},
               {0x011A, 5, 1, res.bytes()}, {0x0128, 3, 1, t.number(unit, 2)}});
        return t.bytes();
    };
    const struct {
        QByteArray bytes;
        const char *name;
        int dpi;
        const char *colorSpace;
        const char *format;
    } rows[] = {
        {tiff(ByteOrder::Big, 2, 300, 1, 8, 2), "a.tif", 300, "RGB", "TIFF"},
        {tiff(ByteOrder::Little, 2, 300, 1, 8, 2), "a.tif", 300, "RGB", "TIFF"},
        {tiff(ByteOrder::Big, 3, 100, 1, 8, 2), "a.tif", 254, "RGB", "TIFF"},
        {tiff(ByteOrder::Big, 3, 2835, 100, 8, 2), "a.tif", 72, "RGB", "TIFF"},
        {tiff(ByteOrder::Big, 2, 300, 0, 1, 0), "a.tif", 0, "Black & White", "TIFF"},
        {tiff(ByteOrder::Big, 2, 300, 1, 8, 1), "raw.cr2", 300, "Grayscale", "Canon CR2"},
    };
    for (const auto &row : rows) {
        auto r = readBytes(row.bytes, false, row.name);
        const ImageSummaryObject &s = *r->meta.ImageSummary;
        EXPECT_EQ(s.FileFormat, row.format);
        EXPECT_EQ(s.Width, 120);
        EXPECT_EQ(s.Height, 80);
        EXPECT_EQ(s.DPI, row.dpi) << row.name;
        EXPECT_EQ(s.ColorSpace, row.colorSpace);
    }

    // A DNG whose IFD0 is the preview: the summary comes from the full image in the SubIFD.
    Tiff dng;
    dng.add({{0x00FE, 4, 1, dng.number(1, 4)}, {0x0100, 3, 1, dng.number(256, 2)},
             {0x014A, 4, 1, {}, 1}, {0xC612, 1, 4, hex("01040000")}});
    dng.add({{0x00FE, 4, 1, dng.number(0, 4)}, {0x0100, 4, 1, dng.number(6000, 4)},
             {0x0102, 3, 1, dng.number(16, 2)}, {0x0106, 3, 1, dng.number(32803, 2)}});
    auto r = readBytes(dng.bytes(), false, "a.dng");
    EXPECT_EQ(r->meta.ImageSummary->FileFormat, "Adobe DNG");
    EXPECT_EQ(r->meta.ImageSummary->Width, 6000);
    EXPECT_EQ(r->meta.ImageSummary->Depth, 16);
}

TEST(ImageMetaData, IfdReaderStaysInsideTheDataAndCutsLoops)
{
    Tiff t;
    ByteWriter d(ByteOrder::Big);
    d.f64(2.5);
    t.add({{0x0110, 2, 6, ascii("Model")},
           {0x0111, 99, 3, hex("00000001")},         // unknown type: skipped
           {0x0131, 2, 100, hex("7FFFFF00")},        // values past the end
           {0x0132, 2, 0x80000001u, hex("00000000")}, // count that reads as negative
           {0x830E, 12, 1, d.bytes()},               // DOUBLE
           {0x8769, 4, 1, {}, 1},
           {0x8825, 4, 0, {}}});                     // pointer without a value
    t.add({{0xA005, 4, 1, {}, 2}, {0x9000, 7, 4, "0230"}}, 0);
    t.add({{0x0001, 2, 4, ascii("R98")}, {0x8769, 4, 1, {}, 1}}); // links back to the Exif IFD
    auto r = readBytes(t.bytes(), false, "a.tif");
    ImageMetaData &m = r->meta;
    ASSERT_TRUE(m.TIFFData && m.ExifData && m.Interoperability);
    EXPECT_EQ(m.TIFFData->Value("0110", 1).toText(), "Model");
    EXPECT_FALSE(m.TIFFData->hasKey("0111"));
    EXPECT_FALSE(m.TIFFData->hasKey("0131"));
    EXPECT_FALSE(m.TIFFData->hasKey("0132"));
    EXPECT_DOUBLE_EQ(m.TIFFData->Value("830E", 1).toDouble(), 2.5);
    EXPECT_EQ(m.ExifData->Value("9000", 1).toBytes(), "0230");
    EXPECT_EQ(m.Interoperability->Value("0001", 1).toText(), "R98");
    // IFD1 links back to IFD0 itself: read once, then refused.
    EXPECT_TRUE(m.StringResult.contains("has been read already"));
    EXPECT_TRUE(m.StringResult.contains("Last Tag: "));

    Tiff tooMany;
    tooMany.add({{0x0110, 2, 6, ascii("Model")}});
    QByteArray cut = tooMany.bytes();
    cut[9] = char(0x40); // 64 entries announced, one there
    auto aborted = readBytes(cut, false, "b.tif");
    EXPECT_FALSE(aborted->meta.TIFFData);
    EXPECT_TRUE(aborted->meta.StringResult.contains("### ABORTING ### Not Enough data to read 64 Tags"));
    EXPECT_FALSE(aborted->meta.StringResult.contains("Last Tag"));
}

TEST(ImageMetaData, SummaryNumbersStayInRangeWhateverTheFileClaims)
{
    // 32-bit sides and a resolution far beyond any whole number of the summary.
    Tiff t;
    ByteWriter res(ByteOrder::Big);
    res.u32(0xFFFFFFFF);
    res.u32(1);
    t.add({{0x0100, 4, 1, t.number(0xFFFFFFFF, 4)}, {0x0101, 4, 1, t.number(0x80000000, 4)},
           {0x011A, 5, 1, res.bytes()}, {0x0128, 3, 1, t.number(3, 2)}});
    auto tiff = readBytes(t.bytes(), false, "huge.tif");
    EXPECT_EQ(tiff->meta.ImageSummary->Width, 2147483647);
    EXPECT_EQ(tiff->meta.ImageSummary->Height, 2147483647);
    EXPECT_EQ(tiff->meta.ImageSummary->DPI, 2147483647);

    auto photoshop = readBytes(photoshopHeader(0xFFFFFFFF, 0x90000000, 8, 3, QByteArray()), false, "huge.psd");
    EXPECT_EQ(photoshop->meta.ImageSummary->Height, 2147483647);
    EXPECT_EQ(photoshop->meta.ImageSummary->Width, 2147483647);
}

TEST(ImageMetaData, ReadsPhotoshopFilesAndTheirResources)
{
    auto block = [](uint16_t id, const QByteArray &data, const QByteArray &name = QByteArray()) {
        ByteWriter w(ByteOrder::Big);
        w.append("8BIM", 4);
        w.u16(id);
        w.u8(uint8_t(name.size()));
        w.append(name);
        if ((name.size() + 1) % 2)
            w.u8(0);
        w.u32(uint32_t(data.size()));
        w.append(data);
        if (data.size() % 2)
            w.u8(0);
        return w.bytes();
    };
    Tiff exif;
    exif.add({{0x010F, 2, 6, ascii("Maker")}});
    const QByteArray iptc1 = Iim::dataSet(2, 25, "sea");
    const QByteArray iptc2 = Iim::dataSet(2, 25, "sky");
    const QByteArray resources = block(0x0421, "abcde", "AB") + block(0x0421, "second") + block(0x0404, iptc1)
                                 + block(0x0404, iptc2) + block(0x0409, QByteArray(28, '\0') + "old")
                                 + block(0x0422, exif.bytes()) + block(0x040F, QByteArray(10, 'p'));
    const QByteArray psd = photoshopHeader(40, 50, 16, 4, resources) + QByteArray(8, '\0');
    auto r = readBytes(psd, false, "a.psd");
    ImageMetaData &m = r->meta;
    EXPECT_EQ(m.ImageSummary->FileFormat, "Photoshop");
    EXPECT_EQ(m.ImageSummary->ColorSpace, "CMYK");
    EXPECT_EQ(m.ImageSummary->Depth, 16);
    EXPECT_EQ(m.ImageSummary->Width, 50);
    ASSERT_TRUE(m.Photoshop);
    EXPECT_EQ(m.Photoshop->ValueCount("0421"), 2);
    EXPECT_EQ(m.Photoshop->Value("0421", 1).toBytes(), "abcde");
    ASSERT_TRUE(m.IPTCData);
    EXPECT_EQ(m.IPTCData->Keywords(), QStringList({"sea", "sky"}));
    ASSERT_TRUE(m.Thumbnail);
    EXPECT_TRUE(m.Thumbnail->PhotoShop4Thumbnail);
    EXPECT_EQ(m.Thumbnail->PictureData(), "old");
    ASSERT_TRUE(m.TIFFData);
    EXPECT_EQ(m.TIFFData->Make(), "Maker");
    ASSERT_TRUE(m.ColorProfile);
    EXPECT_EQ(m.ColorProfile->Stored, "In PSD");

    // A negative size ends the walk; nothing past it is read.
    QByteArray bad = psd;
    const qsizetype size = bad.indexOf("8BIM") + 10;
    bad[size] = char(0xFF);
    auto stopped = readBytes(bad, false, "b.psd");
    EXPECT_FALSE(stopped->meta.IPTCData);
}

TEST(ImageMetaData, MapsTheXmpPacketOfATiffIntoIptcAndTiffTags)
{
    const QByteArray packet = R"(<?xpacket begin="﻿" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
  <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
    <rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"
        xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/">
      <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Sunset</rdf:li></rdf:Alt></dc:title>
      <dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>
      <dc:subject><rdf:Bag><rdf:li>sea</rdf:li><rdf:li>sky</rdf:li><rdf:li>sun</rdf:li></rdf:Bag></dc:subject>
      <photoshop:DateCreated>2005-06-01</photoshop:DateCreated>
      <photoshop:City></photoshop:City>
    </rdf:Description>
  </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)";
    // The file's own IPTC keywords are replaced by the packet's.
    Tiff withIptc;
    const QByteArray record = Iim::dataSet(2, 25, "old") + Iim::dataSet(2, 90, "Paris");
    withIptc.add({{0x02BC, 1, uint32_t(packet.size()), packet}, {0x83BB, 7, uint32_t(record.size()), record}});
    auto r = readBytes(withIptc.bytes(), false, "x.tif");
    ImageMetaData &m = r->meta;
    ASSERT_TRUE(m.IPTCData && m.XMP);
    EXPECT_EQ(m.IPTCData->ObjectName(), "Sunset");
    EXPECT_EQ(m.IPTCData->Byline(), "Ann");
    EXPECT_EQ(m.IPTCData->Keywords(), QStringList({"sea", "sky", "sun"}));
    EXPECT_EQ(m.IPTCData->CreatedDate(), "2005-06-01");
    EXPECT_EQ(m.IPTCData->City(), "Paris");
    EXPECT_EQ(m.TIFFData->DocumentName(), "Sunset");
    EXPECT_EQ(m.TIFFData->Artist(), "Ann");
    EXPECT_TRUE(m.StringResult.contains("    dc:subject 3 item(s); first=sea"));

    const struct {
        QByteArray packet;
        const char *line;
    } broken[] = {
        {"<?xpacket begin=\"\"?><x:xmpmeta><unclosed>", "Failed to decode XML"},
        {"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>", "XMP: Incorrect header: "},
        {"<?xpacket begin=\"\"?><other/>", "XMP: Unable to find XMP Meta Data Stream"},
        {"<?xpacket begin=\"\"?><x:xmpmeta><rdf:Bag/></x:xmpmeta>", "XMP: RDF header incorrect: rdf:Bag"},
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><?xpacket begin=\"\"?><x:xmpmeta>&e;</x:xmpmeta>",
         "Processing XMP Data"},
    };
    for (const auto &row : broken) {
        ImageMetaData meta;
        meta.ProcessXMPData(row.packet);
        EXPECT_TRUE(meta.StringResult.contains(row.line)) << row.line << "\n" << meta.StringResult.toStdString();
        EXPECT_FALSE(meta.StringResult.contains("root:"));
    }
}
