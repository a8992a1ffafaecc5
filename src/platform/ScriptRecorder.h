#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Mac scripting (AppleScript, osascript, defaults) has no counterpart here: the
// exact program and argument list is built, logged and kept, and nothing runs.
class ScriptRecorder {
public:
    struct Command {
        QString program;
        QStringList arguments;
    };
    // Always returns false: the command did not run.
    static bool record(const QString &program, const QStringList &arguments);
    static QList<Command> recent();   // the latest commands, oldest first
    static void clear();
};
