#include "Fixtures.h"
#include "TestSupport.h"

#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/IimRecord.h"
#include "metadata/iptc/PhotoshopDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/reader/XmpDocument.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/tags/ThumbnailHolder.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Fixtures;

namespace {

QByteArray resource(uint16_t id, const QByteArray &data)
{
    ByteWriter w(ByteOrder::Big);
    w.append("8BIM", 4);
    w.u16(id);
    w.u16(0);
    w.u32(uint32_t(data.size()));
    w.append(data);
    if (data.size() % 2)
        w.u8(0);
    return w.bytes();
}

QByteArray app13(const QByteArray &part)
{
    return segment(0xED, QByteArray("Photoshop 3.0\0", 14) + part);
}

QByteArray clippingPath()
{
    QByteArray path(70000, '\0');
    for (qsizetype i = 0; i < path.size(); ++i)
        path[i] = char(i * 7 + i / 256);
    return path;
}

// The IPTC record, a clipping path and the path's name, as one run of resources
// that an editor cut inside the path over two APP13 segments.
QByteArray splitJpeg(const QByteArray &before = QByteArray())
{
    const QByteArray run = before + resource(0x0404, Iim::dataSet(2, 80, "Ann") + Iim::dataSet(2, 120, "Caption"))
                         + resource(0x07D0, clippingPath()) + resource(0x0BB7, "Path 1");
    const qsizetype cut = run.size() - 20000;
    return hex("FFD8") + segment(0xE0, QByteArray("JFIF\0\x01\x02\x01\x01\x2C\x01\x2C\0\0", 14))
           + app13(run.left(cut)) + app13(run.mid(cut)) + frameAndScan(8, 8, 3);
}

void expectWholeResources(const QString &path)
{
    ImageMetaData meta;
    meta.ReadFile(path, false);
    ASSERT_TRUE(meta.IPTCData && meta.Photoshop);
    EXPECT_EQ(meta.IPTCData->StringValue("80"), "Ann");
    EXPECT_EQ(meta.IPTCData->StringValue("120"), "Caption");
    EXPECT_TRUE(meta.Photoshop->Value("07D0", 1).toBytes() == clippingPath());
    EXPECT_EQ(meta.Photoshop->Value("0BB7", 1).toBytes(), "Path 1");
}

QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    writeFileBytes(path, bytes);
    return path;
}

// A TIFF whose IFD0 holds `entries` entries of `count` SHORTs, every one over the same bytes.
QByteArray overlappingValuesTiff(int entries, uint32_t count)
{
    ByteWriter w(ByteOrder::Big);
    w.append("MM\0\x2A\0\0\0\x08", 8);
    const uint32_t data = 8 + 2 + 12 * uint32_t(entries) + 4;
    w.u16(uint16_t(entries));
    for (int i = 0; i < entries; ++i) {
        w.u16(uint16_t(0xC000 + i));
        w.u16(3);
        w.u32(count);
        w.u32(data);
    }
    w.u32(0);
    w.append(QByteArray(qsizetype(count) * 2, '\x01'));
    return w.bytes();
}

QByteArray nestedPacket(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

} // namespace

TEST(PhotoshopSegments, ResourcesSplitOverTwoSegmentsAreReadAsOne)
{
    QTemporaryDir dir;
    expectWholeResources(writeTemp(dir, "split.jpg", splitJpeg()));
}

// The restore patches the run (here: a new preview) and writes it back whole.
TEST(PhotoshopSegments, RestoreWritesTheJoinedRunBackWhole)
{
    QTemporaryDir dir;
    const QString source =
        writeTemp(dir, "split.jpg", splitJpeg(resource(0x040C, QByteArray(28, '\0') + "original preview")));
    const QString output = dir.filePath("out.jpg");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(output, "JPEG"));

    ImageMetaData meta;
    meta.PreserveData(source);
    meta.RestoreData(output);
    EXPECT_FALSE(readFileBytes(output).contains("original preview"));
    expectWholeResources(output);
}

TEST(ReadBounds, ExifValuesStayInsideTheirSegment)
{
    // Tag 02BC claims the packet that follows the APP1 segment, in a comment.
    const QByteArray packet = "<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    ByteWriter tiff(ByteOrder::Big);
    tiff.append("MM\0\x2A\0\0\0\x08", 8);
    tiff.u16(1);
    tiff.u16(0x02BC);
    tiff.u16(7);
    tiff.u32(uint32_t(packet.size()));
    tiff.u32(8 + 2 + 12 + 4 + 4);   // past the IFD, the end of the segment and the comment's marker and length
    tiff.u32(0);
    const QByteArray file = hex("FFD8") + segment(0xE1, QByteArray("Exif\0\0", 6) + tiff.bytes())
                          + segment(0xFE, packet) + frameAndScan(8, 8, 3);
    QTemporaryDir dir;
    ImageMetaData meta;
    meta.ReadFile(writeTemp(dir, "a.jpg", file), false);
    ASSERT_TRUE(meta.TIFFData);
    EXPECT_FALSE(meta.TIFFData->hasKey("02BC"));
    EXPECT_FALSE(meta.XMP);
    EXPECT_TRUE(meta.StringResult.contains("values outside the data"));
}

TEST(ReadBounds, XmpNestingIsBounded)
{
    struct Case {
        int depth;
        bool loads;
    };
    const Case cases[] = {{XmpDocument::kMaxDepth, true}, {XmpDocument::kMaxDepth + 1, false}, {200000, false}};
    for (const Case &c : cases) {
        XmpDocument doc;
        EXPECT_EQ(doc.load(nestedPacket(c.depth)), c.loads) << c.depth;
        EXPECT_EQ(doc.childCount(), c.loads ? 1 : 0) << c.depth;
    }

    // The same packet in a TIFF's tag 02BC: read, refused and freed without a crash.
    Tiff t;
    t.add({{0x0110, 2, 6, ascii("Model")}, {0x02BC, 1, 1400000, nestedPacket(200000)}});
    QTemporaryDir dir;
    ImageMetaData meta;
    meta.ReadFile(writeTemp(dir, "deep.tif", t.bytes()), false);
    ASSERT_TRUE(meta.TIFFData && meta.XMP);
    EXPECT_EQ(meta.TIFFData->StringValue("0110"), "Model");
    EXPECT_EQ(meta.XMP->childCount(), 0);
}

// Entries may all claim the same bytes: what they decode to stays of the order of the file.
TEST(ReadBounds, IfdValuesCostNoMoreThanTheFile)
{
    const QByteArray file = overlappingValuesTiff(100, 20000);
    QTemporaryDir dir;
    ImageMetaData meta;
    meta.ReadFile(writeTemp(dir, "many.tif", file), false);
    ASSERT_TRUE(meta.TIFFData);
    qsizetype values = 0;
    for (int i = 0; i < meta.TIFFData->Count(); ++i)
        values += meta.TIFFData->ValueCount(meta.TIFFData->Key(i));
    EXPECT_GT(values, 0);
    EXPECT_LE(values, file.size());
    EXPECT_TRUE(meta.StringResult.contains("more values than the file holds"));
}
