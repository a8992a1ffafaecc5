#include "core/ApplicationIcon.h"

#include "core/PartsOfQRX.h"

#include <QCoreApplication>
#include <QDir>

QIcon ApplicationIcon::icon()
{
    // Without an application object the Resources folder is not known; the
    // icon is not worth the fatal path that would take.
    if (!QCoreApplication::instance())
        return QIcon();
    return fromFolder(PartsOfQRX::ResourcesFolder().child(QStringLiteral("icons")).absolutePath());
}

QIcon ApplicationIcon::fromFolder(const QString &folder)
{
    QIcon icon;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("Glimmerlay-*.png")}, QDir::Files, QDir::Name))
        icon.addFile(dir.filePath(name));
    return icon;
}
