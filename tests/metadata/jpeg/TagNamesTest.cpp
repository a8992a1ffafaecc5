#include "metadata/jpeg/JPEGMetaData.h"
#include "metadata/jpeg/TagNameTables.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

TEST(TagNames, ExifNames)
{
    const JPEGMetaData meta;
    struct Case {
        const char *key;
        const char *longName;
        const char *shortName;
    };
    const Case cases[] = {
        {"0112", "Orientation", "Orientation"},
        {"8822", "Exposure Program", "Exposure"},
        {"a402", "Exposure Method", "Exposure"},
        {"011A", "xResolution", "xResolution"},
        {"011a", "xResolution", "xResolution"},
        {"9c9b", "Title", "Title"},
        {"013b", "Artist", "Artist"},
        {"013B", "Artist", "Artist"},
        {"9102", "Compression", "Compression"},
        {"0103", "Compression", "Compression"},
        {"0128", "Resultion Unit", "Resultion Unit"},
        {"013c", "Host Computer OS", "Computer OS"},
        {"8830", "Unknown (8830)", "Unknown (8830)"},
        {"0x0112", "Unknown (0x0112)", "Unknown (0x0112)"},
        {" 0112", "Unknown ( 0112)", "Unknown ( 0112)"},
        {"", "Unknown ()", "Unknown ()"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(meta.EXIFTagName(c.key, false), c.longName) << c.key;
        EXPECT_EQ(meta.EXIFTagName(c.key, true), c.shortName) << c.key;
    }
}

TEST(TagNames, IPTCNames)
{
    const JPEGMetaData meta;
    struct Case {
        const char *key;
        const char *name;
    };
    const Case cases[] = {
        {"5", "Object Name"}, {"05", "Object Name"}, {"005", "Object Name"}, {"007", "Edit Status"},
        {"0120", "Caption"}, {"103", "Original Transmission reference"}, {"116", "Copyright String"},
        {"200", "Custom Field 1"}, {"209", "Custom Field 10"}, {"219", "Custom Field 20"},
        {"232", "EXIF Camera Info"}, {"220", "Unknown '220'"}, {"0", "Unknown '0'"}, {"151", "Unknown '151'"},
        {"0003", "Unknown '0003'"}, {"abc", "Unknown 'abc'"}, {"", "Unknown ''"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(meta.IPTCTagName(c.key), c.name) << c.key;
}

TEST(TagNames, TablesListEveryEntryOnce)
{
    const JPEGMetaData meta;
    const auto longNames = meta.AllEXIFTags(false), shortNames = meta.AllEXIFTags(true);
    ASSERT_EQ(longNames.size(), 123);
    ASSERT_EQ(shortNames.size(), 123);
    QSet<QString> keys;
    for (int i = 0; i < longNames.size(); ++i) {
        EXPECT_EQ(longNames[i].key, shortNames[i].key);
        EXPECT_FALSE(longNames[i].name.isEmpty());
        EXPECT_FALSE(shortNames[i].name.isEmpty());
        EXPECT_EQ(meta.EXIFTagName(longNames[i].key, false), longNames[i].name);
        keys.insert(longNames[i].key.toUpper());
    }
    EXPECT_EQ(keys.size(), 123) << "no key twice, whatever its case";
    EXPECT_EQ(longNames.first().key, "0112");

    const auto iptc = meta.AllIPTCTags();
    ASSERT_EQ(iptc.size(), 63);
    int previous = 0;
    for (const auto &row : iptc) {
        EXPECT_GT(row.key.toInt(), previous) << "ascending, no leading zeros: " << row.key.toStdString();
        EXPECT_EQ(QString::number(row.key.toInt()), row.key);
        EXPECT_EQ(meta.IPTCTagName(row.key), row.name);
        previous = row.key.toInt();
    }
}

// The insert-items window turns each row into a placeholder; the engine takes the
// four characters after "<EXIF", and the three digits after "<IPTC" without their
// leading zeros, as the tag key. Every row must survive that round trip.
TEST(TagNames, PlaceholdersAreTheOnesTheEngineFills)
{
    const JPEGMetaData meta;
    const QRegularExpression exifToken(QStringLiteral("^<EXIF(.{4})>$"));
    for (const auto &row : meta.AllEXIFTags(false)) {
        const auto m = exifToken.match(exifPlaceholder(row.key));
        ASSERT_TRUE(m.hasMatch()) << row.key.toStdString();
        EXPECT_EQ(m.captured(1), row.key);
    }
    const QRegularExpression iptcToken(QStringLiteral("^<IPTC(\\d{3})>$"));
    for (const auto &row : meta.AllIPTCTags()) {
        const auto m = iptcToken.match(iptcPlaceholder(row.key));
        ASSERT_TRUE(m.hasMatch()) << row.key.toStdString();
        QString key = m.captured(1);
        while (key.size() > 1 && key.startsWith(u'0'))
            key.remove(0, 1);
        EXPECT_EQ(key, row.key);
    }
    EXPECT_EQ(iptcPlaceholder("5"), "<IPTC005>");
    EXPECT_EQ(iptcPlaceholder("120"), "<IPTC120>");
    EXPECT_EQ(exifPlaceholder("9003"), "<EXIF9003>");
}
