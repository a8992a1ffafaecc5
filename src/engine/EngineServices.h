#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class DialogService;
struct MessageDialogRequest;
struct MessageDialogResult;

// What the engine needs of the application core, in one place and by path:
// file facts, alerts, the log and the user's folders.
namespace EngineServices {

// The format code judged from the first bytes ("JPG" for any JPEG stream, "TIF",
// "GIF", "PSD", "PNG", "BMP"), else the name's last extension; "NILBINARYSTREAM"
// when unreadable.
QString FileFormat(const QString &path);
// "Image" for the image format codes, else the code.
QString FileBaseType(const QString &path);
// Bytes of a file, or of a folder's files recursively; 0 when missing.
qint64 TotalLength(const QString &path);
// The file's keywords, or nothing when it has none.
std::optional<QStringList> Keywords(const QString &path);
// The file's comment, empty when none.
QString Comment(const QString &path);
// When the file was made; its modification time where the file system keeps no birth time.
QDateTime CreationDate(const QString &path);
void SetCreationDate(const QString &path, const QDateTime &date);
QString MacCreator(const QString &path);
void SetMacTypeAndCreator(const QString &path, const QString &type, const QString &creator);
// A readable reason for the last failure on a path (errno of the caller's last call).
QString ErrorAsString(int errnoValue, const QString &path);

QString ApplicationName();
// yyyymmddhhmmss, local time.
QString CurrentDateAndTimeAsString();
QString LibraryFolder();
QString DocumentsFolder();

// A message dialog; returns the caption of the button pressed.
QString MsgDialog(const QString &title, const QString &message, const QString &explanation,
                  const QString &actionCaption, const QString &cancelCaption, const QString &alternateCaption,
                  int icon, QObject *parentWindow);
void StandardAlert(const QString &message, const QString &explanation, QObject *parentWindow);
// The engine's own questions (whether to replace a duplicate) go to the service
// the application installs for them, else to the program's general dialog
// service. Callable from any thread; the caller waits for the answer.
DialogService *SetQuestionService(DialogService *service);   // returns the previous; not owned
MessageDialogResult AskQuestion(const MessageDialogRequest &request);
// One line in the application's log.
void AppLog(const QString &message);

} // namespace EngineServices
