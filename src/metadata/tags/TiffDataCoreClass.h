#pragma once

#include "metadata/tags/MetaDataOwner.h"
#include "metadata/tags/TagTable.h"
#include "metadata/tags/TagValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// The two errors of the store. Both leave the store unchanged.
class TagStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class KeyNotFoundException : public TagStoreError {
public:
    using TagStoreError::TagStoreError;
};
class OutOfBoundsException : public TagStoreError {
public:
    using TagStoreError::TagStoreError;
};
// A typed tag property met a value of another kind (a Rational property over a
// tag that a file stored as SHORT, say).
class TagTypeMismatch : public TagStoreError {
public:
    using TagStoreError::TagStoreError;
};

// A dictionary keyed by text that compares without regard to letter case.
template <typename T>
class CaseInsensitiveHash {
public:
    bool contains(const QString &key) const { return m_map.contains(fold(key)); }
    T value(const QString &key, const T &fallback = T()) const { return m_map.value(fold(key), fallback); }
    void insert(const QString &key, const T &v) { m_map.insert(fold(key), v); }
    qsizetype size() const { return m_map.size(); }
    static QString fold(const QString &key) { return key.toCaseFolded(); }

private:
    QHash<QString, T> m_map;
};

// The tag store: the values of one metadata block under text keys, each key with
// an ordered, 1-based list of values (TagValue) and, once known, a TIFF type code
// (1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 6 SBYTE, 7 UNDEFINED, 8 SSHORT,
// 9 SLONG, 10 SRATIONAL, 11 FLOAT, 12 DOUBLE; 0 for none).
//
// Keys compare without regard to letter case and keep the spelling they were
// first given; they enumerate in insertion order. Subclasses supply names, types
// and value texts through the Event_ hooks. A subclass that fills TagTypeCache
// from Event_CreateTagTypeCache calls TagType(QString()) in its own constructor,
// before any AddData, since a base constructor cannot reach the override.
//
// Errors: Value and Remove on an absent key throw KeyNotFoundException; an index
// outside 1..ValueCount or a position outside 0..Count()-1 throws
// OutOfBoundsException. Lookup, Get, ValueCount and StringValue ask hasKey first;
// Lookup and Get treat a key without values as absent.
class TiffDataCoreClass {
public:
    TiffDataCoreClass() = default;
    virtual ~TiffDataCoreClass() = default;
    TiffDataCoreClass(const TiffDataCoreClass &) = delete;
    TiffDataCoreClass &operator=(const TiffDataCoreClass &) = delete;

    // Upper-case hexadecimal, two digits per byte, no separators.
    static QString AsHex(const QByteArray &data);

    // Appends one value, recording type as the key's type code.
    void AddData(const QString &key, int type, const TagValue &value);
    // Appends every value of the list in order; an empty list still creates the key.
    void AddData(const QString &key, int type, const TagValueList &values);

    TagValue Value(const QString &key, int index) const;
    // Replaces value `index` in place; an absent key is created with this one
    // value (index unused). Records no type.
    void setValue(const QString &key, int index, const TagValue &value);
    // The key at position 0..Count()-1, as first spelled.
    QString Key(int position) const;
    int Count() const { return int(m_entries.size()); }
    TagValue Lookup(const QString &key, const TagValue &defaultValue, int index = 1) const;
    bool hasKey(const QString &key) const;

    // Display text of `value` as a value of `key`; with a nil value, of the key's
    // whole list ("[a, b, ...]" for other than one value, at most six shown).
    QString StringValue(const QString &key, const TagValue &value = TagValue());
    QString StringValue(const QString &key, const TagValueList &values);
    // The display name; never empty (a fallback names the key).
    QString TagName(const QString &key);
    // The type code recorded or known for the key; 0 when nothing knows it.
    int TagType(const QString &key);

    void ReadRawData(const QByteArray &data);
    QByteArray asRawData();
    const QByteArray &myRawData() const { return m_rawData; }
    bool hasRawData() const { return m_hasRawData; }

    int ValueCount(const QString &key) const;
    // Removes value `index`; the key leaves when its list becomes empty. The
    // recorded type stays.
    void Remove(const QString &key, int index);

    // The owning reader, for stores that call back into it (ICC, IPTC).
    MetaDataOwner *parent = nullptr;

protected:
    TagValue Get(const QString &key, int index) const;
    // A nil value removes value 1 whatever the index (throwing on an absent key);
    // anything else, empty texts and 0 included, is assigned at `index`.
    void Set(const QString &key, const TagValue &value, int index);
    // Year, month, day, hour, minute, second at fixed character positions
    // (1-4, 6-7, 9-10, 12-13, 15-16, 18-19), local time. Never invalid for a
    // well-formed text; out-of-range parts are clamped to a valid date.
    static QDateTime stringToDate(const QString &text);

    // Hooks; each defaults to doing nothing and answering the empty value.
    virtual QString Event_handleStringValue(const QString &key, const TagValue &value) { return QString(); }
    virtual void Event_CreateTagNameCache() {}
    virtual void Event_CreateTagTypeCache() {}
    virtual void Event_ProcessRawData(const QByteArray &data) {}
    virtual QByteArray Event_GetDataAsRawData() { return QByteArray(); }
    virtual QString Event_ReturnTagName(const QString &key) { return QString(); }
    virtual int Event_ReturnTagType(const QString &key) { return 0; }

    // Values of one key, for subclasses that walk or serialise their store.
    const TagValueList &valuesOf(const QString &key) const;

    // Typed tag properties: each reads and writes value 1 of one key.
    // Readers give the kind's default for an absent tag (0, empty, a fresh 0/0
    // Rational, an invalid date).
    int32_t tagInt(const QString &key) const;
    double tagDouble(const QString &key) const;
    QString tagText(const QString &key) const;
    QByteArray tagBytes(const QString &key) const;
    // The stored Rational itself; nullptr when value 1 is nil; throws
    // TagTypeMismatch for a value of another kind.
    RationalRef tagRational(const QString &key, bool freshDefault = true) const;
    QDateTime tagDate(const QString &key) const;
    // What a setter does with an empty value (0, empty text, nil).
    enum class EmptyRule {
        RemoveOrIgnore, // remove value 1 of a present tag; store nothing on an absent one
        RemoveOrStore,  // remove value 1 of a present tag; store the empty value on an absent one
        Store,          // the empty value is stored like any other
    };
    void putTag(const QString &key, const TagValue &value, bool empty, EmptyRule rule);
    // Windows Explorer texts are UTF-16 little-endian, as files store them.
    static QString fromUtf16LE(const QByteArray &bytes);
    static QByteArray toUtf16LE(const QString &text);
    // A date as the 19-character "YYYY:MM:DD HH:MM:SS" form of TIFF and EXIF.
    static QString dateText(const QDateTime &date);

    // For the cache events: a new cache filled from a constant table.
    void fillTagNameCache(std::span<const TagRow> rows);
    void fillTagTypeCache(std::span<const TagRow> rows);

    std::optional<CaseInsensitiveHash<QString>> TagNameCache;
    std::optional<CaseInsensitiveHash<int>> TagTypeCache;

private:
    struct Entry {
        QString key;
        TagValueList values;
    };
    qsizetype indexOf(const QString &key) const;
    Entry &entryFor(const QString &key);
    void reindex();

    QList<Entry> m_entries;                 // insertion order
    QHash<QString, qsizetype> m_index;      // folded key -> position in m_entries
    QByteArray m_rawData;
    bool m_hasRawData = false;
};
