#include "sets/SetsServices.h"

#include "core/ErrorReporter.h"
#include "core/SafeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace SetsServices {

namespace {

QString ensureFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QMutex alertMutex;
AlertHandler &alertHandler()
{
    static AlertHandler handler;
    return handler;
}

QString xattr(const QString &path, const char *name)
{
    char buf[64];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, buf, sizeof buf);
    return n > 0 ? QString::fromLatin1(buf, int(n)) : QString();
}

void setXattr(const QString &path, const char *name, const QString &value)
{
    const QByteArray p = QFile::encodeName(path);
    if (value.isEmpty()) {
        ::removexattr(p.constData(), name);
        return;
    }
    const QByteArray v = value.toLatin1();
    ::setxattr(p.constData(), name, v.constData(), size_t(v.size()), 0);
}

} // namespace

QString preferencesFolder()
{
    return ensureFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                        + QStringLiteral("/Glimmerlay"));
}

QString watermarkSetFolder()
{
    return ensureFolder(preferencesFolder() + QStringLiteral("/com.Brightfen.Glimmerlay.sets"));
}

QString folderitemSave(const QString &path)
{
    if (path.isEmpty()) return QString();
    const QByteArray b64 = QFileInfo(path).absoluteFilePath().toUtf8().toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i) lines += "\r\n";
        lines += b64.mid(i, 76);
    }
    return QString::fromLatin1(lines);
}

QString folderitemLoad(const QString &text)
{
    if (text.isEmpty()) return QString();
    QByteArray clean;
    for (char c : text.toLatin1())
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') clean += c;
    const auto result = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return QString();
    const QString path = QString::fromUtf8(*result);
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

double applicationVersion()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(u'.');
    QString text = parts.value(0, QStringLiteral("0")) + u'.' + parts.value(1) + parts.value(2);
    if (text.endsWith(u'.')) text += u'0';
    return text.toDouble();
}

QString generateUniqueFileID()
{
    QString id;
    for (int i = 0; i < 16; ++i) {
        const int piece = int(QRandomGenerator::system()->bounded(65, 89));
        id += QString::number(piece, 16).toUpper();
        if (i == 3 || i == 5 || i == 7 || i == 11) id += u'-';
    }
    return id;
}

QString userName()
{
    if (const passwd *pw = ::getpwuid(::getuid())) {
        const QString gecos = QString::fromLocal8Bit(pw->pw_gecos).section(u',', 0, 0).trimmed();
        if (!gecos.isEmpty()) return gecos;
        return QString::fromLocal8Bit(pw->pw_name);
    }
    return qEnvironmentVariable("USER");
}

bool moveToTrash(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (error) *error = QStringLiteral("the file does not exist");
        return false;
    }
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    const QString files = ensureFolder(trash + QStringLiteral("/files"));
    const QString infos = ensureFolder(trash + QStringLiteral("/info"));
    const QString name = info.fileName();
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.suffix();
    for (int n = 0; n < 100000; ++n) {
        QString candidate = name;
        if (n > 0) candidate = base + u'-' + QString::number(n) + (suffix.isEmpty() || base == name ? QString() : u'.' + suffix);
        const QString target = files + u'/' + candidate;
        if (QFileInfo::exists(target) || QFileInfo::exists(infos + u'/' + candidate + QStringLiteral(".trashinfo")))
            continue;
        const QByteArray trashInfo = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(info.absoluteFilePath(), "/")
            + "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
        if (!SafeFile::writeBytes(infos + u'/' + candidate + QStringLiteral(".trashinfo"), trashInfo, error))
            return false;
        if (SafeFile::renameNoReplace(info.absoluteFilePath(), target, error)) return true;
        QFile::remove(infos + u'/' + candidate + QStringLiteral(".trashinfo"));
        if (QFileInfo::exists(target)) continue;
        return false;
    }
    if (error) *error = QStringLiteral("no free name in the Trash");
    return false;
}

AlertHandler setAlertHandler(AlertHandler handler)
{
    QMutexLocker lock(&alertMutex);
    std::swap(alertHandler(), handler);
    return handler;
}

void alert(const QString &message)
{
    AlertHandler handler;
    {
        QMutexLocker lock(&alertMutex);
        handler = alertHandler();
    }
    ErrorReporter::LogItem(message);
    if (handler) handler(message);
}

MacCodes macCodes(const QString &path)
{
    return {xattr(path, "user.glimmerlay.type"), xattr(path, "user.glimmerlay.creator")};
}

void setMacCodes(const QString &path, const MacCodes &codes)
{
    setXattr(path, "user.glimmerlay.type", codes.type);
    setXattr(path, "user.glimmerlay.creator", codes.creator);
}

} // namespace SetsServices
