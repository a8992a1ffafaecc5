#include "ImagingTestTools.h"
#include "TestSupport.h"

#include "imaging/ImageFileImportAndExport.h"
#include "imaging/JpegCodec.h"
#include "imaging/PictWriter.h"
#include "imaging/PictureResolution.h"
#include "imaging/PsdWriter.h"
#include "imaging/TIFFHandler.h"
#include "platform/PictureBuffer.h"
#include "platform/ScriptedDialogs.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool haveMagick() { return haveTool(QStringLiteral("convert")) && haveTool(QStringLiteral("identify")); }

// The number of components of the first frame header of a JPEG file.
int jpegComponents(const QByteArray &jpeg)
{
    ByteReader r(jpeg);
    size_t at = 2;
    while (r.contains(at, 4) && r.u8At(at) == 0xFF) {
        const uint8_t marker = r.u8At(at + 1);
        if (marker >= 0xC0 && marker <= 0xC2)
            return r.u8At(at + 9);
        at += 2 + r.u16At(at + 2);
    }
    return -1;
}

TEST(TiffWriter, WritesAValidSortedWordAlignedDirectory)
{
    struct Case {
        bool noAlpha;
        int samples, entries, size;
    } cases[] = {{false, 4, 15, 230}, {true, 3, 14, 214}};
    Picture one(1, 1);
    one.image().setPixel(0, 0, qRgb(10, 20, 30));
    one.mask().scanLine(0)[0] = 100;
    for (const Case &c : cases) {
        const QByteArray tiff = TIFFHandler::asTIFFData(one, 2, c.noAlpha);
        ASSERT_EQ(tiff.size(), c.size);
        ByteReader r(tiff);
        EXPECT_EQ(tiff.left(4), QByteArray("MM\0*", 4));
        const uint32_t ifd = r.u32At(4);
        EXPECT_EQ(ifd % 2, 0u);
        EXPECT_EQ(r.u16At(ifd), c.entries);
        int previous = -1;
        for (int i = 0; i < c.entries; ++i) {
            const int tag = r.u16At(ifd + 2 + 12 * i);
            EXPECT_GT(tag, previous);
            previous = tag;
            if (tag == 0x152) {
                EXPECT_EQ(r.u16At(ifd + 2 + 12 * i + 8), 2);  // unassociated: colours are not premultiplied
            }
        }
        EXPECT_EQ(uint8_t(tiff[8]), 10);
        if (!c.noAlpha) {
            EXPECT_EQ(uint8_t(tiff[11]), 155);
        }
    }
}

TEST(TiffWriter, ReadsBackExactlyHereAndInOtherTools)
{
    const Picture source = maskedGradient(31, 17);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.tif"));
    ASSERT_TRUE(TIFFHandler::SaveAsTIFF(file, source));
    EXPECT_EQ(TIFFHandler::ErrorMessage(), QString());

    const Picture back = TIFFHandler::OpenAsTIFF(file);
    EXPECT_EQ(maxChannelDifference(back.toARGB(), source.toARGB()), 0);
    EXPECT_EQ(PictureResolution::horizontal(back), 300);

    if (haveTool(QStringLiteral("tiffinfo"))) {
        QProcess info;
        info.start(QStringLiteral("tiffinfo"), {file});
        ASSERT_TRUE(info.waitForFinished());
        EXPECT_EQ(info.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(info.readAllStandardError()), QString());
        EXPECT_TRUE(info.readAllStandardOutput().contains("Image Width: 31 Image Length: 17"));
    }
    if (haveMagick()) {
        EXPECT_EQ(maxChannelDifference(magickDecode(file), source.toARGB()), 0);
    }

    EXPECT_FALSE(TIFFHandler::SaveAsTIFF(dir.filePath(QStringLiteral("missing/out.tif")), source));
    EXPECT_EQ(TIFFHandler::ErrorMessage(), QStringLiteral("Unable to create filestream."));
}

TEST(JpegCodec, QualityGreyAndResolutionAsOtherToolsSeeThem)
{
    const Picture source = maskedGradient(64, 48);
    QTemporaryDir dir;
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        JpegExporter exporter;
        exporter.Quality = 60;
        exporter.Grayscale = grey;
        const QString file = dir.filePath(grey ? QStringLiteral("g.jpg") : QStringLiteral("c.jpg"));
        ASSERT_TRUE(exporter.save(file, source));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(jpegComponents(bytes), grey ? 1 : 3);

        const Picture back = JpegImporter::OpenFromString(bytes);
        ASSERT_EQ(back.size(), source.size());
        EXPECT_EQ(PictureResolution::horizontal(back), 300);
        if (!haveMagick())
            continue;
        EXPECT_EQ(identify(file, QStringLiteral("%w %h %Q")), QStringLiteral("64 48 60"));
        EXPECT_EQ(identify(file, QStringLiteral("%[colorspace]")), grey ? QStringLiteral("Gray") : QStringLiteral("sRGB"));
        EXPECT_TRUE(identify(file, QStringLiteral("%x")).startsWith(QLatin1String("300")));
        EXPECT_LE(maxChannelDifference(back.image(), magickDecode(file)), 2);
    }
    // Scaled decoding for previews.
    const QByteArray bytes = JpegExporter().SaveToString(source);
    EXPECT_EQ(JpegImporter::OpenFromString(bytes, 4).size(), QSize(16, 12));
    int w = 0, h = 0;
    EXPECT_TRUE(JpegImporter::readSize(bytes, &w, &h));
    EXPECT_EQ(QSize(w, h), QSize(64, 48));
}

TEST(JpegCodec, CmykFilesFromOtherToolsDecodeToTheirColours)
{
    if (!haveMagick())
        GTEST_SKIP() << "ImageMagick missing";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cmyk.jpg"));
    int code = 0;
    runTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("8x8"), QStringLiteral("xc:red"),
                                        QStringLiteral("xc:lime"), QStringLiteral("xc:blue"), QStringLiteral("xc:gray50"),
                                        QStringLiteral("+append"), QStringLiteral("-colorspace"), QStringLiteral("CMYK"),
                                        QStringLiteral("-quality"), QStringLiteral("100"), file}, &code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(identify(file, QStringLiteral("%[colorspace]")), QStringLiteral("CMYK"));
    const Picture p = JpegImporter::OpenFromFile(file);
    ASSERT_EQ(p.size(), QSize(32, 8));
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(128, 128, 128)};
    for (int i = 0; i < 4; ++i) {
        const QRgb c = p.image().pixel(8 * i + 4, 4);
        EXPECT_LE(std::abs(qRed(c) - qRed(expected[i])) + std::abs(qGreen(c) - qGreen(expected[i]))
                      + std::abs(qBlue(c) - qBlue(expected[i])), 12) << i;
    }
}

TEST(JpegCodec, DamagedDataFailsOrDecodesWhatThereIs)
{
    const QByteArray good = JpegExporter().SaveToString(gradientPicture(40, 30));
    QByteArray huge = good;
    const int sof = int(good.indexOf("\xFF\xC0"));
    ASSERT_GT(sof, 0);
    huge[sof + 5] = '\xFF';  // height 65535 ...
    huge[sof + 6] = '\xFF';
    huge[sof + 7] = '\xFF';  // ... and width 65535, in a file of a few hundred bytes
    huge[sof + 8] = '\xFF';
    const int sos = int(good.indexOf("\xFF\xDA"));
    const QByteArray cut = good.left(sos + (good.size() - sos) / 2);
    const QByteArray cases[] = {QByteArray(), good.left(2), good.left(sos), cut, huge,
                                QByteArray("\xFF\xD8\xFF\xDB\x00\x02", 6)};
    for (const QByteArray &c : cases) {
        QString error;
        const Picture p = JpegImporter::OpenFromString(c, 1, &error);
        if (p.isNull()) {
            EXPECT_FALSE(error.isEmpty());
        }
    }
    EXPECT_EQ(JpegImporter::OpenFromString(cut).size(), QSize(40, 30));
    EXPECT_TRUE(JpegImporter::OpenFromString(huge).isNull());
}

TEST(JpegCodec, KeptMemoryGivesThePlainDecodeAndNeverOverwritesALivePicture)
{
    const QByteArray first = JpegExporter().SaveToString(gradientPicture(64, 48));
    Picture white(64, 48);
    white.image().fill(Qt::white);
    const QByteArray second = JpegExporter().SaveToString(white);
    const int sos = int(first.indexOf("\xFF\xDA"));
    ASSERT_GT(sos, 0);
    // Cut short, the lower rows come from the decoder's filler, never from the
    // picture the memory held before.
    const QByteArray cut = first.left(sos + (first.size() - sos) / 3);
    const QImage plainFirst = JpegImporter::OpenFromString(first).image();
    const QImage plainCut = JpegImporter::OpenFromString(cut).image();
    ASSERT_FALSE(plainCut.isNull());

    PictureBuffer memory;
    const uchar *kept = nullptr;
    {
        Picture a = JpegImporter::OpenFromString(first, 1, nullptr, &memory);
        ASSERT_EQ(a.image(), plainFirst);
        kept = a.image().constBits();
        // a is still alive: the next decode goes elsewhere.
        const Picture b = JpegImporter::OpenFromString(second, 1, nullptr, &memory);
        EXPECT_NE(b.image().constBits(), kept);
        EXPECT_EQ(b.image(), JpegImporter::OpenFromString(second).image());
        EXPECT_EQ(a.image(), plainFirst);
        kept = b.image().constBits();
    }
    // A failed decode leaves the memory free for the next picture.
    EXPECT_TRUE(JpegImporter::OpenFromString(first.left(sos), 1, nullptr, &memory).isNull());
    const Picture c = JpegImporter::OpenFromString(cut, 1, nullptr, &memory);
    EXPECT_EQ(c.image().constBits(), kept);
    EXPECT_EQ(c.image(), plainCut);
}

TEST(OtherWriters, PngPsdAndPictReadBackInOtherTools)
{
    if (!haveMagick())
        GTEST_SKIP() << "ImageMagick missing";
    QTemporaryDir dir;
    // Other tools show a Photoshop file's extra channel as a channel, not as
    // transparency; there the colours are compared.
    struct Case {
        const char *name;
        Picture picture;
        bool keepsAlpha;
    } cases[] = {
        {"masked.png", maskedGradient(37, 23), true},
        {"masked.psd", maskedGradient(37, 23), false},
        {"opaque.psd", gradientPicture(37, 23), false},
        {"small.pict", gradientPicture(37, 23), false},
        {"three-columns.pict", gradientPicture(3, 5), false},
        {"two-bands.pict", gradientPicture(4100, 3), false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        QString error;
        bool ok = false;
        if (file.endsWith(QLatin1String(".png")))
            ok = ImageFileImportAndExport::SaveAsPNG(file, c.picture, &error);
        else if (file.endsWith(QLatin1String(".psd")))
            ok = ImageFileImportAndExport::SaveAsPSD(file, c.picture, &error);
        else
            ok = PictWriter::save(file, c.picture, &error);
        ASSERT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(identify(file, QStringLiteral("%w %h")),
                  QStringLiteral("%1 %2").arg(c.picture.width()).arg(c.picture.height()));
        const QImage expected = c.keepsAlpha ? c.picture.toARGB() : c.picture.image().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(maxChannelDifference(magickDecode(file), expected), 0);
    }
    const QString psd = dir.filePath(QStringLiteral("masked.psd"));
    EXPECT_TRUE(identify(psd, QStringLiteral("%x")).startsWith(QLatin1String("300")));
    QFile f(psd);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(ByteReader(f.read(26)).u16At(12), 4);  // the mask went in as a fourth channel
}

TEST(OtherWriters, FailedPhotoshopWriteAlertsAndLeavesNoFile)
{
    ScriptedDialogs dialogs;
    ScopedDialogService scope(&dialogs);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("no/such/folder/x.psd"));
    EXPECT_FALSE(ImageFileImportAndExport::SaveAsPSD(file, gradientPicture(4, 4)));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, QStringLiteral("QuickTime Exporter Error"));
    EXPECT_EQ(dialogs.last().explanation, QStringLiteral("There was a problem exporting the image to the file \"") + file + u'"');
    EXPECT_FALSE(QFile::exists(file));
    // Nothing to write: silently nothing.
    EXPECT_FALSE(ImageFileImportAndExport::SaveAsPSD(dir.filePath(QStringLiteral("y.psd")), Picture()));
    EXPECT_EQ(dialogs.count(), 1);
}

} // namespace
