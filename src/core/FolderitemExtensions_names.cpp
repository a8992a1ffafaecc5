#include "core/FolderitemExtensions.h"

#include "platform/NilObjectException.h"

namespace {
struct ErrorText {
    int code;
    const char *text;
};
constexpr ErrorText kErrorTexts[] = {
    {101, "the file is not found"},
    {102, "access is denied, please check your permissions"},
    {103, "out of memory"},
    {104, "file is already in use"},
    {105, "invalid name"},
};
} // namespace

void FolderitemExtensions::requireItem(const FolderItem &item, const char *where)
{
    if (item.isNull())
        throw NilObjectException(where);
}

QString FolderitemExtensions::FileExtension(const FolderItem &item)
{
    requireItem(item, "FolderitemExtensions.FileExtension");
    const QString name = item.name();
    const int point = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = point < 0 ? QString() : name.mid(point + 1);
    return ext.isEmpty() ? item.macType() : ext;
}

QString FolderitemExtensions::FileNameWithoutExtension(const FolderItem &item)
{
    requireItem(item, "FolderitemExtensions.FileNameWithoutExtension");
    const QString name = item.name();
    const int point = name.lastIndexOf(QLatin1Char('.'));
    return point < 0 || point == name.size() - 1 ? name : name.left(point);
}

void FolderitemExtensions::SetFileExtension(FolderItem &item, const QString &extension)
{
    requireItem(item, "FolderitemExtensions.FileExtension");
    if (FileExtension(item).compare(extension, Qt::CaseInsensitive) == 0)
        return;
    item.setName(FileNameWithoutExtension(item) + QLatin1Char('.') + extension);
}

QString FolderitemExtensions::UnixPath(const FolderItem &item)
{
    // Every mounted volume already lies in the one tree here; the absolute path
    // is the POSIX path, names unescaped.
    return item.isNull() ? QString() : item.absolutePath();
}

QString FolderitemExtensions::fixShellPath(const QString &path)
{
    QString plain = path;
    plain.remove(QLatin1Char('\\'));
    return plain;
}

QString FolderitemExtensions::ErrorAsString(const FolderItem &item)
{
    requireItem(item, "FolderitemExtensions.ErrorAsString");
    const int code = item.lastErrorCode();
    if (code == 0)
        return QString();
    if (code == FolderItem::DestDoesNotExist)
        return QStringLiteral("the destination does not exist: ") + item.shellPath();
    for (const ErrorText &e : kErrorTexts)
        if (e.code == code)
            return QLatin1String(e.text);
    return QStringLiteral("miscellaneous file system error: ") + QString::number(code);
}
