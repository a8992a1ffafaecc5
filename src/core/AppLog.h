#pragma once

#include <QDateTime>
#include <QString>

// The application's own log "Glimmerlay.log", written whatever the diagnostic
// switches say: one line per message, "date @ time: message". Every call opens,
// appends and closes, so any thread may log and nothing stays open.
class AppLog {
public:
    // Fixes the file once at start-up: the Logs folder when it exists, else the
    // Documents folder; none when neither exists. Creates no folder.
    static QString locateLogFile();
    static void setLogFile(const QString &path);
    static QString logFile();

    // Appends a line; a missing or unwritable file drops the message.
    static void log(const QString &message);
    static QString line(const QDateTime &now, const QString &message);
};
