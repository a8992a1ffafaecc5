/*
 * Checks that ImageMetaData can copy the metadata of a source image onto a separately produced
 * output file. PreserveData is called on the source first, and PreservedData reports whether
 * anything was kept. RestoreData then writes that data into the output file. The first test takes
 * real photos, re-encodes them with the external djpeg and cjpeg tools, restores the metadata, and
 * compares every exiftool tag before and after; it also confirms the result still decodes. The
 * other tests cover regenerated previews and repeat restores, bare sources, a mismatched output
 * kind, TIFF strips and Photoshop resources.
 */
#include "Fixtures.h"

#include "metadata/iptc/IimRecord.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/PhotoshopDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/tags/TIFFDataObject.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Waits up to 60 seconds and returns only standard output, since stderr is never read. A process
// that did not exit normally reports -1, so callers treat it as a failure.
QByteArray run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// Every tag exiftool sees, "Group:Name" to its value texts (in file order).
QMultiMap<QString, QString> exiftoolTags(const QString &file)
{
    QMultiMap<QString, QString> tags;
    // With -a, -G1 and -j, exiftool keeps duplicate tags, prefixes each name with its family-1
    // group such as "IFD0:Make", and prints a JSON array with one object per file. Unparsable
    // output gives an empty array and so an empty map.
    const QJsonArray all = QJsonDocument::fromJson(run("exiftool", {"-a", "-G1", "-j", file})).array();
    if (all.isEmpty())
        return tags;
    const QJsonObject obj = all.first().toObject();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        tags.insert(it.key(), it.value().toVariant().toString());
    return tags;
}

// The groups and tags that describe the file rather than the metadata carried over,
// and the ones a restore must change: size, previews.
bool describesTheOutput(const QString &tag, bool upright)
{
    // When the restore is told the output is upright, both orientation tags are expected to
    // change, so they are excluded from the equality check.
    if (upright && (tag == QLatin1String("IFD0:Orientation") || tag == QLatin1String("XMP-tiff:Orientation")))
        return true;
    // Static so it compiles once, and anchored so the whole tag must match. For example,
    // "IFD1:ThumbnailOffset" matches via IFD1:.* and "ExifIFD:ExifImageWidth" matches directly,
    // while "IFD0:Make" does not and is compared.
    static const QRegularExpression pattern(QStringLiteral(
        "^(SourceFile|ExifTool:.*|System:.*|File:.*|Composite:.*|IFD1:.*|ExifIFD:ExifImage(Width|Height)|"
        "XMP-exif:ExifImage(Width|Height)|XMP-tiff:Image(Width|Height)|"
        "Photoshop:PhotoshopThumbnail|JFIF:ThumbnailImage|.*:(PreviewImage|ThumbnailImage).*)$"));
    return pattern.match(tag).hasMatch();
}

// Decodes the source to a PPM and re-encodes it at quality 85, which yields a JPEG carrying none
// of the source's metadata. Both files have fixed names in the directory, so a second call
// overwrites them.
QString reencoded(const QTemporaryDir &dir, const QString &source)
{
    const QString ppm = dir.filePath("picture.ppm");
    const QString out = dir.filePath("out.jpg");
    QProcess djpeg;
    djpeg.setStandardOutputFile(ppm);
    djpeg.start("djpeg", {source});
    djpeg.waitForFinished(60000);
    QProcess cjpeg;
    cjpeg.setStandardOutputFile(out);
    cjpeg.start("cjpeg", {"-quality", "85", ppm});
    cjpeg.waitForFinished(60000);
    return out;
}

} // namespace

TEST(PreserveAndRestore, ReencodedPhotoGetsTheOriginalsTagsBack)
{
    if (!haveTool("exiftool") || !haveTool("djpeg") || !haveTool("cjpeg") || !haveTool("exiv2"))
        GTEST_SKIP() << "exiftool, djpeg, cjpeg and exiv2 are needed";
    // The upright flag is set only for the orientation-8 photo, whose restore must reset
    // Orientation to normal; the other sources keep theirs.
    const struct {
        const char *name;
        bool upright;
    } sources[] = {
        {"photos/cameras/Canon_40D.jpg", false}, {"photos/cameras/Nikon_D70.jpg", false},
        {"photos/gps/DSCN0010.jpg", false},      {"photos/iptc/Reagan.jpg", false},
        {"photos/iptc/iptc-psAPP13-wIPTC1-psAPP13-wIPTC2.jpg", false},
        {"photos/xmp/BlueSquare.jpg", false},    {"photos/orientation/portrait_6.jpg", false},
        {"photos/orientation/landscape_8.jpg", true},
    };
    for (const auto &[name, upright] : sources) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString source = testDataPath(name);
        const QString output = reencoded(dir, source);
        ImageMetaData meta;
        // Every listed source holds metadata, so PreservedData must be true before restoring.
        meta.PreserveData(source);
        ASSERT_TRUE(meta.PreservedData());
        RestoredImage restored;
        restored.upright = upright;
        meta.RestoreData(output, restored);

        const auto before = exiftoolTags(source);
        const auto after = exiftoolTags(output);
        // Each tag of the source must reappear with the same text. Multiple values are joined with
        // '|' so that they are compared as one string.
        for (const QString &tag : before.uniqueKeys()) {
            if (describesTheOutput(tag, upright))
                continue;
            EXPECT_EQ(before.values(tag).join('|').toStdString(), after.values(tag).join('|').toStdString())
                << tag.toStdString();
        }
        // The sizes that changed describe the output, and the original's preview
        // is replaced by one of the output.
        for (const char *tag : {"ExifIFD:ExifImageWidth", "XMP-exif:ExifImageWidth"}) {
            // A width tag left in the output must equal the width of the re-encoded picture
            // itself.
            if (after.contains(tag)) {
                EXPECT_EQ(after.value(tag), after.value("File:ImageWidth")) << tag;
            }
        }
        // Only the presence of a thumbnail is checked here; its content is checked in the next
        // test.
        if (before.contains("IFD1:ThumbnailImage")) {
            EXPECT_TRUE(after.contains("IFD1:ThumbnailImage"));
        }
        if (upright) {
            EXPECT_EQ(after.value("IFD0:Orientation"), "Horizontal (normal)");
        }
        // The reverse check: no carried-over tag may appear in the output alone.
        for (const QString &tag : after.uniqueKeys()) {
            if (!describesTheOutput(tag, upright)) {
                EXPECT_TRUE(before.contains(tag)) << "new tag " << tag.toStdString();
            }
        }

        int code = 0;
        // The restored file must still decode. exiv2 -pS lists its segments, and SOI and SOS show
        // that the start marker and the scan survived.
        run("djpeg", {"-outfile", dir.filePath("check.ppm"), output}, &code);
        EXPECT_EQ(code, 0) << "djpeg";
        const QString structure = QString::fromUtf8(run("exiv2", {"-pS", output}, &code));
        EXPECT_EQ(code, 0) << structure.toStdString();
        EXPECT_TRUE(structure.contains("SOI")) << structure.toStdString();
        EXPECT_TRUE(structure.contains("SOS")) << structure.toStdString();
    }
}

namespace {


// The picture is always filled as RGB32 and converted to the requested format only when saving, so
// Format_Grayscale8 yields a one-channel JPEG.
QByteArray solidJpeg(const QSize &size, const QColor &colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(format).save(&buffer, "JPEG", 90);
    return buffer.data();
}

} // namespace

TEST(PreserveAndRestore, PreviewsShowTheOutputAndARepeatChangesNothing)
{
    if (!haveTool("exiftool"))
        GTEST_SKIP() << "exiftool is needed";
    QTemporaryDir dir;
    // The previews come from decoding the output, or from the saved picture when
    // the caller has it; a one-channel output (grey as the encoder makes red
    // grey) gets grey ones either way.
    const struct {
        const char *how;
        bool givePicture;
        QImage::Format outputFormat;
        QColor expected;
    } ways[] = {
        {"decoded", false, QImage::Format_RGB32, QColor(255, 0, 0)},
        {"from the picture", true, QImage::Format_RGB32, QColor(255, 0, 0)},
        {"decoded grey", false, QImage::Format_Grayscale8, QColor(76, 76, 76)},
        {"grey from the picture", true, QImage::Format_Grayscale8, QColor(76, 76, 76)},
    };
    // One source with an Exif thumbnail, one with a Photoshop thumbnail resource.
    for (const char *name : {"photos/cameras/Canon_40D.jpg", "photos/iptc/iptc-psAPP13-wIPTCend.jpg"}) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(name) + ", " + way.how);
            const QString source = testDataPath(name);
            const QString output = dir.filePath("red.jpg");
            // The output takes the source's size, so the expected preview size follows from it.
            // For example, 640x480 scales to 160x120 and 480x640 scales to 90x120.
            const QSize size = QImage(source).size();
            writeFileBytes(output, solidJpeg(size, way.expected, way.outputFormat));
            ImageMetaData meta;
            meta.PreserveData(source);
            RestoredImage restored;
            // The supplied picture is red even in the grey rows, which tests that a one-channel
            // output still gets grey previews.
            if (way.givePicture) {
                restored.picture = QImage(size, QImage::Format_RGB32);
                restored.picture.fill(Qt::red);
            }
            meta.RestoreData(output, restored);
            const QByteArray once = readFileBytes(output);
            // A second restore onto an already restored file must leave the bytes identical.
            meta.RestoreData(output, restored);
            EXPECT_EQ(readFileBytes(output), once);

            int previews = 0;
            for (const char *tag : {"-ThumbnailImage", "-PhotoshopThumbnail"}) {
                const QByteArray jpeg = run("exiftool", {"-b", tag, output});
                if (jpeg.isEmpty())
                    continue;
                ++previews;
                const QImage preview = QImage::fromData(jpeg);
                ASSERT_FALSE(preview.isNull()) << tag;
                EXPECT_EQ(preview.size(), size.scaled(160, 120, Qt::KeepAspectRatio)) << tag;
                // The centre pixel is compared with a tolerance of 24 per channel to absorb JPEG
                // loss.
                const QColor middle = preview.pixelColor(preview.width() / 2, preview.height() / 2);
                for (int channel = 0; channel < 3; ++channel) {
                    const int got[] = {middle.red(), middle.green(), middle.blue()};
                    const int want[] = {way.expected.red(), way.expected.green(), way.expected.blue()};
                    EXPECT_NEAR(got[channel], want[channel], 24) << tag << " channel " << channel;
                }
            }
            EXPECT_GT(previews, 0);
        }
    }
}

TEST(PreserveAndRestore, SourcesWithoutMetadataAndOtherKindsLeaveTheOutputAlone)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("bare.jpg");
    // Holds only SOI, a frame and a scan, with no APP segments, so there is nothing to preserve.
    writeFileBytes(source, QByteArray("\xFF\xD8", 2) + Fixtures::frameAndScan(8, 8, 3));
    const QString output = dir.filePath("out.jpg");
    const QByteArray outputBytes = solidJpeg(QSize(8, 8), Qt::blue);
    writeFileBytes(output, outputBytes);
    ImageMetaData bare;
    bare.PreserveData(source);
    EXPECT_FALSE(bare.PreservedData());
    // Restoring with nothing preserved must leave the output byte for byte as it was.
    bare.RestoreData(output);
    EXPECT_EQ(readFileBytes(output), outputBytes);

    // A JPEG's segments do not go into a Photoshop file.
    ImageMetaData jpeg;
    jpeg.PreserveData(testDataPath("photos/cameras/Canon_40D.jpg"));
    const QString psd = dir.filePath("out.psd");
    // The "8BPS" signature and version 1, then 30 zero bytes, are enough to be taken as a
    // Photoshop file.
    const QByteArray psdBytes = QByteArray("8BPS\0\x01", 6) + QByteArray(30, '\0');
    writeFileBytes(psd, psdBytes);
    jpeg.RestoreData(psd);
    EXPECT_EQ(readFileBytes(psd), psdBytes);
}

TEST(PreserveAndRestore, TiffHeadGoesOnlyInFrontOfAMatchingStrip)
{
    using namespace Fixtures;
    // Builds a little-endian, single-strip, 8-bit grey TIFF that is `width` pixels wide and 2 rows
    // high, with an optional Artist tag appended after the eight base entries.
    auto tiff = [](bool withArtist, uint32_t width, const QByteArray &strip) {
        Tiff t(ByteOrder::Little);
        QList<Entry> entries = {{0x0100, 3, 1, t.number(width, 2)}, {0x0101, 3, 1, t.number(2, 2)},
                                {0x0102, 3, 1, t.number(8, 2)},     {0x0103, 3, 1, t.number(1, 2)},
                                {0x0106, 3, 1, t.number(1, 2)},     {0x0111, 4, 1, t.number(0, 4)},
                                {0x0115, 3, 1, t.number(1, 2)},     {0x0117, 4, 1, t.number(uint32_t(strip.size()), 4)}};
        if (withArtist)
            entries.append({0x013B, 2, 9, ascii("Somebody")});
        t.add(entries);
        QByteArray bytes = t.bytes();
        // The strip follows the directory; point StripOffsets at it.
        const qsizetype stripAt = bytes.size();
        // The header (8) plus the entry count (2) plus five 12-byte entries reaches the sixth
        // entry, StripOffsets. Adding 8 skips its tag, type and count to its value, which gives
        // 78. The optional Artist entry comes after it, so the offset does not move.
        const qsizetype field = 8 + 2 + 5 * 12 + 8;
        // Writes the strip position little-endian, matching the header's byte order.
        for (int i = 0; i < 4; ++i)
            bytes[field + i] = char((stripAt >> (8 * i)) & 0xFF);
        return bytes + strip;
    };
    QTemporaryDir dir;
    const QString source = dir.filePath("source.tif");
    // A width of 4 with 2 rows at 8 bits gives an 8-byte strip, so the strip matches the
    // directory.
    writeFileBytes(source, tiff(true, 4, QByteArray(8, '\x11')));
    ImageMetaData meta;
    meta.PreserveData(source);
    ASSERT_TRUE(meta.PreservedData());

    const QString output = dir.filePath("out.tif");
    // The geometry is the same but the pixels differ: the restore must add Artist while keeping
    // this file's own strip at the end.
    writeFileBytes(output, tiff(false, 4, QByteArray(8, '\x77')));
    meta.RestoreData(output);
    ImageMetaData back;
    back.ReadFile(output, false);
    ASSERT_TRUE(back.TIFFData);
    EXPECT_EQ(back.TIFFData->Artist(), "Somebody");
    EXPECT_TRUE(readFileBytes(output).endsWith(QByteArray(8, '\x77')));

    // A 2-wide picture with a 4-byte strip does not match the preserved directory, so the restore
    // must leave the file unchanged.
    const QByteArray other = tiff(false, 2, QByteArray(4, '\x55'));
    writeFileBytes(output, other);
    meta.RestoreData(output);
    EXPECT_EQ(readFileBytes(output), other);
}

TEST(PreserveAndRestore, PhotoshopResourcesTravelWithoutTheOriginalsPreview)
{
    auto psd = [](const QByteArray &resources) { return Fixtures::photoshopHeader(20, 30, 8, 3, resources) + "LAYERS-AND-PIXELS"; };
    PhotoshopDataObject store;
    // The 28 zero bytes fill the thumbnail resource's header, and the text after them is its
    // picture data.
    store.AddData("0409", 0, TagValue(QByteArray(28, '\0') + "original preview"));
    store.AddData("0404", 0, TagValue(Iim::dataSet(2, 5, "Title")));
    store.AddData("0421", 0, TagValue(QByteArray("version")));
    QTemporaryDir dir;
    const QString source = dir.filePath("source.psd");
    writeFileBytes(source, psd(store.asRawData()));
    const QString output = dir.filePath("out.psd");
    writeFileBytes(output, psd(QByteArray()));
    ImageMetaData meta;
    meta.PreserveData(source);
    meta.RestoreData(output);
    const QByteArray restored = readFileBytes(output);
    EXPECT_TRUE(restored.endsWith("LAYERS-AND-PIXELS"));
    // The source's thumbnail resource must not be copied into the output.
    EXPECT_FALSE(restored.contains("original preview"));
    ImageMetaData back;
    back.ReadFile(output, false);
    ASSERT_TRUE(back.IPTCData && back.Photoshop);
    EXPECT_EQ(back.IPTCData->ObjectName(), "Title");
    // Values are indexed from 1, so index 1 is the first 0421 entry.
    EXPECT_EQ(back.Photoshop->Value("0421", 1).toBytes(), "version");
    EXPECT_FALSE(back.Thumbnail);
}
