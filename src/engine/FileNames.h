#pragma once

#include <QString>

// Small file-system questions the engine asks about names.
namespace FileNames {

// Whether anything (a dangling link included) already has this name.
bool Taken(const QString &path);
// The path with links resolved, or the absolute path when it does not exist.
QString Canonical(const QString &path);
// Moves a file to a name that must still be free, across file systems too.
bool MoveNoReplace(const QString &from, const QString &to);

} // namespace FileNames
