#include "metadata/tags/Rational.h"

#include "metadata/tags/NumberFormat.h"

#include <cmath>
#include <limits>

QString Rational::StringValue() const
{
    QString text = formatNumber(Value(), QStringLiteral("-#.##"));
    if (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

int32_t Rational::Operator_Convert() const
{
    const double v = Value();
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(std::trunc(v));
}
