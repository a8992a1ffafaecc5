#include "MetadataTestSupport.h"
#include "metadata/tags/NumberFormat.h"
#include "metadata/tags/TIFFDataObject.h"

#include <gtest/gtest.h>

namespace {

TEST(TIFFDataObject, NameAndTypeTables)
{
    TIFFDataObject t;
    EXPECT_EQ(t.Count(), 0);
    struct Case { const char *key; const char *name; int type; };
    const Case cases[] = {
        {"C61A", "BlackLevel", 3}, {"c61a", "BlackLevel", 3}, {"C620", "DefaultCropSize", 3},
        {"920D", "Noise", 0}, {"920F", "Focal Plane Y Resolution", 0}, {"0112", "Orientation", 3},
        {"0152", "Extra Samples", 3}, {"0214", "Reference Black White", 4}, {"0154", "SMin Sample Value", 2},
        {"0155", "SMax Sample Value", 2}, {"8649", "Photoshop Image Resources", 0}, {"02BC", "XMP", 7},
        {"9C9B", "Windows\u00AE Title", 1}, {"4747", "Microsoft\u00AE Digital Image Pro Tags", 1},
        {"014A", "SubIFDs", 0}, {"C630", "lensInfo", 5}, {"8773", "ICC Profile", 7}, {"83BB", "IPTC/NAA", 1},
        {"8769", "Exif IFD Pointer", 4}, {"0107", "Threshholding", 3}, {"FFFF", "DCS Hue Shift Values", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(t.TagName(c.key), QString::fromUtf8(c.name)) << c.key;
        EXPECT_EQ(t.TagType(c.key), c.type) << c.key;
    }
    // Keys match on the whole text only.
    for (const char *key : {"9214", "", "112", " 0112", "0X0112"}) {
        EXPECT_EQ(t.TagType(key), 0) << key;
        EXPECT_EQ(t.TagName(key), QStringLiteral("unknown TagID: \"%1\"").arg(key)) << key;
    }
}

// The names that share a spelling with the common tag vocabulary (blanks
// aside) for the same tag numbers.
TEST(TIFFDataObject, NamesAgreeWithCommonTagNames)
{
    struct Case { const char *key; const char *commonName; };
    const Case cases[] = {
        {"0100", "ImageWidth"}, {"0102", "BitsPerSample"}, {"0103", "Compression"},
        {"0106", "PhotometricInterpretation"}, {"0112", "Orientation"}, {"011A", "XResolution"},
        {"0128", "ResolutionUnit"}, {"0131", "Software"}, {"013B", "Artist"}, {"8298", "Copyright"},
        {"0213", "YCbCrPositioning"}, {"C612", "DNGVersion"}, {"C621", "ColorMatrix1"},
        {"C62A", "BaselineExposure"}, {"C68B", "OriginalRawFileName"}, {"C692", "CurrentPreProfileMatrix"},
        {"9213", "ImageHistory"}, {"882A", "TimeZoneOffset"},
    };
    TIFFDataObject t;
    for (const Case &c : cases)
        EXPECT_EQ(t.TagName(c.key).remove(' ').toLower(), QString::fromLatin1(c.commonName).toLower()) << c.key;
}

TEST(TIFFDataObject, FileTypeWinsOverTable)
{
    TIFFDataObject t;
    EXPECT_EQ(t.TagType("8649"), 0);
    t.AddData("8649", 7, QByteArray("x"));
    EXPECT_EQ(t.TagType("8649"), 7);
    EXPECT_EQ(t.TagType("0112"), 3);
    t.AddData("0112", 4, 6u);
    EXPECT_EQ(t.TagType("0112"), 4);
}

TEST(TIFFDataObject, ValueTexts)
{
    setDecimalSeparatorForTesting('.');
    struct Case { const char *key; TagValue value; QString text; };
    const Case cases[] = {
        {"0112", 6u, "90 deg CCW"}, {"0112", 1u, "Normal (0 deg)"}, {"0112", 9u, "Unknown 39"},
        {"0112", 10u, "Unknown 3130"}, {"0103", 6u, "JPEG"}, {"0103", 7u, "JPEG"},
        {"0103", 99u, "Unknown compression (99)"}, {"0103", 0u, "Unknown compression (0)"},
        {"0106", 32803u, "CFA (Color Filter Array)."}, {"0106", 7u, "Unknown 37"},
        {"00FE", 2u, "Unknown 32"}, {"c617", 2u, "Staggered layout A"}, {"C619", 1u, "BlackLevelRepeatCols"},
        {"828E", bytes({0, 1, 1, 2}), "RGGB"}, {"828E", bytes({0, 5, 2}), "RB"}, {"828E", bytes({3, 4}), "Unknown 0304"},
        {"02BC", QByteArray(), "True"}, {"02BC", QByteArray("<x/>"), "True"},
        {"8773", QByteArray(500, '\x11'), QString(60, '1')}, {"8773", bytes({1, 2, 255}), "0102FF"},
        {"8773", QByteArray(), "Unknown "}, {"013B", QString(), "Unknown "},
        {"011A", makeRational(300, 1), "300"}, {"0100", 1200u, "1200"}, {"ABCD", -5, "-5"},
        {"9C9B", bytes({0x41, 0, 0x62, 0}), "Ab"}, {"9c9b", bytes({0x41, 0, 0x62, 0}), "Ab"},
        {"9C9F", bytes({0x3D, 0xD8, 0x00, 0xDE}), QString::fromUtf8("\U0001F600")},
    };
    for (const Case &c : cases) {
        // Each value as the reader would store it, with the table's type (SLONG for the unknown tag).
        TIFFDataObject t;
        const int type = TIFFDataObject::tableType(c.key);
        t.AddData(c.key, type ? type : 9, c.value);
        EXPECT_EQ(t.StringValue(c.key), c.text) << c.key;
    }
    setDecimalSeparatorForTesting(QChar());
}

TEST(TIFFDataObject, BaselinePropertiesIgnoreOrRemoveEmptyValues)
{
    TIFFDataObject t;
    EXPECT_EQ(t.Orientation(), 0);
    t.setOrientation(0);
    EXPECT_FALSE(t.hasKey("0112"));
    t.setOrientation(6);
    EXPECT_EQ(t.Orientation(), 6);
    EXPECT_EQ(t.TagType("0112"), 3); // from the table: properties record no type
    t.setOrientation(0);
    EXPECT_FALSE(t.hasKey("0112"));

    t.AddData("0102", 3, TagValueList{8u, 8u, 8u});
    t.setBitsPerSample(0);
    EXPECT_EQ(t.ValueCount("0102"), 2);

    t.setPageName(QString());
    t.setDocumentName(QString());
    EXPECT_TRUE(t.hasKey("011D"));
    EXPECT_TRUE(t.hasKey("010D"));
    t.setDescription("A lake");
    EXPECT_EQ(t.ImageDescription(), "A lake");
    t.setImageDescription(QString());
    EXPECT_FALSE(t.hasKey("010E"));
    t.setDescription(QString());
    EXPECT_TRUE(t.hasKey("010E"));

    t.setGrayResponseUnit(2);
    t.setTileLength(64);
    EXPECT_EQ(t.Value("0122", 1).toInt(), 2);
    EXPECT_EQ(t.TileLength(), 64);
    EXPECT_FALSE(t.hasKey("0109"));
    EXPECT_FALSE(t.hasKey("0142"));
    EXPECT_EQ(t.ImageWidth(), 0);
}

TEST(TIFFDataObject, RationalPropertiesShareTheObject)
{
    TIFFDataObject t;
    RationalRef a = t.XResolution(), b = t.XResolution();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->numerator, 0);
    EXPECT_EQ(a->denominator, 0);
    EXPECT_FALSE(a->signed_);
    a->numerator = 5;
    EXPECT_FALSE(t.hasKey("011A"));
    t.setXResolution(nullptr);
    EXPECT_FALSE(t.hasKey("011A"));

    auto r = makeRational(72, 1);
    t.setXResolution(r);
    EXPECT_EQ(t.XResolution(), r);
    r->numerator = 300;
    EXPECT_EQ(t.XResolution()->Value(), 300);
    t.setXResolution(nullptr);
    EXPECT_FALSE(t.hasKey("011A"));

    t.AddData("011B", 3, 72u);
    EXPECT_THROW(t.YResolution(), TagTypeMismatch);
}

TEST(TIFFDataObject, DateTimeProperty)
{
    TIFFDataObject t;
    EXPECT_FALSE(t.DateTime().isValid());
    t.setDateTime(QDateTime());
    EXPECT_FALSE(t.hasKey("0132"));
    const QDateTime when(QDate(2008, 5, 17), QTime(14, 3, 9));
    t.setDateTime(when);
    EXPECT_EQ(t.Value("0132", 1).toText(), "2008:05:17 14:03:09");
    EXPECT_EQ(t.DateTime(), when);
    t.setDateTime(QDateTime());
    EXPECT_FALSE(t.hasKey("0132"));
}

TEST(TIFFDataObject, DngAndWindowsProperties)
{
    TIFFDataObject t;
    EXPECT_TRUE(t.DNGVersion().isEmpty());
    EXPECT_EQ(t.WindowsRating(), 0);
    EXPECT_EQ(t.ColorMatrix1(), nullptr);
    EXPECT_EQ(t.WindowsTitle(), "");

    t.AddData("C612", 1, bytes({1, 1, 0, 0}));
    EXPECT_EQ(t.DNGVersion(), bytes({1, 1, 0, 0}));

    t.setBlackLevel(5);
    t.setDefaultCropSize(7);
    EXPECT_EQ(t.BlackLevel(), 5);
    EXPECT_EQ(t.DefaultCropSize(), 7);
    t.setWhiteLevel(0); // stored: these properties keep whatever they are given
    EXPECT_TRUE(t.hasKey("C61D"));

    t.setArtist("Ann");
    t.setArtist("Bo");
    EXPECT_EQ(t.ValueCount("013B"), 1);
    EXPECT_EQ(t.Artist(), "Bo");

    t.setWindowsTitle(QStringLiteral("Ab"));
    EXPECT_EQ(t.Value("9C9B", 1).toBytes(), bytes({0x41, 0, 0x62, 0}));
    EXPECT_EQ(t.WindowsTitle(), "Ab");
    EXPECT_EQ(t.StringValue("9C9B"), "Ab");
    const QByteArray fromFile = bytes({0x48, 0, 0x69, 0, 0, 0});
    t.setWindowsComment(fromFile);
    t.setWindowsComment(t.WindowsComment());
    EXPECT_EQ(t.Value("9C9C", 1).toBytes(), fromFile); // terminating zeros kept
    t.setMicrosoftDigitalImageProTags("abc");
    EXPECT_EQ(t.Value("4747", 1).toBytes(), QByteArray("abc"));

    auto r = makeRational(1, 2, true);
    t.setColorMatrix1(r);
    EXPECT_EQ(t.ColorMatrix1(), r);
    t.setColorMatrix1(nullptr);
    EXPECT_FALSE(t.hasKey("C621"));
    t.setColorMatrix1(nullptr); // absent: nothing to remove, no error
    t.AddData("C622", 10, TagValueList{makeRational(1, 1, true), makeRational(2, 1, true), makeRational(3, 1, true)});
    EXPECT_EQ(t.ColorMatrix2()->numerator, 1);
    EXPECT_EQ(t.ValueCount("C622"), 3);
}

} // namespace
