#pragma once

#include "sets/DictValue.h"
#include "sets/SetsServices.h"

#include <QByteArray>
#include <QString>

// The program's own compact dictionary file: the magic "bdictobv", then one
// entry "Root" holding the dictionary; each entry is the key's length and bytes,
// a type byte and the payload, little-endian throughout.
class BinaryDictionary {
public:
    // Writes data (null writes a "Root" of no value) through a temporary file that
    // replaces the target only when complete. A new file gets fileType's codes; a
    // replaced file keeps its own. Returns false with the reason in error; when no
    // error is asked for, the failure is shown as "Writing to Binary File failed".
    static bool SaveAsBinaryDictionary(const FolderItem &file, const DictionaryPtr &data,
                                       const SetsServices::MacCodes *fileType, QString *error = nullptr);
    // The stored dictionary, or null when the file cannot be read or holds none.
    static DictionaryPtr OpenAsBinaryDictionary(const FolderItem &file, QString *error = nullptr);

    // The complete bytes of a file holding data.
    static QByteArray BinaryStringFromDictionary(const DictionaryPtr &data);
    // The dictionary stored under "Root", or null. Damaged data (a count or length
    // past its end, nesting too deep, an unknown layout) gives null and a reason.
    static DictionaryPtr BinaryDictionaryFromString(const QByteArray &bytes, QString *error = nullptr);

    static constexpr char kMagic[] = "bdictobv";
    // Nesting deeper than this is taken as damage; real files nest two or three levels.
    static constexpr int kMaxDepth = 256;
    // Set files are a few kilobytes; anything this large is not one.
    static constexpr qint64 kMaxFileSize = 256ll * 1024 * 1024;
};
