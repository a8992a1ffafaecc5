#pragma once

// One line per typed tag property of a store class: a getter named after the
// property and a setter set<Name>, both over value 1 of a fixed key. The rule
// says what an empty value (0, the empty text, nil) does (TiffDataCoreClass::EmptyRule).
// Only for use inside classes derived from TiffDataCoreClass.

#define GLM_INT_PROPERTY(Name, Key, Rule)                                                                   \
    int32_t Name() const { return tagInt(QStringLiteral(Key)); }                                            \
    void set##Name(int32_t v) { putTag(QStringLiteral(Key), TagValue(v), v == 0, EmptyRule::Rule); }

#define GLM_DOUBLE_PROPERTY(Name, Key, Rule)                                                                \
    double Name() const { return tagDouble(QStringLiteral(Key)); }                                          \
    void set##Name(double v) { putTag(QStringLiteral(Key), TagValue(v), v == 0, EmptyRule::Rule); }

#define GLM_TEXT_PROPERTY(Name, Key, Rule)                                                                  \
    QString Name() const { return tagText(QStringLiteral(Key)); }                                           \
    void set##Name(const QString &v) { putTag(QStringLiteral(Key), TagValue(v), v.isEmpty(), EmptyRule::Rule); }

// Byte strings (BYTE and UNDEFINED tags): kept byte for byte.
#define GLM_BYTES_PROPERTY(Name, Key, Rule)                                                                 \
    QByteArray Name() const { return tagBytes(QStringLiteral(Key)); }                                       \
    void set##Name(const QByteArray &v) { putTag(QStringLiteral(Key), TagValue(v), v.isEmpty(), EmptyRule::Rule); }

// An absent tag reads as a fresh 0/0 Rational that is stored nowhere.
#define GLM_RATIONAL_PROPERTY(Name, Key, Rule)                                                              \
    RationalRef Name() const { return tagRational(QStringLiteral(Key)); }                                   \
    void set##Name(const RationalRef &v)                                                                    \
    {                                                                                                       \
        putTag(QStringLiteral(Key), v ? TagValue(v) : TagValue(), !v, EmptyRule::Rule);                     \
    }

// An absent tag reads as nullptr; nullptr removes value 1 of a present tag.
#define GLM_NULLABLE_RATIONAL_PROPERTY(Name, Key, Rule)                                                     \
    RationalRef Name() const { return tagRational(QStringLiteral(Key), false); }                            \
    void set##Name(const RationalRef &v)                                                                    \
    {                                                                                                       \
        putTag(QStringLiteral(Key), v ? TagValue(v) : TagValue(), !v, EmptyRule::RemoveOrIgnore);          \
    }

// Dates are stored as "YYYY:MM:DD HH:MM:SS"; an invalid date removes value 1
// of a present tag and does nothing to an absent one.
#define GLM_DATE_PROPERTY(Name, Key, Rule)                                                                  \
    QDateTime Name() const { return tagDate(QStringLiteral(Key)); }                                         \
    void set##Name(const QDateTime &v)                                                                      \
    {                                                                                                       \
        putTag(QStringLiteral(Key), v.isValid() ? TagValue(dateText(v)) : TagValue(), !v.isValid(),         \
               EmptyRule::RemoveOrIgnore);                                                                  \
    }

// Windows Explorer texts: stored as UTF-16 little-endian without terminator;
// raw bytes are stored unchanged.
#define GLM_WINDOWS_TEXT_PROPERTY(Name, Key, Rule)                                                          \
    QString Name() const { return fromUtf16LE(tagBytes(QStringLiteral(Key))); }                             \
    void set##Name(const QString &v) { set##Name(toUtf16LE(v)); }                                           \
    void set##Name(const QByteArray &v) { putTag(QStringLiteral(Key), TagValue(v), false, EmptyRule::Rule); }
