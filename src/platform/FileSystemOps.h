#pragma once

#include <QString>

// Low-level file-system moves shared by the file reference and the safe writer.
class FileSystemOps {
public:
    // Renames `from` to `to` only when `to` does not exist; never replaces.
    // On failure returns false and leaves errno set.
    static bool renameNoReplace(const QString &from, const QString &to, QString *error = nullptr);
    // Moves across file systems too (copy, then remove the original), never replacing.
    static bool moveNoReplace(const QString &from, const QString &to, QString *error = nullptr);
};
