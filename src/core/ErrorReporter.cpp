#include "core/ErrorReporter.h"

// Minimal trail; the full reporter (log files, reports, crash detector) builds on this API.
void ErrorReporter::Add(const QString &, const QString &, const QString &) {}
void ErrorReporter::Remove(const QString &, const QString &) {}
void ErrorReporter::UpdateDebugPoint(const QString &) {}
void ErrorReporter::LogItem(const QString &, bool) {}
void ErrorReporter::CreateError(const QString &, const QString &, int) {}
void ErrorReporter::TemporaryVariableAdd(const QString &, const QString &) {}
void ErrorReporter::TemporaryVariableRemove(const QString &) {}
