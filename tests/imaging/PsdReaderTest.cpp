#include "ImagingTestTools.h"
#include "TestSupport.h"

#include "imaging/ImageFileImportAndExport.h"
#include "imaging/PictureResolution.h"
#include "imaging/PsdReader.h"
#include "imaging/PsdWriter.h"
#include "imaging/TIFFHandler.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Offsets in the files PsdWriter writes: no colour mode data, one 28-byte resource.
constexpr int kChannels = 12, kHeight = 14, kWidth = 18, kDepth = 22, kMode = 24, kLayers = 62, kCompression = 66,
              kRowTable = 68;

void set16(QByteArray &b, int at, uint16_t v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}
void set32(QByteArray &b, int at, uint32_t v)
{
    set16(b, at, uint16_t(v >> 16));
    set16(b, at + 2, uint16_t(v));
}

// The same file in the large-document variant: a 64-bit layer section length and
// 32-bit row lengths.
QByteArray asLargeDocument(const QByteArray &psd)
{
    ByteReader r(psd);
    const uint32_t rows = uint32_t(r.u16At(kChannels)) * r.u32At(kHeight);
    QByteArray psb = psd.left(kLayers);
    set16(psb, 4, 2);
    ByteWriter w;
    w.u64(r.u32At(kLayers));
    w.u16(r.u16At(kCompression));
    for (uint32_t i = 0; i < rows; ++i)
        w.u32(r.u16At(kRowTable + 2 * i));
    return psb + w.bytes() + psd.mid(kRowTable + 2 * rows);
}

void expectSamePicture(const Picture &back, const Picture &source)
{
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(maxChannelDifference(back.image(), source.image()), 0);
    EXPECT_EQ(back.hasMask(), source.hasMask());
    if (back.hasMask() && source.hasMask()) {
        EXPECT_EQ(*back.maskIfAny(), *source.maskIfAny());
    }
    EXPECT_EQ(PictureResolution::horizontal(back), PictureResolution::horizontal(source));
    EXPECT_EQ(PictureResolution::vertical(back), PictureResolution::vertical(source));
}

TEST(PsdReader, ReadsWhatPsdWriterWrites)
{
    Picture flat(300, 3);  // runs longer than one packet
    flat.image().fill(qRgb(10, 200, 30));
    PictureResolution::set(flat, 72, 72);
    const struct {
        const char *name;
        Picture picture;
    } cases[] = {
        {"masked, 300 dpi", maskedGradient(37, 23)},
        {"rows over 128 bytes", gradientPicture(300, 5)},
        {"flat", flat},
        {"one pixel", gradientPicture(1, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Picture &source = c.picture;
        const QByteArray psd = PsdWriter::data(source);
        QString error;
        expectSamePicture(PsdReader::read(psd, &error), source);
        EXPECT_EQ(error, QString());
        expectSamePicture(PsdReader::read(asLargeDocument(psd)), source);
    }
}

TEST(PsdReader, OpensTheSamplePhotosThroughOpenAsImage)
{
    const QDir folder(testDataPath(QStringLiteral("photos/psd")));
    const QStringList names = folder.entryList({QStringLiteral("*.psd")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QString reason;
        const Picture p = ImageFileImportAndExport::OpenAsImage(folder.filePath(name), false, &reason);
        ASSERT_FALSE(p.isNull()) << reason.toStdString();
        EXPECT_EQ(p.size(), QSize(150, 91));
        EXPECT_EQ(PictureResolution::horizontal(p), 72);
        EXPECT_EQ(ImageFileImportAndExport::ErrorMessage(), QString());
        if (haveTool(QStringLiteral("convert"))) {
            EXPECT_EQ(maxChannelDifference(p.toARGB(), magickDecode(folder.filePath(name))), 0);
        }
    }
}

TEST(PsdReader, ReadsImageMagickFiles)
{
    if (!haveTool(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick missing";
    QTemporaryDir dir;
    const QString opaque = dir.filePath(QStringLiteral("opaque.png")), masked = dir.filePath(QStringLiteral("masked.png"));
    ASSERT_TRUE(gradientPicture(37, 23).image().save(opaque));
    ASSERT_TRUE(maskedGradient(37, 23).toARGB().save(masked));
    const QString grey = QStringLiteral("-colorspace gray"), cmyk = QStringLiteral("-colorspace cmyk");
    // ImageMagick turns CMYK into RGB by a rule of its own: those files are compared
    // with the TIFF reader's picture of the same inks, as an 8-bit TIFF (whose inks
    // ImageMagick rounds apart from the 16-bit ones: off by one at most).
    const struct {
        const char *name;
        bool withAlpha;
        QString arguments;
        bool tiffReference;
        int tolerance;
    } cases[] = {
        {"rgb8.psd", false, QStringLiteral("-depth 8"), false, 0},
        {"rgb16.psd", false, QStringLiteral("-depth 16"), false, 0},
        {"raw.psd", false, QStringLiteral("-depth 8 -compress none"), false, 0},
        {"rgba8.psd", true, QStringLiteral("-depth 8"), false, 0},
        {"rgba16.psd", true, QStringLiteral("-depth 16"), false, 0},
        {"grey8.psd", false, grey + QStringLiteral(" -depth 8"), false, 0},
        {"grey16.psd", false, grey + QStringLiteral(" -depth 16"), false, 0},
        {"greya8.psd", true, grey + QStringLiteral(" -depth 8"), false, 0},
        {"cmyk8.psd", false, cmyk + QStringLiteral(" -depth 8"), true, 0},
        {"cmyk16.psd", false, cmyk + QStringLiteral(" -depth 16"), true, 1},
        {"cmyka8.psd", true, cmyk + QStringLiteral(" -depth 8"), true, 0},
        {"rgba8.psb", true, QStringLiteral("-depth 8"), false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        const QString source = c.withAlpha ? masked : opaque;
        const QStringList arguments = c.arguments.split(u' ');
        ASSERT_FALSE(runTool(QStringLiteral("convert"), QStringList{source} + arguments + QStringList{file}).isNull());
        QString error;
        const Picture back = PsdReader::open(file, &error);
        ASSERT_FALSE(back.isNull()) << error.toStdString();
        EXPECT_EQ(back.hasMask(), c.withAlpha);
        QImage expected;
        if (c.tiffReference) {
            const QString tiff = file + QStringLiteral(".tif");
            QStringList eight = arguments;
            eight.last() = QStringLiteral("8");
            runTool(QStringLiteral("convert"),
                    QStringList{source} + eight + QStringList{QStringLiteral("-compress"), QStringLiteral("none"), tiff});
            expected = TIFFHandler::OpenAsTIFF(tiff).toARGB();
        } else {
            // ImageMagick's own reading of a merged image with alpha is not what it wrote.
            expected.loadFromData(
                runTool(QStringLiteral("convert"), QStringList{source} + arguments + QStringList{QStringLiteral("png:-")}),
                "PNG");
        }
        const int difference = maxChannelDifference(back.toARGB(), expected);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, c.tolerance);
    }
}

// Where the parts after the layer section lie in either variant of PsdWriter's files.
struct Layout {
    int compression, rowTable, countSize;
};
constexpr Layout kDocument{kCompression, kRowTable, 2}, kLargeDocument{kCompression + 4, kRowTable + 4, 4};

void setRowLength(QByteArray &b, const Layout &l, int row, uint32_t n)
{
    if (l.countSize == 2)
        set16(b, l.rowTable + 2 * row, uint16_t(n));
    else
        set32(b, l.rowTable + 4 * row, n);
}
uint32_t rowLength(const QByteArray &b, const Layout &l, int row)
{
    const ByteReader r(b);
    return l.countSize == 2 ? r.u16At(size_t(l.rowTable + 2 * row)) : r.u32At(size_t(l.rowTable + 4 * row));
}

TEST(PsdReader, DamagedAndUnreadableFilesFailWithAReason)
{
    const QByteArray good = PsdWriter::data(gradientPicture(40, 30));
    ASSERT_EQ(ByteReader(good).u16At(kCompression), 1);
    const QString damaged = QStringLiteral("The Photoshop file is damaged.");
    const QString zip = QStringLiteral("The Photoshop file's image data is ZIP-compressed, which cannot be read.");
    using Change = std::function<void(QByteArray &, const Layout &)>;
    const auto at16 = [](int offset, uint16_t v) { return Change([=](QByteArray &b, const Layout &) { set16(b, offset, v); }); };
    const auto compression = [](uint16_t v) {
        return Change([=](QByteArray &b, const Layout &l) { set16(b, l.compression, v); });
    };
    const auto size = [](uint32_t width, uint32_t height) {
        return Change([=](QByteArray &b, const Layout &) {
            set32(b, kWidth, width);
            set32(b, kHeight, height);
        });
    };
    const struct {
        const char *name;
        Change change;
        QString reason;
    } cases[] = {
        {"empty", [](QByteArray &b, const Layout &) { b.clear(); }, QStringLiteral("The file is not a Photoshop file.")},
        {"other signature", [](QByteArray &b, const Layout &) { b[3] = 'X'; }, QStringLiteral("The file is not a Photoshop file.")},
        {"header cut", [](QByteArray &b, const Layout &) { b.truncate(20); }, damaged},
        {"resources cut", [](QByteArray &b, const Layout &) { b.truncate(50); }, damaged},
        {"row table cut", [](QByteArray &b, const Layout &l) { b.truncate(l.rowTable + 100); }, damaged},
        {"last rows cut", [](QByteArray &b, const Layout &) { b.chop(10); }, damaged},
        {"layer section past the end", [](QByteArray &b, const Layout &) { set32(b, kLayers, 0x7FFFFFFF); }, damaged},
        {"row length zero", [](QByteArray &b, const Layout &l) { setRowLength(b, l, 0, 0); }, damaged},
        {"row length past the end", [](QByteArray &b, const Layout &l) { setRowLength(b, l, 0, 0xFFFF); }, damaged},
        {"row lengths shifted",
         [](QByteArray &b, const Layout &l) {
             setRowLength(b, l, 0, rowLength(b, l, 0) + 1);
             setRowLength(b, l, 1, rowLength(b, l, 1) - 1);
         },
         damaged},
        {"large, without the rows for it", size(16000, 16000), damaged},
        {"over the area limit", size(30000, 30000),
         QStringLiteral("The image in the Photoshop file is too large (30000 x 30000 pixels).")},
        {"no width", size(0, 30), QStringLiteral("The Photoshop file gives an invalid image size (0 x 30 pixels).")},
        {"version 3", at16(4, 3), QStringLiteral("The Photoshop file's version (3) cannot be read.")},
        {"no channels", at16(kChannels, 0), QStringLiteral("The Photoshop file's channel count (0) is not valid.")},
        {"two channels of RGB", at16(kChannels, 2),
         QStringLiteral("The Photoshop file has too few channels (2) for RGB mode.")},
        {"Lab", at16(kMode, 9), QStringLiteral("Photoshop files in Lab mode cannot be read.")},
        {"indexed", at16(kMode, 2), QStringLiteral("Photoshop files in Indexed mode cannot be read.")},
        {"unknown mode", at16(kMode, 5), QStringLiteral("Photoshop files in 5 mode cannot be read.")},
        {"32 bits", at16(kDepth, 32), QStringLiteral("Photoshop files with 32 bits per channel cannot be read.")},
        {"1 bit", at16(kDepth, 1), QStringLiteral("Photoshop files with 1 bits per channel cannot be read.")},
        {"ZIP", compression(2), zip},
        {"ZIP with prediction", compression(3), zip},
        {"unknown compression", compression(7),
         QStringLiteral("The Photoshop file's image data is compressed in an unknown way (7).")},
    };
    const QByteArray goodLarge = asLargeDocument(good);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const Layout *layout : {&kDocument, &kLargeDocument}) {
            QByteArray bytes = layout == &kDocument ? good : goodLarge;
            c.change(bytes, *layout);
            QString error;
            EXPECT_TRUE(PsdReader::read(bytes, &error).isNull());
            EXPECT_EQ(error, c.reason);
        }
    }
    // Sides over the format's limit: ten times longer in the large-document variant.
    const struct {
        QByteArray bytes;
        uint32_t height;
        QString reason;
    } limits[] = {
        {good, 30001, QStringLiteral("The Photoshop file gives an invalid image size (40 x 30001 pixels).")},
        {goodLarge, 300000, damaged},
        {goodLarge, 300001, QStringLiteral("The Photoshop file gives an invalid image size (40 x 300001 pixels).")},
    };
    for (auto l : limits) {
        set32(l.bytes, kHeight, l.height);
        QString error;
        EXPECT_TRUE(PsdReader::read(l.bytes, &error).isNull());
        EXPECT_EQ(error, l.reason);
    }
}

TEST(PsdReader, OpenAsImageGivesABatchTheReasonWithoutAnAlert)
{
    ScriptedDialogs dialogs;
    ScopedDialogService scope(&dialogs);
    QTemporaryDir dir;
    QByteArray psd = PsdWriter::data(gradientPicture(8, 6));
    const QString named = dir.filePath(QStringLiteral("named.tif"));  // the content decides
    QFile f(named);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(psd);
    f.close();
    EXPECT_EQ(ImageFileImportAndExport::OpenAsImage(named, true).size(), QSize(8, 6));

    set16(psd, kCompression, 2);
    const QString zipped = dir.filePath(QStringLiteral("zip.psd"));
    QFile z(zipped);
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    z.write(psd);
    z.close();
    QString reason;
    EXPECT_TRUE(ImageFileImportAndExport::OpenAsImage(zipped, true, &reason).isNull());
    EXPECT_EQ(reason, QStringLiteral("The Photoshop file's image data is ZIP-compressed, which cannot be read."));
    EXPECT_EQ(ImageFileImportAndExport::ErrorMessage(), QString());
    EXPECT_EQ(dialogs.count(), 0);
}

} // namespace
