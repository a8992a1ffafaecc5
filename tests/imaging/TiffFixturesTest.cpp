#include "ImagingTestTools.h"
#include "TestSupport.h"

#include "imaging/ImageFileImportAndExport.h"
#include "imaging/TIFFHandler.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Files made by other TIFF writers, read with our reader and compared with the
// source picture, or with the other tool's own decoding where a codec is lossy.
class TiffFixtures : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveTool(QStringLiteral("convert")) || !haveTool(QStringLiteral("tiffcp")))
            GTEST_SKIP() << "ImageMagick or libtiff tools missing";
        source = gradientPicture(67, 45);
        QImage &mask = source.mask();
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                mask.scanLine(y)[x] = uchar((x * 3 + y * 2) % 200);  // alpha 56..255
        ASSERT_TRUE(source.toARGB().save(path("src.png")));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Runs a tool with file names relative to the temporary folder.
    QString make(const QString &tool, QStringList args)
    {
        for (QString &a : args)
            if (!a.contains(u'/') && (a.endsWith(QLatin1String(".png")) || a.endsWith(QLatin1String(".tif")) || a.endsWith(QLatin1String(".bin"))))
                a = path(a);
        int code = 0;
        runTool(tool, args, &code);
        EXPECT_EQ(code, 0) << tool.toStdString() << " " << args.join(u' ').toStdString();
        return args.last();
    }

    QTemporaryDir dir;
    Picture source;
};

QImage opaque(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

TEST_F(TiffFixtures, UncompressedLayoutsMatchTheSource)
{
    const QString c = QStringLiteral("convert"), t = QStringLiteral("tiffcp");
    const QString rgbMM = make(c, {"src.png", "-alpha", "off", "-depth", "8", "-compress", "none", "-endian", "MSB", "rgb-mm.tif"});
    const QString rgbII = make(c, {"src.png", "-alpha", "off", "-depth", "8", "-compress", "none", "-endian", "LSB", "rgb-ii.tif"});
    const QString rgba = make(c, {"src.png", "-depth", "8", "-compress", "none", "rgba.tif"});
    const QString rgb16 = make(c, {"src.png", "-alpha", "off", "-depth", "16", "-compress", "none", "-endian", "MSB", "rgb16.tif"});
    const QString rgb16II = make(t, {"-L", "rgb16.tif", "rgb16-ii.tif"});
    const QString strips = make(t, {"-r", "7", "rgb-mm.tif", "strips.tif"});
    const QString tiles = make(t, {"-t", "-w", "32", "-l", "16", "rgba.tif", "tiles.tif"});
    const QString tilesMM = make(t, {"-B", "-t", "-w", "16", "-l", "16", "rgb-ii.tif", "tiles-mm.tif"});
    struct Case {
        QString file;
        bool withAlpha;
    } cases[] = {{rgbMM, false}, {rgbII, false}, {rgba, true},   {rgb16, false},
                 {rgb16II, false}, {strips, false}, {tiles, true}, {tilesMM, false}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.file.toStdString());
        const Picture p = TIFFHandler::OpenAsTIFF(cs.file);
        ASSERT_FALSE(p.isNull()) << TIFFHandler::ErrorMessage().toStdString();
        EXPECT_EQ(TIFFHandler::ErrorMessage(), QString());
        if (cs.withAlpha)
            EXPECT_EQ(maxChannelDifference(p.toARGB(), source.toARGB()), 0);
        else
            EXPECT_EQ(maxChannelDifference(opaque(p.image()), opaque(source.image())), 0);
    }
}

TEST_F(TiffFixtures, GreyAndCmyk)
{
    const QString grey = make(QStringLiteral("convert"), {"src.png", "-alpha", "off", "-colorspace", "Gray", "-depth", "8",
                                                          "-compress", "none", "grey.tif"});
    Picture p = TIFFHandler::OpenAsTIFF(grey);
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(maxChannelDifference(opaque(p.image()), opaque(magickDecode(grey))), 0);

    // CMYK samples of our choosing, so the expected colours follow from them.
    const uchar cmyk[] = {0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0,
                          0, 0, 0, 0,   40, 80, 120, 30, 200, 10, 0, 100, 128, 128, 128, 128};
    QFile raw(path("cmyk.bin"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(reinterpret_cast<const char *>(cmyk), sizeof cmyk);
    raw.close();
    const QString file = make(QStringLiteral("convert"), {"-size", "4x2", "-depth", "8", "cmyk:" + path("cmyk.bin"),
                                                          "-compress", "none", "cmyk.tif"});
    p = TIFFHandler::OpenAsTIFF(file);
    ASSERT_FALSE(p.isNull()) << TIFFHandler::ErrorMessage().toStdString();
    for (int i = 0; i < 8; ++i) {
        const uchar *s = cmyk + 4 * i;
        auto channel = [s](int c) { return 255 - std::min(s[c] + s[3], 255); };
        EXPECT_EQ(p.image().pixel(i % 4, i / 4), qRgb(channel(0), channel(1), channel(2))) << i;
    }
}

TEST_F(TiffFixtures, JpegCompressedStripsAndTiles)
{
    const QString t = QStringLiteral("tiffcp");
    const QString rgb = make(QStringLiteral("convert"), {"src.png", "-alpha", "off", "-depth", "8", "-compress", "none", "rgb.tif"});
    const QString grey = make(QStringLiteral("convert"), {"src.png", "-alpha", "off", "-colorspace", "Gray", "-depth", "8",
                                                          "-compress", "none", "grey.tif"});
    const QString files[] = {
        make(t, {"-c", "jpeg:90", "-r", "48", "rgb.tif", "jpeg-ycbcr.tif"}),
        make(t, {"-c", "jpeg:90:r", "-r", "48", "rgb.tif", "jpeg-rgb.tif"}),
        make(t, {"-c", "jpeg:90", "-r", "16", "rgb.tif", "jpeg-strips.tif"}),
        make(t, {"-c", "jpeg:90", "-t", "-w", "32", "-l", "32", "rgb.tif", "jpeg-tiles.tif"}),
        make(t, {"-c", "jpeg:90", "-r", "16", "-B", "grey.tif", "jpeg-grey.tif"}),
        make(QStringLiteral("convert"), {"src.png", "-alpha", "off", "-compress", "jpeg", "-quality", "90", "magick-jpeg.tif"}),
    };
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const Picture p = TIFFHandler::OpenAsTIFF(file);
        ASSERT_FALSE(p.isNull()) << TIFFHandler::ErrorMessage().toStdString();
        EXPECT_EQ(p.size(), QSize(67, 45));
        // The same codec on both sides: only rounding of the colour conversion differs.
        EXPECT_LE(maxChannelDifference(opaque(p.image()), opaque(magickDecode(file))), 3);
    }
}

TEST_F(TiffFixtures, UnsupportedFilesAreRefusedAndTheFallbackTried)
{
    const QString lzw = make(QStringLiteral("tiffcp"), {"-c", "lzw", make(QStringLiteral("convert"),
                             {"src.png", "-alpha", "off", "-depth", "8", "-compress", "none", "rgb.tif"}), "lzw.tif"});
    EXPECT_TRUE(TIFFHandler::OpenAsTIFF(lzw).isNull());
    EXPECT_EQ(TIFFHandler::ErrorMessage(),
              QStringLiteral("This image is compressed and currently The TIFFHandler is unable to decompress it."));
    const QString grey16 = make(QStringLiteral("convert"), {"src.png", "-alpha", "off", "-colorspace", "Gray", "-depth", "16",
                                                            "-compress", "none", "grey16.tif"});
    EXPECT_TRUE(TIFFHandler::OpenAsTIFF(grey16).isNull());
    EXPECT_FALSE(TIFFHandler::ErrorMessage().isEmpty());

    if (!QImageReader::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "the general image reader has no TIFF support here";
    for (const QString &file : {lzw, grey16}) {
        QString reason;
        const Picture p = ImageFileImportAndExport::OpenAsImage(file, true, &reason);
        EXPECT_EQ(p.size(), QSize(67, 45)) << reason.toStdString();
        EXPECT_EQ(ImageFileImportAndExport::ErrorMessage(), QString());
    }
}

} // namespace
