#include "MetadataTestSupport.h"
#include "metadata/tags/ThumbnailHolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FakeOwner : public MetaDataOwner {
public:
    QString file;
    double headerOffset = 0;
    void AppendToStringResult(const QString &) override {}
    QString MyFile() const override { return file; }
    double TIFFHeaderOffSet() const override { return headerOffset; }
};

QByteArray jpegOf(const QColor &colour, int w = 16, int h = 16)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return out;
}

void expectNear(QRgb pixel, int r, int g, int b)
{
    EXPECT_NEAR(qRed(pixel), r, 4);
    EXPECT_NEAR(qGreen(pixel), g, 4);
    EXPECT_NEAR(qBlue(pixel), b, 4);
}

// A file whose TIFF header starts at 12 and whose thumbnail directory points
// `offset` bytes past it.
struct ThumbnailFile {
    QTemporaryDir dir;
    FakeOwner owner;
    QByteArray content;
    ThumbnailFile(const QByteArray &thumbnail, int offset)
    {
        content = QByteArray(12 + offset, 'x') + thumbnail + QByteArray(100, 'y');
        owner.file = dir.filePath("photo.jpg");
        owner.headerOffset = 12;
        QFile f(owner.file);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    ThumbnailHolder holder(double offset, double length)
    {
        ThumbnailHolder h;
        h.Parent = &owner;
        h.TIFFData = std::make_shared<TIFFDataObject>();
        h.TIFFData->AddData("0201", 4, uint32_t(offset));
        h.TIFFData->AddData("0202", 4, uint32_t(length));
        return h;
    }
};

TEST(ThumbnailHolder, ReadsDirectoryThumbnailOnceFromParentFile)
{
    QByteArray thumb(5000, '\0');
    for (int i = 0; i < thumb.size(); ++i)
        thumb[i] = char(i * 7);
    ThumbnailFile file(thumb, 1000);
    ThumbnailHolder h = file.holder(1000, 5000);
    EXPECT_EQ(h.PictureData(), file.content.mid(1012, 5000));
    QFile::remove(file.owner.file);
    h.TIFFData->setValue("0201", 1, 1u);
    EXPECT_EQ(h.PictureData(), thumb);
}

TEST(ThumbnailHolder, MissingOrZeroLocationGivesNothing)
{
    ThumbnailFile file(jpegOf(Qt::red), 100);
    struct Case { double offset, length; };
    for (const Case c : {Case{0, 500}, Case{100, 0}}) {
        ThumbnailHolder h = file.holder(c.offset, c.length);
        EXPECT_TRUE(h.PictureData().isEmpty());
        EXPECT_TRUE(h.PIcture().isNull());
    }
    ThumbnailHolder noParent;
    noParent.TIFFData = std::make_shared<TIFFDataObject>();
    noParent.TIFFData->AddData("0201", 4, 100u);
    noParent.TIFFData->AddData("0202", 4, 100u);
    EXPECT_TRUE(noParent.PictureData().isEmpty());
    file.owner.file = file.dir.filePath("gone.jpg");
    EXPECT_TRUE(file.holder(100, 50).PictureData().isEmpty());
}

TEST(ThumbnailHolder, ThumbnailRunningPastTheEndIsCut)
{
    ThumbnailFile file(QByteArray("abc"), 10);
    ThumbnailHolder h = file.holder(10, 1'000'000);
    EXPECT_EQ(h.PictureData(), QByteArray("abc") + QByteArray(100, 'y'));
    EXPECT_TRUE(file.holder(1'000'000, 10).PictureData().isEmpty());
}

TEST(ThumbnailHolder, OldPhotoshopThumbnailHasRedAndBlueExchanged)
{
    const QByteArray jpeg = jpegOf(QColor(200, 100, 50));
    ThumbnailHolder old;
    old.setPictureData(jpeg);
    old.PhotoShop4Thumbnail = true;
    expectNear(old.PIcture().pixel(4, 4), 50, 100, 200);

    ThumbnailHolder current;
    current.setPictureData(jpeg);
    const QImage first = current.PIcture();
    expectNear(first.pixel(4, 4), 200, 100, 50);
    EXPECT_EQ(current.PIcture().cacheKey(), first.cacheKey());

    // Through the directory the picture is never exchanged nor kept as bytes.
    ThumbnailFile file(jpeg, 40);
    ThumbnailHolder fromDirectory = file.holder(40, jpeg.size());
    fromDirectory.PhotoShop4Thumbnail = true;
    expectNear(fromDirectory.PIcture().pixel(4, 4), 200, 100, 50);
}

TEST(ThumbnailHolder, UndecodableBytesGiveNoPictureEveryTime)
{
    ThumbnailHolder h;
    h.setPictureData("not a picture");
    EXPECT_TRUE(h.PIcture().isNull());
    EXPECT_TRUE(h.PIcture().isNull());
}

TEST(ThumbnailHolder, FixLeavesTheGivenPictureAlone)
{
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(QColor(10, 20, 30));
    ThumbnailHolder h;
    const QImage fixed = h.FixPhotoShop4Preview(source);
    EXPECT_EQ(fixed.size(), QSize(3, 2));
    EXPECT_EQ(fixed.depth(), 32);
    EXPECT_EQ(fixed.pixel(2, 1), qRgb(30, 20, 10));
    EXPECT_EQ(source.pixel(2, 1), qRgb(10, 20, 30));
}

TEST(ThumbnailHolder, SettingThePicture)
{
    ThumbnailFile file(jpegOf(Qt::red), 100);
    ThumbnailHolder h = file.holder(100, 500);
    h.setPIcture(QImage());
    EXPECT_TRUE(h.PictureData().isEmpty());
    EXPECT_EQ(h.TIFFData, nullptr);

    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    h.setPIcture(blue);
    EXPECT_TRUE(h.PictureData().startsWith("\xFF\xD8"));
    expectNear(h.PIcture().pixel(1, 1), 0, 0, 255);
}

TEST(ThumbnailHolder, LeavesNoTemporaryFiles)
{
    QTemporaryDir tmp;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    {
        ThumbnailFile file(jpegOf(Qt::green), 30);
        ThumbnailHolder fromDirectory = file.holder(30, 2000);
        fromDirectory.PIcture();
        ThumbnailHolder h;
        h.setPictureData(jpegOf(Qt::green));
        h.PIcture();
        h.setPIcture(QImage(4, 4, QImage::Format_RGB32));
    }
    EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    qputenv("TMPDIR", saved);
}

} // namespace
