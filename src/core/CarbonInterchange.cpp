#include "core/CarbonInterchange.h"

#include "platform/NamedFunctions.h"

#include <QByteArray>
#include <QTimeZone>
#include <cmath>
#include <cstring>

namespace {
const QString kCarbon = QStringLiteral("Carbon");

void lookUp(const char *function)
{
    NamedFunctions::require(kCarbon, QLatin1String(function));
}

// How each number type is read back.
enum class Reading { SignedInt, Float };
struct NumberReading {
    int type;
    Reading reading;
    int size;
};
constexpr NumberReading kNumberReadings[] = {
    {CoreFoundation::SInt8, Reading::SignedInt, 1},   {CoreFoundation::SInt16, Reading::SignedInt, 2},
    {CoreFoundation::SInt32, Reading::SignedInt, 4},  {CoreFoundation::SInt64, Reading::SignedInt, 8},
    {CoreFoundation::Float32, Reading::Float, 4},     {CoreFoundation::Float64, Reading::Float, 8},
    {CoreFoundation::Short, Reading::SignedInt, 2},   {CoreFoundation::Int, Reading::SignedInt, 4},
    {CoreFoundation::Long, Reading::SignedInt, 4},    {CoreFoundation::LongLong, Reading::SignedInt, 8},
    {CoreFoundation::Float, Reading::Float, 4},       {CoreFoundation::Double, Reading::Float, 8},
    {CoreFoundation::CFIndex, Reading::SignedInt, 8},
};

double readNumber(const QByteArray &buffer, int type)
{
    for (const NumberReading &r : kNumberReadings) {
        if (r.type != type || buffer.size() < r.size)
            continue;
        const char *p = buffer.constData();
        if (r.reading == Reading::Float) {
            if (r.size == 4) {
                float f;
                std::memcpy(&f, p, 4);
                return f;
            }
            double d;
            std::memcpy(&d, p, 8);
            return d;
        }
        switch (r.size) {
        case 1: return double(std::int8_t(p[0]));
        case 2: { std::int16_t v; std::memcpy(&v, p, 2); return v; }
        case 4: { std::int32_t v; std::memcpy(&v, p, 4); return v; }
        default: { std::int64_t v; std::memcpy(&v, p, 8); return double(v); }
        }
    }
    return 0;
}
} // namespace

QString CarbonInterchange::FwString(Ref ref, bool release)
{
    if (ref == 0)
        return QString();
    const long length = CoreFoundation::stringGetLength(ref);
    const long maxSize = CoreFoundation::stringGetMaximumSizeForEncoding(length, CoreFoundation::kStringEncodingUTF8);
    QByteArray buffer(maxSize + 1, '\0');
    QString text;
    if (CoreFoundation::stringGetCString(ref, buffer.data(), long(buffer.size()), CoreFoundation::kStringEncodingUTF8))
        text = QString::fromUtf8(buffer.constData());
    if (release)
        Release(ref);
    return text;
}

double CarbonInterchange::FwNumber(Ref ref, bool release)
{
    if (ref == 0)
        return 0;
    lookUp("CFGetTypeID");
    if (CoreFoundation::getTypeID(ref) != CoreFoundation::kNumber)
        return 0;
    const int type = CoreFoundation::numberGetType(ref);
    if (type == 0)
        return 0;
    QByteArray buffer(CoreFoundation::numberGetByteSize(ref), '\0');
    if (!CoreFoundation::numberGetValue(ref, type, buffer.data()))
        return 0;
    const double value = readNumber(buffer, type);
    if (release)
        Release(ref);
    return value;
}

bool CarbonInterchange::FwBoolean(Ref ref, bool release)
{
    lookUp("CFBooleanGetValue");
    const bool value = CoreFoundation::booleanGetValue(ref);
    if (release)
        Release(ref);
    return value;
}

QVariant CarbonInterchange::FwObject(Ref ref, bool release)
{
    if (ref == 0)
        return QVariant();
    switch (CoreFoundation::getTypeID(ref)) {
    case CoreFoundation::kNumber:
        return FwNumber(ref, release);
    case CoreFoundation::kString:
        return FwString(ref, release);
    case CoreFoundation::kBoolean:
        return FwBoolean(ref, release);
    case CoreFoundation::kArray: {
        QVariantList list;
        const long count = CFArrayCount(ref);
        for (long i = 0; i < count; ++i)
            list.append(CFArrayGetValue(ref, i, false, false));
        if (release)
            Release(ref);
        return list;
    }
    case CoreFoundation::kDictionary:
        return FwDictionary(ref, release);
    case CoreFoundation::kDate:
        return FwDate(ref, release);
    default:
        // Kinds without a conversion stay the caller's reference.
        return QVariant(qint32(ref));
    }
}

QVariant CarbonInterchange::FwDictionary(Ref ref, bool release)
{
    if (ref == 0)
        return QVariant();
    lookUp("CFDictionaryGetCount");
    const long count = CoreFoundation::dictionaryGetCount(ref);
    QList<Ref> keys(count), values(count);
    lookUp("CFDictionaryGetKeysAndValues");
    CoreFoundation::dictionaryGetKeysAndValues(ref, keys.data(), values.data());
    QVariantMap map;
    for (long i = 0; i < count; ++i) {
        Retain(keys[i]);
        Retain(values[i]);
        const QString key = FwObject(keys[i], true).toString();
        const QVariant value = FwObject(values[i], true);
        // Keys compare without regard to case; a later equal key replaces the value.
        QString stored = key;
        for (auto it = map.keyBegin(); it != map.keyEnd(); ++it)
            if (it->compare(key, Qt::CaseInsensitive) == 0) {
                stored = *it;
                break;
            }
        map.insert(stored, value);
    }
    if (release)
        Release(ref);
    return map;
}

QDateTime CarbonInterchange::FwDate(Ref &ref, bool release)
{
    if (ref == 0)
        return QDateTime();
    const double seconds = CoreFoundation::dateGetAbsoluteTime(ref);
    const QDateTime date = referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
    if (release)
        Release(ref);
    return date;
}

QVariant CarbonInterchange::CFArrayGetValue(Ref array, long index, bool raw, bool release)
{
    const Ref element = CoreFoundation::arrayGetValueAtIndex(array, index);
    if (raw)
        return QVariant(qint32(element));
    if (element == 0)
        return QVariant();
    return FwObject(element, release);
}

long CarbonInterchange::CFArrayCount(Ref array)
{
    return CoreFoundation::arrayGetCount(array);
}

void CarbonInterchange::Release(Ref &ref)
{
    if (ref != 0) {
        lookUp("CFRelease");
        CoreFoundation::release(ref);
    }
    ref = 0;
}

void CarbonInterchange::Retain(Ref ref)
{
    lookUp("CFRetain");
    CoreFoundation::retain(ref);
}

QDateTime CarbonInterchange::referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0), Qt::UTC);
}
