#include "../tags/MetadataTestSupport.h"
#include "metadata/exif/GPSDataObject.h"
#include "metadata/exif/InteroperabilityDataObject.h"
#include "metadata/tags/NumberFormat.h"

#include <gtest/gtest.h>

namespace {

// The field formats the common tag vocabulary gives the GPS tags, tag by tag.
TEST(GPSDataObject, TypesAgreeWithCommonTagFormats)
{
    const char *formats[] = {
        "int8u", "string", "rational64u", "string", "rational64u", "int8u", "rational64u", "rational64u",
        "string", "string", "string", "rational64u", "string", "rational64u", "string", "rational64u",
        "string", "rational64u", "string", "string", "rational64u", "string", "rational64u", "string",
        "rational64u", "string", "rational64u", "undef", "undef", "string", "int16u",
    };
    const QHash<QString, int> codes{{"int8u", 1}, {"string", 2}, {"int16u", 3}, {"rational64u", 5}, {"undef", 7}};
    GPSDataObject g;
    for (int tag = 0; tag < 31; ++tag) {
        const QString key = QStringLiteral("%1").arg(tag, 4, 16, QLatin1Char('0')).toUpper();
        EXPECT_EQ(g.TagType(key), codes.value(formats[tag])) << key.toStdString();
        EXPECT_FALSE(g.TagName(key).startsWith("unknown")) << key.toStdString();
    }
    EXPECT_EQ(g.TagName("0008"), "GPS satelites used for measurement");
    EXPECT_EQ(g.TagName("001f"), "unknown TagID: \"001f\"");
    g.AddData("0002", 10, makeRational(1, 1, true));
    EXPECT_EQ(g.TagType("0002"), 10);
}

TEST(GPSDataObject, ValueTexts)
{
    setDecimalSeparatorForTesting('.');
    struct Case { const char *key; int type; TagValueList values; QString text; };
    const Case cases[] = {
        {"0000", 1, {bytes({2, 2, 0, 0})}, "2.2.0.0"},
        {"0000", 1, {bytes({2, 3, 0, 0})}, "2.3.0.0"},
        {"0005", 1, {bytes({1})}, "Sea level reference (negative value)"},
        {"0005", 1, {bytes({0})}, "Sea level"},
        {"0005", 1, {bytes({2})}, ""},
        {"0005", 3, {1u}, ""},
        {"0009", 2, {QString("A")}, "Measurement in progress"},
        {"0009", 2, {QString("a")}, "Measurement in progress"},
        {"0009", 2, {QString(" V")}, "Measurement Interoperability"},
        {"0009", 2, {QString("X")}, ""},
        {"000A", 2, {QString("2")}, "2-dimensional measurement"},
        {"000A", 2, {QString(" 2 ")}, "2-dimensional measurement"},
        {"000A", 2, {QString("2.0")}, "2-dimensional measurement"},
        {"000A", 2, {QString("4")}, ""},
        {"0017", 2, {QString("T")}, "True Direction"},
        {"000E", 2, {QString("T")}, "True direction"},
        {"0010", 2, {QString("M")}, "Magnetic direction"},
        {"000C", 2, {QString("N")}, "Knots"},
        {"0019", 2, {QString("N")}, "Knots"},
        {"000C", 2, {QString("K")}, "Kilometers per hour"},
        {"0019", 2, {QString("K")}, "Kilometers"},
        {"001E", 3, {1u}, "Differential correction applied"},
        {"001E", 3, {2u}, ""},
        {"0002", 5, {makeRational(51, 1), makeRational(30, 1), makeRational(2676, 100)}, "[51, 30, 26.76]"},
        {"0001", 2, {QString("N")}, "N"},
        {"001B", 7, {QByteArray("ASCII\0\0\0GPS", 11)}, "4153434949000000475053"},
        {"001D", 2, {QString("2009:05:01")}, "2009:05:01"},
    };
    for (const Case &c : cases) {
        GPSDataObject g;
        g.AddData(c.key, c.type, c.values);
        EXPECT_EQ(g.StringValue(c.key), c.text) << c.key;
    }
    setDecimalSeparatorForTesting(QChar());
}

TEST(InteroperabilityDataObject, TablesAndValueTexts)
{
    setDecimalSeparatorForTesting('.');
    InteroperabilityDataObject i;
    struct Row { const char *key; const char *name; int type; };
    for (const Row &r : {Row{"0001", "Index", 2}, Row{"0002", "Version", 7}, Row{"1000", "Image File Format", 2},
                         Row{"1001", "Image Width", 4}, Row{"1002", "Image Length", 4}}) {
        EXPECT_EQ(i.TagName(r.key), r.name);
        EXPECT_EQ(i.TagType(r.key), r.type);
    }
    struct Case { const char *key; int type; TagValue value; QString text; };
    const Case cases[] = {
        {"0002", 7, QByteArray("0100"), "1.00"}, {"0002", 7, QByteArray("0210"), "2.10"},
        {"0002", 7, QByteArray("01"), "1.01"}, {"0001", 2, QString("R98"), "R98"},
        {"0001", 2, QString(), "Unknown "}, {"1001", 4, 1600u, "1600"},
        {"5000", 7, bytes({1, 2, 255}), "0102FF"},
    };
    for (const Case &c : cases) {
        InteroperabilityDataObject s;
        s.AddData(c.key, c.type, c.value);
        EXPECT_EQ(s.StringValue(c.key), c.text) << c.key;
    }
    setDecimalSeparatorForTesting(QChar());
}

TEST(InteroperabilityDataObject, Properties)
{
    setDecimalSeparatorForTesting('.');
    InteroperabilityDataObject i;
    i.AddData("1001", 4, 640u);
    i.setRelatedImageWidth(0);
    EXPECT_FALSE(i.hasKey("1001"));
    EXPECT_EQ(i.RelatedImageWidth(), 0);
    i.setInteroperabilityIndex(QString());
    EXPECT_TRUE(i.hasKey("0001"));
    i.setInteroperabilityVersion("0100");
    EXPECT_EQ(i.TagType("0002"), 7);
    EXPECT_EQ(i.StringValue("0002"), "1.00");
    i.setRelatedImageLength(480);
    EXPECT_EQ(i.RelatedImageLength(), 480);
    setDecimalSeparatorForTesting(QChar());
}

} // namespace
