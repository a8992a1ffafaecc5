#include "JPEGFixtures.h"

#include "metadata/jpeg/JPEGMetaData.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

QByteArray iim(const QByteArray &datasets)
{
    return photoshopAPP13(resource(0x0404, datasets));
}

} // namespace

TEST(ReadIPTC, DatasetsOfTheFirstAPP13)
{
    const QByteArray latin1Name = dataset(2, 5, "Caf\xE9");
    struct Case {
        const char *what;
        QByteArray file;
        IPTCDictionary expected;
        bool hasRaw;
    };
    const Case cases[] = {
        {"repeats joined in file order, also apart",
         jpeg({iim(dataset(2, 25, "a") + dataset(2, 5, "Harbour") + dataset(2, 25, "b") + dataset(2, 25, "c"))}),
         {{"25", "a\rb\rc"}, {"5", "Harbour"}}, true},
        {"an empty repeat keeps its place", jpeg({iim(dataset(2, 25, "a") + dataset(2, 25, "") + dataset(2, 25, "b"))}),
         {{"25", "a\r\rb"}}, true},
        {"other records are passed over", jpeg({iim(dataset(1, 20, "env") + dataset(2, 120, "Caption"))}),
         {{"120", "Caption"}}, true},
        {"UTF-8 when the envelope says so",
         jpeg({iim(dataset(1, 90, "\x1B%G") + dataset(2, 90, "Z\xC3\xBCrich"))}),
         {{"90", QString::fromUtf8("Zürich")}}, true},
        {"other bytes read one for one", jpeg({iim(latin1Name)}), {{"5", QString::fromLatin1("Caf\xE9")}}, true},
        {"the IPTC resource after others",
         jpeg({photoshopAPP13(resource(0x03ED, "xyz") + resource(0x0404, dataset(2, 80, "Ann")))}),
         {{"80", "Ann"}}, true},
        {"a dataset cut short keeps the bytes that are there",
         jpeg({iim(dataset(2, 5, "ok") + QByteArray("\x1C\x02\x19\x00\x40" "x", 6))}), {{"5", "ok"}, {"25", "x"}}, true},
        {"only the first of two segments", jpeg({iim(dataset(2, 5, "one")), segment(0xE1, "x"), iim(dataset(2, 5, "two"))}),
         {{"5", "one"}}, true},
        {"no APP13", jpeg({jfifAPP0()}), {}, false},
        {"an APP13 after the start of scan is image data", jpeg({}, imageTail() + iim(dataset(2, 5, "late"))), {},
         false},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1A\n", 8), {}, false},
        {"a damaged segment before APP13", QByteArray("\xFF\xD8\xFF\xE1\x00\x01", 6) + iim(dataset(2, 5, "x")), {},
         false},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        JPEGMetaData meta(writeFile(dir, "a.jpg", c.file));
        EXPECT_TRUE(meta.ReadIPTC()) << c.what;
        ASSERT_TRUE(meta.IPTCData) << c.what;
        EXPECT_EQ(*meta.IPTCData, c.expected) << c.what;
        EXPECT_EQ(!meta.RawIPTC.isEmpty(), c.hasRaw) << c.what;
    }
}

TEST(ReadIPTC, ReadsWhatWriteIPTCWrote)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "a.jpg", jpeg({jfifAPP0()}));
    JPEGMetaData writer(path);
    writer.IPTCData = IPTCDictionary{{"5", "Harbour"}, {"25", "sea\rboat"}};
    ASSERT_TRUE(writer.WriteIPTC());

    JPEGMetaData reader(path);
    const IPTCDictionary expected{{"0", QString::fromLatin1("\0\2", 2)}, {"5", "Harbour"}, {"25", "sea\rboat"}};
    for (int call = 1; call <= 2; ++call) {
        ASSERT_TRUE(reader.ReadIPTC());
        EXPECT_EQ(*reader.IPTCData, expected) << "call " << call;
        EXPECT_EQ(reader.RawIPTC, writer.RawIPTC) << "call " << call;
    }
}

TEST(ReadIPTC, UnreadableFileKeepsTheOldValues)
{
    QTemporaryDir dir;
    for (const QString &file : {QString(), dir.filePath("missing.jpg")}) {
        JPEGMetaData meta(file);
        meta.IPTCData = IPTCDictionary{{"5", "kept"}};
        meta.RawIPTC = "old";
        EXPECT_FALSE(meta.ReadIPTC());
        EXPECT_TRUE(meta.RawIPTC.isEmpty());
        EXPECT_EQ(*meta.IPTCData, (IPTCDictionary{{"5", "kept"}}));
    }
}
