#pragma once

#include "metadata/tags/Rational.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <concepts>
#include <cstdint>
#include <variant>

// One value of a tag store's value list. A small variant:
//   Nil       no value (a default, or nil handed to AddData)
//   Unsigned  SHORT, LONG and FLOAT elements (FLOAT as its 32 bits unchanged)
//   Signed    SSHORT and SLONG elements
//   Double    computed numbers
//   Text      ASCII fields and other texts (QString)
//   Bytes     BYTE, SBYTE and UNDEFINED fields, ICC tag data, thumbnails: raw bytes
//   Rational  RATIONAL and SRATIONAL elements, held by reference
//
// The conversions follow what a scripting variant does: toInt/toDouble read the
// leading number of a text, toText writes numbers in decimal and bytes as Latin-1.
class TagValue {
public:
    enum class Kind { Nil, Unsigned, Signed, Double, Text, Bytes, Rational };

    TagValue() = default;
    TagValue(std::nullptr_t) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    TagValue(T v)
    {
        if constexpr (std::is_signed_v<T>)
            m_v = int64_t(v);
        else
            m_v = uint64_t(v);
    }
    TagValue(double v) : m_v(v) {}
    TagValue(const QString &v) : m_v(v) {}
    TagValue(const char *latin1) : m_v(QString::fromLatin1(latin1)) {}
    TagValue(const QByteArray &v) : m_v(v) {}
    TagValue(RationalRef v) : m_v(std::move(v)) {}

    Kind kind() const { return Kind(m_v.index()); }
    bool isNil() const { return kind() == Kind::Nil; }
    bool isText() const { return kind() == Kind::Text; }
    bool isBytes() const { return kind() == Kind::Bytes; }
    bool isRational() const { return kind() == Kind::Rational && std::get<RationalRef>(m_v); }
    bool isInteger() const { return kind() == Kind::Unsigned || kind() == Kind::Signed; }
    bool isNumber() const { return isInteger() || kind() == Kind::Double; }
    // Text or bytes: a String in the sense of the value texts.
    bool isString() const { return isText() || isBytes(); }

    int64_t toInt() const;
    // As a 32-bit signed number, wrapping: a LONG of 4294967295 gives -1.
    int32_t toInt32() const { return int32_t(uint32_t(uint64_t(toInt()))); }
    double toDouble() const;
    QString toText() const;
    // Bytes as they are; a text as UTF-8; a number as its decimal digits.
    QByteArray toBytes() const;
    RationalRef rational() const { return isRational() ? std::get<RationalRef>(m_v) : RationalRef(); }

    // Equal kinds compare their contents (Rationals by identity); numbers
    // compare by value across kinds.
    bool operator==(const TagValue &other) const;

private:
    std::variant<std::monostate, uint64_t, int64_t, double, QString, QByteArray, RationalRef> m_v;
};

using TagValueList = QList<TagValue>;
