#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QFile;

// The one way this program writes a file: into a temporary file beside the
// target, given the target's name only when everything was written. A failure
// leaves the old file whole and returns false with a readable reason.
//
// A new file gets the permissions any new file of the user gets (0666 less the
// umask); a replaced file keeps its own. The temporary file has no name where
// the file system allows it, so a crash or a kill cannot leave it behind;
// elsewhere it is a hidden name of this program's pattern, which
// removeLeftovers clears at the start of the next run.
namespace SafeFile {

enum class NewFile { Written, NameTaken, Failed };

// A file being written beside `target`, invisible until it is published.
// Dropping it unpublished removes everything it wrote.
class PendingFile {
public:
    explicit PendingFile(const QString &target);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    bool isOpen() const;
    // The errno of the failed creation, or 0.
    int errorCode() const { return m_errorCode; }
    QString errorString() const;
    QIODevice &device();

    // Gives the file the target's name only when that name is free.
    NewFile publishNew(QString *error = nullptr);
    // Gives the file the target's name, replacing a file there (whose
    // permissions it takes), after the data is on the disk.
    bool publishReplacing(QString *error = nullptr);

private:
    bool flushAll(bool sync, QString *error);
    bool linkAs(const QString &name, QString *error);

    QString m_target;
    QString m_tempPath;   // empty for an unnamed file
    int m_fd = -1;
    int m_errorCode = 0;
    std::unique_ptr<QFile> m_file;
};

// `write` fills the device; returning false abandons the write.
bool write(const QString &target, const std::function<bool(QIODevice &)> &write, QString *error = nullptr);
bool writeBytes(const QString &target, const QByteArray &bytes, QString *error = nullptr);

// Writes a new file at `target`, never replacing one. NameTaken leaves nothing behind.
NewFile writeNew(const QString &target, const std::function<bool(QIODevice &)> &write, QString *error = nullptr);
NewFile writeNewBytes(const QString &target, const QByteArray &bytes, QString *error = nullptr);

// Renames `from` to `to` only when `to` does not exist yet; never replaces.
bool renameNoReplace(const QString &from, const QString &to, QString *error = nullptr);

// Removes the temporary files of this program's pattern that an interrupted
// write left in `folder`: only the user's own, untouched for ten minutes. The
// number removed.
int removeLeftovers(const QString &folder);

// Tests force the named temporary files that file systems without unnamed
// files get.
void setUnnamedFilesAllowed(bool allowed);

} // namespace SafeFile
