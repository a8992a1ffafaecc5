#pragma once

#include "platform/FolderItem.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

class Dictionary;
class Collection;
using DictionaryPtr = std::shared_ptr<Dictionary>;
using CollectionPtr = std::shared_ptr<Collection>;

// A Currency value in its 64-bit integer form (ten-thousandths).
struct Currency {
    int64_t value = 0;
    bool operator==(const Currency &) const = default;
};

// Bytes that are data, not text (the "data" element of an XML dictionary).
struct MemoryBlock {
    QByteArray bytes;
    bool operator==(const MemoryBlock &) const = default;
};

// Text as bytes: UTF-8 normally, but a string may carry bytes of no encoding
// (style data), which the binary file keeps exactly.
struct ByteString {
    QByteArray bytes;
    bool operator==(const ByteString &) const = default;
};

// An object of a kind the dictionary files do not store (a picture, say). It is
// kept so that writers can show what they skip; it is written as "no value".
struct OtherObject {
    QString className;
    bool operator==(const OtherObject &) const = default;
};

// One typed value of a dictionary, a collection or a preferences file.
// Dictionaries and collections are held by reference, as the files' writers
// tell them apart by identity (a dictionary met twice is written once).
class DictValue {
public:
    enum class Kind {
        Nil, Integer, Int64, Single, Double, Currency, Date, String, Boolean, Color,
        Dictionary, Collection, MemoryBlock, FileReference, Object
    };

    DictValue() = default;
    DictValue(std::nullptr_t) {}
    DictValue(bool v) : m_v(v) {}
    DictValue(int v) : m_v(int32_t(v)) {}
    DictValue(long v) : m_v(int64_t(v)) {}
    DictValue(long long v) : m_v(int64_t(v)) {}
    DictValue(float v) : m_v(v) {}
    DictValue(double v) : m_v(v) {}
    DictValue(Currency v) : m_v(v) {}
    DictValue(const QDateTime &v) : m_v(v) {}
    DictValue(const QString &v) : m_v(ByteString{v.toUtf8()}) {}
    DictValue(const char *v) : m_v(ByteString{QByteArray(v)}) {}
    // A string of raw bytes, kept as they are.
    static DictValue fromBytes(const QByteArray &bytes) { DictValue v; v.m_v = ByteString{bytes}; return v; }
    DictValue(const QColor &v) : m_v(v) {}
    DictValue(DictionaryPtr v);
    DictValue(CollectionPtr v);
    DictValue(const MemoryBlock &v) : m_v(v) {}
    DictValue(const FolderItem &v) : m_v(v) {}
    DictValue(const OtherObject &v) : m_v(v) {}

    Kind kind() const { return Kind(m_v.index()); }
    bool isNil() const { return kind() == Kind::Nil; }

    // The framework's variant conversions: a number stored with another numeric
    // type still reads as the type asked for; text reads through its leading number.
    int32_t toInteger() const;
    int64_t toInt64() const;
    double toDouble() const;
    bool toBoolean() const;
    QString toString() const;
    // A string's own bytes; other kinds give their text form in UTF-8.
    QByteArray toBytes() const;
    QColor toColor() const;
    QDateTime toDate() const;   // invalid when the value is no date

    // The held object, or null for any other kind.
    DictionaryPtr dictionary() const;
    CollectionPtr collection() const;
    const MemoryBlock *memoryBlock() const { return std::get_if<MemoryBlock>(&m_v); }
    const FolderItem *fileReference() const { return std::get_if<FolderItem>(&m_v); }
    float singleValue() const { auto p = std::get_if<float>(&m_v); return p ? *p : 0.0f; }
    Currency currency() const { auto p = std::get_if<Currency>(&m_v); return p ? *p : Currency{}; }

    // Deep comparison: containers by their contents, not their identity.
    bool operator==(const DictValue &other) const;

private:
    std::variant<std::monostate, int32_t, int64_t, float, double, Currency, QDateTime, ByteString, bool,
                 QColor, DictionaryPtr, CollectionPtr, MemoryBlock, FolderItem, OtherObject>
        m_v;
};

// Text keys that compare without regard to letter case, kept in the order they
// were first set (the order the files are written in). A key keeps the letter
// case of its first assignment.
class Dictionary {
public:
    // Keys compare without regard to letter case, unless made to compare as a
    // case-sensitive file system compares names.
    enum class Keys { IgnoreCase, MatchCase };
    Dictionary() = default;
    explicit Dictionary(Keys keys) : m_keys(keys) {}
    static DictionaryPtr create(Keys keys = Keys::IgnoreCase) { return std::make_shared<Dictionary>(keys); }

    int Count() const { return int(m_entries.size()); }
    bool HasKey(const QString &key) const { return m_index.contains(indexKey(key)); }
    // The value under key, Nil when there is none.
    DictValue Value(const QString &key) const;
    DictValue Lookup(const QString &key, const DictValue &fallback) const;
    void setValue(const QString &key, const DictValue &value);
    void Remove(const QString &key);
    void Clear();

    // Entries by position, 0 .. Count() - 1.
    const QString &Key(int i) const { return m_entries[size_t(i)].first; }
    const DictValue &ValueAt(int i) const { return m_entries[size_t(i)].second; }

    bool operator==(const Dictionary &other) const;

private:
    QString indexKey(const QString &key) const { return m_keys == Keys::MatchCase ? key : key.toCaseFolded(); }

    Keys m_keys = Keys::IgnoreCase;
    std::vector<std::pair<QString, DictValue>> m_entries;
    QHash<QString, int> m_index;   // key (case-folded unless matched) -> position
};

// Values in order, without keys.
class Collection {
public:
    static CollectionPtr create() { return std::make_shared<Collection>(); }

    int Count() const { return int(m_items.size()); }
    // 0-based.
    const DictValue &Item(int i) const { return m_items[size_t(i)]; }
    void Add(const DictValue &value) { m_items.push_back(value); }
    const std::vector<DictValue> &items() const { return m_items; }

    bool operator==(const Collection &other) const { return m_items == other.m_items; }

private:
    std::vector<DictValue> m_items;
};

// The leading decimal number of a text ("12.5px" gives 12.5), 0 when it has none;
// leading blanks are skipped.
double textToNumber(QStringView text);
// The text form of a date in the dictionary files: "YYYY-MM-DD HH:MM:SS", local
// time, no zone. The reader also takes the ISO form with "T" and an optional "Z".
QString dateToText(const QDateTime &date);
QDateTime textToDate(const QString &text);
