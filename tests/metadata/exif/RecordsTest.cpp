#include "../tags/MetadataTestSupport.h"
#include "metadata/exif/DCTProfileObject.h"
#include "metadata/exif/ImageSummaryObject.h"
#include "metadata/exif/JFIFDataObject.h"

#include <gtest/gtest.h>

namespace {

TEST(DCTProfileObject, SplitsAndKeepsThePayload)
{
    struct Case { QByteArray payload; const char *kind; int version, encoder, flags, transform; };
    const Case cases[] = {
        {bytes({0x41, 0x64, 0x6F, 0x62, 0x65, 0x00, 0x64, 0x80, 0x00, 0x00, 0x00, 0x01}), "Adobe", 100, -32768, 0, 1},
        {bytes({0x41, 0x64, 0x6F, 0x62, 0x65, 0x00, 0x65, 0x00, 0x00, 0xC0, 0x00, 0x02}), "Adobe", 101, 0, -16384, 2},
        {QByteArray("Other") + bytes({0, 1, 0, 2, 0, 3, 4, 9, 9, 9}), "Other", 1, 2, 3, 4},
        {QByteArray("Adobe") + bytes({0, 7, 0}), "Adobe", 7, 0, 0, 0}, // short: missing fields are 0
    };
    for (const Case &c : cases) {
        DCTProfileObject d;
        d.fromRawData(c.payload);
        EXPECT_EQ(d.Kind, c.kind);
        EXPECT_EQ(d.Version, c.version);
        EXPECT_EQ(d.EncoderUsed, c.encoder);
        EXPECT_EQ(d.Flags, c.flags);
        EXPECT_EQ(d.ColorTransformationCode, c.transform);
        EXPECT_EQ(d.asRawData(), c.payload);
    }

    DCTProfileObject empty;
    empty.fromRawData(QByteArray());
    EXPECT_TRUE(empty.Kind.isEmpty());
    EXPECT_EQ(empty.Version, 0);
    EXPECT_TRUE(empty.asRawData().isEmpty());
    empty.fromRawData(cases[0].payload);
    empty.fromRawData(QByteArray());
    empty.fromRawData(cases[1].payload);
    EXPECT_EQ(empty.Version, 101);
    EXPECT_EQ(empty.asRawData(), cases[1].payload);
}

TEST(JFIFDataObject, UnitsText)
{
    JFIFDataObject j;
    EXPECT_EQ(j.UnitsText(), "no units");
    struct Case { int units; const char *text; };
    for (const Case c : {Case{1, "dpi (Dots Per Inch)"}, Case{2, "dpc (Dots per Centimeter)"}, Case{3, ""}}) {
        j.units = c.units;
        EXPECT_EQ(j.UnitsText(), c.text);
    }
}

TEST(ImageSummaryObject, AspectRatio)
{
    struct Case { int w, h; const char *ratio; };
    const Case cases[] = {
        {1024, 768, "4:3"}, {768, 1024, "3:4"}, {3000, 2000, "3:2"}, {4288, 2848, "3:2"},
        {1920, 1080, "16:9"}, {1280, 720, "16:9"}, {1024, 600, "17:10"}, {1000, 1000, "1:1"},
        {10, 4, "1:1"}, {700, 0, "7:1"},
    };
    for (const Case &c : cases) {
        ImageSummaryObject s;
        s.Width = c.w;
        s.Height = c.h;
        EXPECT_EQ(s.AspectRatio(), c.ratio) << c.w << "x" << c.h;
    }
    ImageSummaryObject s;
    s.Width = 3000;
    s.Height = 2000;
    EXPECT_DOUBLE_EQ(s.Megapixel(), 6.0);
    EXPECT_EQ(ImageSummaryObject().Megapixel(), 0);
    EXPECT_FALSE(ImageSummaryObject().AspectRatio().isEmpty());
}

TEST(ImageSummaryObject, GreyScale)
{
    ImageSummaryObject s;
    EXPECT_FALSE(s.isGreyScale());
    s.ColorSpace = "GRAYSCALE";
    EXPECT_TRUE(s.isGreyScale());
    s.setIsGreyScale(false);
    EXPECT_TRUE(s.isGreyScale());
    s.ColorSpace = ImageSummaryObject::ColorSpaceBlackWhite();
    EXPECT_EQ(s.ColorSpace, "Black & White");
    EXPECT_FALSE(s.isGreyScale());
    s.setIsGreyScale(true);
    EXPECT_EQ(s.ColorSpace, "Grayscale");
}

} // namespace
