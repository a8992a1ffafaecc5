#include "platform/FolderItem.h"

#include "platform/ExtendedAttributes.h"
#include "platform/FileSystemOps.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

FolderItem::FolderItem(const QString &path)
{
    if (!path.isEmpty())
        m_path = QDir::cleanPath(QDir(path).absolutePath());
}

QByteArray FolderItem::saveInfo() const
{
    return m_path.toUtf8();
}

FolderItem FolderItem::fromSaveInfo(const QByteArray &info)
{
    const QString path = QString::fromUtf8(info);
    // Only an absolute path is a reference; anything else resolves to none.
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return FolderItem();
    return FolderItem(path);
}

QString FolderItem::name() const
{
    if (isRoot())
        return m_path;
    return m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FolderItem::displayName() const
{
    return name();
}

QString FolderItem::shellPath() const
{
    static const QString special = QStringLiteral(" !\"#$&'()*,;<>?[\\]^`{|}~");
    QString out;
    out.reserve(m_path.size() + 8);
    for (QChar c : m_path) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString FolderItem::urlPath() const
{
    if (isNull())
        return QString();
    QString url = QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded);
    if (isDirectory() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

FolderItem FolderItem::parent() const
{
    if (isNull() || isRoot())
        return FolderItem();
    const int slash = m_path.lastIndexOf(QLatin1Char('/'));
    return FolderItem(slash <= 0 ? QStringLiteral("/") : m_path.left(slash));
}

FolderItem FolderItem::child(const QString &name) const
{
    if (isNull() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return FolderItem();
    return FolderItem(isRoot() ? m_path + name : m_path + QLatin1Char('/') + name);
}

bool FolderItem::exists() const
{
    return !isNull() && QFileInfo(m_path).exists();
}

bool FolderItem::isDirectory() const
{
    return !isNull() && QFileInfo(m_path).isDir();
}

bool FolderItem::isReadable() const
{
    return !isNull() && ::access(QFile::encodeName(m_path).constData(), R_OK) == 0;
}

bool FolderItem::isWritable() const
{
    return !isNull() && ::access(QFile::encodeName(m_path).constData(), W_OK) == 0;
}

qint64 FolderItem::length() const
{
    if (isNull())
        return 0;
    const QFileInfo info(m_path);
    return info.isFile() ? info.size() : 0;
}

QList<FolderItem> FolderItem::children() const
{
    QList<FolderItem> items;
    if (!isDirectory())
        return items;
    const QStringList names =
        QDir(m_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &n : names)
        items.append(child(n));
    return items;
}

QString FolderItem::macType() const
{
    return isNull() ? QString() : ExtendedAttributes::macType(m_path);
}

QString FolderItem::macCreator() const
{
    return isNull() ? QString() : ExtendedAttributes::macCreator(m_path);
}

bool FolderItem::setMacType(const QString &code)
{
    return !isNull() && ExtendedAttributes::setMacType(m_path, code);
}

bool FolderItem::setMacCreator(const QString &code)
{
    return !isNull() && ExtendedAttributes::setMacCreator(m_path, code);
}

int FolderItem::errorCodeForErrno(int err)
{
    switch (err) {
    case 0:
        return NoError;
    case ENOENT:
        return FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return AccessDenied;
    case ENOMEM:
        return NotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
        return FileInUse;
    case ENAMETOOLONG:
    case EINVAL:
        return InvalidName;
    case EEXIST:
    case ENOTEMPTY:
        return AlreadyExists;
    default:
        return IOError;
    }
}

bool FolderItem::createAsFolder()
{
    if (isNull())
        return false;
    if (::mkdir(QFile::encodeName(m_path).constData(), 0777) == 0) {
        m_lastError = NoError;
        return true;
    }
    m_lastError = errno == ENOENT ? DestDoesNotExist : errorCodeForErrno(errno);
    return false;
}

bool FolderItem::setName(const QString &newName)
{
    if (isNull() || isRoot())
        return false;
    const FolderItem target = parent().child(newName);
    if (target.isNull()) {
        m_lastError = InvalidName;
        return false;
    }
    if (target.m_path == m_path) {
        m_lastError = NoError;
        return true;
    }
    return moveTo(target);
}

bool FolderItem::moveTo(const FolderItem &destination)
{
    if (isNull() || destination.isNull()) {
        m_lastError = InvalidName;
        return false;
    }
    if (!exists()) {
        m_lastError = FileNotFound;
        return false;
    }
    if (!destination.parent().isDirectory()) {
        m_lastError = DestDoesNotExist;
        return false;
    }
    if (!FileSystemOps::moveNoReplace(m_path, destination.m_path)) {
        m_lastError = errorCodeForErrno(errno);
        return false;
    }
    m_path = destination.m_path;
    m_lastError = NoError;
    return true;
}

bool FolderItem::remove()
{
    if (isNull())
        return false;
    const QByteArray p = QFile::encodeName(m_path);
    const int rc = isDirectory() && !QFileInfo(m_path).isSymLink() ? ::rmdir(p.constData()) : ::unlink(p.constData());
    m_lastError = rc == 0 ? NoError : errorCodeForErrno(errno);
    return rc == 0;
}
