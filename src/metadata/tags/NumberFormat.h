#pragma once

#include <QString>

// Number texts after a digit pattern: "-" writes a minus sign only for a
// negative number, "#" before the point writes the integer digits (none for an
// integer part of 0), "0" a digit that is always written, "." the user's decimal
// separator (even when no decimal follows), and each "#" after the point one
// optional decimal, trailing zeros left off. Examples: "-#.##", "-#.#####",
// "0.0", "0". NaN and infinities give "nan", "inf" and "-inf".
QString formatNumber(double value, const QString &pattern);

// The user's decimal separator; overridable for tests.
QChar decimalSeparator();
void setDecimalSeparatorForTesting(QChar separator); // QChar() restores the locale's
