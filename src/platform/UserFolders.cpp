#include "platform/UserFolders.h"

#include <QDir>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {
QString xdg(const char *variable, const char *fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    // XDG base directories ignore relative values.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(UserFolders::home() + QLatin1Char('/') + QLatin1String(fallbackUnderHome));
}

QString underApp(const QString &base)
{
    return base + QLatin1Char('/') + QLatin1String(UserFolders::kAppFolderName);
}
} // namespace

QString UserFolders::home()
{
    const QString value = qEnvironmentVariable("HOME");
    if (!value.isEmpty())
        return QDir::cleanPath(value);
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return QDir::cleanPath(QString::fromLocal8Bit(pw->pw_dir));
    return QString();
}

QString UserFolders::preferences()
{
    return underApp(xdg("XDG_CONFIG_HOME", ".config"));
}

QString UserFolders::library()
{
    const QString folder = underApp(dataHome());
    QDir().mkpath(folder);
    return folder;
}

QString UserFolders::logs()
{
    return underApp(xdg("XDG_STATE_HOME", ".local/state"));
}

QString UserFolders::documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString UserFolders::desktop()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString UserFolders::applications()
{
    return home() + QLatin1String("/Applications");
}

QString UserFolders::dataHome()
{
    return xdg("XDG_DATA_HOME", ".local/share");
}

QString UserFolders::trash()
{
    return dataHome() + QLatin1String("/Trash");
}
