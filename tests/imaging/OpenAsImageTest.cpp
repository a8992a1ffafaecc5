#include "ImagingTestTools.h"
#include "TestSupport.h"

#include "core/ErrorReporter.h"
#include "imaging/ImageFileImportAndExport.h"
#include "imaging/JpegCodec.h"
#include "imaging/TIFFHandler.h"
#include "platform/PictureBuffer.h"
#include "platform/ScriptedDialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class OpenAsImage : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    ScopedDialogService scope{&dialogs};
};

TEST_F(OpenAsImage, ContentDecidesBeforeTheName)
{
    const Picture source = gradientPicture(20, 10);
    JpegExporter jpeg;
    const QByteArray app0 = jpeg.SaveToString(source);
    // Starting FF D8 FF DB (no APP0) or FF D8 FF FE (a comment first): JPEGs all the same.
    QByteArray noApp0 = app0;
    noApp0.remove(2, 2 + ((uchar(app0[4]) << 8) | uchar(app0[5])));
    QByteArray commentFirst = app0;
    commentFirst.insert(2, QByteArray("\xFF\xFE\x00\x03x", 5));
    const QByteArray png = [&] {
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        source.image().save(&buffer, "PNG");
        return b;
    }();
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"photo.tif", app0},       {"photo.JPEG", app0}, {"tables.TIF", noApp0}, {"comment.Tiff", commentFirst},
        {"noname", commentFirst},  {"picture.jpg", png}, {"mine.jpg", TIFFHandler::asTIFFData(source)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = ImageFileImportAndExport::OpenAsImage(write(QString::fromLatin1(c.name), c.bytes), true);
        EXPECT_EQ(p.size(), QSize(20, 10));
        EXPECT_EQ(ImageFileImportAndExport::ErrorMessage(), QString());
    }
    EXPECT_EQ(ImageFileImportAndExport::formatOf(write(QStringLiteral("x.JPEG"), "not an image")), QStringLiteral("JPEG"));
    EXPECT_EQ(ImageFileImportAndExport::formatOf(write(QStringLiteral("y.tiff copy"), "no")), QStringLiteral("tiff"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(OpenAsImage, AJpegIsDecodedIntoTheKeptMemory)
{
    const QString path = write(QStringLiteral("kept.jpg"), JpegExporter().SaveToString(gradientPicture(20, 10)));
    PictureBuffer memory;
    const uchar *kept = memory.image(20, 10, QImage::Format_RGB32).constBits();
    const Picture p = ImageFileImportAndExport::OpenAsImage(path, false, nullptr, &memory);
    EXPECT_EQ(p.image().constBits(), kept);
    EXPECT_EQ(p.image(), ImageFileImportAndExport::OpenAsImage(path, false).image());
}

TEST_F(OpenAsImage, ChecksGiveTheirReasonAndAlertOnlyWhenAsked)
{
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString unreadable = write(QStringLiteral("locked.png"), "x");
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    const QString empty = write(QStringLiteral("empty.jpg"), QByteArray());
    QFile::link(dir.filePath(QStringLiteral("gone.jpg")), dir.filePath(QStringLiteral("alias.jpg")));
    QFile::link(empty, dir.filePath(QStringLiteral("alias-to-empty.jpg")));
    const bool root = geteuid() == 0;  // permissions do not stop root

    struct Case {
        QString path, message;
    } cases[] = {
        {QString(), QStringLiteral("Folderitem is invalid and empty")},
        {dir.filePath(QStringLiteral("missing.jpg")),
         QStringLiteral("The Folderitem missing.jpg doesn't exist at ") + QDir(dir.path()).absolutePath()},
        {dir.filePath(QStringLiteral("folder")), QStringLiteral("The Folderitem is a directory and not an Image")},
        {unreadable, root ? QStringLiteral("Image Type is a PNG, but failed to open it.")
                          : QStringLiteral("The permissions on the file do not allow you to read the contents.")},
        {dir.filePath(QStringLiteral("alias.jpg")), QStringLiteral("File is a broken alias, no longer points to original file.")},
        {dir.filePath(QStringLiteral("alias-to-empty.jpg")),
         QStringLiteral("File is a broken alias, no longer points to original file.")},
        {write(QStringLiteral("bad.png"), "\x89PNG\r\n\x1A\n garbage"), QStringLiteral("Image Type is a PNG, but failed to open it.")},
        {empty, QString()},
        {write(QStringLiteral("bad.tif"), "MM\0*\0\0\0\x08\0\0"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (bool showError : {false, true}) {
            const int before = dialogs.count();
            QString reason;
            EXPECT_TRUE(ImageFileImportAndExport::OpenAsImage(c.path, showError, &reason).isNull());
            EXPECT_EQ(ImageFileImportAndExport::ErrorMessage(), c.message);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(reason, c.message);
            }
            EXPECT_EQ(dialogs.count() - before, showError && !c.message.isEmpty() ? 1 : 0);
        }
    }
    // The alert names the application and the file.
    ImageFileImportAndExport::OpenAsImage(dir.filePath(QStringLiteral("folder")), true);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Glimmerlay"));
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Glimmerlay was unable to open the image \"folder\""));
    ImageFileImportAndExport::OpenAsImage(QString(), true);
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Glimmerlay was unable to open the image \"[unkown]\""));

    // A batch can still list why a TIFF did not open, though no alert is due.
    const QByteArray lzw = TiffBuilder().pixels(QByteArray(4, 'x')).basic(2, 2, 8, 1, 1).shorts(0x103, {5}).build();
    QString reason;
    EXPECT_TRUE(ImageFileImportAndExport::OpenAsImage(write(QStringLiteral("lzw.tif"), lzw), true, &reason).isNull());
    EXPECT_EQ(reason, QStringLiteral("This image is compressed and currently The TIFFHandler is unable to decompress it."));
    EXPECT_EQ(ImageFileImportAndExport::ErrorMessage(), QString());
    EXPECT_FALSE(reason.isEmpty());
}

} // namespace

TEST_F(OpenAsImage, WithinASizeEveryFormatComesReduced)
{
    // Left half opaque red, right half fully transparent: averaging must not
    // bleed the hidden colour into the visible one.
    QImage half(400, 100, QImage::Format_ARGB32);
    half.fill(qRgba(0, 0, 255, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            half.setPixel(x, y, qRgba(255, 0, 0, 255));
    QImage grey(300, 600, QImage::Format_Grayscale8);
    grey.fill(128);
    const QString png = dir.filePath("half.png"), greyPng = dir.filePath("grey.png"), jpg = dir.filePath("grey.jpg");
    ASSERT_TRUE(half.save(png));
    ASSERT_TRUE(grey.save(greyPng));
    ASSERT_TRUE(grey.save(jpg, "JPEG", 95));
    // Interlaced files are read whole, then reduced.
    const QString interlaced = dir.filePath("interlaced.png");
    if (haveTool("convert"))
        QProcess::execute("convert", {png, "-interlace", "PNG", interlaced});
    else
        QFile::copy(png, interlaced);

    const struct {
        QString path;
        int maxSide;
        QSize expected;
    } cases[] = {
        {png, 40, {40, 10}},          {png, 4096, {400, 100}}, {greyPng, 60, {30, 60}},
        {jpg, 60, {30, 60}},          {jpg, 100, {50, 100}},   {interlaced, 40, {40, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(c.maxSide));
        const Picture p = ImageFileImportAndExport::OpenAsImageWithin(c.path, c.maxSide, false);
        ASSERT_EQ(p.size(), c.expected);
        if (c.path == png || c.path == interlaced) {
            EXPECT_EQ(p.image().pixel(2, 5) & 0xFFFFFF, 0xFF0000u);
            ASSERT_TRUE(p.maskIfAny());
            EXPECT_EQ(qGray(p.maskIfAny()->pixel(2, 5)), 0);                        // opaque
            EXPECT_EQ(qGray(p.maskIfAny()->pixel(p.width() - 2, 5)), 255);         // transparent
        }
    }
    // A broken file is refused with a reason, not read at its claimed size.
    QByteArray damaged;
    {
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        damaged = f.readAll();
    }
    damaged.truncate(damaged.size() / 2);
    QString reason;
    EXPECT_TRUE(ImageFileImportAndExport::OpenAsImageWithin(write("cut.png", damaged), 40, false, &reason).isNull());
    EXPECT_FALSE(reason.isEmpty());
}
