#include "engine/Placeholders.h"

#include "metadata/tags/TiffDataCoreClass.h"

#include <gtest/gtest.h>

namespace {

struct Blocks {
    TiffDataCoreClass exif, tiff, iptc;
    Blocks()
    {
        exif.AddData("9003", 2, TagValue("2007:05:12 14:03:27"));
        exif.AddData("829A", 5, TagValue(makeRational(1, 250)));
        exif.AddData("8827", 3, TagValue(uint32_t(400)));
        tiff.AddData("010F", 2, TagValue("Canon"));
        iptc.AddData("80", 2, TagValue("Jane Doe"));
        iptc.AddData("25", 2, TagValue("sea"));
        iptc.AddData("25", 2, TagValue("sky"));
        iptc.AddData("5", 2, TagValue("<IPTC005>"));
        // Tags a file stored with a count of 0.
        exif.AddData("A002", 4, TagValueList{});
        tiff.AddData("0112", 3, TagValueList{});
        iptc.AddData("90", 2, TagValueList{});
    }
};

} // namespace

TEST(Placeholders, ResolvesEachKindOfPlaceholder)
{
    Blocks b;
    PlaceholderSource src;
    src.fileName = "IMG_0001.JPG";
    src.imageDate = QDateTime(QDate(2007, 5, 12), QTime(14, 3, 27));
    src.exif = &b.exif;
    src.tiff = &b.tiff;
    src.iptc = &b.iptc;

    const struct {
        const char *text, *expected;
    } cases[] = {
        {"<filename>", "IMG_0001.JPG"},
        {"<filenameNoExtension>", "IMG_0001"},
        {"&lt;filename&gt;", "IMG_0001.JPG"},
        {"<EXIFYEARONLY>", "2007"},
        {"<creationdate>", "2007-05-12 14:03:27"},
        {"<EXIF9003>", "2007:05:12 14:03:27"},
        {"<EXIF8827> ISO", "400 ISO"},
        {"<EXIF010f> by camera", "Canon by camera"},          // falls back to IFD0; case of key ignored
        {"<EXIFA434> then <EXIF010F>", "<EXIFA434> then Canon"},  // a missing tag stays, the next resolves
        {"<IPTC080>, <IPTC025>", "Jane Doe, sea"},             // first keyword only
        {"<IPTC999>", "<IPTC999>"},
        {"<EXIFA002>|<EXIF0112>|<IPTC090>", "<EXIFA002>|<EXIF0112>|<IPTC090>"},   // a value-less tag is absent
        {"a < b", "a < b"},
        {"<EXIF90", "<EXIF90"},                                // cut short at the end
        {"<EXIF9003", "<EXIF9003"},                            // no closing bracket
        // A value is inserted once and never read as a placeholder.
        {"<IPTC005>", "<IPTC005>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Placeholders::Resolve(c.text, src), QString(c.expected)) << c.text;
}

TEST(Placeholders, ValuesAreNeverScannedAgain)
{
    PlaceholderSource src;
    src.fileName = "x<creationdate>.jpg";
    src.imageDate = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
    EXPECT_EQ(Placeholders::Resolve("<filename> <filenameNoExtension>", src), "x<creationdate>.jpg x<creationdate>");

    // A name whose own text repeats the token must not keep a loop turning.
    src.fileName = "<filename>";
    EXPECT_EQ(Placeholders::Resolve("<filename><filename>", src), "<filename><filename>");
}

TEST(Placeholders, WithoutMetadataTagsStayAndDatesComeFromTheFile)
{
    PlaceholderSource src;
    src.fileName = "my.photo.jpg";
    src.imageDate = QDateTime(QDate(999, 1, 2), QTime(3, 4, 5));
    TiffDataCoreClass tiff;
    tiff.AddData("010F", 2, TagValue("Canon"));
    src.tiff = &tiff;  // IFD0 alone is never consulted
    EXPECT_EQ(Placeholders::Resolve("<filenameNoExtension> <EXIFYEARONLY> <EXIF010F> <IPTC080>", src),
              "my 0999 <EXIF010F> <IPTC080>");
}

TEST(Placeholders, ImageSpecificTest)
{
    EXPECT_TRUE(Placeholders::IsImageSpecific("a < b"));
    EXPECT_TRUE(Placeholders::IsImageSpecific("&LT;filename"));
    EXPECT_FALSE(Placeholders::IsImageSpecific("(c) 2024 Jane > all"));
}
