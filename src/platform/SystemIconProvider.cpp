#include "platform/SystemIconProvider.h"

#include "platform/Volumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <atomic>

namespace {
std::atomic<SystemIconProvider *> g_provider{nullptr};

// Icon type codes and the theme names that stand for them, best first.
struct TypeIcon {
    const char *type;
    const char *names[3];
};
constexpr TypeIcon kTypeIcons[] = {
    {"APPL", {"application-x-executable", "application-x-generic", nullptr}},
    {"stop", {"dialog-error", nullptr, nullptr}},
    {"ques", {"dialog-question", "help-about", nullptr}},
    {"caut", {"dialog-warning", nullptr, nullptr}},
    {"note", {"dialog-information", nullptr, nullptr}},
    {"capl", {"start-here", "computer", nullptr}},
    {"unfs", {"unknown", "image-missing", nullptr}},
    {"ofld", {"folder-open", "folder", nullptr}},
    {"fldr", {"folder", nullptr, nullptr}},
    {"idsk", {"folder-remote", "network-server", nullptr}},
};

// Special folders and the theme names that stand for them.
struct PlaceIcon {
    QStandardPaths::StandardLocation location;
    const char *name;
};
constexpr PlaceIcon kPlaceIcons[] = {
    {QStandardPaths::DesktopLocation, "user-desktop"},
    {QStandardPaths::DocumentsLocation, "folder-documents"},
    {QStandardPaths::PicturesLocation, "folder-pictures"},
    {QStandardPaths::MusicLocation, "folder-music"},
    {QStandardPaths::MoviesLocation, "folder-videos"},
    {QStandardPaths::DownloadLocation, "folder-download"},
    {QStandardPaths::HomeLocation, "user-home"},
};

QIcon firstOf(const QStringList &names)
{
    for (const QString &name : names) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return QIcon();
}

SystemIconProvider &fallback()
{
    static SystemIconProvider theme;
    return theme;
}
} // namespace

QStringList SystemIconProvider::themeNamesForType(const QString &type)
{
    QStringList names;
    for (const TypeIcon &t : kTypeIcons)
        if (type == QLatin1String(t.type))
            for (const char *n : t.names)
                if (n)
                    names << QLatin1String(n);
    return names;
}

QIcon SystemIconProvider::applicationIcon()
{
    const QIcon window = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::windowIcon() : QIcon();
    return window.isNull() ? firstOf(themeNamesForType(QStringLiteral("APPL"))) : window;
}

QIcon SystemIconProvider::codeIcon(const QString &, const QString &type)
{
    return firstOf(themeNamesForType(type));
}

QIcon SystemIconProvider::mimeTypeIcon(const QString &mimeType)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (!type.isValid())
        return QIcon();
    return firstOf({type.iconName(), type.genericIconName()});
}

QIcon SystemIconProvider::extensionIcon(const QString &extension)
{
    if (extension.isEmpty())
        return QIcon();
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
    return types.isEmpty() ? QIcon() : mimeTypeIcon(types.first().name());
}

QIcon SystemIconProvider::fileIcon(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QIcon();
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    if (QCoreApplication::instance() && clean == QDir::cleanPath(QCoreApplication::applicationDirPath()))
        return applicationIcon();
    if (!info.isDir())
        return mimeTypeIcon(QMimeDatabase().mimeTypeForFile(info).name());
    if (clean == QLatin1String("/"))
        return firstOf({QStringLiteral("drive-harddisk"), QStringLiteral("folder")});
    const MountedVolume volume = Volumes::holding(clean);
    if (volume.rootPath == clean)
        return firstOf({volume.remote ? QStringLiteral("folder-remote")
                        : volume.ejectable ? QStringLiteral("drive-removable-media")
                                           : QStringLiteral("drive-harddisk"),
                        QStringLiteral("folder")});
    for (const PlaceIcon &p : kPlaceIcons)
        if (clean == QDir::cleanPath(QStandardPaths::writableLocation(p.location)))
            return firstOf({QLatin1String(p.name), QStringLiteral("folder")});
    return firstOf({QStringLiteral("folder")});
}

SystemIconProvider *SystemIcons::provider()
{
    SystemIconProvider *p = g_provider.load();
    return p ? p : &fallback();
}

SystemIconProvider *SystemIcons::setProvider(SystemIconProvider *provider)
{
    return g_provider.exchange(provider);
}
