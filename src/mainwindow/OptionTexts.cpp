/*
 * Converts the option controls' values to and from texts. Numbers are shown plain or grouped in
 * the locale's way, and the recent name-filter list is kept as one colon-wrapped string. IPTC
 * dates move between what a user types and CCYYMMDD, and the example output name is built here
 * too. Parsing is forgiving: a number falls back to its leading prefix and then to 0, and a date
 * tries numeric, stored and month-name forms in turn, giving an invalid QDate when none fits. The
 * validators use the same grouping removal and sizeOf as the readers, so whatever they accept
 * reads back as the value shown.
 */
#include "mainwindow/OptionTexts.h"

#include "engine/OutputNames.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace OptionTexts {

namespace {

// The digits, separators and sign at the start of a text, as far as they make a number.
QString leadingNumber(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    const QChar decimal = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().front();
    // Takes an optional sign, then digits with at most one decimal separator: "12.5kb" keeps
    // "12.5".
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    bool seenDecimal = false;
    while (end < t.size()) {
        const QChar c = t[end];
        if (c.isDigit()) {
            ++end;
        } else if (c == decimal && !seenDecimal) {
            seenDecimal = true;
            ++end;
        } else {
            break;
        }
    }
    QString number = t.left(end);
    // A trailing separator is dropped, so "5." reads as 5.
    if (number.endsWith(decimal))
        number.chop(1);
    return number;
}

QString withoutGrouping(QString text, const QLocale &locale)
{
    const QString group = locale.groupSeparator();
    if (!group.isEmpty())
        text.remove(group);
    // A no-break space groups in several locales; a typed plain space means the same.
    if (group == QStringLiteral("\u00a0") || group == QStringLiteral("\u202f"))
        text.remove(QLatin1Char(' '));
    return text;
}

double numberOf(const QString &text, const QLocale &locale)
{
    bool ok = false;
    // The whole text is tried first, so a number the locale reads in full, grouping included, is
    // taken as is. Only when that fails is the leading prefix tried, and anything unreadable or
    // infinite becomes 0.
    const double whole = locale.toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(whole))
        return whole;
    const double lead = locale.toDouble(leadingNumber(text, locale), &ok);
    return ok && std::isfinite(lead) ? lead : 0;
}

} // namespace

QString integerText(int value)
{
    return QString::number(value);
}

int integerOf(const QString &text, const QLocale &locale)
{
    // Fractions are cut toward zero ("7.9" gives 7, "-7.9" gives -7). Values past the int range
    // stop at its ends instead of wrapping.
    const double v = std::trunc(numberOf(text, locale));
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

QString sizeText(double value, const QLocale &locale)
{
    QLocale grouped = locale;
    // Clearing OmitGroupSeparator forces grouping even when the caller's locale omits it. The
    // value is rounded to a whole number, so 2047.6 shows as "2,048" in an English locale, and a
    // NaN or infinity shows as 0.
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(qint64(std::llround(std::isfinite(value) ? value : 0)));
}

double sizeOf(const QString &text, const QLocale &locale)
{
    return numberOf(withoutGrouping(text, locale), locale);
}

QValidator::State WholeNumberValidator::validate(QString &text, int &) const
{
    // Empty counts as Intermediate so the user can clear the box before typing a new value.
    if (text.isEmpty())
        return Intermediate;
    for (const QChar c : text)
        if (!c.isDigit())
            return Invalid;
    // A leading zero never grows into a number of the range by typing on.
    if (text.size() > 1 && text.front() == u'0')
        return Invalid;
    bool ok = false;
    const int v = text.toInt(&ok);
    // Digits that overflow int fail toInt and are Invalid as well; with a range of 1 to 99999,
    // both "0" and "100000" are refused.
    return ok && v >= bottom() && v <= top() ? Acceptable : Invalid;
}

QValidator::State SizeLimitValidator::validate(QString &text, int &) const
{
    const QLocale l = locale();
    // Grouping is removed before the check, so "2,048" is checked as "2048"; after that only
    // digits and at most one decimal separator may remain.
    const QString plain = withoutGrouping(text, l);
    if (plain.isEmpty())
        return Intermediate;
    const QString decimal = l.decimalPoint();
    int decimals = 0;
    for (const QChar c : plain) {
        if (QString(c) == decimal) {
            if (++decimals > 1)
                return Invalid;
        } else if (!c.isDigit()) {
            return Invalid;
        }
    }
    // A lone separator is Intermediate, which lets the user go on to type a fraction such as ".5".
    if (plain == decimal)
        return Intermediate;
    return sizeOf(plain, l) <= kMaxSizeLimit ? Acceptable : Invalid;
}

// ---- recent name-filter texts

QString encodedSearch(const QString &text)
{
    // % is escaped first, because escaping : first would turn its own %3A into %253A. For example,
    // "a:b%" becomes "a%3Ab%25".
    QString out = text;
    out.replace(QLatin1Char('%'), QStringLiteral("%25"));
    out.replace(QLatin1Char(':'), QStringLiteral("%3A"));
    return out;
}

QString decodedSearch(const QString &entry)
{
    QString out;
    out.reserve(entry.size());
    // Looks three characters ahead so each escape is taken whole and skipped past. Lower-case %3a
    // decodes too, %25 only as written, and text without escapes, as in older files, comes back
    // unchanged.
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const QStringView next = QStringView(entry).mid(i, 3);
        if (next.compare(u"%3A", Qt::CaseInsensitive) == 0) {
            out += QLatin1Char(':');
            i += 2;
        } else if (next == u"%25") {
            out += QLatin1Char('%');
            i += 2;
        } else {
            out += entry[i];
        }
    }
    return out;
}

QString withRecentSearch(const QString &stored, const QString &text)
{
    // Wrapping the text in colons makes the containment test match whole entries only: ":cat:" is
    // not found inside ":cats:".
    const QString wrapped = QLatin1Char(':') + encodedSearch(text) + QLatin1Char(':');
    return stored.contains(wrapped, Qt::CaseInsensitive) ? stored : wrapped + stored;
}

QStringList recentSearches(const QString &stored)
{
    QStringList out;
    // Encoded entries hold no colon, so each non-empty field between colons is exactly one entry.
    // The double colons between neighbours yield empty fields, which are skipped.
    for (const QString &field : stored.split(QLatin1Char(':')))
        if (!field.isEmpty())
            out.append(decodedSearch(field));
    return out;
}

// ---- IPTC dates

bool isIptcDateDataset(const QString &id)
{
    static constexpr const char *kDateDatasets[] = {"30", "35", "47", "55"};
    for (const char *d : kDateDatasets)
        if (id == QLatin1String(d))
            return true;
    return false;
}

int fullYear(int twoDigitYear, int thisYear)
{
    // Puts the two digits in the current century, then moves a century if the result falls outside
    // the window. In 2026, 50 gives 2050, which is past 2046, so it becomes 1950. In 2090, 05
    // gives 2005, which is below 2011, so it becomes 2105.
    int year = thisYear - thisYear % 100 + twoDigitYear;
    if (year > thisYear + 20)
        year -= 100;
    else if (year < thisYear - 79)
        year += 100;
    return year;
}

namespace {

// The order of day, month and year in a date format: "dMy", "Mdy" or "ydM"...
QString fieldOrder(const QString &format)
{
    QString order;
    bool quoted = false;
    for (const QChar c : format) {
        // Letters inside single quotes are literal text and are skipped. Each letter counts once,
        // so "dd.MM.yyyy" gives "dMy", and a format with fewer than three of them falls back to
        // day-month-year.
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'd' || c == u'M' || c == u'y') && !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

QDate numericDate(const QString &text, const QDate &today, const QLocale &locale)
{
    // Three number groups separated by dots, slashes, hyphens or spaces, with an optional final
    // dot as some locales write it.
    static const QRegularExpression numeric(QStringLiteral("^\\s*(\\d{1,4})\\s*[./\\- ]\\s*(\\d{1,2})\\s*[./\\- ]\\s*(\\d{1,4})\\s*\\.?\\s*$"));
    const QRegularExpressionMatch m = numeric.match(text);
    if (!m.hasMatch())
        return QDate();
    const QString fields[3] = {m.captured(1), m.captured(2), m.captured(3)};
    // A four-digit first field is a year: ISO order whatever the locale says.
    const QString order = fields[0].size() > 2 ? QStringLiteral("yMd") : fieldOrder(locale.dateFormat(QLocale::ShortFormat));
    int day = 0, month = 0, year = 0;
    bool shortYear = false;
    for (int i = 0; i < 3; ++i) {
        const int v = fields[i].toInt();
        switch (order[i].unicode()) {
        case 'd': day = v; break;
        case 'M': month = v; break;
        default:
            year = v;
            // Only a year typed with one or two digits is windowed; "3/4/26" in a month-first
            // locale becomes 4 March 2026.
            shortYear = fields[i].size() <= 2;
            break;
        }
    }
    if (shortYear)
        year = fullYear(year, today.year());
    // QDate rejects impossible days such as 31 February, and the invalid result lets parseDate try
    // its next form.
    return QDate(year, month, day);
}

} // namespace

QDate parseDate(const QString &text, const QDate &today, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    // Numeric forms come first, then bare CCYYMMDD, then the locale's forms with month names.
    if (const QDate d = numericDate(t, today, locale); d.isValid())
        return d;
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    if (eightDigits.match(t).hasMatch())
        return dateOfStored(t);
    // Forms with month names; a two-digit year in them is moved into the window.
    for (QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        QString format = locale.dateFormat(form);
        const bool fourDigits = format.contains(QStringLiteral("yyyy"));
        if (!fourDigits) {
            // A format holding only "yy" is first tried widened to "yyyy", so a typed four-digit
            // year is taken as it is. If that fails, the short form is tried and the last two
            // digits of its year are windowed.
            const QDate d = locale.toDate(t, QString(format).replace(QStringLiteral("yy"), QStringLiteral("yyyy")));
            if (d.isValid())
                return d;
        }
        const QDate d = locale.toDate(t, format);
        if (d.isValid())
            return fourDigits ? d : QDate(fullYear(d.year() % 100, today.year()), d.month(), d.day());
    }
    return QDate();
}

QString shortDate(const QDate &date, const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Widening "yy" shows four-digit years, which parseDate reads back without the two-digit
    // window.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

QString storedDate(const QDate &date)
{
    // An invalid date is stored as an empty text.
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QDate dateOfStored(const QString &stored)
{
    static const QRegularExpression eightDigits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch m = eightDigits.match(stored);
    // A month or day out of range, such as 20261301, gives an invalid QDate.
    return m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
}

// ---- the numbering example

QString numberedOutputName(const QString &pattern, int n, int format)
{
    // The calls the engine's naming makes for a numbered output.
    return OutputNames::NumberedName(pattern, n) + OutputNames::ExtensionText(format, QString());
}

} // namespace OptionTexts
