#include "sets/DictValue.h"

#include <QTimeZone>
#include <cmath>
#include <limits>

DictValue::DictValue(DictionaryPtr v)
{
    if (v) m_v = std::move(v);
}

DictValue::DictValue(CollectionPtr v)
{
    if (v) m_v = std::move(v);
}

namespace {

int32_t truncateToInt32(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(d);
}

int64_t truncateToInt64(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

} // namespace

double textToNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) ++i;
    qsizetype digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) { ++i; ++digits; }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) { ++i; ++digits; }
    }
    if (digits == 0) return 0.0;
    qsizetype end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'-' || text[j] == u'+')) ++j;
        qsizetype expDigits = 0;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) { ++j; ++expDigits; }
        if (expDigits) end = j;
    }
    bool ok = false;
    const double v = text.mid(start, end - start).toString().toDouble(&ok);
    return ok ? v : 0.0;
}

QString dateToText(const QDateTime &date)
{
    if (!date.isValid()) return QString();
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime textToDate(const QString &text)
{
    const QString t = text.trimmed();
    QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toLocalTime() : QDateTime();
}

int32_t DictValue::toInteger() const
{
    switch (kind()) {
    case Kind::Integer: return std::get<int32_t>(m_v);
    case Kind::Int64: return int32_t(uint32_t(uint64_t(std::get<int64_t>(m_v))));
    case Kind::Boolean: return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Color: return int32_t(std::get<QColor>(m_v).rgb() & 0xFFFFFF);
    case Kind::Currency: return truncateToInt32(double(std::get<Currency>(m_v).value) / 10000.0);
    default: return truncateToInt32(toDouble());
    }
}

int64_t DictValue::toInt64() const
{
    switch (kind()) {
    case Kind::Int64: return std::get<int64_t>(m_v);
    case Kind::Integer: return std::get<int32_t>(m_v);
    case Kind::Boolean: return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Color: return int64_t(std::get<QColor>(m_v).rgb() & 0xFFFFFF);
    default: return truncateToInt64(toDouble());
    }
}

double DictValue::toDouble() const
{
    switch (kind()) {
    case Kind::Integer: return std::get<int32_t>(m_v);
    case Kind::Int64: return double(std::get<int64_t>(m_v));
    case Kind::Single: return std::get<float>(m_v);
    case Kind::Double: return std::get<double>(m_v);
    case Kind::Currency: return double(std::get<Currency>(m_v).value) / 10000.0;
    case Kind::Boolean: return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Kind::String: return textToNumber(toString());
    case Kind::Color: return double(std::get<QColor>(m_v).rgb() & 0xFFFFFF);
    default: return 0.0;
    }
}

bool DictValue::toBoolean() const
{
    switch (kind()) {
    case Kind::Boolean: return std::get<bool>(m_v);
    case Kind::String: return toString().trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
    case Kind::Integer: case Kind::Int64: case Kind::Single: case Kind::Double: case Kind::Currency:
        return toDouble() != 0.0;
    default: return false;
    }
}

QString DictValue::toString() const
{
    switch (kind()) {
    case Kind::String: return QString::fromUtf8(std::get<ByteString>(m_v).bytes);
    case Kind::Integer: return QString::number(std::get<int32_t>(m_v));
    case Kind::Int64: return QString::number(std::get<int64_t>(m_v));
    case Kind::Single: return QString::number(double(std::get<float>(m_v)), 'g', 7);
    case Kind::Double: return QString::number(std::get<double>(m_v), 'g', 15);
    case Kind::Currency: return QString::number(toDouble(), 'f', 4);
    case Kind::Boolean: return std::get<bool>(m_v) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Date: return dateToText(std::get<QDateTime>(m_v));
    case Kind::Color:
        return QStringLiteral("&h00") + QString::number(std::get<QColor>(m_v).rgb() & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0');
    case Kind::FileReference: return std::get<FolderItem>(m_v).absolutePath();
    case Kind::MemoryBlock: return QString::fromUtf8(std::get<MemoryBlock>(m_v).bytes);
    default: return QString();
    }
}

QByteArray DictValue::toBytes() const
{
    if (auto s = std::get_if<ByteString>(&m_v)) return s->bytes;
    return toString().toUtf8();
}

QColor DictValue::toColor() const
{
    if (auto c = std::get_if<QColor>(&m_v)) return *c;
    return QColor::fromRgb(QRgb(uint32_t(toInt64()) & 0xFFFFFF));
}

QDateTime DictValue::toDate() const
{
    if (auto d = std::get_if<QDateTime>(&m_v)) return *d;
    if (kind() == Kind::String) return textToDate(toString());
    return QDateTime();
}

DictionaryPtr DictValue::dictionary() const
{
    auto p = std::get_if<DictionaryPtr>(&m_v);
    return p ? *p : nullptr;
}

CollectionPtr DictValue::collection() const
{
    auto p = std::get_if<CollectionPtr>(&m_v);
    return p ? *p : nullptr;
}

bool DictValue::operator==(const DictValue &other) const
{
    if (m_v.index() != other.m_v.index()) return false;
    switch (kind()) {
    case Kind::Dictionary: {
        auto a = dictionary(), b = other.dictionary();
        return a == b || *a == *b;
    }
    case Kind::Collection: {
        auto a = collection(), b = other.collection();
        return a == b || *a == *b;
    }
    case Kind::Color:
        return (std::get<QColor>(m_v).rgb() & 0xFFFFFF) == (std::get<QColor>(other.m_v).rgb() & 0xFFFFFF);
    default:
        return m_v == other.m_v;
    }
}

DictValue Dictionary::Value(const QString &key) const
{
    auto it = m_index.constFind(indexKey(key));
    return it == m_index.cend() ? DictValue() : m_entries[size_t(*it)].second;
}

DictValue Dictionary::Lookup(const QString &key, const DictValue &fallback) const
{
    auto it = m_index.constFind(indexKey(key));
    return it == m_index.cend() ? fallback : m_entries[size_t(*it)].second;
}

void Dictionary::setValue(const QString &key, const DictValue &value)
{
    const QString folded = indexKey(key);
    auto it = m_index.constFind(folded);
    if (it != m_index.cend()) {
        m_entries[size_t(*it)].second = value;
        return;
    }
    m_index.insert(folded, int(m_entries.size()));
    m_entries.emplace_back(key, value);
}

void Dictionary::Remove(const QString &key)
{
    auto it = m_index.find(indexKey(key));
    if (it == m_index.end()) return;
    const int at = *it;
    m_entries.erase(m_entries.begin() + at);
    m_index.erase(it);
    for (auto &i : m_index)
        if (i > at) --i;
}

void Dictionary::Clear()
{
    m_entries.clear();
    m_index.clear();
}

bool Dictionary::operator==(const Dictionary &other) const
{
    if (Count() != other.Count()) return false;
    for (const auto &[key, value] : m_entries) {
        if (!other.HasKey(key) || !(other.Value(key) == value)) return false;
    }
    return true;
}
