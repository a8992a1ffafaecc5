#include "metadata/tags/TiffDataCoreClass.h"

#include <QStringDecoder>



namespace {
QString outOfBounds(const QString &key, int index, qsizetype size)
{
    return QStringLiteral("index %1 outside 1..%2 for key \"%3\"").arg(index).arg(size).arg(key);
}
} // namespace

QString TiffDataCoreClass::AsHex(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex().toUpper());
}

qsizetype TiffDataCoreClass::indexOf(const QString &key) const
{
    return m_index.value(CaseInsensitiveHash<int>::fold(key), -1);
}

TiffDataCoreClass::Entry &TiffDataCoreClass::entryFor(const QString &key)
{
    qsizetype i = indexOf(key);
    if (i < 0) {
        i = m_entries.size();
        m_entries.append(Entry{key, {}});
        m_index.insert(CaseInsensitiveHash<int>::fold(key), i);
    }
    return m_entries[i];
}

void TiffDataCoreClass::reindex()
{
    m_index.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_index.insert(CaseInsensitiveHash<int>::fold(m_entries[i].key), i);
}

void TiffDataCoreClass::AddData(const QString &key, int type, const TagValue &value)
{
    entryFor(key).values.append(value);
    if (!TagTypeCache)
        TagTypeCache.emplace();
    TagTypeCache->insert(key, type);
}

void TiffDataCoreClass::AddData(const QString &key, int type, const TagValueList &values)
{
    entryFor(key).values.append(values);
    if (!TagTypeCache)
        TagTypeCache.emplace();
    TagTypeCache->insert(key, type);
}

const TagValueList &TiffDataCoreClass::valuesOf(const QString &key) const
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        throw KeyNotFoundException(QStringLiteral("no key \"%1\"").arg(key).toStdString());
    return m_entries[i].values;
}

TagValue TiffDataCoreClass::Value(const QString &key, int index) const
{
    const TagValueList &values = valuesOf(key);
    if (index < 1 || index > values.size())
        throw OutOfBoundsException(outOfBounds(key, index, values.size()).toStdString());
    return values.at(index - 1);
}

void TiffDataCoreClass::setValue(const QString &key, int index, const TagValue &value)
{
    const qsizetype i = indexOf(key);
    if (i < 0) {
        entryFor(key).values.append(value);
        return;
    }
    TagValueList &values = m_entries[i].values;
    if (index < 1 || index > values.size())
        throw OutOfBoundsException(outOfBounds(key, index, values.size()).toStdString());
    values[index - 1] = value;
}

QString TiffDataCoreClass::Key(int position) const
{
    if (position < 0 || position >= m_entries.size())
        throw OutOfBoundsException(
            QStringLiteral("position %1 outside 0..%2").arg(position).arg(m_entries.size() - 1).toStdString());
    return m_entries.at(position).key;
}

TagValue TiffDataCoreClass::Lookup(const QString &key, const TagValue &defaultValue, int index) const
{
    // A tag that a file stored with no value (count 0) reads as absent.
    return ValueCount(key) > 0 ? Value(key, index) : defaultValue;
}

bool TiffDataCoreClass::hasKey(const QString &key) const
{
    return indexOf(key) >= 0;
}

void TiffDataCoreClass::ReadRawData(const QByteArray &data)
{
    m_rawData = data;
    m_hasRawData = true;
    Event_ProcessRawData(data);
}

QByteArray TiffDataCoreClass::asRawData()
{
    const QByteArray made = Event_GetDataAsRawData();
    if (made.isEmpty() && m_hasRawData)
        return m_rawData;
    return made;
}

int TiffDataCoreClass::ValueCount(const QString &key) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? 0 : int(m_entries.at(i).values.size());
}

void TiffDataCoreClass::Remove(const QString &key, int index)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        throw KeyNotFoundException(QStringLiteral("no key \"%1\"").arg(key).toStdString());
    TagValueList &values = m_entries[i].values;
    if (index < 1 || index > values.size())
        throw OutOfBoundsException(outOfBounds(key, index, values.size()).toStdString());
    values.removeAt(index - 1);
    if (values.isEmpty()) {
        m_entries.removeAt(i);
        reindex();
    }
}

TagValue TiffDataCoreClass::Get(const QString &key, int index) const
{
    return ValueCount(key) > 0 ? Value(key, index) : TagValue();
}

void TiffDataCoreClass::Set(const QString &key, const TagValue &value, int index)
{
    if (value.isNil())
        Remove(key, 1);
    else
        setValue(key, index, value);
}

// ---- names, types, value texts, dates

void TiffDataCoreClass::fillTagNameCache(std::span<const TagRow> rows)
{
    TagNameCache.emplace();
    for (const TagRow &row : rows)
        TagNameCache->insert(QLatin1String(row.key), QString::fromUtf8(row.name));
}

void TiffDataCoreClass::fillTagTypeCache(std::span<const TagRow> rows)
{
    TagTypeCache.emplace();
    for (const TagRow &row : rows)
        TagTypeCache->insert(QLatin1String(row.key), row.type);
}

QString TiffDataCoreClass::TagName(const QString &key)
{
    if (!TagNameCache)
        Event_CreateTagNameCache();
    QString name;
    if (TagNameCache && TagNameCache->contains(key))
        name = TagNameCache->value(key);
    if (name.isEmpty())
        name = Event_ReturnTagName(key);
    if (name.isEmpty())
        return QStringLiteral("unknown TagID: \"") + key + QLatin1Char('"');
    return name;
}

int TiffDataCoreClass::TagType(const QString &key)
{
    if (!TagTypeCache)
        Event_CreateTagTypeCache();
    if (TagTypeCache && TagTypeCache->contains(key))
        return TagTypeCache->value(key);
    return Event_ReturnTagType(key);
}

QString TiffDataCoreClass::StringValue(const QString &key, const TagValue &value)
{
    if (!hasKey(key))
        return QString();
    if (!value.isNil())
        return Event_handleStringValue(key, value);
    // Copy: a handler may change the store while the list is shown.
    const TagValueList values = valuesOf(key);
    return StringValue(key, values);
}

QString TiffDataCoreClass::StringValue(const QString &key, const TagValueList &values)
{
    if (!hasKey(key))
        return QString();
    if (values.size() == 1)
        return Event_handleStringValue(key, values.first());
    QString text = QStringLiteral("[");
    const qsizetype shown = qMin<qsizetype>(values.size(), 6);
    for (qsizetype i = 0; i < shown; ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += Event_handleStringValue(key, values.at(i));
    }
    if (values.size() > 6)
        text += QStringLiteral("...");
    text += QLatin1Char(']');
    return text;
}

QDateTime TiffDataCoreClass::stringToDate(const QString &text)
{
    auto piece = [&](int from, int length) { return int(TagValue(text.mid(from - 1, length)).toInt()); };
    int year = piece(1, 4);
    const int month = piece(6, 2), day = piece(9, 2);
    const int hour = piece(12, 2), minute = piece(15, 2), second = piece(18, 2);
    // Out-of-range parts roll over into the next unit, as a calendar date built
    // from parts does; year 0 becomes year 1.
    if (year < 1)
        year = 1;
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    QDateTime result(date, QTime(0, 0), Qt::LocalTime);
    return result.addSecs(qint64(hour) * 3600 + qint64(minute) * 60 + second);
}

// ---- typed tag properties

int32_t TiffDataCoreClass::tagInt(const QString &key) const
{
    return Lookup(key, 0, 1).toInt32();
}

double TiffDataCoreClass::tagDouble(const QString &key) const
{
    return Lookup(key, 0, 1).toDouble();
}

QString TiffDataCoreClass::tagText(const QString &key) const
{
    return Lookup(key, QString(), 1).toText();
}

QByteArray TiffDataCoreClass::tagBytes(const QString &key) const
{
    return Lookup(key, QByteArray(), 1).toBytes();
}

RationalRef TiffDataCoreClass::tagRational(const QString &key, bool freshDefault) const
{
    const TagValue v = Lookup(key, freshDefault ? TagValue(makeRational(0, 0, false)) : TagValue(), 1);
    if (v.isRational())
        return v.rational();
    if (v.isNil())
        return nullptr;
    throw TagTypeMismatch(QStringLiteral("value 1 of \"%1\" is not a rational").arg(key).toStdString());
}

QDateTime TiffDataCoreClass::tagDate(const QString &key) const
{
    if (ValueCount(key) == 0)
        return QDateTime();
    return stringToDate(Value(key, 1).toText());
}

void TiffDataCoreClass::putTag(const QString &key, const TagValue &value, bool empty, EmptyRule rule)
{
    if (empty && rule != EmptyRule::Store) {
        if (hasKey(key)) {
            Remove(key, 1);
            return;
        }
        if (rule == EmptyRule::RemoveOrIgnore)
            return;
    }
    setValue(key, 1, value);
}

QString TiffDataCoreClass::dateText(const QDateTime &date)
{
    const QDate d = date.date();
    const QTime t = date.time();
    return QString::asprintf("%04d:%02d:%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

QString TiffDataCoreClass::fromUtf16LE(const QByteArray &bytes)
{
    QStringDecoder decode(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decode(bytes);
}

QByteArray TiffDataCoreClass::toUtf16LE(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}
