#include "metadata/exif/ExifTexts.h"

#include "metadata/tags/NumberFormat.h"

QString exposureTimeText(const TagValue &value)
{
    if (!value.isRational())
        return QString();
    const RationalRef r = value.rational();
    return formatNumber(r->Value(), QStringLiteral("-#.#####")) + QStringLiteral(" (")
           + TagValue(r->numerator).toText() + QLatin1Char('/') + TagValue(r->denominator).toText()
           + QLatin1Char(')');
}

QString versionText(const QString &text, const QString &pattern)
{
    const QString joined = text.left(2) + QLatin1Char('.') + text.right(2);
    return formatNumber(TagValue(joined).toDouble(), pattern);
}

QString dottedBytes(const QByteArray &bytes)
{
    QStringList parts;
    for (const char b : bytes.left(4))
        parts << QString::number(uint8_t(b));
    return parts.join(QLatin1Char('.'));
}
