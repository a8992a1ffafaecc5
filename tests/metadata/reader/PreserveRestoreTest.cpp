#include "metadata/reader/ImageMetaData.h"

#include "TestSupport.h"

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
bool describesTheOutput(const QString &tag)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(SourceFile|ExifTool:.*|System:.*|File:.*|Composite:.*|IFD1:.*|ExifIFD:ExifImage(Width|Height)|"
        "XMP-exif:ExifImage(Width|Height)|XMP-tiff:Image(Width|Height)|"
        "Photoshop:PhotoshopThumbnail|JFIF:ThumbnailImage|.*:(PreviewImage|ThumbnailImage).*)$"));
    return pattern.match(tag).hasMatch();
}

QString reencoded(const QTemporaryDir &dir, const QString &source)
{
    const QString ppm = dir.filePath("picture.ppm");
    const QString out = dir.filePath("out.jpg");
    int code = 0;
    QFile(ppm).open(QIODevice::WriteOnly);
    QProcess djpeg;
    djpeg.setStandardOutputFile(ppm);
    djpeg.start("djpeg", {source});
    djpeg.waitForFinished(60000);
    QProcess cjpeg;
    cjpeg.setStandardOutputFile(out);
    cjpeg.start("cjpeg", {"-quality", "85", ppm});
    cjpeg.waitForFinished(60000);
    (void)code;
    return out;
}

} // namespace

TEST(PreserveAndRestore, ReencodedPhotoGetsTheOriginalsTagsBack)
{
    if (!haveTool("exiftool") || !haveTool("djpeg") || !haveTool("cjpeg") || !haveTool("exiv2"))
        GTEST_SKIP() << "exiftool, djpeg, cjpeg and exiv2 are needed";
    const char *sources[] = {
        "photos/cameras/Canon_40D.jpg",  "photos/cameras/Nikon_D70.jpg",  "photos/gps/DSCN0010.jpg",
        "photos/iptc/Reagan.jpg",        "photos/iptc/iptc-psAPP13-wIPTC1-psAPP13-wIPTC2.jpg",
        "photos/xmp/BlueSquare.jpg",     "photos/orientation/portrait_6.jpg",
    };
    for (const char *name : sources) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString source = testDataPath(name);
        const QString output = reencoded(dir, source);
        ImageMetaData meta;
        meta.PreserveData(source);
        ASSERT_TRUE(meta.PreservedData());
        meta.RestoreData(output);

        const auto before = exiftoolTags(source);
        const auto after = exiftoolTags(output);
        for (const QString &tag : before.uniqueKeys()) {
            if (describesTheOutput(tag))
                continue;
            EXPECT_EQ(before.values(tag).join('|').toStdString(), after.values(tag).join('|').toStdString())
                << tag.toStdString();
        }
        // The sizes that changed describe the output, and the original's preview
        // is replaced by one of the output.
        for (const char *tag : {"ExifIFD:ExifImageWidth", "XMP-exif:ExifImageWidth"})
            if (after.contains(tag))
                EXPECT_EQ(after.value(tag), after.value("File:ImageWidth")) << tag;
        if (before.contains("IFD1:ThumbnailImage"))
            EXPECT_TRUE(after.contains("IFD1:ThumbnailImage"));
        for (const QString &tag : after.uniqueKeys())
            if (!describesTheOutput(tag))
                EXPECT_TRUE(before.contains(tag)) << "new tag " << tag.toStdString();

        int code = 0;
        run("djpeg", {"-outfile", dir.filePath("check.ppm"), output}, &code);
        EXPECT_EQ(code, 0) << "djpeg";
        const QString structure = QString::fromUtf8(run("exiv2", {"-pS", output}, &code));
        EXPECT_EQ(code, 0) << structure.toStdString();
        EXPECT_TRUE(structure.contains("SOI")) << structure.toStdString();
        EXPECT_TRUE(structure.contains("SOS")) << structure.toStdString();
    }
}
