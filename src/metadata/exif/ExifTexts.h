#pragma once

#include "metadata/tags/TagValue.h"

#include <QString>

// Value texts shared by the EXIF-family blocks.

// An exposure time: the quotient with up to five decimals, then the fraction:
// 1/125 gives ".008 (1/125)". Empty for anything but a Rational.
QString exposureTimeText(const TagValue &value);

// The first four bytes in decimal joined by points: 2, 2, 0, 0 gives "2.2.0.0".
QString dottedBytes(const QByteArray &bytes);

// A four-character version such as 0220: the first two characters, a point and
// the last two, read as a number and formatted with `pattern` ("0220" with
// "-#.##" gives "2.2", with "-0.00" gives "2.20").
QString versionText(const QString &text, const QString &pattern);
