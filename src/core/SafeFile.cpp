#include "core/SafeFile.h"

#include "platform/FileSystemOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

std::atomic<bool> g_unnamedAllowed{true};

constexpr char kPrefix[] = ".glimmerlay-";
constexpr char kSuffix[] = ".tmp";
constexpr int kRandomLength = 6;
// A leftover is a file nobody has written to for this long.
constexpr time_t kLeftoverAgeSeconds = 10 * 60;

QString strerrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool fail(QString *error, int code)
{
    if (error)
        *error = strerrorText(code);
    errno = code;
    return false;
}

QString randomTempName(const QString &folder)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = QLatin1String(kPrefix);
    for (int i = 0; i < kRandomLength; ++i)
        name += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))]);
    return folder + QLatin1Char('/') + name + QLatin1String(kSuffix);
}

bool isLeftoverName(const QString &name)
{
    const QLatin1String prefix(kPrefix), suffix(kSuffix);
    return name.size() == prefix.size() + kRandomLength + suffix.size() && name.startsWith(prefix)
        && name.endsWith(suffix);
}

// A symbolic link is written through, as an editor would: the link stays.
QString resolvedTarget(const QString &target)
{
    const QFileInfo info(target);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString pointed = info.symLinkTarget();
    return pointed.isEmpty() ? info.absoluteFilePath() : pointed;
}

} // namespace

PendingFile::PendingFile(const QString &target) : m_target(target)
{
    // Beside the file that a replacing write will rename over.
    const QString folder = QFileInfo(resolvedTarget(target)).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
#ifdef O_TMPFILE
    if (g_unnamedAllowed) {
        m_fd = ::open(folderName.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            m_errorCode = errno;
            return;
        }
    }
#endif
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        const QString candidate = randomTempName(folder);
        m_fd = ::open(QFile::encodeName(candidate).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_tempPath = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_errorCode = errno ? errno : EEXIST;
        return;
    }
    m_file = std::make_unique<QFile>();
    if (!m_file->open(m_fd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle)) {
        m_errorCode = EIO;
        m_file.reset();
    }
}

PendingFile::~PendingFile()
{
    m_file.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_tempPath.isEmpty())
        ::unlink(QFile::encodeName(m_tempPath).constData());
}

bool PendingFile::isOpen() const
{
    return bool(m_file);
}

QString PendingFile::errorString() const
{
    return m_errorCode ? strerrorText(m_errorCode) : QString();
}

QIODevice &PendingFile::device()
{
    static QFile closed;
    return m_file ? static_cast<QIODevice &>(*m_file) : closed;
}

bool PendingFile::flushAll(bool sync, QString *error)
{
    if (!m_file)
        return fail(error, m_errorCode ? m_errorCode : EBADF);
    if (!m_file->flush()) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    if (sync && ::fdatasync(m_fd) != 0)
        return fail(error, errno);
    return true;
}

// Gives the unnamed file `name`; fails with EEXIST when the name is taken.
bool PendingFile::linkAs(const QString &name, QString *error)
{
    const QByteArray to = QFile::encodeName(name);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    const int code = errno;
    if (code == ENOENT && ::linkat(m_fd, "", AT_FDCWD, to.constData(), AT_EMPTY_PATH) == 0)
        return true;
    return fail(error, code);
}

NewFile PendingFile::publishNew(QString *error)
{
    if (!flushAll(false, error))
        return NewFile::Failed;
    const QString target = QFileInfo(m_target).absoluteFilePath();
    bool ok;
    if (m_tempPath.isEmpty()) {
        ok = linkAs(target, error);
    } else {
        ok = FileSystemOps::renameNoReplace(m_tempPath, target, error);
        if (ok)
            m_tempPath.clear();
    }
    if (ok)
        return NewFile::Written;
    return errno == EEXIST ? NewFile::NameTaken : NewFile::Failed;
}

bool PendingFile::publishReplacing(QString *error)
{
    const QString target = resolvedTarget(m_target);
    struct stat existing;
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(m_fd, existing.st_mode & 07777);
    if (!flushAll(true, error))
        return false;
    if (m_tempPath.isEmpty()) {
        // An unnamed file cannot replace a name: it gets a hidden one for the rename.
        const QString folder = QFileInfo(target).absolutePath();
        for (int attempt = 0; attempt < 100 && m_tempPath.isEmpty(); ++attempt) {
            const QString candidate = randomTempName(folder);
            if (linkAs(candidate, error))
                m_tempPath = candidate;
            else if (errno != EEXIST)
                return false;
        }
        if (m_tempPath.isEmpty())
            return fail(error, EEXIST);
    }
    if (::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(error, errno);
    m_tempPath.clear();
    return true;
}

bool write(const QString &target, const std::function<bool(QIODevice &)> &fill, QString *error)
{
    PendingFile file(target);
    if (!file.isOpen()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!fill(file.device())) {
        if (error && error->isEmpty())
            *error = QStringLiteral("the data could not be written");
        return false;
    }
    return file.publishReplacing(error);
}

bool writeBytes(const QString &target, const QByteArray &bytes, QString *error)
{
    return write(target, [&](QIODevice &d) { return d.write(bytes) == bytes.size(); }, error);
}

NewFile writeNew(const QString &target, const std::function<bool(QIODevice &)> &fill, QString *error)
{
    PendingFile file(target);
    if (!file.isOpen()) {
        if (error)
            *error = file.errorString();
        return NewFile::Failed;
    }
    if (!fill(file.device())) {
        if (error && error->isEmpty())
            *error = file.device().errorString();
        return NewFile::Failed;
    }
    return file.publishNew(error);
}

NewFile writeNewBytes(const QString &target, const QByteArray &bytes, QString *error)
{
    return writeNew(target, [&](QIODevice &d) { return d.write(bytes) == bytes.size(); }, error);
}

bool renameNoReplace(const QString &from, const QString &to, QString *error)
{
    return FileSystemOps::renameNoReplace(from, to, error);
}

int removeLeftovers(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QLatin1String(kPrefix) + QStringLiteral("*") + QLatin1String(kSuffix)},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    const time_t now = std::time(nullptr);
    int removed = 0;
    for (const QString &name : names) {
        if (!isLeftoverName(name))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()
            || now - st.st_mtime < kLeftoverAgeSeconds)
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

void setUnnamedFilesAllowed(bool allowed)
{
    g_unnamedAllowed = allowed;
}

} // namespace SafeFile
