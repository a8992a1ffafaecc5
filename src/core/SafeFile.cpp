#include "core/SafeFile.h"

#include "platform/FileSystemOps.h"

#include <QFile>
#include <QSaveFile>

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
    return FileSystemOps::renameNoReplace(from, to, error);
}

} // namespace SafeFile
