// Starts the crash detector, leaves a debug point on the trail and faults.
#include "core/CrashDetector.h"
#include "core/ErrorReporter.h"
#include "core/GlobalApplicationSpecificProperties.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PartsOfQRXErrorHandler::PrepareErrorHandler(QString());
    ErrorReporter::LoggingDisabled = true;
    ErrorReporter::InstallCrashDetector();
    CrashDetector::armSignalHandlers();
    ErrorReporter::Add(QStringLiteral("Probe"), QStringLiteral("Crash"), QStringLiteral("about to fault"));
    std::raise(argc > 1 && qstrcmp(argv[1], "abort") == 0 ? SIGABRT : SIGSEGV);
    return 0;
}
