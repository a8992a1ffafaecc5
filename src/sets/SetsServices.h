#pragma once

#include "platform/FolderItem.h"

#include <QString>

// What the set files and dictionary files use of the application core, gathered
// in one place.
namespace SetsServices {

// The folder of the watermark-set files; none when it cannot be had (the core
// has then told the user and asked the application to quit).
FolderItem watermarkSetFolder();
// The user's Preferences folder, created when missing.
QString preferencesFolder();

// A file reference as text and back.
QString folderitemSave(const FolderItem &item);
FolderItem folderitemLoad(const QString &text);

double applicationVersion();
QString generateUniqueFileID();
// The account's full name, else its login name.
QString userName();

// Moves a file into the user's Trash; a name already there gets "-1", "-2", ...
bool moveToTrash(const FolderItem &item);

// A plain message box.
void alert(const QString &message);

// The four-character type and creator codes; a file system that refuses them is not an error.
struct MacCodes {
    QString type, creator;
};
MacCodes macCodes(const QString &path);
void setMacCodes(const QString &path, const MacCodes &codes);

} // namespace SetsServices
