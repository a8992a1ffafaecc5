#pragma once

#include <QString>
#include <span>

// Rows of the constant tag tables. Names and texts are UTF-8 literals; keys are
// ASCII and match without regard to letter case, on the whole text.
struct TagRow {
    const char *key;
    const char *name;
    int type; // TIFF type code; 0 where the block gives the tag no type
};

struct ValueTextRow {
    const char *key;
    int value;
    const char *text;
};

inline bool sameKey(const QString &key, const char *rowKey)
{
    return key.compare(QLatin1String(rowKey), Qt::CaseInsensitive) == 0;
}

inline const TagRow *findTagRow(std::span<const TagRow> rows, const QString &key)
{
    for (const TagRow &row : rows)
        if (sameKey(key, row.key))
            return &row;
    return nullptr;
}

// Whether any row belongs to the key; the text of the row for (key, value), or nullptr.
inline bool hasValueRows(std::span<const ValueTextRow> rows, const QString &key)
{
    for (const ValueTextRow &row : rows)
        if (sameKey(key, row.key))
            return true;
    return false;
}

inline const char *findValueText(std::span<const ValueTextRow> rows, const QString &key, int value)
{
    for (const ValueTextRow &row : rows)
        if (row.value == value && sameKey(key, row.key))
            return row.text;
    return nullptr;
}
