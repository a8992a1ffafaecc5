#pragma once

#include <QString>

// System functions that callers look up by name at the moment of the call.
// Every function of the stand-in layer is present unless a test withdraws it,
// so the function-not-found path stays testable.
class NamedFunctions {
public:
    static bool isAvailable(const QString &library, const QString &function);
    // Throws FunctionNotFoundException when the function is missing.
    static void require(const QString &library, const QString &function);
    static void setAvailable(const QString &library, const QString &function, bool available);
    static void restoreAll();
};
