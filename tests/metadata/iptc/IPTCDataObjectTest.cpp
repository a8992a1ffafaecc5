#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/IimRecord.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A parent that records what the parser hands it.
class RecordingOwner : public TiffDataCoreClass, public MetaDataOwner {
public:
    QStringList lines;
    void AppendToStringResult(const QString &text) override { lines.append(text); }
    QString MyFile() const override { return QString(); }
    double TIFFHeaderOffSet() const override { return 0; }
};

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray ds(int record, int number, const QByteArray &data)
{
    return Iim::dataSet(uint8_t(record), uint8_t(number), data);
}

} // namespace

TEST(IPTCDataObject, ParsesRecordIntoStoreParentAndLog)
{
    RecordingOwner owner;
    IPTCDataObject iptc;
    iptc.parent = &owner;
    QByteArray record = ds(1, 90, "\x1B%G") + hex("1C0200000200 04") + ds(2, 5, "Title") + ds(2, 25, "a")
                        + ds(2, 25, "b") + ds(2, 25, "c");
    iptc.ReadRawData(record);

    EXPECT_FALSE(iptc.hasKey("0"));
    EXPECT_EQ(iptc.ObjectName(), "Title");
    EXPECT_EQ(iptc.Keywords(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(iptc.TagType("5"), 2);
    EXPECT_TRUE(owner.hasKey("0"));
    EXPECT_TRUE(owner.hasKey("5"));
    ASSERT_EQ(owner.lines.size(), 7);
    EXPECT_EQ(owner.lines[0], "    IPTC Data");
    EXPECT_EQ(owner.lines[1], "        !Unknown TagType:7169, ID:90, Len:3, Value:\x1B%G");
    EXPECT_EQ(owner.lines[2], "        Record Version: 4");
    EXPECT_EQ(owner.lines[3], "        Object Name: Title");
    EXPECT_TRUE(iptc.hasKey("80") == false && iptc.TagName("080").startsWith("unknown TagID"));
}

TEST(IPTCDataObject, DamagedRecordsStayInsideTheBlock)
{
    struct Case {
        const char *name;
        QByteArray record;
        QStringList values5;
    };
    const Case cases[] = {
        {"five bytes or fewer", hex("1C02050000"), {}},
        {"length past the end", hex("1C0205012C") + "0123456789", {"0123456789"}},
        {"zero length at the very end", ds(2, 5, "x") + hex("1C02050000"), {"x"}},
        {"extended length", hex("1C02058004 00000003") + "abc", {"abc"}},
        {"huge extended length", hex("1C02058004 FFFFFFFF") + "abc", {"abc"}},
        {"extended field too large", hex("1C020580FF") + "abcdef", {""}},
    };
    for (const Case &c : cases) {
        IPTCDataObject iptc;
        iptc.ReadRawData(c.record);
        QStringList got;
        for (int i = 1; i <= iptc.ValueCount("5"); ++i)
            got.append(iptc.Value("5", i).toText());
        EXPECT_EQ(got, c.values5) << c.name;
    }
}

TEST(IPTCDataObject, SerialisesVersionFirstAndDeclaresUtf8ForNonAsciiText)
{
    IPTCDataObject empty;
    EXPECT_EQ(empty.asRawData(), hex("1C02000002 0002"));

    IPTCDataObject iptc;
    iptc.setObjectName("Title");
    EXPECT_EQ(iptc.asRawData(), hex("1C02000002 0002") + hex("1C02050005") + "Title");

    // Non-ASCII text travels whole as UTF-8, longer than the advisory 32 bytes.
    const QString city = QString::fromUtf8("Zürich – Außersihl, Kanton Zürich, Schweiz");
    iptc.setCity(city);
    const QByteArray raw = iptc.asRawData();
    EXPECT_TRUE(raw.startsWith(ds(1, 90, Iim::kUtf8Designation) + hex("1C02000002 0002")));
    EXPECT_TRUE(raw.contains(ds(2, 90, city.toUtf8())));

    IPTCDataObject back;
    back.ReadRawData(raw);
    EXPECT_EQ(back.City(), city);
    EXPECT_EQ(back.ObjectName(), "Title");
}

TEST(IPTCDataObject, TextAndListPropertiesFollowTheStoreRules)
{
    IPTCDataObject iptc;
    EXPECT_EQ(iptc.ObjectName(), "");
    EXPECT_FALSE(iptc.Keywords().has_value());

    iptc.setObjectName("");
    EXPECT_EQ(iptc.ValueCount("5"), 1);
    EXPECT_EQ(iptc.asRawData(), hex("1C02000002 0002 1C02050000"));

    iptc.AddData("80", 2, TagValue("A"));
    iptc.AddData("80", 2, TagValue("B"));
    iptc.setByline("C");
    EXPECT_EQ(iptc.Value("80", 1).toText(), "B");
    EXPECT_EQ(iptc.Value("80", 2).toText(), "C");
    iptc.setByline("");
    EXPECT_EQ(iptc.Byline(), "C");

    iptc.setKeywords({});
    EXPECT_TRUE(iptc.hasKey("25"));
    EXPECT_EQ(iptc.ValueCount("25"), 0);
    iptc.setKeywords({"sea", "sky"});
    EXPECT_EQ(iptc.Keywords(), QStringList({"sea", "sky"}));
}

TEST(IPTCDataObject, NamesDataSets)
{
    IPTCDataObject iptc;
    const std::pair<const char *, const char *> rows[] = {
        {"80", "Byline"}, {"103", "Original Transmission reference"}, {"232", "EXIF Camera Info"},
        {"0", "Record Version"}, {"9", "unknown TagID: \"9\""}};
    for (const auto &[key, name] : rows)
        EXPECT_EQ(iptc.TagName(key), name) << key;
}
