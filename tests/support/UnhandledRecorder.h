#pragma once

#include "core/ErrorReporter.h"

#include <QStringList>
#include <stdexcept>

// For its lifetime, exceptions reported as unhandled are recorded instead of
// shown: each as its message followed by the failing thread's trail entries
// ("Class.Method.step").
class UnhandledRecorder {
public:
    UnhandledRecorder()
    {
        ErrorReporter::SetUnhandledExceptionHandler([this](std::exception_ptr error, const DebugTrail &trail) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                reported << QString::fromUtf8(e.what());
            } catch (...) {
                reported << QStringLiteral("(not a standard exception)");
            }
            for (const DebugTrail::Entry &entry : trail.entries)
                reported << entry.name + QLatin1Char('.') + entry.step;
        });
    }
    ~UnhandledRecorder() { ErrorReporter::SetUnhandledExceptionHandler(nullptr); }
    UnhandledRecorder(const UnhandledRecorder &) = delete;
    UnhandledRecorder &operator=(const UnhandledRecorder &) = delete;

    QStringList reported;
};
