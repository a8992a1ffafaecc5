#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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
    // Loads "Localizations/<language>.json" of the resources folder for the
    // first of the user's languages ("de-CH", then "de") that has one; returns
    // the file loaded, empty when none (the English texts stay).
    static QString loadForLanguages(const QString &resourcesFolder, const QStringList &languages);
    static void clear();
};
