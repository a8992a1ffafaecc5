#include "JPEGFixtures.h"
#include "TestSupport.h"

#include "core/ByteReader.h"
#include "metadata/jpeg/JPEGMetaData.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <gtest/gtest.h>

using namespace fixture;

namespace {

// Exif data laid out the way cameras do: IFD0, the Exif IFD, IFD1 and the
// Interoperability IFD one after the other, each followed by its values, then
// the thumbnail.
enum Directory { IFD0, ExifIFD, IFD1, Interop, Thumbnail };

struct Entry {
    uint16_t tag, type;
    uint32_t count;
    QByteArray value;           // in the file's byte order
    int pointsTo = -1;          // a Directory whose offset is the value
};

class TiffBuilder {
public:
    explicit TiffBuilder(ByteOrder order) : m_order(order) {}

    QByteArray u16(uint16_t v) const { ByteWriter w(m_order); w.u16(v); return w.bytes(); }
    QByteArray u32(uint32_t v) const { ByteWriter w(m_order); w.u32(v); return w.bytes(); }
    Entry shortEntry(uint16_t tag, uint16_t v) const { return {tag, 3, 1, u16(v)}; }
    Entry ascii(uint16_t tag, const QByteArray &text) const
    {
        return {tag, 2, uint32_t(text.size() + 1), text + '\0'};
    }
    Entry rational(uint16_t tag, uint32_t n, uint32_t d) const { return {tag, 5, 1, u32(n) + u32(d)}; }
    Entry pointer(uint16_t tag, Directory to) const { return {tag, 4, 1, {}, to}; }

    QByteArray build(const QList<QList<Entry>> &ifds, const QByteArray &thumbnail, bool linkIFD1 = true) const
    {
        uint32_t offsets[5] = {};
        QList<QList<uint32_t>> dataAt(ifds.size());
        uint32_t at = 8;
        for (int i = 0; i < ifds.size(); ++i) {
            offsets[i] = ifds[i].isEmpty() ? 0 : at;
            if (ifds[i].isEmpty())
                continue;
            at += 2 + 12 * ifds[i].size() + 4;
            for (const Entry &e : ifds[i]) {
                dataAt[i].append(at);
                if (e.value.size() > 4)
                    at += (e.value.size() + 1) & ~1;
            }
        }
        offsets[Thumbnail] = at;
        ByteWriter w(m_order);
        w.append(m_order == ByteOrder::Little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4));
        w.u32(8);
        for (int i = 0; i < ifds.size(); ++i) {
            if (ifds[i].isEmpty())
                continue;
            w.u16(uint16_t(ifds[i].size()));
            for (const Entry &e : ifds[i]) {
                w.u16(e.tag);
                w.u16(e.type);
                w.u32(e.count);
                if (e.pointsTo >= 0)
                    w.u32(offsets[e.pointsTo]);
                else if (e.value.size() <= 4)
                    w.append(e.value.leftJustified(4, '\0'));
                else
                    w.u32(dataAt[i][&e - ifds[i].data()]);
            }
            w.u32(i == IFD0 && linkIFD1 && ifds.size() > IFD1 ? offsets[IFD1] : 0);
            for (const Entry &e : ifds[i])
                if (e.value.size() > 4) {
                    w.append(e.value);
                    if (e.value.size() % 2)
                        w.u8(0);
                }
        }
        w.append(thumbnail);
        return w.bytes();
    }

private:
    ByteOrder m_order;
};

QByteArray smallJPEG()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QByteArray exifTIFF(ByteOrder order, const QByteArray &thumbnail)
{
    const TiffBuilder t(order);
    return t.build({{t.shortEntry(0x0112, 6), t.ascii(0x010F, "Canon"), t.pointer(0x8769, ExifIFD),
                     t.ascii(0x0131, "abc")},
                    {t.rational(0x829D, 28, 10), {0x9000, 7, 4, "0221"}, t.pointer(0xA005, Interop)},
                    {t.shortEntry(0x0103, 6), t.pointer(0x0201, Thumbnail),
                     {0x0202, 4, 1, t.u32(uint32_t(thumbnail.size()))}},
                    {t.ascii(0x0001, "R98")}},
                   thumbnail);
}

QByteArray exifAPP1(const QByteArray &tiff)
{
    return segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
}

class Recorder : public JPEGMetaData {
public:
    QStringList messages;

protected:
    void AddMessage(const QString &message) override { messages.append(message); }
};

class ReadEXIF : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReadEXIF, EveryDirectoryInEitherByteOrder)
{
    const QByteArray thumbnail = smallJPEG();
    // ExifVersion, UNDEFINED of four bytes, shows its value field's digits.
    QMap<QString, QString> expected{
        {"0112", "90 deg CCW"}, {"010F", "Canon"}, {"8769", "86"}, {"0131", "abc"},  // 8769: Exif IFD offset
        {"829D", "2.8"},        {"9000", "0221"},  {"A005", ""},   {"0103", "6"},    {"0201", ""},
        {"0202", QString::number(thumbnail.size())}, {"0001", "R98"}};
    const QByteArray xmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>");
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        for (bool before : {false, true}) {
            SCOPED_TRACE(testing::Message() << (order == ByteOrder::Big ? "big-endian" : "little-endian")
                                            << (before ? ", APP0 and XMP first" : ""));
            const QByteArray app1 = exifAPP1(exifTIFF(order, thumbnail));
            const QString path = writeFile(dir, "a.jpg", before ? jpeg({jfifAPP0(), xmp, app1}) : jpeg({app1}));
            JPEGMetaData meta;
            ASSERT_TRUE(meta.ReadEXIF(path));
            EXPECT_EQ(meta.File, path);
            EXPECT_EQ(meta.Intel, order == ByteOrder::Little);
            EXPECT_EQ(meta.ThumbnailData, thumbnail);
            expected["9000"] = order == ByteOrder::Big ? "30323231" : "31323230";
            QMap<QString, QString> seen = meta.EXIFData;
            // Offsets depend on the layout; only their presence matters.
            for (const char *pointer : {"8769", "A005", "0201"}) {
                EXPECT_TRUE(seen.contains(pointer)) << pointer;
                seen[pointer] = expected[pointer];
            }
            EXPECT_EQ(seen, expected);
            const Picture picture = meta.EXIFThumbnail();
            EXPECT_EQ(picture.size(), QSize(8, 6));
        }
    }
}

TEST_F(ReadEXIF, FilesWithoutExif)
{
    struct Case {
        const char *what;
        QByteArray file;
        bool result;
        const char *message;   // the last message, or nullptr
    };
    const TiffBuilder t(ByteOrder::Big);
    QList<Entry> huge;
    for (int i = 0; i < 1002; ++i)
        huge.append(t.shortEntry(uint16_t(0x1000 + i), 1));
    const Case cases[] = {
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1A\n", 8), true, nullptr},
        {"no APP1", jpeg({jfifAPP0()}), false, "no data"},
        {"only an XMP APP1", jpeg({segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>")}), false, "no data"},
        {"an IFD0 too large to be real", jpeg({exifAPP1(t.build({huge}, {}))}), false, "error in IFD0"},
        {"a TIFF header cut short", jpeg({exifAPP1("MM\0")}), false, "no data"},
    };
    for (const Case &c : cases) {
        Recorder meta;
        EXPECT_EQ(meta.ReadEXIF(writeFile(dir, "a.jpg", c.file)), c.result) << c.what;
        if (c.message)
            EXPECT_EQ(meta.messages.last(), c.message) << c.what;
        EXPECT_TRUE(meta.ThumbnailData.isEmpty()) << c.what;
        EXPECT_TRUE(meta.EXIFThumbnail().isNull()) << c.what;
        EXPECT_EQ(meta.messages.last(), "No Thumbnail Data") << c.what;
    }
}

TEST_F(ReadEXIF, BrokenDirectoriesKeepWhatWasRead)
{
    const TiffBuilder t(ByteOrder::Little);
    QList<Entry> largest;
    for (int i = 0; i < 1001; ++i)
        largest.append(t.shortEntry(uint16_t(0x1000 + i), 1));
    QByteArray cut = t.build({{t.shortEntry(0x0112, 1), t.ascii(0x010F, "Nikon Corporation")}}, {});
    cut.chop(20);   // the Make text runs past the end
    QByteArray badPointer = t.build({{t.shortEntry(0x0112, 3), {0x8769, 4, 1, t.u32(0xFFFFFF00)}}}, {});
    struct Case {
        const char *what;
        QByteArray tiff;
        int entries;
        QString orientation;
    };
    const Case cases[] = {
        {"1001 entries are read", t.build({largest}, {}), 1001, ""},
        {"a value past the end is cut", cut, 2, "Normal (0 deg)"},
        {"a pointer past the end", badPointer, 2, "Upsidedown"},
        {"no next IFD", t.build({{t.shortEntry(0x0112, 8)}, {}, {t.shortEntry(0x0103, 6)}}, {}, false), 1,
         "90 deg CW"},
    };
    for (const Case &c : cases) {
        JPEGMetaData meta;
        EXPECT_TRUE(meta.ReadEXIF(writeFile(dir, "a.jpg", jpeg({exifAPP1(c.tiff)})))) << c.what;
        EXPECT_EQ(meta.EXIFData.size(), c.entries) << c.what;
        EXPECT_EQ(meta.EXIFData.value("0112"), c.orientation) << c.what;
    }
}

TEST_F(ReadEXIF, ResetForgetsTheLastFilesThumbnail)
{
    JPEGMetaData meta;
    ASSERT_TRUE(meta.ReadEXIF(writeFile(dir, "a.jpg", jpeg({exifAPP1(exifTIFF(ByteOrder::Little, smallJPEG()))}))));
    ASSERT_FALSE(meta.EXIFThumbnail().isNull());
    meta.Reset();
    EXPECT_TRUE(meta.File.isEmpty());
    EXPECT_EQ(meta.IPTCData, IPTCDictionary());
    const TiffBuilder t(ByteOrder::Big);
    ASSERT_TRUE(meta.ReadEXIF(writeFile(dir, "b.jpg", jpeg({exifAPP1(t.build({{t.shortEntry(0x0112, 1)}}, {}))}))));
    EXPECT_FALSE(meta.Intel);
    EXPECT_TRUE(meta.EXIFThumbnail().isNull());
}

TEST_F(ReadEXIF, ThumbnailThatIsNoImage)
{
    Recorder meta;
    meta.ThumbnailData = QByteArray("\xFF\xD8\xFF\xE0 not really", 15);
    EXPECT_TRUE(meta.EXIFThumbnail().isNull());
    EXPECT_EQ(meta.messages.last(), "Unable to open the thumbnail, I think it is a JPG");
    meta.ThumbnailData = "plain text";
    EXPECT_TRUE(meta.EXIFThumbnail().isNull());
    EXPECT_EQ(meta.messages.last(), "Unable to open the thumbnail, I think it is a jpg");
}

TEST_F(ReadEXIF, CameraPhotosAgreeWithExiftool)
{
    if (!haveTool("exiftool"))
        GTEST_SKIP() << "exiftool is needed";
    for (const char *name : {"Canon_40D.jpg", "Nikon_D70.jpg", "Pentax_K10D.jpg", "Sony_HDR-HC3.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = testDataPath(QStringLiteral("photos/cameras/") + name);
        JPEGMetaData meta;
        ASSERT_TRUE(meta.ReadEXIF(path));
        QProcess p;
        p.start("exiftool", {"-s3", "-n", "-Make", "-Model", "-ExposureTime", "-ThumbnailLength", path});
        p.waitForFinished(30000);
        const QStringList tool = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
        ASSERT_EQ(tool.size(), 4);
        EXPECT_EQ(meta.EXIFData.value("010F").trimmed(), tool[0]);
        EXPECT_EQ(meta.EXIFData.value("0110").trimmed(), tool[1]);
        const QStringList fraction = meta.EXIFData.value("829A").split('/');
        ASSERT_EQ(fraction.size(), 2);
        EXPECT_NEAR(fraction[0].toDouble() / fraction[1].toDouble(), tool[2].toDouble(), 1e-9);
        EXPECT_EQ(meta.ThumbnailData.size(), tool[3].toInt());
        EXPECT_FALSE(meta.EXIFThumbnail().isNull());
    }
}
