/*
 * Checks that iconObject reads and writes the ICO format. It builds ICO files by hand from
 * little-endian bitmap entries and a directory, opens them from memory, and probes pixel colours
 * and mask levels. It saves icon families and checks the directory fields, the file size, a
 * read-back and the PNG entry at 256 pixels, and when ImageMagick's convert is installed it checks
 * that convert decodes the same pixels. It also feeds malformed directories and entries, which
 * must give no error, and then checks which pictures are kept and which are dropped. bitRows makes
 * the colour and mask planes, bitmapEntry puts the header and palette in front of them, and
 * icoFile places the entries after the directory.
 */
#include "IconFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A bitmap entry: info header, palette, colour plane and AND mask as given.
QByteArray bitmapEntry(int w, int h, int bits, const QList<QRgb> &palette, const QByteArray &planes)
{
    // Writes the 40-byte bitmap info header: header size, width, height, one plane and the bit
    // count, then 24 zero bytes for compression, image size, resolutions and colour counts.
    ByteWriter b(ByteOrder::Little);
    b.u32(40);
    b.u32(uint32_t(w));
    // The height is doubled because an ICO bitmap header counts the colour rows and the AND mask
    // rows together.
    b.u32(uint32_t(2 * h));
    b.u16(1);
    b.u16(uint16_t(bits));
    b.pad(24);
    // Palette entries are written blue, green, red, then a zero byte. An empty palette, as used
    // for 32-bit entries, writes nothing.
    for (QRgb c : palette) {
        b.u8(uint8_t(qBlue(c)));
        b.u8(uint8_t(qGreen(c)));
        b.u8(uint8_t(qRed(c)));
        b.u8(0);
    }
    // The caller supplies the colour plane and the AND mask already joined, bottom row first.
    b.append(planes);
    return b.bytes();
}

struct IcoEntry {
    QByteArray data;
    // Goes into the directory's colour-count byte. The 1-bit and 4-bit probes pass 2 and 16.
    int colourCount = 0;
    int64_t offset = -1;   // -1: where it falls
};

// claimedCount, when 0 or more, replaces the entry count in the header, so a test can write a
// directory that claims more entries than it holds.
QByteArray icoFile(const QList<IcoEntry> &entries, int claimedCount = -1)
{
    ByteWriter w(ByteOrder::Little);
    // Reserved word 0, then type 1 for an icon. The cursor test below uses type 2 instead.
    w.u16(0);
    w.u16(1);
    w.u16(uint16_t(claimedCount >= 0 ? claimedCount : entries.size()));
    // The first image follows the 6-byte header and one 16-byte record per entry. With four
    // entries it starts at 6 + 64 = 70.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const IcoEntry &e : entries) {
        // Width and height bytes are left 0 for every entry, so only the bitmap or PNG header
        // carries the real size.
        w.u8(0);
        w.u8(0);
        w.u8(uint8_t(e.colourCount));
        w.u8(0);
        w.u16(1);
        w.u16(0);
        w.u32(uint32_t(e.data.size()));
        w.u32(e.offset >= 0 ? uint32_t(e.offset) : offset);
        // The running offset advances even for entries whose offset is forced, so the next entry
        // that keeps its default offset still lands directly after the data written before it.
        offset += uint32_t(e.data.size());
    }
    // Data goes out in directory order, which is what keeps the default offsets correct.
    for (const IcoEntry &e : entries)
        w.append(e.data);
    return w.bytes();
}

// Rows of one bit per pixel, bottom row first, padded to whole words.
QByteArray bitRows(int w, int h, const std::function<bool(int, int)> &set)
{
    // Rows are rounded up to whole 32-bit words. 16 or 24 pixels give 4 bytes, 48 pixels give 8.
    const int stride = (w + 31) / 32 * 4;
    QByteArray out;
    // Rows are emitted from y = h - 1 down to 0, so the callback's y is measured from the top of
    // the picture.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x)
            if (set(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

// Used as an AND mask, it marks columns 8 to 15 of a 16-wide picture as transparent.
bool rightHalf(int x, int) { return x >= 8; }

TEST(Ico, HandMadeEntriesOfEveryDepthDecode)
{
    // 1 bit, 16 px: a checkerboard through a black and white palette, right half transparent.
    const QByteArray oneBit = bitmapEntry(16, 16, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                          bitRows(16, 16, [](int x, int y) { return (x + y) % 2 == 0; })
                                              + bitRows(16, 16, rightHalf));
    // 4 bits, 24 px: palette index x mod 16, rows of 12 bytes; AND mask rows of 3 bytes plus 1.
    QList<QRgb> palette16;
    for (int i = 0; i < 16; ++i)
        palette16 << qRgb(i * 16, 255 - i * 16, 7);
    QByteArray fourBits;
    // Each byte holds two pixels: x % 16 in the high nibble and (x + 1) % 16 in the low one, so
    // every pixel's palette index is x % 16. Each row is 12 bytes, already a whole number of
    // words.
    for (int y = 23; y >= 0; --y)
        for (int x = 0; x < 24; x += 2)
            fourBits.append(char(((x % 16) << 4) | ((x + 1) % 16)));
    fourBits += bitRows(24, 24, [](int, int y) { return y < 4; });
    // 8 bits, 48 px: AND mask rows of 6 bytes plus 2.
    QList<QRgb> palette256;
    for (int i = 0; i < 256; ++i)
        palette256 << qRgb(i, 255 - i, i / 2);
    QByteArray eightBits;
    for (int y = 47; y >= 0; --y)
        for (int x = 0; x < 48; ++x)
            eightBits.append(char((x + 3 * y) & 0xFF));
    // Colour rows are 48 bytes, already word-aligned. The mask hides only column 47.
    eightBits += bitRows(48, 48, [](int x, int) { return x == 47; });
    // 32 bits, 32 px: straight colours and alpha; no AND mask is needed.
    QByteArray thirtyTwo;
    // Bytes per pixel are blue, green, red and alpha. At (3, 30) that gives blue 24, green 240,
    // red 100 and alpha 31, and the probe expects mask level 255 - 31.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x)
            thirtyTwo.append(char(x * 8)).append(char(y * 8)).append(char(100)).append(char(x * 8 + 7));

    // The four sizes land in different family slots: 16 in Small, 24 in WindowsToolBar, 48 in Huge
    // and 32 in Large.
    const QByteArray file = icoFile({{oneBit, 2}, {bitmapEntry(24, 24, 4, palette16, fourBits), 16},
                                     {bitmapEntry(48, 48, 8, palette256, eightBits), 0},
                                     {bitmapEntry(32, 32, 32, {}, thirtyTwo), 0}});
    iconObject icon;
    // An empty FolderItem plus a byte pointer makes it read the given bytes instead of a file.
    icon.OpenAsIcon(FolderItem(), &file);
    ASSERT_FALSE(icon.Error);
    EXPECT_EQ(icon.FileFormat, iconObject::kFormatICO);

    const PicturePtr p1 = icon.Small(), p4 = icon.WindowsToolBar(), p8 = icon.Huge(), p32 = icon.Large();
    ASSERT_TRUE(p1 && p4 && p8 && p32);
    struct Probe {
        const char *what;
        PicturePtr picture;
        int x, y;
        QRgb colour;
        int mask;
    };
    // Mask level 255 means transparent. The 4-bit probe at x = 19 reads the low nibble of pair 18,
    // index 3, so it expects qRgb(48, 207, 7).
    const Probe probes[] = {
        {"1-bit set", p1, 0, 0, qRgb(255, 255, 255), 0},
        {"1-bit clear", p1, 1, 0, qRgb(0, 0, 0), 0},
        {"1-bit transparent", p1, 9, 14, qRgb(0, 0, 0), 255},
        {"4-bit high nibble", p4, 2, 10, qRgb(32, 223, 7), 0},
        {"4-bit low nibble", p4, 19, 10, qRgb(48, 207, 7), 0},
        {"4-bit top rows masked", p4, 5, 2, qRgb(80, 175, 7), 255},
        {"8-bit", p8, 10, 5, qRgb(25, 230, 12), 0},
        {"8-bit last column masked", p8, 47, 40, qRgb((47 + 120) & 0xFF, 255 - ((47 + 120) & 0xFF), ((47 + 120) & 0xFF) / 2), 255},
        {"32-bit", p32, 3, 30, qRgb(100, 240, 24), 255 - 31},
    };
    for (const Probe &p : probes) {
        // Only RGB is compared; transparency is checked through the separate mask.
        EXPECT_EQ(p.picture->image().pixel(p.x, p.y) & 0xFFFFFF, p.colour & 0xFFFFFF) << p.what;
        EXPECT_EQ(level(p.picture->mask(), p.x, p.y), p.mask) << p.what;
    }
}

// The 12-pixel and 512-pixel pictures are not written; only 16 and 32 pixels make entries.
TEST(Ico, SixteenAndThirtyTwoPixelsWriteTheKnownLayoutAndReadBack)
{
    QTemporaryDir dir;
    iconObject icon;
    icon.setSmall(patternPicture(16));
    icon.setLarge(patternPicture(32));
    icon.setTiny(patternPicture(12));
    icon.setHiRes512(patternPicture(512));
    icon.SaveAsIcon(FolderItem(dir.filePath("pair")), iconObject::kFormatICO);
    ASSERT_FALSE(icon.Error) << icon.ErrorMessage.toStdString();

    const QByteArray file = readFileBytes(dir.filePath("pair.ico"));
    // Each entry is 40 + w·w·4 colour bytes + w rows of 4 mask bytes. That gives 1128 for 16
    // pixels and 4264 for 32, placed at 38 and 38 + 1128 = 1166, for 1166 + 4264 = 5430 bytes in
    // total.
    ASSERT_EQ(file.size(), 5430);
    ByteReader r(file, ByteOrder::Little);
    EXPECT_EQ(r.u16At(4), 2);
    EXPECT_EQ(r.u32At(6 + 8), 1128u);
    EXPECT_EQ(r.u32At(6 + 12), 38u);
    EXPECT_EQ(r.u32At(22 + 8), 4264u);
    EXPECT_EQ(r.u32At(22 + 12), 1166u);

    // Reading back needs exact equality of both colour and graded mask, so alpha must survive the
    // 32-bit entries.
    iconObject back(FolderItem(dir.filePath("pair.ico")));
    ASSERT_TRUE(back.Small() && back.Large());
    EXPECT_FALSE(back.Tiny());
    for (int size : {16, 32}) {
        const PicturePtr a = size == 16 ? icon.Small() : icon.Large();
        const PicturePtr b = size == 16 ? back.Small() : back.Large();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                ASSERT_EQ(a->image().pixel(x, y), b->image().pixel(x, y)) << size;
                ASSERT_EQ(level(a->mask(), x, y), level(b->mask(), x, y)) << size;
            }
    }
}

TEST(Ico, TwoHundredFiftySixPixelsGoAsPngAndAnotherReaderAgrees)
{
    QTemporaryDir dir;
    iconObject icon;
    icon.setSmall(patternPicture(16));
    icon.setWindowsToolBar(patternPicture(24));
    icon.setHiRes256(patternPicture(256));
    icon.SaveAsIcon(FolderItem(dir.filePath("three.ico")), iconObject::kFormatICO);
    ASSERT_FALSE(icon.Error);
    const QByteArray file = readFileBytes(dir.filePath("three.ico"));
    ByteReader r(file, ByteOrder::Little);
    ASSERT_EQ(r.u16At(4), 3);
    // The third directory record starts at 6 + 2·16 = 38. Its width and height bytes are 0 for 256
    // pixels.
    const int last = 6 + 2 * 16;
    EXPECT_EQ(r.u8At(last), 0);
    EXPECT_EQ(r.u8At(last + 1), 0);
    // The 256-pixel entry's data must begin with the PNG signature.
    EXPECT_EQ(file.mid(int(r.u32At(last + 12)), 4), QByteArray("\x89PNG"));

    if (!haveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    QProcess tool;
    // PNG32: asks convert for RGBA output, and %d numbers one file per frame.
    tool.start("convert", {dir.filePath("three.ico"), "PNG32:" + dir.filePath("frame-%d.png")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList frames = QDir(dir.path()).entryList({"frame-*.png"});
    ASSERT_EQ(frames.size(), 3);
    for (const QString &name : frames) {
        const QImage png = QImage(dir.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const PicturePtr ours = png.width() == 16 ? icon.Small() : png.width() == 24 ? icon.WindowsToolBar() : icon.HiRes256();
        ASSERT_EQ(png.size(), ours->size()) << name.toStdString();
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                const QRgb p = png.pixel(x, y);
                // convert's alpha must equal 255 minus our mask level.
                ASSERT_EQ(qAlpha(p), 255 - level(ours->mask(), x, y)) << name.toStdString() << " " << x << "," << y;
                // Colour is compared only where some alpha remains, since fully transparent pixels
                // need not keep it.
                if (qAlpha(p) > 0) {
                    ASSERT_EQ(p & 0xFFFFFF, ours->image().pixel(x, y) & 0xFFFFFF) << name.toStdString() << " " << x << "," << y;
                }
            }
    }
}

TEST(Ico, DirectoryRulesAndHostileEntries)
{
    // Every pixel uses index 1 (blue) and the mask is all clear, so the 8-bit entry is opaque
    // blue. The 32-bit entry is 0x40 in every byte.
    QByteArray opaque8;
    for (int i = 0; i < 32 * 32; ++i)
        opaque8.append(char(1));
    opaque8 += bitRows(32, 32, [](int, int) { return false; });
    const QList<QRgb> two = {qRgb(0, 0, 0), qRgb(0, 0, 255)};
    QList<QRgb> palette256 = two;
    while (palette256.size() < 256)
        palette256 << qRgb(9, 9, 9);
    const QByteArray eight = bitmapEntry(32, 32, 8, palette256, opaque8);
    QByteArray thirtyTwo(32 * 32 * 4, char(0x40));
    const QByteArray deep = bitmapEntry(32, 32, 32, {}, thirtyTwo);

    // Bytes 4 to 7 of the info header hold the width; they are overwritten below.
    QByteArray hugeWidth = bitmapEntry(32, 32, 32, {}, thirtyTwo);
    hugeWidth[4] = 0; hugeWidth[5] = 0; hugeWidth[6] = 0; hugeWidth[7] = char(0x80);   // width 2^31
    QByteArray hugeHeight = bitmapEntry(32, 32, 32, {}, {});
    // Sets the height field to 0x7FFFFFFF, the largest positive 32-bit value, on an entry that has
    // no pixel bytes at all.
    hugeHeight[8] = char(0xFF); hugeHeight[9] = char(0xFF); hugeHeight[10] = char(0xFF); hugeHeight[11] = char(0x7F);
    // A 4-bit entry without a colour count and indexes past a short palette.
    QByteArray fourBit;
    // 0xF1 puts index 15, past the two-colour palette, at even x and index 1 (blue) at odd x.
    for (int i = 0; i < 16 * 8; ++i)
        fourBit.append(char(0xF1));
    fourBit += bitRows(16, 16, [](int, int) { return false; });

    struct Case {
        const char *name;
        QByteArray data;
        QRgb large;     // colour of the 32-pixel picture at (0, 0); 0: none
        bool small;
    };
    // For two 32-pixel entries, the later one supplies Large. "Cut short" keeps 200 bytes: 40 of
    // header and 160 of pixels, which is 40 pixels, enough for the whole bottom row of 32 read at
    // (0, 31).
    const Case cases[] = {
        {"8 then 32 bits keeps the 32-bit", icoFile({{eight}, {deep}}), qRgb(0x40, 0x40, 0x40), false},
        {"32 then 8 bits keeps the 8-bit", icoFile({{deep}, {eight}}), qRgb(0, 0, 255), false},
        {"64 pixels are dropped", icoFile({{bitmapEntry(64, 64, 32, {}, QByteArray(64 * 64 * 4, 'x'))}}), 0, false},
        {"offset past the end", icoFile({{eight, 0, 1 << 20}}), 0, false},
        {"width 2^31", icoFile({{hugeWidth}}), 0, false},
        {"height 2^31, no pixels there", icoFile({{hugeHeight}}), 0, false},
        {"directory claims more than it holds", icoFile({{deep}}, 40000), qRgb(0x40, 0x40, 0x40), false},
        {"short palette", icoFile({{bitmapEntry(16, 16, 4, two, fourBit), 2}}), 0, true},
        {"cut short", icoFile({{deep.left(200)}}), qRgb(0x40, 0x40, 0x40), false},
        {"no info header", icoFile({{QByteArray(60, 'z')}}), 0, false},
    };
    // No case may set Error; bad entries only drop their picture.
    for (const Case &c : cases) {
        iconObject icon;
        icon.OpenAsIcon(FolderItem(), &c.data);
        EXPECT_FALSE(icon.Error) << c.name;
        EXPECT_EQ(bool(icon.Large()), c.large != 0) << c.name;
        if (c.large && icon.Large()) {
            // Bottom row first: a cut-short entry still has its bottom row.
            EXPECT_EQ(icon.Large()->image().pixel(0, 31) & 0xFFFFFF, c.large & 0xFFFFFF) << c.name;
        }
        EXPECT_EQ(bool(icon.Small()), c.small) << c.name;
        if (c.small) {
            EXPECT_EQ(icon.Small()->image().pixel(0, 0) & 0xFFFFFF, 0u) << "index 15 past the palette is black";
            EXPECT_EQ(icon.Small()->image().pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
        }
    }

    // Reserved 0, type 2 (cursor), one entry: a type other than icon must fail the whole open.
    const QByteArray cursor("\x00\x00\x02\x00\x01\x00", 6);
    iconObject icon;
    icon.OpenAsIcon(FolderItem(), &cursor);
    EXPECT_TRUE(icon.Error);
    EXPECT_EQ(icon.ErrorMessage, "Don't understand the format of this file.");
}

TEST(Ico, EntriesSharingOneImageAndEntriesThatGiveNothing)
{
    // 300 entries share one 32-bit header; a PNG whose header says 32 pixels but
    // whose data is damaged comes last, so the shared image stands; a good PNG
    // gives the 16-pixel picture.
    const QByteArray deep = bitmapEntry(32, 32, 32, {}, QByteArray(32 * 32 * 4, char(0x40)));
    QImage sixteen(16, 16, QImage::Format_RGB32);
    sixteen.fill(qRgb(1, 2, 3));
    const QByteArray png = pngBytes(sixteen);
    const QByteArray damaged = pngBytes(QImage(32, 32, QImage::Format_RGB32)).left(40);

    QList<IcoEntry> entries = {{deep}};
    // With 300 + 2 directory records, 6 + 16·302 = 4838 is exactly where the first entry's data
    // falls, so all 299 empty entries point at it with size 0.
    const int64_t shared = 6 + 16 * (300 + 2);
    for (int i = 1; i < 300; ++i)
        entries.append({QByteArray(), 0, shared});
    // The empty entries add no bytes, so the PNG follows the shared data and the damaged PNG
    // follows it.
    entries.append({png});
    entries.append({damaged});
    const QByteArray file = icoFile(entries);
    iconObject icon;
    icon.OpenAsIcon(FolderItem(), &file);
    ASSERT_FALSE(icon.Error);
    ASSERT_TRUE(icon.Large());
    // The damaged 32-pixel PNG comes last yet leaves the shared 32-bit image in place.
    EXPECT_EQ(icon.Large()->image().pixel(5, 5) & 0xFFFFFF, 0x404040u);
    ASSERT_TRUE(icon.Small());
    EXPECT_EQ(icon.Small()->image().pixel(5, 5) & 0xFFFFFF, 0x010203u);
}

} // namespace
