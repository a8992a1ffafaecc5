#include "platform/widgets/WidgetIconProvider.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QStyle>

namespace {
struct StyleIcon {
    const char *type;
    QStyle::StandardPixmap pixmap;
};
constexpr StyleIcon kStyleIcons[] = {
    {"stop", QStyle::SP_MessageBoxCritical},
    {"ques", QStyle::SP_MessageBoxQuestion},
    {"caut", QStyle::SP_MessageBoxWarning},
    {"note", QStyle::SP_MessageBoxInformation},
    {"fldr", QStyle::SP_DirIcon},
    {"ofld", QStyle::SP_DirOpenIcon},
    {"idsk", QStyle::SP_DriveNetIcon},
};
} // namespace

QIcon WidgetIconProvider::codeIcon(const QString &creator, const QString &type)
{
    const QIcon theme = SystemIconProvider::codeIcon(creator, type);
    if (!theme.isNull() || !QApplication::style())
        return theme;
    for (const StyleIcon &s : kStyleIcons)
        if (type == QLatin1String(s.type))
            return QApplication::style()->standardIcon(s.pixmap);
    return theme;
}

QIcon WidgetIconProvider::fileIcon(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QIcon();
    // The application folder shows the application's own icon, not a folder's.
    if (QDir::cleanPath(info.absoluteFilePath()) == QDir::cleanPath(QCoreApplication::applicationDirPath()))
        return SystemIconProvider::fileIcon(path);
    const QIcon icon = QFileIconProvider().icon(info);
    return icon.isNull() ? SystemIconProvider::fileIcon(path) : icon;
}
