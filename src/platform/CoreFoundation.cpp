#include "platform/CoreFoundation.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <QMutex>
#include <cstring>

namespace {
struct Number {
    int type;
    QByteArray bytes;
};
struct Object {
    int typeId = CoreFoundation::kNone;
    int count = 1;
    QString text;
    Number number;
    bool boolean = false;
    QList<CoreFoundation::Ref> elements;
    QList<QPair<CoreFoundation::Ref, CoreFoundation::Ref>> entries;
    double time = 0;
    QByteArray data;
};

struct NumberTypeRow {
    int type;
    int size;
};
constexpr NumberTypeRow kNumberTypes[] = {
    {CoreFoundation::SInt8, 1}, {CoreFoundation::SInt16, 2}, {CoreFoundation::SInt32, 4},
    {CoreFoundation::SInt64, 8}, {CoreFoundation::Float32, 4}, {CoreFoundation::Float64, 8},
    {CoreFoundation::Char, 1}, {CoreFoundation::Short, 2}, {CoreFoundation::Int, 4},
    {CoreFoundation::Long, 4}, {CoreFoundation::LongLong, 8}, {CoreFoundation::Float, 4},
    {CoreFoundation::Double, 8}, {CoreFoundation::CFIndex, 8},
};

QRecursiveMutex g_mutex;
QHash<CoreFoundation::Ref, Object> g_objects;
CoreFoundation::Ref g_next = 0x1000;

CoreFoundation::Ref add(Object object)
{
    QMutexLocker lock(&g_mutex);
    do {
        g_next = g_next == INT32_MAX ? 0x1000 : g_next + 1;
    } while (g_objects.contains(g_next));
    g_objects.insert(g_next, std::move(object));
    return g_next;
}

// Call with the mutex held.
const Object *find(CoreFoundation::Ref ref)
{
    auto it = g_objects.constFind(ref);
    return it == g_objects.constEnd() ? nullptr : &*it;
}
} // namespace

int CoreFoundation::numberTypeSize(int numberType)
{
    for (const NumberTypeRow &row : kNumberTypes)
        if (row.type == numberType)
            return row.size;
    return 0;
}

CoreFoundation::Ref CoreFoundation::createString(const QString &text)
{
    Object o;
    o.typeId = kString;
    o.text = text;
    return add(std::move(o));
}

CoreFoundation::Ref CoreFoundation::createNumber(int numberType, const void *value)
{
    const int size = numberTypeSize(numberType);
    if (size == 0)
        return 0;
    Object o;
    o.typeId = kNumber;
    o.number = {numberType, QByteArray(static_cast<const char *>(value), size)};
    return add(std::move(o));
}

CoreFoundation::Ref CoreFoundation::createBoolean(bool value)
{
    Object o;
    o.typeId = kBoolean;
    o.boolean = value;
    return add(std::move(o));
}

CoreFoundation::Ref CoreFoundation::createArray(const QList<Ref> &elements)
{
    QMutexLocker lock(&g_mutex);
    for (Ref e : elements)
        retain(e);
    Object o;
    o.typeId = kArray;
    o.elements = elements;
    return add(std::move(o));
}

CoreFoundation::Ref CoreFoundation::createDictionary(const QList<QPair<Ref, Ref>> &entries)
{
    QMutexLocker lock(&g_mutex);
    for (const auto &[k, v] : entries) {
        retain(k);
        retain(v);
    }
    Object o;
    o.typeId = kDictionary;
    o.entries = entries;
    return add(std::move(o));
}

CoreFoundation::Ref CoreFoundation::createDate(double absoluteTime)
{
    Object o;
    o.typeId = kDate;
    o.time = absoluteTime;
    return add(std::move(o));
}

CoreFoundation::Ref CoreFoundation::createData(const QByteArray &bytes)
{
    Object o;
    o.typeId = kData;
    o.data = bytes;
    return add(std::move(o));
}

int CoreFoundation::getTypeID(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    return o ? o->typeId : kNone;
}

void CoreFoundation::retain(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    auto it = g_objects.find(ref);
    if (it != g_objects.end())
        ++it->count;
}

void CoreFoundation::release(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    auto it = g_objects.find(ref);
    if (it == g_objects.end() || --it->count > 0)
        return;
    const Object dead = std::move(*it);
    g_objects.erase(it);
    for (Ref e : dead.elements)
        release(e);
    for (const auto &[k, v] : dead.entries) {
        release(k);
        release(v);
    }
}

int CoreFoundation::retainCount(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    return o ? o->count : 0;
}

long CoreFoundation::stringGetLength(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    return o && o->typeId == kString ? long(o->text.size()) : 0;
}

long CoreFoundation::stringGetMaximumSizeForEncoding(long length, std::uint32_t encoding)
{
    // A UTF-16 unit takes at most three bytes in UTF-8.
    return encoding == kStringEncodingUTF8 ? length * 3 : length;
}

bool CoreFoundation::stringGetCString(Ref ref, char *buffer, long bufferSize, std::uint32_t encoding)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    if (!o || o->typeId != kString || encoding != kStringEncodingUTF8 || !buffer || bufferSize <= 0)
        return false;
    const QByteArray utf8 = o->text.toUtf8();
    if (utf8.size() + 1 > bufferSize)
        return false;
    std::memcpy(buffer, utf8.constData(), size_t(utf8.size()));
    buffer[utf8.size()] = '\0';
    return true;
}

int CoreFoundation::numberGetType(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    return o && o->typeId == kNumber ? o->number.type : 0;
}

long CoreFoundation::numberGetByteSize(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    return o && o->typeId == kNumber ? long(o->number.bytes.size()) : 0;
}

bool CoreFoundation::numberGetValue(Ref ref, int numberType, void *buffer)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    // The stand-in stores each number as made; it gives it back only as that type.
    if (!o || o->typeId != kNumber || o->number.type != numberType || !buffer)
        return false;
    std::memcpy(buffer, o->number.bytes.constData(), size_t(o->number.bytes.size()));
    return true;
}

bool CoreFoundation::booleanGetValue(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    return o && o->typeId == kBoolean && o->boolean;
}

long CoreFoundation::arrayGetCount(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    return o && o->typeId == kArray ? long(o->elements.size()) : 0;
}

CoreFoundation::Ref CoreFoundation::arrayGetValueAtIndex(Ref ref, long index)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    if (!o || o->typeId != kArray || index < 0 || index >= o->elements.size())
        return 0;
    return o->elements[index];
}

long CoreFoundation::dictionaryGetCount(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    return o && o->typeId == kDictionary ? long(o->entries.size()) : 0;
}

void CoreFoundation::dictionaryGetKeysAndValues(Ref ref, Ref *keys, Ref *values)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    if (!o || o->typeId != kDictionary)
        return;
    for (qsizetype i = 0; i < o->entries.size(); ++i) {
        if (keys)
            keys[i] = o->entries[i].first;
        if (values)
            values[i] = o->entries[i].second;
    }
}

double CoreFoundation::dateGetAbsoluteTime(Ref ref)
{
    QMutexLocker lock(&g_mutex);
    const Object *o = find(ref);
    return o && o->typeId == kDate ? o->time : 0.0;
}

CoreFoundation::Ref CoreFoundation::createFromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::Bool:
        return CoreFoundation::createBoolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: {
        const qint64 n = value.toLongLong();
        return CoreFoundation::createNumber(CoreFoundation::SInt64, &n);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return CoreFoundation::createNumber(CoreFoundation::Float64, &d);
    }
    case QMetaType::QDateTime: {
        const QDateTime origin(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        return CoreFoundation::createDate(origin.msecsTo(value.toDateTime()) / 1000.0);
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QList<CoreFoundation::Ref> elements;
        for (const QVariant &v : value.toList())
            if (CoreFoundation::Ref r = createFromVariant(v))
                elements.append(r);
        const CoreFoundation::Ref array = CoreFoundation::createArray(elements);
        for (CoreFoundation::Ref r : elements)
            CoreFoundation::release(r);
        return array;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QList<QPair<CoreFoundation::Ref, CoreFoundation::Ref>> entries;
        for (auto it = map.begin(); it != map.end(); ++it)
            if (CoreFoundation::Ref v = createFromVariant(it.value()))
                entries.append({CoreFoundation::createString(it.key()), v});
        const CoreFoundation::Ref dict = CoreFoundation::createDictionary(entries);
        for (const auto &[k, v] : entries) {
            CoreFoundation::release(k);
            CoreFoundation::release(v);
        }
        return dict;
    }
    default:
        return CoreFoundation::createString(value.toString());
    }
}
