#include "metadata/tags/TagValue.h"

#include <cmath>

namespace {

// The leading number of a text, as a scripting Val() reads it: blanks, then an
// optional sign, digits, an optional point and digits, an optional exponent.
double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) { ++i; digits = true; }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) { ++i; digits = true; }
    }
    if (!digits)
        return 0;
    qsizetype end = i;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        if (j < n && text.at(j).isDigit()) {
            while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
                ++j;
            end = j;
        }
    }
    return text.mid(start, end - start).toDouble();
}

int64_t clampToInt(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2e18)
        return INT64_MAX;
    if (d <= -9.2e18)
        return INT64_MIN;
    return int64_t(d);
}

} // namespace

int64_t TagValue::toInt() const
{
    switch (kind()) {
    case Kind::Nil: return 0;
    case Kind::Unsigned: return int64_t(std::get<uint64_t>(m_v));
    case Kind::Signed: return std::get<int64_t>(m_v);
    case Kind::Double: return clampToInt(std::get<double>(m_v));
    case Kind::Text: return clampToInt(leadingNumber(std::get<QString>(m_v)));
    case Kind::Bytes: return clampToInt(leadingNumber(QString::fromLatin1(std::get<QByteArray>(m_v))));
    case Kind::Rational: return isRational() ? clampToInt(rational()->Value()) : 0;
    }
    return 0;
}

double TagValue::toDouble() const
{
    switch (kind()) {
    case Kind::Nil: return 0;
    case Kind::Unsigned: return double(std::get<uint64_t>(m_v));
    case Kind::Signed: return double(std::get<int64_t>(m_v));
    case Kind::Double: return std::get<double>(m_v);
    case Kind::Text: return leadingNumber(std::get<QString>(m_v));
    case Kind::Bytes: return leadingNumber(QString::fromLatin1(std::get<QByteArray>(m_v)));
    case Kind::Rational: return isRational() ? rational()->Value() : 0;
    }
    return 0;
}

QString TagValue::toText() const
{
    switch (kind()) {
    case Kind::Nil: return QString();
    case Kind::Unsigned: return QString::number(std::get<uint64_t>(m_v));
    case Kind::Signed: return QString::number(std::get<int64_t>(m_v));
    case Kind::Double: {
        const double d = std::get<double>(m_v);
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(int64_t(d));
        return QString::number(d, 'g', 15);
    }
    case Kind::Text: return std::get<QString>(m_v);
    case Kind::Bytes: return QString::fromLatin1(std::get<QByteArray>(m_v));
    case Kind::Rational: return isRational() ? rational()->StringValue() : QString();
    }
    return QString();
}

QByteArray TagValue::toBytes() const
{
    if (isBytes())
        return std::get<QByteArray>(m_v);
    return toText().toUtf8();
}

bool TagValue::operator==(const TagValue &other) const
{
    if (isNumber() && other.isNumber()) {
        if (isInteger() && other.isInteger()) {
            if (kind() == other.kind())
                return m_v == other.m_v;
            const int64_t a = toInt(), b = other.toInt();
            // An unsigned value above INT64_MAX is never equal to a signed one.
            if ((kind() == Kind::Unsigned && std::get<uint64_t>(m_v) > uint64_t(INT64_MAX))
                || (other.kind() == Kind::Unsigned && std::get<uint64_t>(other.m_v) > uint64_t(INT64_MAX)))
                return false;
            return a == b;
        }
        return toDouble() == other.toDouble();
    }
    return m_v == other.m_v;
}
