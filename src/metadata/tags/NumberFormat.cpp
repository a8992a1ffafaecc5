#include "metadata/tags/NumberFormat.h"

#include <QLocale>
#include <cmath>

namespace {
QChar g_separatorOverride;
}

QChar decimalSeparator()
{
    if (!g_separatorOverride.isNull())
        return g_separatorOverride;
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar('.') : point.at(0);
}

void setDecimalSeparatorForTesting(QChar separator)
{
    g_separatorOverride = separator;
}

QString formatNumber(double value, const QString &pattern)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const int minIntDigits = int(intPart.count(QLatin1Char('0')));
    const int minDecimals = int(fracPart.count(QLatin1Char('0')));
    const int maxDecimals = minDecimals + int(fracPart.count(QLatin1Char('#')));

    // Rounding through the fixed-point text avoids a second, differently
    // rounded computation of the digits.
    QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
    QString whole = digits, frac;
    if (maxDecimals > 0) {
        const qsizetype dot = digits.indexOf(QLatin1Char('.'));
        whole = digits.left(dot);
        frac = digits.mid(dot + 1);
        while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
    }
    if (whole == QLatin1String("0"))
        whole.clear();
    while (whole.size() < minIntDigits)
        whole.prepend(QLatin1Char('0'));

    const bool zero = whole.count(QLatin1Char('0')) == whole.size() && frac.count(QLatin1Char('0')) == frac.size();
    QString out;
    if (value < 0 && !zero)
        out += QLatin1Char('-');
    out += whole;
    if (point >= 0) {
        out += decimalSeparator();
        out += frac;
    }
    return out;
}
