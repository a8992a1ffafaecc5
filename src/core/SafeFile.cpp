#include "core/SafeFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace SafeFile {

bool write(const QString &target, const std::function<bool(QIODevice &)> &fill, QString *error)
{
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (!fill(file)) {
        file.cancelWriting();
        if (error && error->isEmpty()) *error = QStringLiteral("the data could not be written");
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool writeBytes(const QString &target, const QByteArray &bytes, QString *error)
{
    return write(target, [&](QIODevice &d) { return d.write(bytes) == bytes.size(); }, error);
}

bool renameNoReplace(const QString &from, const QString &to, QString *error)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), 1 /* RENAME_NOREPLACE */) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
#endif
    // File systems without renameat2: a hard link fails when the target exists.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return true;
    }
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace SafeFile
