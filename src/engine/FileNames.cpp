#include "engine/FileNames.h"

#include "core/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace FileNames {

bool Taken(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString Canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool MoveNoReplace(const QString &from, const QString &to)
{
    if (Taken(to))
        return false;
    if (SafeFile::renameNoReplace(from, to))
        return true;
    // Another file system: copy (which never replaces), then drop the original.
    if (!QFile::copy(from, to))
        return false;
    if (!QFile::remove(from)) {
        QFile::remove(to);
        return false;
    }
    return true;
}

} // namespace FileNames
