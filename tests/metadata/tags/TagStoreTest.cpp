#include "MetadataTestSupport.h"
#include "metadata/tags/NumberFormat.h"
#include "metadata/tags/Rational.h"
#include "metadata/tags/TiffDataCoreClass.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// A store whose values show as their decimal digits, with hooks that can be
// switched on per test.
class DigitsStore : public TiffDataCoreClass {
public:
    bool showDigits = true;
    int nameCacheRaised = 0;
    bool emptyNameInCache = false;
    QByteArray madeRaw;
    using TiffDataCoreClass::Get;
    using TiffDataCoreClass::Set;
    using TiffDataCoreClass::stringToDate;

protected:
    QString Event_handleStringValue(const QString &, const TagValue &v) override
    {
        return showDigits ? v.toText() : QString();
    }
    void Event_CreateTagNameCache() override
    {
        ++nameCacheRaised;
        if (emptyNameInCache) {
            TagNameCache.emplace();
            TagNameCache->insert(QStringLiteral("0100"), QString());
        }
    }
    QByteArray Event_GetDataAsRawData() override { return madeRaw; }
};

TEST(TagStore, NewStoreIsEmpty)
{
    DigitsStore s;
    EXPECT_EQ(s.Count(), 0);
    EXPECT_FALSE(s.hasKey("0112"));
    EXPECT_EQ(s.ValueCount("0112"), 0);
    EXPECT_EQ(s.Lookup("0112", 42, 1).toInt(), 42);
    EXPECT_TRUE(s.Get("0112", 1).isNil());
    EXPECT_TRUE(s.asRawData().isEmpty());
    EXPECT_THROW(s.Key(0), OutOfBoundsException);
}

TEST(TagStore, AddDataAppendsAndRecordsLastType)
{
    DigitsStore s;
    s.AddData("0112", 3, 6u);
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(s.Value("0112", 1).toInt(), 6);
    EXPECT_EQ(s.TagType("0112"), 3);
    s.AddData("0112", 4, 8u);
    EXPECT_EQ(s.ValueCount("0112"), 2);
    EXPECT_EQ(s.Value("0112", 2).toInt(), 8);
    EXPECT_EQ(s.TagType("0112"), 4);

    s.AddData("0102", 3, TagValueList{8u, 8u, 8u});
    EXPECT_EQ(s.ValueCount("0102"), 3);
    s.AddData("ABCD", 7, TagValueList{});
    EXPECT_TRUE(s.hasKey("abcd"));
    EXPECT_EQ(s.ValueCount("ABCD"), 0);
    EXPECT_THROW(s.Value("ABCD", 1), OutOfBoundsException);
    // A tag without values reads as absent wherever a default stands in for it.
    EXPECT_EQ(s.Lookup("ABCD", 1, 1).toInt(), 1);
    s.AddData("0131", 2, TagValue());
    EXPECT_TRUE(s.Value("0131", 1).isNil());
}

TEST(TagStore, KeysIgnoreCaseAndKeepFirstSpelling)
{
    DigitsStore s;
    s.AddData("A005", 4, 100u);
    EXPECT_TRUE(s.hasKey("a005"));
    EXPECT_EQ(s.Value("a005", 1).toInt(), 100);
    s.AddData("a005", 4, 5u);
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(s.Key(0), "A005");
    EXPECT_EQ(s.TagType("a005"), 4);
}

TEST(TagStore, AssignmentReplacesInPlace)
{
    DigitsStore s;
    s.AddData("K", 3, TagValueList{10, 20, 30});
    s.AddData("L", 3, 1);
    s.setValue("K", 1, 99);
    s.setValue("K", 3, 77);
    EXPECT_EQ(s.StringValue("K"), "[99, 20, 77]");
    EXPECT_THROW(s.setValue("K", 4, 5), OutOfBoundsException);
    EXPECT_THROW(s.setValue("K", 0, 5), OutOfBoundsException);
    EXPECT_EQ(s.StringValue("K"), "[99, 20, 77]");
    EXPECT_EQ(s.Key(0), "K"); // not moved to the end
    s.setValue("NEW", 5, 1);
    EXPECT_EQ(s.ValueCount("NEW"), 1);
    EXPECT_EQ(s.Key(2), "NEW");
    EXPECT_EQ(s.TagType("NEW"), 0);
}

TEST(TagStore, RemoveDropsKeyWithLastValueButKeepsType)
{
    DigitsStore s;
    s.AddData("A", 1, 0);
    s.AddData("K", 3, TagValueList{10, 20});
    s.AddData("Z", 1, 0);
    s.Remove("K", 1);
    EXPECT_EQ(s.Value("K", 1).toInt(), 20);
    EXPECT_THROW(s.Remove("K", 2), OutOfBoundsException);
    s.Remove("K", 1);
    EXPECT_FALSE(s.hasKey("K"));
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Key(1), "Z");
    EXPECT_TRUE(s.hasKey("z"));
    EXPECT_EQ(s.TagType("K"), 3);
    EXPECT_THROW(s.Remove("K", 1), KeyNotFoundException);
}

TEST(TagStore, SetAndGet)
{
    DigitsStore s;
    EXPECT_THROW(s.Set("K", TagValue(), 1), KeyNotFoundException);
    s.AddData("K", 3, TagValueList{1, 2, 3});
    s.Set("K", TagValue(), 3); // nil always removes value 1
    EXPECT_EQ(s.StringValue("K"), "[2, 3]");
    auto r = makeRational(1, 2);
    s.Set("R", r, 1);
    EXPECT_EQ(s.Get("R", 1).rational(), r); // the same object
    r->numerator = 3;
    EXPECT_EQ(s.Get("R", 1).rational()->numerator, 3);
}

TEST(TagStore, ValueListTexts)
{
    DigitsStore s;
    struct Case { TagValueList values; const char *text; };
    const Case cases[] = {
        {{8}, "8"},
        {{8, 8, 8}, "[8, 8, 8]"},
        {{1, 2, 3, 4, 5, 6}, "[1, 2, 3, 4, 5, 6]"},
        {{1, 2, 3, 4, 5, 6, 7}, "[1, 2, 3, 4, 5, 6...]"},
        {{}, "[]"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString key = QString::number(++n);
        s.AddData(key, 3, c.values);
        EXPECT_EQ(s.StringValue(key), c.text) << n;
    }
    EXPECT_EQ(s.StringValue("absent", 5), "");
    EXPECT_EQ(s.StringValue("1", 12), "12");
    s.showDigits = false;
    EXPECT_EQ(s.StringValue("2"), "[, , ]");
    EXPECT_EQ(s.StringValue("1"), "");
}

TEST(TagStore, NamesAndTypesFallBack)
{
    DigitsStore s;
    EXPECT_EQ(s.TagName("9214"), "unknown TagID: \"9214\"");
    EXPECT_EQ(s.TagName(""), "unknown TagID: \"\"");
    EXPECT_EQ(s.TagName("abCd"), "unknown TagID: \"abCd\"");
    EXPECT_EQ(s.nameCacheRaised, 3);
    EXPECT_EQ(s.TagType("9214"), 0);
    s.AddData("0001", 0, 1);
    EXPECT_EQ(s.TagType("0001"), 0);

    DigitsStore withEmpty;
    withEmpty.emptyNameInCache = true;
    EXPECT_EQ(withEmpty.TagName("0100"), "unknown TagID: \"0100\"");
}

TEST(TagStore, RawDataFallsBackToStoredBlock)
{
    DigitsStore s;
    s.ReadRawData(QByteArray("\x01\x02", 2));
    EXPECT_EQ(s.asRawData(), QByteArray("\x01\x02", 2));
    s.madeRaw = "made";
    EXPECT_EQ(s.asRawData(), "made");
}

TEST(TagStore, DatesAndHex)
{
    const QDateTime expected(QDate(2009, 5, 1), QTime(13, 45, 7), Qt::LocalTime);
    EXPECT_EQ(DigitsStore::stringToDate("2009:05:01 13:45:07"), expected);
    EXPECT_EQ(DigitsStore::stringToDate("2009-05-01 13:45:07"), expected);
    EXPECT_EQ(DigitsStore::stringToDate("2009:05:01"), QDateTime(QDate(2009, 5, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_TRUE(DigitsStore::stringToDate("").isValid());
    EXPECT_TRUE(DigitsStore::stringToDate("2009:13:00 25:61:99").isValid());
    EXPECT_EQ(TiffDataCoreClass::AsHex(QByteArray("\x00\x0a\xff", 3)), "000AFF");
    EXPECT_EQ(TiffDataCoreClass::AsHex(QByteArray()), "");
}

TEST(Rational, QuotientAndText)
{
    setDecimalSeparatorForTesting('.');
    struct Case { double n, d; bool s; const char *text; };
    const Case cases[] = {
        {28, 10, false, "2.8"}, {72, 1, false, "72"}, {1, 3, false, ".33"}, {2, 3, false, ".67"},
        {-5, 4, true, "-1.25"}, {0, 1, false, ""}, {-1, 3, true, "-.33"}, {6, 3, false, "2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rational(c.n, c.d, c.s).StringValue(), c.text) << c.n << "/" << c.d;
    setDecimalSeparatorForTesting(',');
    EXPECT_EQ(Rational(3, 2, false).StringValue(), "1,5");
    setDecimalSeparatorForTesting(QChar());

    EXPECT_TRUE(std::isinf(Rational(72, 0, false).Value()));
    EXPECT_EQ(Rational(72, 0, false).denominator, 0);
    EXPECT_TRUE(std::isnan(Rational(0, 0, false).Value()));
    EXPECT_EQ(Rational(0, 0, false).Operator_Convert(), 0);
    EXPECT_EQ(Rational(4294967295.0, 1, false).Value(), 4294967295.0);
    EXPECT_EQ(Rational(-2147483648.0, 1, true).numerator, -2147483648.0);
    EXPECT_EQ(Rational(7, 2, false).Operator_Convert(), 3);
}

TEST(NumberFormat, Patterns)
{
    setDecimalSeparatorForTesting('.');
    struct Case { double v; const char *pattern; const char *text; };
    const Case cases[] = {
        {2.2, "-#.##", "2.2"}, {0.5, "-#.#####", ".5"}, {0.000125, "-#.#####", ".00013"},
        {2, "0.0", "2.0"}, {2.25, "0.0", "2.3"}, {0, "0", "0"}, {-3, "-#.##", "-3."}, {-0.001, "-#.##", "."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.v, c.pattern), c.text) << c.v << " " << c.pattern;
    setDecimalSeparatorForTesting(QChar());
}

} // namespace
