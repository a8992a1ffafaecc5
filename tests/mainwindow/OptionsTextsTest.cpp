/*
 * Checks the OptionTexts helpers on their own, without a window: two-digit year expansion, date
 * reading in a locale's order, the stored date form, the recent-search string, grouped size text,
 * integer reading, the range validators and the numbered output name. The functions take today and
 * the locale as arguments, which lets each case fix them. The US and German locales give
 * month-first and day-first orders and comma or dot grouping.
 */
#include "mainwindow/OptionTexts.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace OptionTexts;

TEST(OptionTexts, TwoDigitYearsFallInAWindowAroundToday)
{
    // The cases place the result in the span from 79 years before thisYear to 20 after. In 2026
    // that is 1947 to 2046, so 46 and 47 fall on either side of the edge; in 2099, 19 moves
    // forward to 2119.
    struct Case {
        int twoDigits, thisYear, year;
    } cases[] = {
        {5, 2026, 2005}, {26, 2026, 2026}, {46, 2026, 2046}, {47, 2026, 1947}, {99, 2026, 1999},
        {0, 2026, 2000}, {30, 2099, 2030}, {20, 2099, 2020}, {19, 2099, 2119}, {98, 2001, 1998},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fullYear(c.twoDigits, c.thisYear), c.year) << c.twoDigits << " in " << c.thisYear;
}

TEST(OptionTexts, DatesAreReadInTheLocalesOrderAndNeverLandInTheWrongCentury)
{
    // A fixed today keeps the two-digit years in the cases independent of the clock.
    const QDate today(2026, 6, 1);
    const QLocale us(QLocale::English, QLocale::UnitedStates);   // month first, "M/d/yy"
    const QLocale de(QLocale::German, QLocale::Germany);          // day first, "dd.MM.yy"
    struct Case {
        const QLocale *locale;
        const char *text;
        QDate date;   // invalid: refused
    } cases[] = {
        {&us, "3/14/05", QDate(2005, 3, 14)},
        {&us, "3/14/2005", QDate(2005, 3, 14)},
        {&us, "12/31/99", QDate(1999, 12, 31)},
        {&us, "2/29/00", QDate(2000, 2, 29)},      // a leap day of 2000, not of 1900
        {&us, "2005-03-14", QDate(2005, 3, 14)},   // ISO whatever the locale
        {&us, "20050314", QDate(2005, 3, 14)},
        {&us, "Monday, March 14, 2005", QDate(2005, 3, 14)},
        {&us, "14/3/05", QDate()},                 // no month 14
        {&us, "2/30/2005", QDate()},
        {&us, "yesterday", QDate()},
        {&us, "", QDate()},
        {&de, "14.03.05", QDate(2005, 3, 14)},
        {&de, "14.3.2005", QDate(2005, 3, 14)},
        {&de, " 1.12.26 ", QDate(2026, 12, 1)},
    };
    // " 1.12.26 " shows that surrounding spaces are ignored; "14/3/05" fails in the US order
    // because there is no month 14.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDate(QString::fromUtf8(c.text), today, *c.locale), c.date);
    }
    // What the list shows is read back as the same day, in any of these locales.
    for (const QLocale &l : {us, de, QLocale::c()}) {
        const QDate d(2024, 2, 29);
        const QString shown = shortDate(d, l);
        EXPECT_TRUE(shown.contains("2024")) << shown.toStdString();
        EXPECT_EQ(parseDate(shown, today, l), d) << shown.toStdString();
    }
    EXPECT_EQ(storedDate(QDate(2005, 3, 14)), "20050314");
    EXPECT_EQ(dateOfStored("20050314"), QDate(2005, 3, 14));
    // Seven digits and a month of 13 are both refused.
    EXPECT_FALSE(dateOfStored("2005031").isValid());
    EXPECT_FALSE(dateOfStored("20051345").isValid());
}

TEST(OptionTexts, RecentNameTextsKeepTheirColonsThroughTheStoredList)
{
    QString stored;
    // Each call puts the new text first. "OLD" repeats "old" when case is ignored and is not
    // added, and "x%3Ay" comes back unchanged, so colon escaping leaves percent text already
    // present alone. Empty fields between colons are dropped when reading.
    for (const char *text : {"old", "a:b", "50%", "OLD", "x%3Ay"})
        stored = withRecentSearch(stored, QString::fromUtf8(text));
    // Newest first; a text already there (letter case ignored) is not added again.
    EXPECT_EQ(recentSearches(stored), (QStringList{"x%3Ay", "50%", "a:b", "old"}));
    // A list written before colons were escaped reads as it always did.
    EXPECT_EQ(recentSearches("::one::two:::"), (QStringList{"one", "two"}));
    // A null stored string gives an empty list.
    EXPECT_EQ(recentSearches(QString()), QStringList());
}

TEST(OptionTexts, SizeLimitsAreShownGroupedAndReadBack)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Grouping follows the locale: a comma in US, a dot in German.
    EXPECT_EQ(sizeText(2048, us), "2,048");
    EXPECT_EQ(sizeText(1234567, de), "1.234.567");
    EXPECT_EQ(sizeText(0, us), "0");
    struct Case {
        const QLocale *locale;
        const char *text;
        double value;
    } cases[] = {
        {&us, "2,048", 2048}, {&us, "1024", 1024}, {&us, "1.5", 1.5}, {&us, "abc", 0}, {&us, "", 0},
        {&us, "12 KB", 12}, {&de, "1.024", 1024}, {&de, "1,5", 1.5},
    };
    // Unreadable or empty text gives 0, and "12 KB" reads its leading number.
    for (const Case &c : cases)
        EXPECT_EQ(sizeOf(QString::fromUtf8(c.text), *c.locale), c.value) << c.text;
    // integerOf keeps the leading whole number, 72 from "72.9" and 300 from "300dpi", gives 0 when
    // there is none, and clamps overflow to the int maximum.
    EXPECT_EQ(integerOf("72.9"), 72);
    EXPECT_EQ(integerOf("300dpi"), 300);
    EXPECT_EQ(integerOf("none"), 0);
    EXPECT_EQ(integerOf("99999999999"), std::numeric_limits<int>::max());
}

TEST(OptionTexts, ValidatorsRefuseWhatTheEngineCannotUse)
{
    // Each validator takes its minimum and maximum; side and dpi start at 1, so "0" is refused,
    // while quality allows 0.
    WholeNumberValidator side(1, kMaxPixelSide, nullptr);
    WholeNumberValidator dpi(1, kMaxResolution, nullptr);
    WholeNumberValidator quality(0, kMaxQuality, nullptr);
    SizeLimitValidator limit;
    limit.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const QValidator *validator;
        const char *text;
        QValidator::State state;
    } cases[] = {
        {&side, "640", QValidator::Acceptable}, {&side, "99999", QValidator::Acceptable},
        {&side, "100000", QValidator::Invalid}, {&side, "0", QValidator::Invalid}, {&side, "-5", QValidator::Invalid},
        {&side, "12a", QValidator::Invalid}, {&side, "", QValidator::Intermediate},
        {&dpi, "300", QValidator::Acceptable}, {&dpi, "65536", QValidator::Invalid}, {&dpi, "-72", QValidator::Invalid},
        {&dpi, "0", QValidator::Invalid},
        {&quality, "100", QValidator::Acceptable}, {&quality, "0", QValidator::Acceptable},
        {&quality, "101", QValidator::Invalid}, {&quality, "250", QValidator::Invalid}, {&quality, "-1", QValidator::Invalid}, {&quality, "05", QValidator::Invalid},
        {&limit, "2,048", QValidator::Acceptable}, {&limit, "1.5", QValidator::Acceptable}, {&limit, "0", QValidator::Acceptable},
        {&limit, "999,999,999", QValidator::Acceptable}, {&limit, "1000000000", QValidator::Invalid},
        {&limit, "-1", QValidator::Invalid}, {&limit, "1.2.3", QValidator::Invalid}, {&limit, "KB", QValidator::Invalid},
    };
    // Empty text is Intermediate, so a field may be cleared while typing; a leading zero such as
    // "05" is Invalid.
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(c.text);
        // The cursor is put at the end, as it is after typing the whole text.
        int pos = int(text.size());
        EXPECT_EQ(c.validator->validate(text, pos), c.state) << c.text;
    }
}

TEST(OptionTexts, TheNumberingExampleIsTheEnginesNumberedName)
{
    // The first "####" becomes n padded to four digits, a pattern without it gets n appended,
    // spaces stay, and the format index picks the extension, upper case for 2.
    struct Case {
        const char *pattern;
        int n, format;
        const char *name;
    } cases[] = {
        {"image####", 427, 0, "image0427.jpg"}, {"image####", 7, 4, "image0007.tif"}, {"image####", 7, 2, "image0007.PSD"},
        {"photo", 7, 3, "photo7.png"}, {"a####b####", 12, 1, "a0012b####.pict"}, {"", 5, 0, "5.jpg"},
        {" trip ####", 1, 0, " trip 0001.jpg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberedOutputName(QString::fromUtf8(c.pattern), c.n, c.format), QString::fromUtf8(c.name)) << c.pattern;
}
