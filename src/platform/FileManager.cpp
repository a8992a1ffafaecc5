#include "platform/FileManager.h"

#include "platform/UrlOpener.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

bool FileManager::reveal(const QString &absolutePath)
{
    const QUrl url = QUrl::fromLocalFile(absolutePath);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusInterface fileManager(QStringLiteral("org.freedesktop.FileManager1"),
                                   QStringLiteral("/org/freedesktop/FileManager1"),
                                   QStringLiteral("org.freedesktop.FileManager1"), bus);
        if (fileManager.isValid()) {
            const QDBusMessage reply =
                fileManager.call(QStringLiteral("ShowItems"), QStringList{url.toString()}, QString());
            if (reply.type() == QDBusMessage::ReplyMessage)
                return true;
        }
    }
    return UrlOpener::open(QUrl::fromLocalFile(QFileInfo(absolutePath).absolutePath()));
}

QString FileManager::kindText(const QString &absolutePath)
{
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(absolutePath);
    return type.isValid() ? type.comment() : QString();
}
