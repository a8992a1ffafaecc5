#include "platform/Trash.h"

#include "platform/UserFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {
QByteArray trashInfo(const QString &originalPath)
{
    // The path is percent-encoded like a URL path; "/" stays.
    const QByteArray path = QUrl::toPercentEncoding(originalPath, "/");
    const QByteArray date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    return "[Trash Info]\nPath=" + path + "\nDeletionDate=" + date + "\n";
}
} // namespace

FolderItem Trash::filesFolder()
{
    return FolderItem(UserFolders::trash() + QLatin1String("/files"));
}

FolderItem Trash::infoFolder()
{
    return FolderItem(UserFolders::trash() + QLatin1String("/info"));
}

bool Trash::nameTaken(const QString &name)
{
    return filesFolder().child(name).exists() || infoFolder().child(name + QLatin1String(".trashinfo")).exists();
}

bool Trash::moveIn(FolderItem &item, const QString &name)
{
    if (!item.exists()) {
        item.setLastErrorCode(FolderItem::FileNotFound);
        return false;
    }
    const FolderItem target = filesFolder().child(name);
    const FolderItem record = infoFolder().child(name + QLatin1String(".trashinfo"));
    if (target.isNull() || record.isNull()) {
        item.setLastErrorCode(FolderItem::InvalidName);
        return false;
    }
    if (!QDir().mkpath(filesFolder().absolutePath()) || !QDir().mkpath(infoFolder().absolutePath())) {
        item.setLastErrorCode(FolderItem::AccessDenied);
        return false;
    }
    QFile info(record.absolutePath());
    if (!info.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        item.setLastErrorCode(info.exists() ? FolderItem::AlreadyExists : FolderItem::AccessDenied);
        return false;
    }
    const QString original = item.absolutePath();
    const bool written = info.write(trashInfo(original)) >= 0 && info.flush();
    info.close();
    if (!written || !item.moveTo(target)) {
        const int code = written ? item.lastErrorCode() : FolderItem::IOError;
        QFile::remove(record.absolutePath());
        item.setLastErrorCode(code);
        return false;
    }
    return true;
}
