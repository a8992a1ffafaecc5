#pragma once

#include "platform/FolderItem.h"
#include "sets/DictValue.h"

#include <QByteArray>
#include <QString>

// Dictionaries as XML documents: written as xmldict 1.1 (or, on request, as a
// property list 1.0), read back from either. Also the preferences file.
class XMLDictionary {
public:
    // Writes the document through a temporary file that replaces the target only
    // when complete; false when it cannot be written. The file carries no Mac codes.
    static bool SaveXML(const Dictionary &data, const FolderItem &file, bool asPropertyList);
    // The whole document text, DOCTYPE line included.
    static QByteArray ExportXMLString(const Dictionary &data, bool asPropertyList);

    // Reads a document into data, adding to what it holds. False, with data
    // untouched, when the file cannot be read, is not well-formed XML (a message
    // goes to the system log), or is of a newer version or another shape.
    static bool LoadXML(Dictionary &data, const FolderItem &file);
    static bool LoadXML(Dictionary &data, const QByteArray &text);

    // The preferences in "com.<maker>.<application>.prefs" in the Preferences folder.
    static DictionaryPtr PreferencesDataLoad(const QString &applicationName, const QString &makerName);
    static bool PreferencesDataSave(const Dictionary &data, const QString &applicationName, const QString &makerName);
    static QString preferencesFileName(const QString &applicationName, const QString &makerName);

    // Containers seen alike: a value holding neither a Dictionary nor a Collection is empty.
    static int StorageCount(const DictValue &container);
    static DictValue StorageKey(const DictValue &container, int index);     // Nil for a collection
    static DictValue StorageValue(const DictValue &container, int index);
    static DictValue StorageByKey(const DictValue &container, const QString &key);
    // Sets the value under key in a dictionary (a Nil key stores nothing); appends it to a collection.
    static void StoreValue(const DictValue &key, const DictValue &value, const DictValue &container);

    // Nesting deeper than this is refused as damage.
    static constexpr int kMaxDepth = 256;
    static constexpr qint64 kMaxFileSize = 512ll * 1024 * 1024;
};
