#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

// Where the shared photographs are (read-only).
QString testDataPath(const QString &relative = QString());
// A folder for files a person may want to look at after a run (PNG renderings).
QString testOutputPath(const QString &fileName);
// Whole-file reads and writes for fixtures; an unreadable file gives empty bytes.
QByteArray readFileBytes(const QString &path);
bool writeFileBytes(const QString &path, const QByteArray &bytes);
// Whether an external program is on PATH (tests that compare with other tools skip without it).
bool haveTool(const QString &program);

// Serves the event loop until the condition holds or `ms` passed; the condition's last answer.
bool serveEventsUntil(const std::function<bool()> &condition, int ms = 60000);

// Points HOME and the XDG folders at a fresh temporary folder for the test's lifetime.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[5];
};
