#include "core/AppLog.h"

#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>

namespace {
QMutex g_mutex;
QString g_logFile;
const QString kLogName = QStringLiteral("Glimmerlay.log");
} // namespace

QString AppLog::locateLogFile()
{
    QString folder = UserFolders::logs();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = UserFolders::documents();
    // With no Documents folder either there is no log: never a file named like the folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return QDir(folder).filePath(kLogName);
}

void AppLog::setLogFile(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    g_logFile = path;
}

QString AppLog::logFile()
{
    QMutexLocker lock(&g_mutex);
    return g_logFile;
}

QString AppLog::line(const QDateTime &now, const QString &message)
{
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" @ ")
           + locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(": ") + message + QLatin1Char('\n');
}

void AppLog::log(const QString &message)
{
    const QDateTime now = QDateTime::currentDateTime();
    QMutexLocker lock(&g_mutex);
    if (g_logFile.isEmpty())
        return;
    QFile file(g_logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write(line(now, message).toUtf8());
}
