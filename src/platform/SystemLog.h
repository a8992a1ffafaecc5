#pragma once

#include <QString>

// The system log (syslog), one line per call.
class SystemLog {
public:
    static void write(const QString &text);
};
