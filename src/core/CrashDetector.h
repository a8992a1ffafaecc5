#pragma once

#include "core/ErrorReporter.h"

#include <QString>

// The places and texts of the crash detector, and the stand-in for the system's
// crash reporter: fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT)
// append the failing thread's debug-point trail and a backtrace to the crash
// log before the process dies. SIGKILL cannot be caught; the marker that lives
// from start-up to a normal quit is what tells the next start about it.
class CrashDetector {
public:
    // Documents/<AppName>.crashdector; where there is no Documents folder, the
    // same name in the Logs (state) folder.
    static QString markerPath();
    static QString documentsMarkerPath();
    static QString stateMarkerPath();
    // The Logs folder's "CrashReporter" folder.
    static QString crashReporterFolder();
    // <display name of the application's file, less ".app">.crash.log
    static QString crashLogName();
    static QString crashLogPath() { return crashReporterFolder() + QLatin1Char('/') + crashLogName(); }
    static QString crashReportText();

    // Sets the fatal-signal handlers that write the crash log (once per process).
    // The application does it at start-up; a test program keeps the sanitizers' own.
    static void armSignalHandlers();
    static bool armed();

    // Keeps the crash log's copy of the application's name current; the
    // handlers may be armed before the name is known.
    static void noteAppName(const QString &name);
    // Keeps the async-signal-safe copy of this thread's trail current.
    static void noteTrail(const QList<DebugTrail::Entry> &entries);
};
