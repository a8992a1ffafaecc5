#include "../tags/MetadataTestSupport.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/tags/NumberFormat.h"

#include <gtest/gtest.h>

namespace {

class ExposedExif : public EXIFDataObject {
public:
    bool hasNameTable() const { return TagNameCache.has_value(); }
};

TEST(EXIFDataObject, TablesBuiltInOrder)
{
    ExposedExif e;
    EXPECT_EQ(e.Count(), 0);
    EXPECT_FALSE(e.hasNameTable());
    struct Case { const char *key; const char *name; int type; };
    const Case cases[] = {
        {"829A", "Exposure Time", 5}, {"A005", "Interoperability Offset", 4}, {"9201", "Shutter Speed", 10},
        {"9000", "Exif Version", 7}, {"9101", "Components Confirguration", 7}, {"A401", "Rendered", 3},
        {"A405", "35mm Focal Length", 3}, {"829a", "Exposure Time", 5}, {"a005", "Interoperability Offset", 4},
        {"A002", "Width", 4}, {"9003", "Original Date", 2}, {"A420", "Image Unique ID", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(e.TagType(c.key), c.type) << c.key;
    for (const Case &c : cases)
        EXPECT_EQ(e.TagName(c.key), c.name) << c.key;
    EXPECT_TRUE(e.hasNameTable());
    EXPECT_EQ(e.TagType(""), 0);
    EXPECT_EQ(e.TagName(""), "unknown TagID: \"\"");
}

// Display names that share the common tag vocabulary's spelling (blanks aside)
// for the same tag numbers, and the types that vocabulary gives them.
TEST(EXIFDataObject, NamesAndTypesAgreeWithCommonTagNames)
{
    struct Case { const char *key; const char *commonName; int type; };
    const Case cases[] = {
        {"9000", "ExifVersion", 7}, {"A001", "ColorSpace", 3}, {"829A", "ExposureTime", 5},
        {"829D", "FNumber", 5}, {"8822", "ExposureProgram", 3}, {"9207", "MeteringMode", 3},
        {"9209", "Flash", 3}, {"920A", "FocalLength", 5}, {"9286", "UserComment", 7},
        {"A20E", "FocalPlaneXResolution", 5}, {"A300", "FileSource", 7}, {"A403", "WhiteBalance", 3},
        {"A40C", "SubjectDistanceRange", 3}, {"A420", "ImageUniqueID", 2},
    };
    EXIFDataObject e;
    for (const Case &c : cases) {
        EXPECT_EQ(e.TagName(c.key).remove(' ').toLower(), QString::fromLatin1(c.commonName).toLower()) << c.key;
        EXPECT_EQ(e.TagType(c.key), c.type) << c.key;
    }
}

TEST(EXIFDataObject, FileTypesReplaceTableTypes)
{
    EXIFDataObject e;
    e.AddData("A002", 3, 640u);
    EXPECT_EQ(e.TagType("A002"), 3);
    EXPECT_EQ(e.TagType("A003"), 4);
    EXPECT_EQ(e.TagType("9211"), 0);
    e.AddData("9211", 4, 1u);
    EXPECT_EQ(e.TagType("9211"), 4);
    EXPECT_EQ(e.TagName("9211"), "unknown TagID: \"9211\"");
    e.setGainControl(2);
    EXPECT_EQ(e.TagType("A407"), 3);
}

TEST(EXIFDataObject, ValueTexts)
{
    setDecimalSeparatorForTesting('.');
    const QByteArray ascii = QByteArray("ASCII\0\0\0", 8);
    struct Case { const char *key; TagValue value; QString text; };
    const Case cases[] = {
        {"829A", makeRational(1, 125), ".008 (1/125)"},
        {"829A", makeRational(10, 1250), ".008 (10/1250)"},
        {"829A", makeRational(2, 1), "2. (2/1)"},
        {"829A", makeRational(1, 60), ".01667 (1/60)"},
        {"829A", 5u, "Unknown 35"},
        {"9000", QByteArray("0220"), "2.2"},
        {"9000", QByteArray("0221"), "2.21"},
        {"A000", QByteArray("0100"), "1."},
        {"A001", 1u, "sRGB"}, {"A001", 65535u, "Uncalibrated"}, {"A001", 2u, "Other (2)"},
        {"9101", bytes({1, 2, 3, 0}), "YCbCr"}, {"9101", bytes({4, 5, 6, 0}), "RGB"},
        {"9101", bytes({0, 0, 0, 0}), "Unknown 00000000"},
        {"9286", ascii + "Hello  ", "Hello  "},
        {"9286", QByteArray("UNICODE\0", 8) + "caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
        {"9286", QByteArray(8, '\0') + "raw", "raw"},
        {"9286", ascii, "Unknown 4153434949000000"},
        {"9286", QByteArray("XYZ12345rest"), "58595A3132333435"},
        {"9286", bytes({1, 2, 3}), "010203"},
        {"9286", QByteArray(), "Unknown "},
        {"8822", 9u, "reserved"}, {"8822", 2u, "Normal Program"},
        {"9207", 255u, "Other"}, {"9207", 7u, "Unknown 37"},
        {"9208", 15u, QString::fromUtf8("White fluorescent (WW 3200 \u2013 3700K)")}, {"9208", 16u, "Unknown 3136"},
        {"9209", 0u, "Unknown 30"}, {"9209", 1u, "Flash Fired"},
        {"9209", 5u, "Flash Fired, Strobe return light not detected"},
        {"9209", 16u, "Compulsory flash suppression"}, {"9209", 25u, "Flash Fired, Auto Mode"},
        {"9209", 31u, "Flash Fired, Strobe return light detected, Auto Mode"},
        {"9209", 32u, "No flash function"}, {"9209", 89u, "Flash Fired, Auto Mode, Red-eye reduction supported"},
        {"9209", 2u, "Unknown 32"}, {"9209", 128u, "Unknown 313238"}, {"9209", 257u, "Flash Fired"},
        {"A210", 2u, "Inch"}, {"A210", 3u, "cm"}, {"A210", 1u, "cm"},
        {"A300", bytes({3}), "DSC"}, {"A300", bytes({1}), "Unknown 01"},
        {"A301", bytes({1}), "Directly photographed image"},
        {"a40c", 2u, "Close View"}, {"A217", 6u, "Unknown 36"}, {"A407", 4u, "High gain down"},
        {"927C", QByteArray(40, '\x0F'), QStringLiteral("0F").repeated(30)},
        {"8827", 100u, "100"}, {"A420", QString(), "Unknown "},
        {"9206", makeRational(35, 10), "3.5 meters"}, {"9206", makeRational(0, 1), " meters"},
        {"920A", makeRational(50, 1), "50 mm"}, {"829D", makeRational(28, 10), "2.8"},
    };
    for (const Case &c : cases) {
        EXIFDataObject e;
        e.AddData(c.key, e.TagType(c.key), c.value);
        EXPECT_EQ(e.StringValue(c.key), c.text) << c.key << " " << c.value.toText().toStdString();
    }
    setDecimalSeparatorForTesting(QChar());
}

TEST(EXIFDataObject, PropertiesReadDefaultsAndStoreEmptyValues)
{
    EXIFDataObject e;
    EXPECT_EQ(e.ColorSpace(), 0);
    EXPECT_TRUE(e.FlashpixVersion().isEmpty());
    EXPECT_EQ(e.PixelXDimension(), 0);
    RationalRef a = e.ExposureTime(), b = e.ExposureTime();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->numerator == 0 && a->denominator == 0 && !a->signed_);
    EXPECT_FALSE(e.hasKey("829A"));

    auto r = makeRational(1, 125);
    e.AddData("829A", 5, r);
    e.ExposureTime()->numerator = 2;
    EXPECT_EQ(r->numerator, 2);

    e.setColorSpace(0); // absent: stored
    EXPECT_TRUE(e.hasKey("A001"));
    e.setColorSpace(0); // present: removed
    EXPECT_FALSE(e.hasKey("A001"));
    e.setUserComment(QByteArray());
    EXPECT_TRUE(e.hasKey("9286"));

    e.setFNumber(nullptr);
    EXPECT_TRUE(e.hasKey("829D"));
    EXPECT_EQ(e.FNumber(), nullptr);

    e.AddData("9214", 3, TagValueList{10u, 20u, 30u});
    EXPECT_EQ(e.SubjectArea(), 10);
    e.setSubjectArea(0);
    EXPECT_EQ(e.ValueCount("9214"), 2);
    EXPECT_EQ(e.SubjectArea(), 20);

    e.AddData("9102", 3, 1u); // a file that stores the tag as SHORT
    EXPECT_THROW(e.CompressedBitsPerPixel(), TagTypeMismatch);
}

TEST(EXIFDataObject, DateProperties)
{
    EXIFDataObject e;
    EXPECT_FALSE(e.DateTimeOriginal().isValid());
    e.setDateTimeOriginal(QDateTime()); // absent: nothing to remove, no error
    EXPECT_FALSE(e.hasKey("9003"));
    const QDateTime when(QDate(2009, 5, 1), QTime(13, 45, 7));
    e.setDateTimeOriginal(when);
    EXPECT_EQ(e.Value("9003", 1).toText(), "2009:05:01 13:45:07");
    EXPECT_EQ(e.DateTimeOriginal(), when);
    e.setValue("9003", 1, QStringLiteral("2009-05-01 13:45:07"));
    EXPECT_EQ(e.DateTimeOriginal(), when);
    e.setValue("9003", 1, QStringLiteral("garbage"));
    EXPECT_TRUE(e.DateTimeOriginal().isValid());
    e.setDateTimeOriginal(QDateTime());
    EXPECT_FALSE(e.hasKey("9003"));
}

} // namespace
