#pragma once

#include <QString>
#include <functional>

// What the set files and dictionary files need of the application core, in one
// place so the core's own services can stand behind it.
namespace SetsServices {

// The folder of the watermark-set files, created when missing.
QString watermarkSetFolder();
// The user's Preferences folder, created when missing.
QString preferencesFolder();

// A file reference as text (Base64 of the absolute path, lines of 76) and back.
QString folderitemSave(const QString &path);
QString folderitemLoad(const QString &text);   // "" when the text holds no path

// The running version as one number: 3.1.3 gives 3.13.
double applicationVersion();
// 36 characters: 16 random pairs of hexadecimal digits, grouped 8-4-4-8-8.
QString generateUniqueFileID();
// The account's full name, else its login name.
QString userName();

// Moves a file into the user's Trash; a name already there gets "-1", "-2", ...
bool moveToTrash(const QString &path, QString *error = nullptr);

// A plain message box. Tests replace the handler to see what would be shown.
void alert(const QString &message);
using AlertHandler = std::function<void(const QString &)>;
AlertHandler setAlertHandler(AlertHandler handler);   // returns the previous one

// The four-character type and creator codes kept in extended attributes; a file
// system that refuses them is not an error.
struct MacCodes {
    QString type, creator;
};
MacCodes macCodes(const QString &path);
void setMacCodes(const QString &path, const MacCodes &codes);

} // namespace SetsServices
