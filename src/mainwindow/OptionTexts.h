#pragma once

#include <QDate>
#include <QIntValidator>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QValidator>

// How the main window's option controls turn values into texts and back, and
// the validators that keep out values the engine cannot use. No widgets here.
namespace OptionTexts {

// ---- numbers

// A whole number as plain digits ("0": no grouping, no leading zeros).
QString integerText(int value);
// The leading number of a text, its fraction dropped and kept within the
// Integer range; 0 when the text starts with no number.
int integerOf(const QString &text, const QLocale &locale = QLocale());
// A size limit as a whole number with the locale's thousands separator ("2,048").
QString sizeText(double value, const QLocale &locale = QLocale());
// A size text read back, grouped or not; 0 when it is no number.
double sizeOf(const QString &text, const QLocale &locale = QLocale());

// The ranges the engine can work with.
constexpr int kMaxPixelSide = 99999;      // resize and thumbnail boxes
constexpr int kMaxResolution = 65535;     // pixels per inch: the largest a JPEG header records
constexpr int kMaxQuality = 100;
constexpr double kMaxSizeLimit = 999999999;  // a filter limit, in its unit

// A whole number within a range that starts at 0 or 1: signs, letters, a
// leading zero and numbers past the range cannot be typed; an empty field may
// stay empty while it is edited.
class WholeNumberValidator : public QIntValidator {
public:
    WholeNumberValidator(int minimum, int maximum, QObject *parent) : QIntValidator(minimum, maximum, parent) {}
    State validate(QString &text, int &pos) const override;
};

// A filter limit: digits with the locale's grouping and one decimal separator,
// from 0 to kMaxSizeLimit.
class SizeLimitValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &text, int &pos) const override;
};

// ---- the recent name-filter texts, stored as one text of entries each wrapped
// in colons, newest first. An entry's own ":" and "%" are escaped so that a
// text holding a colon comes back whole; older files hold no escapes.

QString encodedSearch(const QString &text);
QString decodedSearch(const QString &entry);
// The stored list with the text in front, unless it is already there (letter case ignored).
QString withRecentSearch(const QString &stored, const QString &text);
// The non-empty entries, in stored order, as the user typed them.
QStringList recentSearches(const QString &stored);

// ---- IPTC dates: shown in the locale's short form with a four-digit year,
// stored as CCYYMMDD.
//
// A two-digit year is read as the year within the window that runs from 79
// years before today's year to 20 years after it (in 2026: 00-46 are 2000-2046,
// 47-99 are 1947-1999), so a recent date typed short never lands in the 1900s.

// The IPTC datasets that hold dates ("30", "35", "47", "55").
bool isIptcDateDataset(const QString &id);
int fullYear(int twoDigitYear, int thisYear);
// The date in a text the user typed: the locale's numeric order (day, month,
// year as its short form has them), ISO (year first), or any of the locale's
// own forms with month names. Invalid when it is no date.
QDate parseDate(const QString &text, const QDate &today = QDate::currentDate(), const QLocale &locale = QLocale());
QString shortDate(const QDate &date, const QLocale &locale = QLocale());
QString storedDate(const QDate &date);
// Eight digits back to a date; invalid for any other text.
QDate dateOfStored(const QString &stored);

// ---- the numbering example

// The name the engine gives the output numbered n: the pattern's first "####"
// as four digits (else n appended) and the format's extension.
QString numberedOutputName(const QString &pattern, int n, int format);

} // namespace OptionTexts
