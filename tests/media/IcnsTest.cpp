/*
 * Tests iconObject's saving of ICNS and ICO files and its reading of ICNS data, together with the
 * codec for individual PNG or JPEG 2000 elements and Jpeg2000Codec's checks of header claims. An
 * ICNS file here is an 8-byte header whose second big-endian word is the total length, followed by
 * elements that each start with a 4-byte type and a 4-byte length counting those 8 bytes;
 * elementsOf walks that chain. The tests cover the exact layout of written files, round trips of
 * every size, a cross-check against the external icns2png tool, file naming and refusals, damaged
 * input, decoding of each element form, how StoreData combines several records of one size,
 * BestIcon's scaling, and refusal of oversized JPEG 2000 claims. expectSamePixels is the shared
 * check: same size, same RGB, and the same mask level at every pixel.
 */
#include "IconFixtures.h"
#include "TestSupport.h"
#include "media/Jpeg2000Codec.h"
#include "platform/ScriptedDialogs.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void expectSamePixels(const Picture &expected, const Picture &actual, const char *what)
{
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            // The alpha byte is masked off because transparency is held in the separate mask and
            // compared on its own below.
            ASSERT_EQ(expected.image().pixel(x, y) & 0xFFFFFF, actual.image().pixel(x, y) & 0xFFFFFF)
                << what << " colour at " << x << "," << y;
            // A picture with no mask counts as level 0 at every pixel, so an opaque picture
            // matches a mask that is all 0.
            const int e = expected.maskIfAny() ? level(*expected.maskIfAny(), x, y) : 0;
            const int a = actual.maskIfAny() ? level(*actual.maskIfAny(), x, y) : 0;
            ASSERT_EQ(e, a) << what << " mask at " << x << "," << y;
        }
}

struct Element {
    QByteArray type;
    // Length as stored, including the 8 bytes of type and length.
    uint32_t length;
};

QList<Element> elementsOf(const QByteArray &file)
{
    QList<Element> out;
    ByteReader r(file, ByteOrder::Big);
    // Steps over the 8-byte file header to reach the first element.
    r.seek(8);
    // Reading ends when fewer than 8 bytes remain for another element header.
    while (r.has(8)) {
        const QByteArray type = r.bytes(4);
        const uint32_t length = r.u32();
        out.append({type, length});
        // The body is the length minus its 8-byte header; for example, an s8mk of 264 bytes has a
        // 256-byte body, one byte per pixel of a 16 x 16 mask.
        r.skip(length - 8);
    }
    return out;
}

TEST(Icns, SixteenAndThirtyTwoPixelsWriteTheKnownLayoutAndReadBack)
{
    QTemporaryDir dir;
    iconObject icon;
    const PicturePtr small = patternPicture(16), large = patternPicture(32);
    icon.setSmall(small);
    icon.setLarge(large);
    icon.SaveAsIcon(FolderItem(dir.filePath("Logo")), iconObject::kFormatICNS);
    ASSERT_FALSE(icon.Error) << icon.ErrorMessage.toStdString();

    const QByteArray file = readFileBytes(dir.filePath("Logo.icns"));
    // 5304 = 8 (header) + 3176 + 1032 + 824 + 264, the four elements listed below.
    ASSERT_EQ(file.size(), 5304);
    EXPECT_EQ(ByteReader(file).u32At(4), 5304u);
    // The 32-pixel pair comes before the 16-pixel one, each image before its mask; l8mk is 8 + 32
    // x 32 bytes, and the run-length image sizes follow from the pattern.
    const QList<Element> expected = {{"il32", 3176}, {"l8mk", 1032}, {"is32", 824}, {"s8mk", 264}};
    const QList<Element> actual = elementsOf(file);
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].type, expected[i].type);
        EXPECT_EQ(actual[i].length, expected[i].length);
    }

    // Constructing from a file reads it straight away, which sets Error and FileFormat.
    iconObject back(FolderItem(dir.filePath("Logo.icns")));
    EXPECT_FALSE(back.Error);
    EXPECT_EQ(back.FileFormat, iconObject::kFormatICNS);
    expectSamePixels(*small, *back.Small(), "16");
    expectSamePixels(*large, *back.Large(), "32");
}

TEST(Icns, EveryRunLengthSizeRoundTrips)
{
    QTemporaryDir dir;
    iconObject icon;
    icon.setSmall(patternPicture(16));
    icon.setLarge(patternPicture(32));
    icon.setHuge(patternPicture(48));
    icon.setThumbnail(patternPicture(128));
    icon.SaveAsIcon(FolderItem(dir.filePath("all.icns")), iconObject::kFormatICNS);
    const QList<Element> elements = elementsOf(readFileBytes(dir.filePath("all.icns")));
    // Four sizes give four image-and-mask pairs; 16392 = 8 + 128 x 128 and 2312 = 8 + 48 x 48 are
    // mask lengths, so the order is largest size first, with each image before its mask.
    ASSERT_EQ(elements.size(), 8);
    EXPECT_EQ(elements[0].type, "it32");
    EXPECT_EQ(elements[0].length, 49548u);
    EXPECT_EQ(elements[1].length, 16392u);
    EXPECT_EQ(elements[2].length, 7064u);
    EXPECT_EQ(elements[3].length, 2312u);

    iconObject back(FolderItem(dir.filePath("all.icns")));
    expectSamePixels(*icon.Small(), *back.Small(), "16");
    expectSamePixels(*icon.Large(), *back.Large(), "32");
    expectSamePixels(*icon.Huge(), *back.Huge(), "48");
    expectSamePixels(*icon.Thumbnail(), *back.Thumbnail(), "128");
}

TEST(Icns, AnotherReaderSeesTheSamePixels)
{
    // The cross-check depends on an outside program and is skipped when it is missing.
    if (!haveTool("icns2png"))
        GTEST_SKIP() << "icns2png is not installed";
    QTemporaryDir dir;
    iconObject icon;
    icon.setSmall(patternPicture(16));
    icon.setLarge(patternPicture(32));
    icon.SaveAsIcon(FolderItem(dir.filePath("pair.icns")), iconObject::kFormatICNS);
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    // The tool extracts each icon in the file as a PNG into the temporary folder.
    tool.start("icns2png", {"-x", "-o", dir.path(), dir.filePath("pair.icns")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    int compared = 0;
    for (const QString &name : QDir(dir.path()).entryList({"*.png"})) {
        const QImage png(dir.filePath(name));
        ASSERT_FALSE(png.isNull()) << name.toStdString();
        // The extracted PNGs are matched to our pictures by width alone.
        const PicturePtr ours = png.width() == 16 ? icon.Small() : icon.Large();
        const QImage argb = png.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = argb.pixel(x, y);
                // The mask holds transparency, the inverse of alpha: mask 0 is fully opaque, alpha
                // 255.
                const int alpha = 255 - level(ours->mask(), x, y);
                ASSERT_EQ(qAlpha(p), alpha) << name.toStdString() << " " << x << "," << y;
                if (alpha == 255) {  // colours of translucent pixels are the tool's to round
                    ASSERT_EQ(p & 0xFFFFFF, ours->image().pixel(x, y) & 0xFFFFFF) << name.toStdString();
                }
            }
        ++compared;
    }
    // A file holding a 16 and a 32 must give exactly two PNGs.
    EXPECT_EQ(compared, 2);
}

TEST(Icns, SavingNamesTheFileAndRefusesWhatItCannotWrite)
{
    QTemporaryDir dir;
    struct Case {
        const char *given;
        int format;
        const char *written;
    };
    // The format's extension is added only when the name has none; an extension already given, in
    // any letter case, is kept as written.
    const Case cases[] = {
        {"Logo", iconObject::kFormatICNS, "Logo.icns"},
        {"Logo.ICNS", iconObject::kFormatICNS, "Logo.ICNS"},
        {"Win", iconObject::kFormatICO, "Win.ico"},
        {"Win.Ico", iconObject::kFormatICO, "Win.Ico"},
    };
    for (const Case &c : cases) {
        iconObject icon;
        icon.setSmall(patternPicture(16));
        icon.SaveAsIcon(FolderItem(dir.filePath(c.given)), c.format);
        EXPECT_FALSE(icon.Error) << c.given;
        EXPECT_TRUE(QFile::exists(dir.filePath(c.written))) << c.given;
        EXPECT_EQ(icon.FileFormat, c.format);
    }

    iconObject never;
    // 0 and 7 are both outside the known formats; the second call resets Error first so that its
    // own result is seen, and no file "x" may appear.
    never.SaveAsIcon(FolderItem(dir.filePath("x")), 0);
    EXPECT_TRUE(never.Error);
    EXPECT_EQ(never.ErrorMessage, "Cannot save a file in an unknown format");
    never.Error = false;
    never.SaveAsIcon(FolderItem(dir.filePath("x")), 7);
    EXPECT_TRUE(never.Error);
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));

    // A picture of the wrong size for its element is refused and nothing is written.
    writeFileBytes(dir.filePath("Old.icns"), "keep");
    iconObject wrong;
    wrong.setSmall(patternPicture(16));
    // 40 pixels in the 32-pixel slot makes the whole save fail, with 32 named in the message and
    // the existing file left holding "keep".
    wrong.setLarge(patternPicture(40));
    wrong.SaveAsIcon(FolderItem(dir.filePath("Old.icns")), iconObject::kFormatICNS);
    EXPECT_TRUE(wrong.Error);
    EXPECT_TRUE(wrong.ErrorMessage.contains("32")) << wrong.ErrorMessage.toStdString();
    EXPECT_EQ(readFileBytes(dir.filePath("Old.icns")), "keep");

    iconObject unwritable;
    unwritable.setSmall(patternPicture(16));
    // The save does not create missing folders; it fails at opening the stream.
    unwritable.SaveAsIcon(FolderItem(dir.filePath("missing/folder/a.icns")), iconObject::kFormatICNS);
    EXPECT_TRUE(unwritable.Error);
    EXPECT_EQ(unwritable.ErrorMessage, "Unable to create the output stream");
}

TEST(Icns, CompressedFormatWritesOnlyTheLargeElementsAsJpeg2000)
{
    QTemporaryDir dir;
    iconObject icon;
    icon.setSmall(patternPicture(16));
    icon.setThumbnail(patternPicture(128));
    icon.setHiRes256(patternPicture(256));
    icon.setHiRes512(patternPicture(512));
    // The compressed format writes only the 512 and 128 pictures, as ic09 then ic07; the 16 and
    // 256 pictures are left out, and the name "Big" gets no extension.
    icon.SaveAsIcon(FolderItem(dir.filePath("Big")), iconObject::kFormatICNSCompressed);
    ASSERT_FALSE(icon.Error);
    const QByteArray file = readFileBytes(dir.filePath("Big"));
    const QList<Element> elements = elementsOf(file);
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(elements[0].type, "ic09");
    EXPECT_EQ(elements[1].type, "ic07");

    iconObject back(FolderItem(dir.filePath("Big")));
    // Since no 16-pixel element was written, the reopened family has none.
    EXPECT_FALSE(back.Small());
    expectSamePixels(*icon.Thumbnail(), *back.Thumbnail(), "ic07");
    expectSamePixels(*icon.HiRes512(), *back.HiRes512(), "ic09");
}

TEST(Icns, DamagedAndHostileDataIsReadAsFarAsItGoes)
{
    const QByteArray is32 = icnsElement("is32", rlePlanes(16, qRgb(10, 20, 30)));
    const QByteArray il32 = icnsElement("il32", rlePlanes(32, qRgb(1, 2, 3)));
    QByteArray hugeClaim = icnsElement("il32", QByteArray(16, 'x'));
    // Byte 4 is the high byte of the element's big-endian length, so 0x80 there claims a length of
    // at least 2^31.
    hugeClaim[4] = char(0x80);   // element length 2^31
    QByteArray truncated = il32.left(200);
    struct Case {
        const char *name;
        QByteArray data;
        bool error;
        bool small;
        bool large;
    };
    // Only input that fails as a file gives an error; every other case opens cleanly and keeps
    // what came before the damage. Examples: an element of length 8 ends reading, so the il32
    // after it is lost; a stated total that covers only is32 hides the il32 after it; an unknown
    // "TOC " element is stepped over.
    const Case cases[] = {
        {"garbage", QByteArray(300, char(0xA5)), true, false, false},
        {"three bytes", QByteArray("icn"), true, false, false},
        {"header only", icnsFile({}), false, false, false},
        {"claimed total 2^31", icnsFile(is32, 0x80000000ll), false, true, false},
        {"element of length 8 stops", icnsFile(is32 + icnsElement("il32", {}) .left(8) + il32), false, true, false},
        {"element length 2^31", icnsFile(is32 + hugeClaim), false, true, false},
        {"truncated element", icnsFile(is32 + truncated), false, true, false},
        {"small total ends early", icnsFile(is32 + il32, 8 + is32.size()), false, true, false},
        {"unknown elements skipped", icnsFile(icnsElement("TOC ", QByteArray(24, 0)) + is32 + il32), false, true, true},
    };
    for (const Case &c : cases) {
        iconObject icon;
        icon.setHuge(patternPicture(48));
        // A non-null data pointer is read in place of the empty FolderItem.
        icon.OpenAsIcon(FolderItem(), &c.data);
        EXPECT_EQ(icon.Error, c.error) << c.name;
        // Opening clears what the object held, so the 48-pixel picture set above is gone in every
        // case, even after an error.
        EXPECT_FALSE(icon.Huge()) << c.name << ": an open starts from an empty family";
        EXPECT_EQ(bool(icon.Small()), c.small) << c.name;
        EXPECT_EQ(bool(icon.Large()), c.large) << c.name;
        if (c.error) {
            EXPECT_EQ(icon.ErrorMessage, "Don't understand the format of this file.") << c.name;
        }
    }

    iconObject untouched;
    untouched.setSmall(patternPicture(16));
    // With no data and no file the open fails before anything is cleared, so the 16-pixel picture
    // survives.
    untouched.OpenAsIcon(FolderItem(), nullptr);
    EXPECT_EQ(untouched.ErrorMessage, "Unable to open the file");
    EXPECT_TRUE(untouched.Small());
    untouched.OpenAsIcon(FolderItem("/nonexistent/file.icns"), nullptr);
    EXPECT_TRUE(untouched.Error);
    EXPECT_TRUE(untouched.Small());
}

TEST(Icns, ElementFormsDecode)
{
    // Raw: alpha, red, green, blue per pixel.
    QByteArray raw;
    // Each raw pixel is alpha 200 then RGB 11, 22, 33, giving colour 0x0B1621 and mask 255 - 200 =
    // 55; this element is read as the 16-pixel picture.
    for (int i = 0; i < 16 * 16; ++i)
        raw.append(char(200)).append(char(11)).append(char(22)).append(char(33));
    // Run-length with the four zero bytes that it32 carries, here on is32, and a repeat packet.
    QByteArray rle("\0\0\0\0", 4);
    // Each plane of 48 x 48 = 2304 bytes is cut into 17 packets of 130 and one of 94, all of them
    // repeat packets (byte n + 125 then one value, so 130 is written as 255); the literal branch
    // (n - 1 then n bytes) would only serve a remainder under 3. Planes of 50, 51 and 52 give
    // colour 0x323334.
    for (int plane = 0; plane < 3; ++plane)
        for (int left = 48 * 48; left > 0; left -= 130) {
            const int n = std::min(left, 130);
            if (n >= 3) {
                rle.append(char(n + 125)).append(char(50 + plane));
            } else {
                rle.append(char(n - 1)).append(QByteArray(n, char(50 + plane)));
            }
        }
    // A PNG-coded element is read as PNG.
    QImage pngImage(256, 256, QImage::Format_ARGB32);
    pngImage.fill(qRgba(90, 80, 70, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(pngImage);

    // l8mk has no 32-pixel image beside it, and ih32 has no 48-pixel mask, which are the two lone
    // cases checked below.
    const QByteArray file = icnsFile(icnsElement("IS32", raw) + icnsElement("l8mk", QByteArray(32 * 32, char(64)))
                                     + icnsElement("ih32", rle) + icnsElement("ic08", png));
    iconObject icon;
    icon.OpenAsIcon(FolderItem(), &file);
    ASSERT_TRUE(icon.Small());
    EXPECT_EQ(icon.Small()->image().pixel(5, 5) & 0xFFFFFF, 0x0B1621u);
    EXPECT_EQ(level(icon.Small()->mask(), 5, 5), 55);
    ASSERT_TRUE(icon.Large()) << "a mask without its image gives a picture carrying the mask";
    EXPECT_EQ(level(icon.Large()->mask(), 3, 3), 255 - 64);
    ASSERT_TRUE(icon.Huge());
    EXPECT_EQ(icon.Huge()->image().pixel(47, 47) & 0xFFFFFF, 0x323334u);
    EXPECT_FALSE(icon.Huge()->hasMask()) << "an image without its mask is opaque";
    ASSERT_TRUE(icon.HiRes256());
    EXPECT_EQ(icon.HiRes256()->image().pixel(0, 0) & 0xFFFFFF, 0x5A5046u);
    EXPECT_EQ(level(icon.HiRes256()->mask(), 0, 0), 127);
}

TEST(Icns, RecordsOfOneSizeCombineInStoredOrder)
{
    const PicturePtr colour = patternPicture(128, false);
    // it32 starts with four zero bytes; each row of each plane is one literal packet, 127 meaning
    // 128 bytes follow, with red, green and blue taken by shifts of 16, 8 and 0.
    QByteArray it32(4, '\0');
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < 128; ++y) {
            it32.append(char(127));
            for (int x = 0; x < 128; ++x)
                it32.append(char((colour->image().pixel(x, y) >> (16 - 8 * plane)) & 0xFF));
        }
    // Stored mask bytes of 215 read back as mask level 255 - 215 = 40.
    const QByteArray t8mk(128 * 128, char(255 - 40));
    const QByteArray ic07 = Jpeg2000Codec::encode(QImage(128, 128, QImage::Format_ARGB32));
    ASSERT_FALSE(ic07.isEmpty());

    {   // it32 then t8mk: the colour picture with the mask drawn in, kept after the first request
        TestIconObject icon;
        // StoreData takes the size, a format value, the depth, the record type and the bytes, in
        // the order the log line further down states them.
        icon.StoreData(128, 1, 32, 1, it32);
        icon.StoreData(128, 1, 8, 2, t8mk);
        const PicturePtr first = icon.Thumbnail();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->image().pixel(100, 20), colour->image().pixel(100, 20));
        EXPECT_EQ(level(first->mask(), 100, 20), 40);
        // The combined picture is built once; a second request returns the same object.
        EXPECT_EQ(icon.Thumbnail().get(), first.get());
    }
    {   // ic07 first: the later records are dropped
        TestIconObject icon;
        icon.StoreData(128, 1, 32, 0, ic07);
        icon.StoreData(128, 1, 32, 1, it32);
        icon.StoreData(128, 1, 8, 2, t8mk);
        // After a compressed record the 128 slot still holds raw bytes, and the later it32 and
        // t8mk records add nothing to them.
        EXPECT_EQ(std::get<QByteArray>(icon.DataStorage[128]).size(), 7 + ic07.size());
    }
    {   // it32 then ic07: the compressed element decoded last wins; a later mask is drawn into it
        TestIconObject icon;
        icon.StoreData(128, 1, 32, 1, it32);
        icon.StoreData(128, 1, 32, 0, ic07);
        icon.StoreData(128, 1, 8, 2, t8mk);
        const PicturePtr p = icon.Thumbnail();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->image().pixel(100, 20) & 0xFFFFFF, 0u);
        EXPECT_EQ(level(p->mask(), 100, 20), 40);
    }
    {   // a size holding a picture refuses records, with a line in the log
        TestIconObject icon;
        const PicturePtr assigned = patternPicture(16);
        icon.setSmall(assigned);
        // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture, and
        // the log it writes must be static.
        static QStringList log;
        log.clear();
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { log << m; });
        icon.StoreData(16, 1, 32, 1, QByteArray(10, 'x'));
        // The previous handler is restored at once, so only the StoreData call is captured.
        qInstallMessageHandler(previous);
        EXPECT_EQ(icon.Small().get(), assigned.get());
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0], "Error Adding 16 of depth 32 of type 1 because there is something in memory that shouldn't be!");
        // The refusal is logged only; it does not set Error.
        EXPECT_FALSE(icon.Error);
    }
    {   // records of another format decode to the new picture as made
        TestIconObject icon;
        icon.StoreData(32, 2, 32, 1, QByteArray(40, 'x'));
        ASSERT_TRUE(icon.Large());
        EXPECT_EQ(icon.Large()->size(), QSize(32, 32));
    }
}

TEST(Icns, BestIconPicksAndScales)
{
    // With no pictures held, both lookups give null.
    iconObject empty;
    EXPECT_FALSE(empty.BestIcon(16));
    EXPECT_FALSE(empty.Operator_Convert());

    iconObject icon;
    const PicturePtr s16 = patternPicture(16), s32 = patternPicture(32);
    auto s128 = std::make_shared<Picture>(128, 128);
    s128->image().fill(qRgb(200, 0, 0));
    s128->mask().fill(0);
    for (int y = 0; y < 128; ++y)
        for (int x = 64; x < 128; ++x)
            s128->mask().scanLine(y)[x] = 255;  // right half transparent
    icon.setSmall(s16);
    icon.setLarge(s32);
    icon.setThumbnail(s128);

    // An exact size is returned as the stored object itself, and asking twice returns the same
    // one.
    EXPECT_EQ(icon.BestIcon(16).get(), s16.get());
    EXPECT_EQ(icon.BestIcon(16).get(), icon.BestIcon(16).get());
    // With no 64 held, the 128 is scaled down; its right half lands at x 32 to 63, so (10,10) is
    // opaque red 0xC80000 and (50,10) is clear.
    const PicturePtr down = icon.BestIcon(64);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->size(), QSize(64, 64));
    EXPECT_EQ(down->image().pixel(10, 10) & 0xFFFFFF, 0xC80000u);
    EXPECT_EQ(level(down->mask(), 10, 10), 0);
    EXPECT_EQ(level(down->mask(), 50, 10), 255);
    EXPECT_EQ(level(s128->mask(), 100, 0), 255) << "the source keeps its mask";
    // Here it returns the 128-pixel picture itself; with only a 48 held it gives nothing.
    EXPECT_EQ(icon.Operator_Convert().get(), s128.get());

    icon.setSmall(nullptr);
    // With no 16 held, a new 16 x 16 picture is scaled from a larger one rather than handing back
    // the 32.
    const PicturePtr scaled16 = icon.BestIcon(16);
    ASSERT_TRUE(scaled16);
    EXPECT_NE(scaled16.get(), s32.get());
    EXPECT_EQ(scaled16->size(), QSize(16, 16));

    iconObject onlySmall;
    onlySmall.setSmall(s16);
    onlySmall.setLarge(s32);
    // With nothing of 64 or larger, the 32 is scaled up.
    EXPECT_EQ(onlySmall.BestIcon(64)->size(), QSize(64, 64));

    iconObject onlyHuge;
    onlyHuge.setHuge(patternPicture(48));
    EXPECT_FALSE(onlyHuge.Operator_Convert());
}

TEST(ElementCodec, ColoursAndTransparencyRoundTripExactly)
{
    // Every alpha level next to colours that would show a swap or a premultiply.
    auto picture = std::make_shared<Picture>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The colour channels vary separately, and the mask runs through all 256 levels every
            // four rows.
            picture->image().setPixel(x, y, qRgb(250 - x, 3 * y, (x * y) & 0xFF));
            picture->mask().scanLine(y)[x] = uchar((y * 64 + x) & 0xFF);
        }
    for (int codec : {int(iconObject::kCodecPNG), int(iconObject::kCodecJPEG2000)}) {
        const QByteArray bytes = iconObject::AlphaDataSave(codec, *picture);
        ASSERT_FALSE(bytes.isEmpty()) << codec;
        if (codec == iconObject::kCodecJPEG2000) {
            // The first box of the stream is 12 bytes long.
            EXPECT_EQ(ByteReader(bytes).u32At(0), 12u) << "a JPEG 2000 signature box comes first";
        }
        const PicturePtr back = iconObject::AlphaDataOpen(bytes);
        ASSERT_TRUE(back) << codec;
        expectSamePixels(*picture, *back, codec == 3 ? "jpeg 2000" : "png");
    }
}

TEST(ElementCodec, OpaqueImagesNonImagesAndUnknownCodecs)
{
    QImage opaque(8, 8, QImage::Format_RGB32);
    opaque.fill(qRgb(1, 2, 3));
    // An opaque RGB32 source gives a picture without a mask.
    const PicturePtr p = iconObject::AlphaDataOpen(pngBytes(opaque));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->hasMask());

    EXPECT_FALSE(iconObject::AlphaDataOpen(QByteArray("not an image at all")));
    QByteArray hostile = Jpeg2000Codec::encode(opaque);
    // Half a valid JPEG 2000 stream is refused and gives null.
    EXPECT_FALSE(iconObject::AlphaDataOpen(hostile.left(hostile.size() / 2)));

    ScriptedDialogs dialogs;
    ScopedDialogService scope(&dialogs);
    // An unknown codec gives empty bytes and raises one dialog, which ScriptedDialogs records.
    EXPECT_TRUE(iconObject::AlphaDataSave(5, *p).isEmpty());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "Unable to create a destination");
}

TEST(ElementCodec, HugeClaimedJpeg2000IsRefusedBeforeDecoding)
{
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(qRgba(1, 2, 3, 4));
    QByteArray jp2 = Jpeg2000Codec::encode(small);
    // The image header box ("ihdr"): height and width, then the SIZ marker of the codestream.
    const qsizetype ihdr = jp2.indexOf("ihdr");
    ASSERT_GT(ihdr, 0);
    ByteWriter big(ByteOrder::Big);
    big.u32(0x7FFFFFFF);
    big.u32(0x7FFFFFFF);
    // Height and width both become 0x7FFFFFFF while the data stays that of a 16 x 16 image.
    jp2.replace(ihdr + 4, 8, big.bytes());
    const qsizetype siz = jp2.indexOf(QByteArray("\xFF\x51", 2));
    ASSERT_GT(siz, 0);
    jp2.replace(siz + 6, 8, big.bytes());   // Xsiz, Ysiz
    // Opening fails on the claimed size alone.
    EXPECT_FALSE(iconObject::AlphaDataOpen(jp2));
}

TEST(ElementCodec, ClaimsOfTheCodestreamHeaderAreCheckedFirst)
{
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(qRgba(1, 2, 3, 4));
    const QByteArray jp2 = Jpeg2000Codec::encode(small);
    ASSERT_FALSE(Jpeg2000Codec::decode(jp2, 16).isNull());
    const qsizetype siz = jp2.indexOf(QByteArray("\xFF\x51", 2));
    ASSERT_GT(siz, 0);
    // After the marker: Lsiz, Rsiz, then Xsiz at 6, ..., XTsiz at 22, YTsiz at 26, ..., Csiz at 38.
    const auto patched = [&](int at, const QByteArray &bytes) {
        QByteArray copy = jp2;
        copy.replace(siz + at, bytes.size(), bytes);
        return copy;
    };
    // 1 x 1 tiles over a 16 x 16 image mean 256 tiles.
    const QByteArray oneByOne("\0\0\0\1\0\0\0\1", 8);
    EXPECT_TRUE(Jpeg2000Codec::decode(patched(22, oneByOne), 16).isNull()) << "256 one-pixel tiles in a few hundred bytes";
    EXPECT_TRUE(Jpeg2000Codec::decode(patched(22, QByteArray(4, '\0')), 16).isNull()) << "tiles of no width";
    EXPECT_TRUE(Jpeg2000Codec::decode(patched(38, QByteArray("\0\5", 2)), 16).isNull()) << "five components";
    // The second argument is a size limit: 16 passes above, while 15 refuses the 16-pixel-wide
    // image.
    EXPECT_TRUE(Jpeg2000Codec::decode(jp2, 15).isNull()) << "wider than allowed";
}

TEST(Icns, ALargerCompressedElementIsKeptAtItsOwnSize)
{
    // A 256-pixel JPEG 2000 picture in the 128-pixel element: decoded at a
    // lower resolution level and held at 128 pixels, colours and mask intact.
    QImage big(256, 256, QImage::Format_ARGB32);
    big.fill(qRgba(200, 100, 50, 255));
    // Alpha 0 on the top 128 rows becomes mask 255 there.
    for (int y = 0; y < 128; ++y)   // the top half clear
        std::fill_n(reinterpret_cast<QRgb *>(big.scanLine(y)), 256, qRgba(10, 20, 30, 0));
    const QByteArray file = icnsFile(icnsElement("ic07", Jpeg2000Codec::encode(big)));
    iconObject icon;
    icon.OpenAsIcon(FolderItem(), &file);
    const PicturePtr p = icon.Thumbnail();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->size(), QSize(128, 128));
    // Row 100 of the 128 result comes from row 200 of the source, which is opaque; row 20 comes
    // from row 40, which is clear.
    EXPECT_EQ(p->image().pixel(60, 100) & 0xFFFFFF, qRgb(200, 100, 50) & 0xFFFFFF);
    EXPECT_EQ(level(p->mask(), 60, 100), 0);
    EXPECT_EQ(level(p->mask(), 60, 20), 255);
}

} // namespace
