#include "engine/OutputNames.h"

#include <gtest/gtest.h>

TEST(OutputNames, NameModeNames)
{
    const struct {
        const char *source;
        int format;
        const char *prefix, *suffix, *expected;
    } cases[] = {
        {"beach.jpg", 0, "wm-", "wtmk", "wm-beachwtmk.jpg"},
        {"beach.jpg", 0, "  wm- ", " wtmk  ", "wm-beachwtmk.jpg"},
        {"my beach.jpg", 0, "", "wtmk", "my beachwtmk.jpg"},
        {"IMG_0001.JPG", 3, "", "wtmk", "IMG_0001wtmk.PNG"},
        {"PHOTOZ", 0, "", "wtmk", "PHOTOZwtmk.JPG"},
        {"beach", 2, "", "wtmk", "beachwtmk.PSD"},
        {"archive.tar.gz", 4, "", "", "archive.tar.tif"},
        {"scan.tif", 1, "", "", "scan.pict"},
        {"scan.tif", 9, "", "", "scan."},
    };
    for (const auto &c : cases) {
        const QString name = OutputNames::BaseName(c.source, c.prefix, c.suffix)
                           + OutputNames::ExtensionText(c.format, c.source);
        EXPECT_EQ(name, QString(c.expected)) << c.source;
    }
}

TEST(OutputNames, SequentialAndNumberedNames)
{
    EXPECT_EQ(OutputNames::SequentialName("beachwtmk", 0, ".jpg"), "beachwtmk0000.jpg");
    EXPECT_EQ(OutputNames::SequentialName("beachwtmk", 12345, ".jpg"), "beachwtmk12345.jpg");
    EXPECT_EQ(OutputNames::NumberedName("image####", 1), "image0001");
    EXPECT_EQ(OutputNames::NumberedName("a####b####", 7), "a0007b####");
    EXPECT_EQ(OutputNames::NumberedName("shot", 3), "shot3");
}

TEST(OutputNames, CollisionLetterGoesBeforeTheExtension)
{
    EXPECT_EQ(OutputNames::WithLetter("beachwtmk.jpg", u'Q'), "beachwtmkQ.jpg");
    EXPECT_EQ(OutputNames::WithLetter("a.b.PSD", u'Z'), "a.bZ.PSD");
    EXPECT_EQ(OutputNames::WithLetter("noext", u'A'), "noextA");
}
