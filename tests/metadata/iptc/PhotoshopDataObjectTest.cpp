#include "metadata/iptc/ImageResources.h"
#include "metadata/iptc/PhotoshopDataObject.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}
} // namespace

TEST(PhotoshopDataObject, SerialisesFirstValuesWithPadOutsideTheSize)
{
    PhotoshopDataObject ps;
    EXPECT_EQ(ps.asRawData(), QByteArray());
    ps.AddData("0401", 0, TagValue(QByteArray("ABC")));
    ps.AddData("0401", 0, TagValue(QByteArray("second")));
    ps.AddData("0bb7", 0, TagValue(QByteArray()));
    EXPECT_EQ(ps.asRawData(), QByteArray("8BIM") + hex("0401 0000 00000003 414243 00") + "8BIM" + hex("0BB7 0000 00000000"));

    const QList<ImageResources::Block> blocks = ImageResources::parse(ps.asRawData());
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].data, "ABC");
    EXPECT_EQ(blocks[1].id, 0x0BB7);
}

TEST(PhotoshopDataObject, ValueTextsAndQuality)
{
    PhotoshopDataObject ps;
    ps.AddData("040A", 0, TagValue(QByteArray()));
    const struct {
        const char *key;
        QByteArray value;
        const char *text;
    } rows[] = {
        {"040A", hex("00"), "False"},        {"040A", hex("01"), "True"},
        {"040A", QByteArray(), "True"},      {"040A", hex("0000"), "True"},
        {"0406", hex("FFFD"), "1 (Low)"},    {"0406", hex("0000"), "4 (Low)"},
        {"0406", hex("0001"), "5 (Medium)"}, {"0406", hex("0004"), "8 (High)"},
        {"0406", hex("0006"), "10 (Maximum)"}, {"0406", hex("0009"), "0"},
        {"0406", hex("00"), "0"},            {"03EA", hex("1234"), "plist data"},
        {"0421", hex("010AFF"), "010AFF"},
    };
    for (const auto &row : rows) {
        if (!ps.hasKey(row.key))
            ps.AddData(row.key, 0, TagValue(QByteArray()));
        EXPECT_EQ(ps.StringValue(row.key, TagValue(row.value)), row.text) << row.key << " " << row.value.toHex().data();
    }
    EXPECT_EQ(ps.TagName("0bb7"), "Name of clipping path");
    EXPECT_EQ(ps.TagName("0424"), "unknown TagID: \"0424\"");

    PhotoshopDataObject q;
    q.setJPEGQuality(1);
    EXPECT_EQ(q.Value("0406", 1).toBytes(), hex("FFFD000001"));
    EXPECT_EQ(q.JPEGQuality(), 1);
    q.setValue("0406", 1, TagValue(hex("FFFE0001000100")));
    q.setJPEGQuality(12);
    EXPECT_EQ(q.Value("0406", 1).toBytes(), hex("0008000100"));
    EXPECT_FALSE(q.Copyright());
    q.setCopyright(true);
    EXPECT_TRUE(q.Copyright());
    EXPECT_EQ(q.Value("040A", 1).toBytes(), hex("01"));
}

TEST(ImageResources, ParserStopsAtBadOrCutBlocks)
{
    // A named block (two letters: 3 bytes, then a pad), then a block cut short.
    const QByteArray run = QByteArray("8BIM") + hex("0401 02 4142 00 00000005") + "hello" + hex("00") + "8BIM"
                           + hex("0402 0000 00000010") + "abc";
    const auto blocks = ImageResources::parse(run);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].name, "AB");
    EXPECT_EQ(blocks[0].data, "hello");
    EXPECT_EQ(blocks[1].data, "abc");
    EXPECT_EQ(ImageResources::serialize(blocks[0]), run.left(20));

    EXPECT_TRUE(ImageResources::parse(QByteArray("8BIM") + hex("0401 0000 FFFFFFFF")).isEmpty());
}
