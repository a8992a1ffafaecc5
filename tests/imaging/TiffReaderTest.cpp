#include "ImagingTestTools.h"
#include "TestSupport.h"

#include "imaging/ImageFileImportAndExport.h"
#include "imaging/PictureResolution.h"
#include "imaging/TIFFHandler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

QRgb pixelAt(const Picture &p, int x, int y) { return p.image().pixel(x, y) & 0xFFFFFFu; }
int maskAt(const Picture &p, int x, int y) { return p.maskIfAny() ? p.maskIfAny()->constScanLine(y)[x] : -1; }

// Samples of one pixel row, written in the file's byte order.
QByteArray samples(ByteOrder order, int bits, std::initializer_list<int> values)
{
    ByteWriter w(order);
    for (int v : values)
        bits == 16 ? w.u16(uint16_t(v)) : w.u8(uint8_t(v));
    return w.bytes();
}

struct LayoutCase {
    const char *name;
    int bits, spp, photometric, extraSamples;  // extraSamples -1: no entry
    std::initializer_list<int> data;           // three pixels
    QRgb expected[3];
    int mask[3];                               // -1: no mask
};

const LayoutCase kLayouts[] = {
    {"grey black is zero", 8, 1, 1, -1, {0, 128, 255}, {0x000000, 0x808080, 0xFFFFFF}, {-1, -1, -1}},
    {"grey white is zero", 8, 1, 0, -1, {0, 128, 255}, {0xFFFFFF, 0x7F7F7F, 0x000000}, {-1, -1, -1}},
    {"rgb", 8, 3, 2, -1, {255, 0, 0, 0, 255, 0, 1, 2, 3}, {0xFF0000, 0x00FF00, 0x010203}, {-1, -1, -1}},
    {"rgba unassociated", 8, 4, 2, 2, {255, 0, 0, 255, 0, 255, 0, 0, 9, 9, 9, 128},
     {0xFF0000, 0x00FF00, 0x090909}, {0, 255, 127}},
    {"rgba associated", 8, 4, 2, 1, {255, 0, 0, 255, 0, 255, 0, 0, 9, 9, 9, 128},
     {0xFF0000, 0x00FF00, 0x090909}, {0, 255, 127}},
    {"rgb with an unnamed fourth sample", 8, 4, 2, 0, {255, 0, 0, 7, 0, 255, 0, 7, 9, 9, 9, 7},
     {0xFF0000, 0x00FF00, 0x090909}, {-1, -1, -1}},
    {"cmyk", 8, 4, 5, -1, {0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 255, 0}, {0x000000, 0x00FFFF, 0xFF0000}, {-1, -1, -1}},
    {"cmyk with alpha", 8, 5, 5, 2, {0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 100},
     {0x000000, 0x00FFFF, 0xFFFFFF}, {0, 255, 155}},
    {"rgb 16 bit", 16, 3, 2, -1, {65535, 0, 0, 0, 65535, 0, 32896, 257, 0}, {0xFF0000, 0x00FF00, 0x800100}, {-1, -1, -1}},
    {"linear raw", 8, 3, 34892, -1, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0x0A141E, 0x28323C, 0x46505A}, {-1, -1, -1}},
};

TEST(TiffReader, LayoutsDecodeAlikeInBothByteOrders)
{
    for (const LayoutCase &c : kLayouts) {
        for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
            SCOPED_TRACE(std::string(c.name) + (order == ByteOrder::Big ? " MM" : " II"));
            TiffBuilder b(order);
            b.pixels(samples(order, c.bits, c.data)).basic(3, 1, c.bits, c.spp, c.photometric);
            if (c.extraSamples >= 0)
                b.shorts(0x152, {uint32_t(c.extraSamples)});
            const Picture p = TIFFHandler::TIFFDataToPicture(b.build());
            ASSERT_FALSE(p.isNull()) << TIFFHandler::ErrorMessage().toStdString();
            EXPECT_EQ(p.size(), QSize(3, 1));
            EXPECT_EQ(TIFFHandler::ErrorMessage(), QString());
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(pixelAt(p, x, 0), c.expected[x]) << "pixel " << x;
                EXPECT_EQ(maskAt(p, x, 0), c.mask[x]) << "mask " << x;
            }
        }
    }
}

TEST(TiffReader, DefaultsAndResolution)
{
    // No SamplesPerPixel, no Compression, no resolution: one grey sample, 72 dpi.
    TiffBuilder grey;
    grey.pixels(QByteArray("\x10\x20", 2)).longs(0x100, {2}).longs(0x101, {1}).shorts(0x102, {8}).shorts(0x106, {1})
        .longs(0x111, {8}).longs(0x117, {2});
    Picture p = TIFFHandler::TIFFDataToPicture(grey.build());
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(pixelAt(p, 1, 0), 0x202020u);
    EXPECT_EQ(PictureResolution::horizontal(p), 72);

    struct { uint32_t num, den; int dpi; } cases[] = {{300, 1, 300}, {0, 1, 72}, {5, 0, 72}, {7201, 100, 72}};
    for (const auto &c : cases) {
        TiffBuilder b;
        b.pixels(QByteArray(1, '\0')).basic(1, 1, 8, 1, 1).rational(0x11A, c.num, c.den).rational(0x11B, c.num, c.den)
            .shorts(0x128, {3});  // centimetres: still taken as dots per inch
        p = TIFFHandler::TIFFDataToPicture(b.build());
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(PictureResolution::horizontal(p), c.dpi) << c.num << "/" << c.den;
        EXPECT_EQ(PictureResolution::vertical(p), c.dpi);
    }
}

TEST(TiffReader, RefusalsCarryTheirReason)
{
    struct Case {
        const char *name;
        QByteArray data;
        QString message;  // "*" : any non-empty reason
    };
    auto withCompression = [](uint32_t compression) {
        return TiffBuilder().pixels(QByteArray(4, '\0')).basic(2, 2, 8, 1, 1).shorts(0x103, {compression}).build();
    };
    QByteArray wrongMagic = TiffBuilder().pixels(QByteArray(1, '\0')).basic(1, 1, 8, 1, 1).build();
    wrongMagic[3] = 43;
    const Case cases[] = {
        {"empty", QByteArray(), QString()},
        {"one byte", QByteArray("M"), QString()},
        {"not a tiff", QByteArray("PK\x03\x04 and so on"), QString()},
        {"magic not 42", wrongMagic, QStringLiteral("Not a valid tiff file")},
        {"header cut short", QByteArray("II*\0\x08", 5), QStringLiteral("Not a valid tiff file")},
        {"LZW", withCompression(5),
         QStringLiteral("This image is compressed and currently The TIFFHandler is unable to decompress it.")},
        {"deflate", withCompression(8),
         QStringLiteral("This image is compressed and currently The TIFFHandler is unable to decompress it.")},
        {"bilevel", TiffBuilder().pixels(QByteArray(1, '\0')).basic(8, 1, 1, 1, 0).build(), QStringLiteral("*")},
        {"palette", TiffBuilder().pixels(QByteArray(1, '\0')).basic(1, 1, 8, 1, 3).build(), QStringLiteral("*")},
        {"colour filter array", TiffBuilder().pixels(QByteArray(2, '\0')).basic(2, 1, 8, 1, 32803).build(),
         QStringLiteral("*")},
        {"16-bit linear raw", TiffBuilder().pixels(QByteArray(6, '\0')).basic(1, 1, 16, 3, 34892).build(),
         QStringLiteral("*")},
        {"separate planes", TiffBuilder().pixels(QByteArray(3, '\0')).basic(1, 1, 8, 3, 2).shorts(0x11C, {2}).build(),
         QStringLiteral("*")},
        {"bad JPEG data", TiffBuilder().pixels(QByteArray(16, 'x')).basic(2, 2, 8, 3, 6).shorts(0x103, {7}).build(),
         QStringLiteral("An error occured while reading the embedded JPEG image")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(TIFFHandler::TIFFDataToPicture(c.data).isNull());
        if (c.message == QLatin1String("*"))
            EXPECT_FALSE(TIFFHandler::ErrorMessage().isEmpty());
        else
            EXPECT_EQ(TIFFHandler::ErrorMessage(), c.message);
    }
}

TEST(TiffReader, ShortDataGivesThePartPictureAndSaysWhy)
{
    // Counts that sum to less than the pixels need are enlarged; the strip lies
    // three bytes before the end of the file.
    TiffBuilder b;
    b.pixels(QByteArray("\x11\x22\x33", 3)).longs(0x100, {4}).longs(0x101, {2}).shorts(0x102, {8}).shorts(0x106, {1});
    const QByteArray probe = TiffBuilder(b).longs(0x111, {0}).longs(0x117, {2}).build();
    QByteArray data = TiffBuilder(b).longs(0x111, {uint32_t(probe.size() - 3)}).longs(0x117, {2}).build();
    Picture p = TIFFHandler::TIFFDataToPicture(data);
    EXPECT_FALSE(p.isNull());
    EXPECT_EQ(TIFFHandler::ErrorMessage(),
              QStringLiteral("Not Enough Data, expecting 8 but there is only 3 from %1 (Strip 1)").arg(probe.size() - 3));

    // Two strips; the second lies past the end.
    data = TiffBuilder(b).longs(0x111, {8, 100000}).longs(0x117, {4, 4}).build();
    p = TIFFHandler::TIFFDataToPicture(data);
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(pixelAt(p, 1, 0), 0x222222u);
    EXPECT_EQ(pixelAt(p, 0, 1), 0xFFFFFFu);  // never written
    EXPECT_EQ(TIFFHandler::ErrorMessage(), QStringLiteral("Not Enough Data, expecting 4 but there is only 0 from 100000 (Strip 2)"));
}

TEST(TiffReader, AnUnknownFieldTypeEndsTheDirectory)
{
    TiffBuilder b;
    b.pixels(QByteArray(1, '\x40')).longs(0x100, {1}).longs(0x101, {1}).add(0x0102, 12, {0, 0}, 1)
        .shorts(0x106, {1}).longs(0x111, {8}).longs(0x117, {1});
    EXPECT_TRUE(TIFFHandler::TIFFDataToPicture(b.build()).isNull());  // the strips after it are never read

    TiffBuilder after;
    after.pixels(QByteArray(1, '\x40')).basic(1, 1, 8, 1, 1).add(0x9999, 12, {0, 0}, 1);
    const Picture p = TIFFHandler::TIFFDataToPicture(after.build());
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(pixelAt(p, 0, 0), 0x404040u);
}

// A first directory with a 1 x 1 grey image and a SubIFD with a 2 x 1 one.
QByteArray withSubIfd(uint32_t newSubfileType, bool subLinksBack)
{
    ByteWriter w(ByteOrder::Big);
    w.append("MM\0*", 4);
    w.u32(12);
    w.u32(0x10C0C0FF);  // pixels: 0x10 for the first image, C0 C0 for the SubIFD's
    auto entry = [&w](uint16_t tag, uint16_t type, uint32_t value) {
        w.u16(tag);
        w.u16(type);
        w.u32(1);
        type == 3 ? (w.u16(uint16_t(value)), w.u16(0)) : w.u32(value);
    };
    const uint32_t sub = 12 + 2 + 12 * 8 + 4;
    w.u16(8);
    entry(0x00FE, 4, newSubfileType);
    entry(0x0100, 4, 1);
    entry(0x0101, 4, 1);
    entry(0x0102, 3, 8);
    entry(0x0106, 3, 1);
    entry(0x0111, 4, 8);
    entry(0x0117, 4, 1);
    entry(0x014A, 4, sub);
    w.u32(0);
    w.u16(subLinksBack ? 6 : 4);
    if (subLinksBack)
        entry(0x00FE, 4, 1);
    entry(0x0100, 4, 2);
    entry(0x0111, 4, 9);
    entry(0x0117, 4, 2);
    if (subLinksBack)
        entry(0x014A, 4, 12);
    entry(0x0153, 3, 1);  // the last entry is read too
    w.u32(0);
    return w.bytes();
}

TEST(TiffReader, ReducedFirstImageLeadsToItsSubIfd)
{
    Picture p = TIFFHandler::TIFFDataToPicture(withSubIfd(1, false));
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.size(), QSize(2, 1));  // height and sample layout kept from the first directory
    EXPECT_EQ(pixelAt(p, 0, 0), 0xC0C0C0u);

    p = TIFFHandler::TIFFDataToPicture(withSubIfd(0, false));
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.size(), QSize(1, 1));
    EXPECT_EQ(pixelAt(p, 0, 0), 0x101010u);

    // A SubIFD whose own SubIFDs lead back to the first directory ends.
    p = TIFFHandler::TIFFDataToPicture(withSubIfd(1, true));
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.size(), QSize(2, 1));
}

TEST(TiffReader, DamagedFilesFailCleanly)
{
    Picture source = gradientPicture(9, 7);
    source.mask().fill(40u);
    const QByteArray good = TIFFHandler::asTIFFData(source);
    ASSERT_FALSE(good.isEmpty());
    const uint32_t ifd = ByteReader(good).u32At(4);
    const int n = ByteReader(good).u16At(ifd);
    // Puts a value into the value field of the entry for `tag`.
    auto setField = [ifd, n](QByteArray &d, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        ByteReader r(d);
        for (int i = 0; i < n; ++i) {
            const uint32_t at = ifd + 2 + 12 * i;
            if (r.u16At(at) != tag)
                continue;
            ByteWriter w(ByteOrder::Big);
            w.u16(tag);
            w.u16(type);
            w.u32(count);
            w.u32(value);
            d.replace(at, 12, w.bytes());
        }
    };
    auto put32 = [](QByteArray &d, int at, uint32_t v) {
        ByteWriter w(ByteOrder::Big);
        w.u32(v);
        d.replace(at, 4, w.bytes());
    };
    using Mutation = std::function<void(QByteArray &)>;
    const std::pair<const char *, Mutation> variants[] = {
        {"cut to 3", [](QByteArray &d) { d.truncate(3); }},
        {"cut to 8", [](QByteArray &d) { d.truncate(8); }},
        {"cut inside the pixels", [](QByteArray &d) { d.truncate(100); }},
        {"cut inside the directory", [ifd](QByteArray &d) { d.truncate(int(ifd) + 40); }},
        {"cut before the values", [](QByteArray &d) { d.chop(10); }},
        {"directory far away", [&](QByteArray &d) { put32(d, 4, 0xFFFFFFF0u); }},
        {"directory at the last byte", [&](QByteArray &d) { put32(d, 4, uint32_t(d.size() - 1)); }},
        {"65535 entries", [ifd](QByteArray &d) { d[ifd] = '\xFF'; d[ifd + 1] = '\xFF'; }},
        {"strip far away", [&](QByteArray &d) { setField(d, 0x111, 4, 1, 0xFFFFFFFFu); }},
        {"huge byte count", [&](QByteArray &d) { setField(d, 0x117, 4, 1, 0xFFFFFFFFu); }},
        {"huge strip count", [&](QByteArray &d) { setField(d, 0x111, 4, 0x40000000u, 8); }},
        {"width 2^32-1", [&](QByteArray &d) { setField(d, 0x100, 4, 1, 0xFFFFFFFFu); }},
        {"area far beyond the data", [&](QByteArray &d) {
             setField(d, 0x100, 4, 1, 60000);
             setField(d, 0x101, 4, 1, 60000);
         }},
        {"negative width", [&](QByteArray &d) { setField(d, 0x100, 9, 1, 0xFFFFFFF6u); }},
        {"65535 samples", [&](QByteArray &d) { setField(d, 0x115, 3, 1, 0xFFFF0000u); }},
        {"SubIFD pointing at itself", [&](QByteArray &d) {
             setField(d, 0x112, 4, 1, 1);        // Orientation slot becomes NewSubfileType 1 ...
             setField(d, 0x11C, 4, 1, ifd);      // ... and PlanarConfiguration SubIFDs back here
             d[ifd + 2 + 12 * 6] = 0; d[ifd + 2 + 12 * 6 + 1] = char(0xFE);
             d[ifd + 2 + 12 * 12] = 0x01; d[ifd + 2 + 12 * 12 + 1] = 0x4A;
         }},
        {"SubIFD past the end", [&](QByteArray &d) {
             d[ifd + 2 + 12 * 6] = 0; d[ifd + 2 + 12 * 6 + 1] = char(0xFE);
             setField(d, 0x00FE, 4, 1, 1);
             d[ifd + 2 + 12 * 12] = 0x01; d[ifd + 2 + 12 * 12 + 1] = 0x4A;
             setField(d, 0x014A, 4, 1, 0x7FFFFFF0u);
         }},
        {"JPEG compression over raw pixels", [&](QByteArray &d) { setField(d, 0x103, 3, 1, 0x00070000u); }},
        {"tiles of 65535 x 65535", [&](QByteArray &d) {
             setField(d, 0x111, 4, 1, 8);
             d[ifd + 2 + 12 * 5] = 0x01; d[ifd + 2 + 12 * 5 + 1] = 0x44;   // StripOffsets -> TileOffsets
             d[ifd + 2 + 12 * 6] = 0x01; d[ifd + 2 + 12 * 6 + 1] = 0x42;   // Orientation -> TileWidth
             setField(d, 0x142, 4, 1, 65535);
             d[ifd + 2 + 12 * 12] = 0x01; d[ifd + 2 + 12 * 12 + 1] = 0x43; // Planar -> TileLength
             setField(d, 0x143, 4, 1, 65535);
         }},
        {"tiles of 2^31 x 2^31 (their size wraps to 0)", [&](QByteArray &d) {
             d[ifd + 2 + 12 * 5] = 0x01; d[ifd + 2 + 12 * 5 + 1] = 0x44;
             d[ifd + 2 + 12 * 6] = 0x01; d[ifd + 2 + 12 * 6 + 1] = 0x42;
             setField(d, 0x142, 4, 1, 0x80000000u);
             d[ifd + 2 + 12 * 12] = 0x01; d[ifd + 2 + 12 * 12 + 1] = 0x43;
             setField(d, 0x143, 4, 1, 0x80000000u);
         }},
        {"random damage", [](QByteArray &d) {
             std::mt19937 random(7);
             for (int i = 0; i < 40; ++i)
                 d[int(random() % uint32_t(d.size()))] = char(random());
         }},
    };
    for (const auto &[name, mutate] : variants) {
        SCOPED_TRACE(name);
        QByteArray data = good;
        mutate(data);
        const Picture p = TIFFHandler::TIFFDataToPicture(data);
        if (!p.isNull()) {
            EXPECT_LE(qint64(p.width()) * p.height(), qint64(1) << 28);
        }
    }
}

TEST(TiffReader, SharedPhotosOpenOrSayWhy)
{
    const QString folder = testDataPath(QStringLiteral("photos/tiff"));
    if (!QDir(folder).exists())
        GTEST_SKIP() << "no shared TIFF photos";
    const bool fallbackReadsTiff = QImageReader::supportedImageFormats().contains("tiff");
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + u'/' + name;
        const Picture own = TIFFHandler::OpenAsTIFF(path);
        if (own.isNull())
            EXPECT_FALSE(TIFFHandler::ErrorMessage().isEmpty());
        else
            EXPECT_EQ(own.size(), QSize(identify(path, QStringLiteral("%w")).toInt(), identify(path, QStringLiteral("%h")).toInt()));
        if (fallbackReadsTiff) {
            EXPECT_FALSE(ImageFileImportAndExport::OpenAsImage(path, false).isNull());
        }
    }
    for (const QString &name : QDir(testDataPath(QStringLiteral("photos/damaged"))).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        TIFFHandler::OpenAsTIFF(testDataPath(QStringLiteral("photos/damaged/") + name));
        ImageFileImportAndExport::OpenAsImage(testDataPath(QStringLiteral("photos/damaged/") + name), false);
    }
}

} // namespace
