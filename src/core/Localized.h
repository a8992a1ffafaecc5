#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// Localisable constant texts: looked up on every use by "Class.Constant", the
// English text as the default. The table may be empty.
QString Localized(const char *key, const QString &english);

// Replaces each placeholder ("<applicationName>") by its value, ignoring letter
// case, in the order given.
QString FillPlaceholders(QString text, const QList<QPair<QString, QString>> &placeholders);

// The translation table for the user's language. Readable from any thread.
class LocalizedTable {
public:
    static void install(const QHash<QString, QString> &table);
    // A JSON object of key → text; returns false (table unchanged) when unreadable.
    static bool loadJson(const QString &path);
    static void clear();
};
