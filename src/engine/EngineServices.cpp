#include "engine/EngineServices.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "platform/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace EngineServices {

namespace {

struct Signature {
    const char *bytes;
    int length;
    const char *code;
};

// Order matters: BMP's two bytes are tried last.
constexpr Signature kSignatures[] = {
    {"\xFF\xD8\xFF\xE0", 4, "JPG"},
    {"\xFF\xD8\xFF\xE1", 4, "JPG"},
    {"\x49\x49\x2A\x00", 4, "TIF"},
    {"\x4D\x4D\x00\x2A", 4, "TIF"},
    {"\x47\x49\x46\x38", 4, "GIF"},
    {"\x38\x42\x50\x53", 4, "PSD"},
    {"\x89\x50\x4E\x47\x0D\x0A\x1A\x0A", 8, "PNG"},
    {"\x42\x4D", 2, "BMP"},
};

constexpr const char *kImageCodes[] = {"JPG", "GIF", "TIF", "BMP", "PSD", "PCT", "WMF", "EMF", "PNG"};

QByteArray head(const QString &path, int n, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.read(n) : QByteArray();
}

std::optional<QString> xattr(const QString &path, const char *name)
{
    const QByteArray p = QFile::encodeName(path);
    char buffer[4096];
    const ssize_t n = ::getxattr(p.constData(), name, buffer, sizeof buffer);
    if (n < 0)
        return std::nullopt;
    return QString::fromUtf8(buffer, n);
}

void setXattr(const QString &path, const char *name, const QString &value)
{
    const QByteArray p = QFile::encodeName(path), v = value.toUtf8();
    ::setxattr(p.constData(), name, v.constData(), size_t(v.size()), 0);   // refused: not an error
}

} // namespace

QString FileFormat(const QString &path)
{
    bool ok = false;
    const QByteArray bytes = head(path, 8, &ok);
    if (!ok || QFileInfo(path).isDir())
        return QStringLiteral("NILBINARYSTREAM");
    for (const Signature &s : kSignatures)
        if (bytes.startsWith(QByteArray::fromRawData(s.bytes, s.length)))
            return QString::fromLatin1(s.code);
    QString name = QFileInfo(path).fileName();
    const qsizetype blank = name.indexOf(u' ');
    if (blank >= 0)
        name.truncate(blank);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString FileBaseType(const QString &path)
{
    const QString code = FileFormat(path);
    for (const char *c : kImageCodes)
        if (code.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Image");
    return code;
}

bool HasJPEGSignature(const QString &path)
{
    bool ok = false;
    return head(path, 3, &ok).startsWith("\xFF\xD8\xFF");
}

qint64 TotalLength(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    if (!info.isDir())
        return info.size();
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

std::optional<QStringList> Keywords(const QString &path)
{
    const auto tags = xattr(path, "user.xdg.tags");
    if (!tags || tags->trimmed().isEmpty())
        return std::nullopt;
    QStringList list;
    for (const QString &t : tags->split(u','))
        list << t.trimmed();
    return list;
}

QString Comment(const QString &path)
{
    return xattr(path, "user.xdg.comment").value_or(QString());
}

QDateTime CreationDate(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

void SetCreationDate(const QString &, const QDateTime &)
{
    // The file systems here keep no settable creation date.
}

QString MacCreator(const QString &path)
{
    return xattr(path, "user.glimmerlay.creator").value_or(QString());
}

void SetMacTypeAndCreator(const QString &path, const QString &type, const QString &creator)
{
    if (!type.isEmpty())
        setXattr(path, "user.glimmerlay.type", type);
    if (!creator.isEmpty())
        setXattr(path, "user.glimmerlay.creator", creator);
}

QString ErrorAsString(int errnoValue, const QString &path)
{
    switch (errnoValue) {
    case 0: return QString();
    case ENOENT:
        return Localized("FolderitemExtensions.kDestinationMissing", QStringLiteral("the destination does not exist: "))
             + path;
    case EACCES:
    case EPERM:
    case EROFS:
        return Localized("FolderitemExtensions.kAccessDenied",
                         QStringLiteral("access is denied, please check your permissions"));
    case ENOMEM: return Localized("FolderitemExtensions.kOutOfMemory", QStringLiteral("out of memory"));
    case EBUSY: return Localized("FolderitemExtensions.kInUse", QStringLiteral("file is already in use"));
    case ENAMETOOLONG:
    case EINVAL: return Localized("FolderitemExtensions.kInvalidName", QStringLiteral("invalid name"));
    default:
        return Localized("FolderitemExtensions.kMiscError", QStringLiteral("miscellaneous file system error: "))
             + QString::number(errnoValue);
    }
}

QString ApplicationName()
{
    return Localized("GlobalApplicationSpecificProperties.ApplicationName", QStringLiteral("Glimmerlay"));
}

QString CurrentDateAndTimeAsString()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString LibraryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Glimmerlay");
}

QString DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString MsgDialog(const QString &title, const QString &message, const QString &explanation,
                  const QString &actionCaption, const QString &cancelCaption, const QString &alternateCaption,
                  int icon, QObject *parentWindow)
{
    MessageDialogRequest r;
    r.title = title;
    r.message = message;
    r.explanation = explanation;
    r.actionCaption = actionCaption;
    r.cancelCaption = cancelCaption;
    r.alternateCaption = alternateCaption;
    r.icon = icon;
    r.parentWindow = parentWindow;
    return Dialogs::showMessage(r).caption;
}

void StandardAlert(const QString &message, const QString &explanation, QObject *parentWindow)
{
    MessageDialogRequest r;
    r.message = message;
    r.explanation = explanation;
    r.parentWindow = parentWindow;
    Dialogs::showMessage(r);
}

void AppLog(const QString &message)
{
    ErrorReporter::LogItem(message, false);
}

} // namespace EngineServices
