#include "platform/FileSystemOps.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
bool fail(QString *error, int code)
{
    errno = code;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}
} // namespace

bool FileSystemOps::renameNoReplace(const QString &from, const QString &to, QString *error)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), 1 /* RENAME_NOREPLACE */) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return fail(error, errno);
#endif
    // File systems without renameat2: a hard link fails when the target exists.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return true;
    }
    return fail(error, errno);
}

bool FileSystemOps::moveNoReplace(const QString &from, const QString &to, QString *error)
{
    if (renameNoReplace(from, to, error))
        return true;
    if (errno != EXDEV)
        return false;
    namespace fs = std::filesystem;
    const fs::path src(QFile::encodeName(from).toStdString()), dst(QFile::encodeName(to).toStdString());
    std::error_code ec;
    if (fs::symlink_status(dst, ec).type() != fs::file_type::not_found)
        return fail(error, EEXIST);
    fs::copy(src, dst, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fs::remove_all(dst, ec);
        return fail(error, EIO);
    }
    fs::remove_all(src, ec);
    return true;
}
