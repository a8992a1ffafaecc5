#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>

// The runtime exceptions an error report names by class. Each remembers the
// call stack where it was made, so the report can list it after the stack has
// unwound. std::out_of_range, std::bad_alloc and std::bad_cast are named as
// their counterparts below; platform/NilObjectException.h and
// platform/FunctionNotFoundException.h hold the other two the reports know.
class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const QString &message = QString(), int errorNumber = 0);
    int errorNumber() const { return m_errorNumber; }
    QString message() const { return m_message; }
    // Call-stack entries, innermost first, as readable texts.
    QStringList stack() const;

private:
    QString m_message;
    int m_errorNumber;
    std::array<void *, 48> m_frames{};
    int m_frameCount = 0;
};

#define GLM_RUNTIME_EXCEPTION(Name) \
    class Name : public RuntimeException { \
    public: \
        using RuntimeException::RuntimeException; \
    }

GLM_RUNTIME_EXCEPTION(SpotlightException);
GLM_RUNTIME_EXCEPTION(ThreadAlreadyRunningException);
GLM_RUNTIME_EXCEPTION(IllegalCastException);
GLM_RUNTIME_EXCEPTION(InvalidParentException);
GLM_RUNTIME_EXCEPTION(KeyNotFoundException);
GLM_RUNTIME_EXCEPTION(OLEException);
GLM_RUNTIME_EXCEPTION(OutOfBoundsException);
GLM_RUNTIME_EXCEPTION(OutOfMemoryException);
GLM_RUNTIME_EXCEPTION(RegistryAccessErrorException);
GLM_RUNTIME_EXCEPTION(StackOverflowException);
GLM_RUNTIME_EXCEPTION(TypeMismatchException);
GLM_RUNTIME_EXCEPTION(UnsupportedFormatException);

#undef GLM_RUNTIME_EXCEPTION
