#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// The one way this program writes a file: into a temporary file beside the
// target, renamed over the target only when everything was written. A failure
// leaves the old file whole and returns false with a readable reason.
namespace SafeFile {

// `write` fills the device; returning false abandons the write.
bool write(const QString &target, const std::function<bool(QIODevice &)> &write, QString *error = nullptr);
bool writeBytes(const QString &target, const QByteArray &bytes, QString *error = nullptr);

// Writes a new file at `target`, never replacing one: a temporary file beside it,
// renamed only when the name is still free. NameTaken leaves nothing behind.
enum class NewFile { Written, NameTaken, Failed };
NewFile writeNew(const QString &target, const std::function<bool(QIODevice &)> &write, QString *error = nullptr);
NewFile writeNewBytes(const QString &target, const QByteArray &bytes, QString *error = nullptr);

// Renames `from` to `to` only when `to` does not exist yet; never replaces.
bool renameNoReplace(const QString &from, const QString &to, QString *error = nullptr);

} // namespace SafeFile
