#include "core/CarbonInterchange.h"
#include "platform/FunctionNotFoundException.h"
#include "platform/NamedFunctions.h"
#include "QtPrinters.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using CF = CoreFoundation;

namespace {
template <typename T>
CF::Ref number(int type, T value)
{
    return CF::createNumber(type, &value);
}
} // namespace

TEST(CarbonInterchange, StringsAndNumbers)
{
    EXPECT_EQ(CarbonInterchange::FwString(0, true), "");
    CF::Ref s = CF::createString(QString::fromUtf8("Café"));
    EXPECT_EQ(CarbonInterchange::FwString(s, false).toUtf8().size(), 5);
    EXPECT_EQ(CF::retainCount(s), 1);
    EXPECT_EQ(CarbonInterchange::FwString(s, true), QString::fromUtf8("Café"));
    EXPECT_EQ(CF::retainCount(s), 0);

    struct Case {
        CF::Ref ref;
        double expected;
    } cases[] = {
        {number<std::int8_t>(CF::SInt8, -7), -7},
        {number<std::int16_t>(CF::SInt16, -2), -2},
        {number<std::int32_t>(CF::Long, -100000), -100000},
        {number<std::int64_t>(CF::SInt64, (1LL << 53) + 1), double((1LL << 53) + 1)},
        {number<float>(CF::Float32, 0.5f), 0.5},
        {number<double>(CF::Double, 2.25), 2.25},
        {number<std::int64_t>(CF::CFIndex, 42), 42},
        {number<std::int8_t>(CF::Char, 9), 0}, // char has no reading
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(CarbonInterchange::FwNumber(c.ref, true), c.expected);
        
    }
    CF::Ref notNumber = CF::createString("x");
    EXPECT_EQ(CarbonInterchange::FwNumber(notNumber, true), 0);
    EXPECT_EQ(CF::retainCount(notNumber), 1); // wrong kind: left to the caller
    CF::release(notNumber);
}

TEST(CarbonInterchange, ArraysDictionariesAndOwnership)
{
    CF::Ref a = CF::createString("a"), b = CF::createString("b"), c = CF::createString("c");
    CF::Ref array = CF::createArray({a, b, c});
    EXPECT_EQ(CarbonInterchange::FwObject(array, true).toStringList(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(CF::retainCount(array), 0);
    for (CF::Ref e : {a, b, c}) {
        EXPECT_EQ(CF::retainCount(e), 1); // the array's own release only
        CF::release(e);
    }

    CF::Ref key = CF::createString("k"), one = number<std::int32_t>(CF::SInt32, 1);
    CF::Ref dict = CF::createDictionary({{key, one}});
    CF::Ref date = CF::createDate(0);
    CF::Ref nested = CF::createArray({dict, date});
    const QVariantList list = CarbonInterchange::FwObject(nested, false).toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toMap().value("k").toDouble(), 1.0);
    EXPECT_EQ(list[1].toDateTime(), CarbonInterchange::referenceDate());
    for (CF::Ref r : {key, one, dict, date, nested})
        EXPECT_EQ(CF::retainCount(r), r == nested ? 1 : 2) << r; // nothing inside released

    CF::Ref data = CF::createData("bytes");
    EXPECT_EQ(CarbonInterchange::FwObject(data, true).toInt(), data);
    EXPECT_EQ(CF::retainCount(data), 1);
    EXPECT_EQ(CarbonInterchange::CFArrayGetValue(nested, 0, true, false).toInt(), dict);
    EXPECT_FALSE(CarbonInterchange::FwObject(0, true).isValid());
}

TEST(CarbonInterchange, Dates)
{
    struct Case {
        double seconds;
        QDateTime expected;
    } cases[] = {
        {0, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)},
        {86400.5, QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC)},
        {-1, QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), Qt::UTC)},
    };
    for (const Case &c : cases) {
        CF::Ref ref = CF::createDate(c.seconds);
        EXPECT_EQ(CarbonInterchange::FwDate(ref, true), c.expected);
        EXPECT_EQ(ref, 0);
    }
    CF::Ref none = 0;
    CarbonInterchange::Release(none);
    EXPECT_EQ(none, 0);
    EXPECT_FALSE(CarbonInterchange::FwDate(none, true).isValid());
}

TEST(CarbonInterchange, MissingFunctionsRaise)
{
    CF::Ref t = CF::createBoolean(true);
    EXPECT_TRUE(CarbonInterchange::FwObject(t, false).toBool());
    NamedFunctions::setAvailable("Carbon", "CFRelease", false);
    EXPECT_THROW(CarbonInterchange::FwBoolean(t, true), FunctionNotFoundException);
    NamedFunctions::restoreAll();
    NamedFunctions::setAvailable("Carbon", "CFDictionaryGetCount", false);
    CF::Ref dict = CF::createDictionary({});
    EXPECT_THROW(CarbonInterchange::FwDictionary(dict, true), FunctionNotFoundException);
    NamedFunctions::restoreAll();
    CF::release(dict);
    CF::release(t);
}
