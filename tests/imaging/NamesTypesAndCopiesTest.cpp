#include "ImagingTestTools.h"

#include "imaging/FileTypes.h"
#include "imaging/PartsOfQRXDrawing.h"
#include "imaging/PictureEffects.h"
#include "imaging/PictureResolution.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(PictureSizes, NamesAndRatios)
{
    struct Case {
        int w, h;
        const char *text;
    } cases[] = {
        {1920, 1080, "HDTV 1080i, 16:9 ratio"},
        {1280, 720, "HDTV 720p, 16:9 ratio"},
        {640, 480, "VGA (Video Graphics Adaptor), 0.3 Megapixel, 4:3 ratio"},
        {1440, 900, "WSXGA or WXGA+ 17\" PowerBook G4, iMac G5 or 15\" PowerBook G4HD, MacBook Pro, 3:2 ratio"},
        {3000, 2000, "6.0 mega pixel, 3:2 ratio"},
        {2000, 3000, "6.0 mega pixel, 2:3 ratio"},
        {1080, 1920, "2.1 mega pixel, 9:16 ratio"},
        {100, 100, "0.0 mega pixel, 1:1 ratio"},
        {3000, 1000, "3.0 mega pixel, 11:4 ratio"},
        {800, 480, "WGA (Widescreen Graphics Adaptor), 3:2 ratio"},
        {480, 640, "0.3 mega pixel, 3:4 ratio"},
        {0, 0, "0.0 mega pixel, 1:1 ratio"},
        {100000, 100000, "10000.0 mega pixel, 1:1 ratio"},
        {5, 2, "0.0 mega pixel, 2:1 ratio"},
        {0, 7, "0.0 mega pixel, 0:7 ratio"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PictureEffects::PictureSizeInRealWorld(c.w, c.h).toStdString(), c.text) << c.w << "x" << c.h;
    EXPECT_EQ(PictureEffects::PictureSizeInRealWorld(Picture(320, 240)),
              QStringLiteral("QVGA (Quarter VGA) or iPod Video, 4:3 ratio"));
    const auto sizes = PictureEffects::PictureSizes();
    ASSERT_EQ(sizes.size(), 38u);
    EXPECT_STREQ(sizes[2].key, "208 x 320");
    EXPECT_STREQ(sizes[15].name, "XGA (eXtended GA) iMac G3/4, 12\"iBook, PowerBook G4");
    EXPECT_STREQ(sizes[37].name, "WHUXGA");
}

TEST(FileTypes, TableAndFilters)
{
    EXPECT_EQ(ImageTypes::All(),
              QStringLiteral("JPEG Images;TIFF Images;PICT Images;BMP Images;GIF Images;PNG Images;Photoshop Document;"));
    EXPECT_EQ(ImageTypes::PNGImages().MacType(), QStringLiteral("PNGu"));
    EXPECT_EQ(ImageTypes::JPEGImages().Extensions(), QStringList({QStringLiteral("jpg"), QStringLiteral("JPEG")}));
    EXPECT_EQ(&ImageTypes::TIFFImages(), &ImageTypes::TIFFImages());
    EXPECT_EQ(OtherFileTypes::GlimmerlaySet().Extensions(), QStringList(QStringLiteral("glimmerlay")));
    EXPECT_EQ(OtherFileTypes::GlimmerlaySet().MacType(), QStringLiteral("glsf"));
    EXPECT_EQ(OtherFileTypes::WatermarkBundle().MacType(), QStringLiteral("glsb"));
    EXPECT_EQ(OtherFileTypes::watermarkfile().MacCreator(), QStringLiteral("yund"));
    EXPECT_EQ(ImageTypes::PhotoshopDocument().MacCreator(), QStringLiteral("????"));
    EXPECT_EQ(registeredFileTypes().size(), 10u);
    EXPECT_TRUE(ImageTypes::JPEGImages().matches(QStringLiteral("a.jpeg")));  // names compare without regard to case
    EXPECT_TRUE(ImageTypes::TIFFImages().matches(QStringLiteral("/x/a.TIFF")));
    EXPECT_EQ(fileDialogFilter(QStringLiteral("JPEG Images;Nothing;PICT Images;")),
              QStringLiteral("All Images (*.jpg *.JPG *.jpeg *.JPEG *.pct *.PCT *.pict *.PICT);;"
                             "JPEG Images (*.jpg *.JPEG);;PICT Images (*.pct *.pict)"));
    EXPECT_EQ(fileDialogFilter(QStringLiteral("PNG Images")), QStringLiteral("PNG Images (*.png)"));
    EXPECT_EQ(fileDialogFilter(QStringLiteral("Glimmerlay Document;PNG Images;")),
              QStringLiteral("All Readable Files (*.glmy *.GLMY *.png *.PNG);;Glimmerlay Document (*.glmy);;PNG Images (*.png)"));
    // The open dialog for a picture offers every image type in its first entry.
    const QStringList all = fileDialogFilter(ImageTypes::All()).split(QStringLiteral(";;"));
    ASSERT_EQ(all.size(), 8);
    for (const char *pattern : {"*.jpg", "*.JPG", "*.tif", "*.tiff", "*.pct", "*.bmp", "*.gif", "*.png", "*.PNG", "*.psd"})
        EXPECT_TRUE(all[0].contains(QLatin1String(pattern) + u' ') || all[0].contains(QLatin1String(pattern) + u')')) << pattern;
}

TEST(PictureClone, FullStrengthColoursAndAnIndependentMask)
{
    Picture source = gradientPicture(12, 8);
    PictureResolution::set(source, 300, 300);
    QImage &m = source.mask();
    for (int x = 0; x < 12; ++x)
        m.scanLine(2)[x] = uchar(x * 20);
    const QImage colours = source.image().copy(), mask = m.copy();

    Picture copy = PartsOfQRXDrawing::Clone(source);
    EXPECT_EQ(copy.image(), colours);
    EXPECT_EQ(*copy.maskIfAny(), mask);
    EXPECT_EQ(PictureResolution::horizontal(copy), 72);
    copy.image().fill(Qt::black);
    copy.mask().fill(9u);
    EXPECT_EQ(source.image(), colours);
    EXPECT_EQ(*source.maskIfAny(), mask);

    EXPECT_FALSE(PartsOfQRXDrawing::Clone(gradientPicture(3, 3)).hasMask());
    Picture indexed;
    indexed.image() = QImage(5, 4, QImage::Format_Indexed8);
    indexed.image().setColorTable({qRgb(1, 2, 3)});
    indexed.image().fill(0);
    const Picture deep = PartsOfQRXDrawing::Clone(indexed);
    EXPECT_EQ(deep.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(deep.image().pixel(4, 3), qRgb(1, 2, 3));
    EXPECT_TRUE(PartsOfQRXDrawing::Clone(Picture()).isNull());
}

TEST(ListRows, BackgroundStyles)
{
    struct Case {
        int style, row;
        bool selected;
        QRgb middle, bottom;  // 0: untouched (the canvas's grey)
    } cases[] = {
        {0, 0, false, 0xB5D5FF, 0xB5D5FF}, {0, 2, false, 0xB5D5FF, 0xB5D5FF}, {0, 1, false, 0, 0},
        {0, 0, true, 0, 0},                {1, 3, false, 0, 0xF7F7F7},        {1, 3, true, 0, 0xF7F7F7},
        {2, 1, false, 0xE8EDF5, 0xE8EDF5}, {2, 1, true, 0, 0},                {5, 0, false, 0, 0},
    };
    for (const Case &c : cases) {
        QImage cell(20, 6, QImage::Format_RGB32);
        cell.fill(qRgb(1, 1, 1));
        QPainter p(&cell);
        EXPECT_FALSE(PartsOfQRXDrawing::DrawListBoxRowBackground(&p, cell.size(), c.row, c.selected, c.style));
        p.end();
        auto expect = [](QRgb want) { return want ? want : 0x010101u; };
        EXPECT_EQ(cell.pixel(10, 2) & 0xFFFFFF, expect(c.middle)) << c.style << " " << c.row << " " << c.selected;
        EXPECT_EQ(cell.pixel(0, 5) & 0xFFFFFF, expect(c.bottom)) << c.style << " " << c.row << " " << c.selected;
    }
    EXPECT_FALSE(PartsOfQRXDrawing::DrawListBoxRowBackground(nullptr, QSize(5, 5), 0, false, 0));
}

} // namespace
