#include "core/SafeFile.h"

#include "platform/FileSystemOps.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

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

NewFile writeNew(const QString &target, const std::function<bool(QIODevice &)> &fill, QString *error)
{
    const QFileInfo info(target);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        if (error) *error = temp.errorString();
        return NewFile::Failed;
    }
    if (!fill(temp) || !temp.flush()) {
        if (error && error->isEmpty()) *error = temp.errorString();
        return NewFile::Failed;
    }
    temp.close();
    if (renameNoReplace(temp.fileName(), target, error)) {
        temp.setAutoRemove(false);
        return NewFile::Written;
    }
    return QFileInfo::exists(target) ? NewFile::NameTaken : NewFile::Failed;
}

NewFile writeNewBytes(const QString &target, const QByteArray &bytes, QString *error)
{
    return writeNew(target, [&](QIODevice &d) { return d.write(bytes) == bytes.size(); }, error);
}

bool renameNoReplace(const QString &from, const QString &to, QString *error)
{
    return FileSystemOps::renameNoReplace(from, to, error);
}

} // namespace SafeFile
