#include "Fixtures.h"

#include "TestSupport.h"
#include "metadata/exif/ColorProfileObject.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/exif/GPSDataObject.h"
#include "metadata/exif/ImageSummaryObject.h"
#include "metadata/exif/JFIFDataObject.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/PhotoshopDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/reader/JpegSegments.h"
#include "metadata/reader/XmpDocument.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/tags/ThumbnailHolder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Fixtures;

namespace {


// A store's content as text, one line per key, for comparing two reads.
QStringList contentOf(TiffDataCoreClass *store)
{
    QStringList lines;
    if (!store)
        return lines;
    for (int i = 0; i < store->Count(); ++i) {
        const QString key = store->Key(i).toUpper();
        // Links between directories are written afresh, not carried.
        if (key == QLatin1String("8769") || key == QLatin1String("8825") || key == QLatin1String("A005"))
            continue;
        QStringList values;
        for (int v = 1; v <= store->ValueCount(key); ++v) {
            const TagValue value = store->Value(key, v);
            if (const RationalRef r = value.rational())
                values.append(QStringLiteral("%1/%2").arg(r->numerator).arg(r->denominator));
            else if (value.isBytes())
                values.append(QString::fromLatin1(value.toBytes().toHex()));
            else
                values.append(value.toText());
        }
        lines.append(key + QLatin1Char('=') + values.join(QLatin1Char(',')));
    }
    lines.sort();
    return lines;
}

std::string joined(TiffDataCoreClass *store)
{
    return contentOf(store).join(QLatin1Char('\n')).toStdString();
}

QString exiftoolValue(const QString &file, const QString &tag)
{
    QProcess p;
    p.start("exiftool", {"-s3", "-" + tag, file});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(BlockAsString, LaysOutOneBigEndianIfd)
{
    struct Tag {
        const char *key;
        int type;
        TagValueList values;
    };
    const struct {
        const char *name;
        QList<Tag> tags;
        uint32_t offset;
        QByteArray bytes;
    } rows[] = {
        {"empty", {}, 0, hex("0000 00000000")},
        {"short", {{"0112", 3, {TagValue(6u)}}}, 0, hex("0001 0112 0003 00000001 0006 0000 00000000")},
        {"three letters", {{"010F", 2, {TagValue("abc")}}}, 0, hex("0001 010F 0002 00000004 61626300 00000000")},
        {"four letters", {{"010F", 2, {TagValue("abcd")}}}, 0,
         hex("0001 010F 0002 00000005 00000012 00000000 61626364 0000")},
        {"empty text", {{"010F", 2, {TagValue("")}}}, 0, hex("0001 010F 0002 00000001 00000000 00000000")},
        {"rational at 8", {{"011A", 5, {TagValue(makeRational(72, 1))}}}, 8,
         hex("0001 011A 0005 00000001 0000001A 00000000 00000048 00000001 00")},
        {"zero denominator", {{"011A", 5, {TagValue(makeRational(72, 0))}}}, 0,
         hex("0001 011A 0005 00000001 00000012 00000000 00000048 00000000 00")},
        {"signed under 5", {{"9204", 5, {TagValue(makeRational(-1, 3, true))}}}, 0,
         hex("0001 9204 0005 00000001 00000012 00000000 FFFFFFFF 00000003 00")},
        {"three shorts", {{"0102", 3, {TagValue(8u), TagValue(8u), TagValue(8u)}}}, 0,
         hex("0001 0102 0003 00000003 00000012 00000000 000800080008 00")},
        {"no type", {{"9000", 0, {TagValue(QByteArray("0230"))}}}, 0,
         hex("0001 9000 0007 00000004 30323330 00000000")},
        {"no values", {{"9000", 7, {}}}, 0, hex("0001 9000 0007 00000000 00000000 00000000")},
        {"tag order", {{"8769", 4, {TagValue(1u)}}, {"a005", 4, {TagValue(2u)}}, {"0132", 4, {TagValue(3u)}}}, 0,
         hex("0003 0132 0004 00000001 00000003 8769 0004 00000001 00000001 A005 0004 00000001 00000002 00000000")},
    };
    for (const auto &row : rows) {
        TiffDataCoreClass store;
        for (const Tag &t : row.tags)
            store.AddData(t.key, t.type, t.values);
        EXPECT_EQ(ImageMetaData::BlockAsString(store, row.offset, 0).toHex(' ').toStdString(),
                  row.bytes.toHex(' ').toStdString())
            << row.name;
        EXPECT_EQ(ImageMetaData::BlockSize(store), row.bytes.size()) << row.name;
    }
}

TEST(WriteTo, BuildsTheSegmentsOfANewFile)
{
    QTemporaryDir dir;
    const QByteArray data = hex("FFDB 0003 00 FFD9");
    const struct {
        int kind;
        std::function<void(ImageMetaData &)> fill;
        QByteArray expected;
        int error;
    } rows[] = {
        {1, [](ImageMetaData &) {}, hex("FFD8") + data, 0},
        {2, [](ImageMetaData &) {}, data, 0},
        {0, [](ImageMetaData &) {}, data, 9},
        {1, [](ImageMetaData &m) {
             m.JFIFData = std::make_shared<JFIFDataObject>();
             m.JFIFData->Xdensity = m.JFIFData->Ydensity = 72;
             m.JFIFData->units = 2;
         },
         hex("FFD8 FFE0 0010 4A46494600 010101 0048 0048 0000") + data, 0},
        {1, [](ImageMetaData &m) { m.TIFFData = std::make_shared<TIFFDataObject>(); },
         hex("FFD8 FFE1 0016 457869660000 4D4D002A00000008 0000 00000000") + data, 0},
        {1, [](ImageMetaData &m) {
             m.TIFFData = std::make_shared<TIFFDataObject>();
             m.TIFFData->AddData("0112", 3, TagValue(1u));
             m.ExifData = std::make_shared<EXIFDataObject>();
         },
         hex("FFD8 FFE1 0034 457869660000 4D4D002A00000008 0002 0112 0003 00000001 00010000"
             " 8769 0004 00000001 00000026 00000000 0000 00000000") + data, 0},
        {1, [](ImageMetaData &m) { m.OtherMarker.append(hex("FFEC00 D1D2D3D4D5")); },
         hex("FFD8 FFEC 0007 D1D2D3D4D5") + data, 0},
    };
    int n = 0;
    for (const auto &row : rows) {
        const QString path = dir.filePath(QStringLiteral("new%1.jpg").arg(n++));
        ImageMetaData meta;
        row.fill(meta);
        meta.WriteTo(path, row.kind, data);
        EXPECT_EQ(readFileBytes(path).toHex(' ').toStdString(), row.expected.toHex(' ').toStdString()) << n;
        EXPECT_EQ(meta.ErrorID, row.error) << n;
    }

    // An IPTC record travels as resource 0404 of an APP13 segment.
    ImageMetaData meta;
    meta.IPTCData = std::make_shared<IPTCDataObject>();
    meta.IPTCData->setObjectName("Sunset");
    const QString path = dir.filePath("iptc.jpg");
    meta.WriteTo(path, 1, data);
    const QByteArray record = meta.IPTCData->asRawData();
    ByteWriter app13(ByteOrder::Big);
    app13.append(QByteArray("Photoshop 3.0", 14) + "8BIM" + hex("0404 0000"));
    app13.u32(uint32_t(record.size()));
    app13.append(record);
    EXPECT_EQ(readFileBytes(path), hex("FFD8") + segment(0xED, app13.bytes()) + data);
}

TEST(WriteTo, LargeProfilesAndPacketsTakeAsManySegmentsAsTheyNeed)
{
    QTemporaryDir dir;
    const QByteArray profile = readFileBytes(testDataPath("icc/large.icc"));
    ASSERT_GT(profile.size(), 1000000);
    ImageMetaData meta;
    meta.ColorProfile = std::make_shared<ColorProfileObject>();
    meta.ColorProfile->RawData = profile;
    QByteArray packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:description><rdf:Alt><rdf:li "
                        "xml:lang=\"x-default\">";
    packet += QByteArray(100000, 'w') + "end</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF>"
                                        "</x:xmpmeta><?xpacket end=\"w\"?>";
    meta.XMP = std::make_shared<XmpDocument>();
    ASSERT_TRUE(meta.XMP->load(packet));
    const QString path = dir.filePath("big.jpg");
    const QString source = testDataPath("photos/cameras/Canon_40D.jpg");
    writeFileBytes(path, readFileBytes(source));
    meta.WriteTo(path, 1, QByteArray());

    const QByteArray written = readFileBytes(path);
    const JpegSegments::Layout layout = JpegSegments::walk(written);
    ASSERT_TRUE(layout.ok());
    int chunks = 0;
    for (const auto &s : layout.segments)
        chunks += s.marker == 0xE2;
    EXPECT_EQ(chunks, (profile.size() + 65518) / 65519);

    ImageMetaData back;
    back.ReadFile(path, false);
    ASSERT_TRUE(back.ColorProfile);
    EXPECT_EQ(back.ColorProfile->RawData, profile);
    if (haveTool("exiftool")) {
        EXPECT_TRUE(exiftoolValue(path, "XMP-dc:Description").endsWith("wwwend"));
        QProcess djpeg;
        djpeg.start("djpeg", {"-outfile", dir.filePath("x.ppm"), path});
        djpeg.waitForFinished(60000);
        EXPECT_EQ(djpeg.exitCode(), 0);
    }
}

TEST(WriteTo, RewritesAnExistingJpegKeepingItsTablesAndTags)
{
    QTemporaryDir dir;
    // DHT and DRI before the first DQT belong to the image data and stay.
    const QByteArray tables = segment(0xC4, hex("00 01") + QByteArray(16, '\0')) + segment(0xDD, hex("0010"));
    const QByteArray file = hex("FFD8") + segment(0xE0, QByteArray("JFIF\0\x01\x02\x01\0\x48\0\x48\0\0", 14))
                            + segment(0xFE, "old") + tables + segment(0xEC, "Ducky") + frameAndScan(8, 8, 1);
    const QString path = dir.filePath("tables.jpg");
    writeFileBytes(path, file);
    ImageMetaData meta;
    meta.ReadFile(path, false);
    meta.JPEGComment = "new";
    meta.WriteTo(path, 1, QByteArray());
    const QByteArray written = readFileBytes(path);
    EXPECT_TRUE(written.contains(tables + segment(0xDB, QByteArray(65, '\x01'))));
    EXPECT_TRUE(written.contains(segment(0xFE, "new")));
    EXPECT_TRUE(written.contains(segment(0xEC, "Ducky")));
    EXPECT_TRUE(written.endsWith(frameAndScan(8, 8, 1).mid(69)));

    // Real photos: every tag read back as it was.
    for (const char *name : {"photos/cameras/Canon_40D.jpg", "photos/gps/DSCN0010.jpg", "photos/iptc/Reagan.jpg",
                             "photos/cameras/Nikon_D70.jpg", "photos/iptc/iptc-psAPP13-wIPTCend.jpg"}) {
        SCOPED_TRACE(name);
        const QString copy = dir.filePath("copy.jpg");
        QFile::remove(copy);
        QFile::copy(testDataPath(name), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        ImageMetaData before;
        before.ReadFile(copy, false);
        before.WriteTo(copy, 1, QByteArray());
        ImageMetaData after;
        after.ReadFile(copy, false);
        EXPECT_EQ(joined(after.TIFFData.get()), joined(before.TIFFData.get()));
        EXPECT_EQ(joined(after.ExifData.get()), joined(before.ExifData.get()));
        EXPECT_EQ(joined(after.GPSData.get()), joined(before.GPSData.get()));
        EXPECT_EQ(joined(after.IPTCData.get()), joined(before.IPTCData.get()));
        EXPECT_EQ(after.ImageSummary->Width, before.ImageSummary->Width);
    }
}

TEST(WriteTo, NonAsciiIptcTextTravelsAsDeclaredUtf8)
{
    if (!haveTool("exiftool"))
        GTEST_SKIP() << "exiftool is needed";
    QTemporaryDir dir;
    const QString path = dir.filePath("city.jpg");
    writeFileBytes(path, readFileBytes(testDataPath("photos/cameras/Canon_40D.jpg")));
    ImageMetaData meta;
    meta.ReadFile(path, false);
    meta.IPTCData = std::make_shared<IPTCDataObject>();
    const QString city = QString::fromUtf8("Łódź, Województwo łódzkie, Rzeczpospolita Polska");
    meta.IPTCData->setCity(city);
    meta.WriteTo(path, 1, QByteArray());
    EXPECT_EQ(exiftoolValue(path, "IPTC:City"), city);
    EXPECT_EQ(exiftoolValue(path, "IPTC:ApplicationRecordVersion"), "2");
}

namespace {

uint32_t bigEndian(const QByteArray &bytes, qsizetype at, int size)
{
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | uint8_t(bytes.at(at + i));
    return v;
}

// The thumbnail that IFD1's 0201/0202 name in the file's Exif segment.
QByteArray thumbnailOfExif(const QByteArray &file)
{
    const qsizetype exif = file.indexOf(QByteArray("Exif\0\0MM", 8));
    if (exif < 0)
        return QByteArray();
    const qsizetype origin = exif + 6;
    const auto entries = [&](uint32_t ifd) { return bigEndian(file, origin + ifd, 2); };
    const uint32_t ifd0 = bigEndian(file, origin + 4, 4);
    const uint32_t ifd1 = bigEndian(file, origin + ifd0 + 2 + 12 * entries(ifd0), 4);
    if (ifd1 == 0)
        return QByteArray();
    uint32_t offset = 0, length = 0;
    for (uint32_t i = 0; i < entries(ifd1); ++i) {
        const qsizetype entry = origin + ifd1 + 2 + 12 * i;
        const uint32_t tag = bigEndian(file, entry, 2);
        if (tag == 0x0201)
            offset = bigEndian(file, entry + 8, 4);
        if (tag == 0x0202)
            length = bigEndian(file, entry + 8, 4);
    }
    return file.mid(origin + offset, length);
}

} // namespace

TEST(WriteTo, AThumbnailFromImageResourcesIsWhereIfd1PointsAt)
{
    // A Photoshop-saved JPEG: its thumbnail comes from resource 040C, with no IFD1 tags.
    QTemporaryDir dir;
    const QString copy = dir.filePath("photoshop.jpg");
    QFile::copy(testDataPath("photos/xmp/BlueSquare.jpg"), copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    ImageMetaData meta;
    meta.ReadFile(copy, false);
    ASSERT_TRUE(meta.Thumbnail);
    ASSERT_FALSE(meta.Thumbnail->TIFFData);
    const QByteArray thumbnail = meta.Thumbnail->PictureData();
    ASSERT_TRUE(thumbnail.startsWith("\xFF\xD8"));
    meta.WriteTo(copy, 1, QByteArray());
    EXPECT_EQ(meta.ErrorID, 0);
    EXPECT_EQ(thumbnailOfExif(readFileBytes(copy)), thumbnail);
    if (haveTool("exiftool")) {
        QProcess p;
        p.start("exiftool", {"-b", "-ThumbnailImage", copy});
        p.waitForFinished(60000);
        EXPECT_EQ(p.readAllStandardOutput(), thumbnail);
    }
}

TEST(WriteTo, ATargetThatCanOnlyBeReadIsError7AndStaysAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("locked.jpg");
    const QByteArray file = hex("FFD8") + segment(0xFE, "old") + frameAndScan(8, 8, 1);
    writeFileBytes(path, file);
    QFile::setPermissions(path, QFile::ReadOwner);
    QStringList targets{path};
    // Permissions do not stop root; a read-only kernel file does.
    if (QFile f(path); f.open(QIODevice::ReadWrite))
        targets = {QStringLiteral("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size")};
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        if (!QFile::exists(target))
            GTEST_SKIP() << "no file that can only be read";
        const QByteArray before = readFileBytes(target);
        ImageMetaData meta;
        meta.ReadFile(path, false);
        meta.JPEGComment = "new";
        meta.WriteTo(target, 1, QByteArray());
        EXPECT_EQ(meta.ErrorID, 7);
        EXPECT_EQ(meta.ErrorMessage, "Unable to open file stream");
        EXPECT_EQ(readFileBytes(target), before);
    }
}
