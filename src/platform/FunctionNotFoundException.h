#pragma once

#include <QString>
#include <stdexcept>

// Raised when a system function looked up by name at the moment of the call is missing.
class FunctionNotFoundException : public std::runtime_error {
public:
    FunctionNotFoundException(const QString &function, const QString &library)
        : std::runtime_error(("function not found: " + function + " in " + library).toStdString()),
          m_function(function), m_library(library)
    {
    }
    QString function() const { return m_function; }
    QString library() const { return m_library; }

private:
    QString m_function, m_library;
};
