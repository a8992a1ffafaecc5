#pragma once

#include <QString>
#include <exception>

// The debug-point trail and the diagnostic log. The trail is kept per thread;
// log writes are serialised.
class ErrorReporter {
public:
    static void Add(const QString &objectName, const QString &methodName, const QString &stepText = QString());
    static void Remove(const QString &objectName, const QString &methodName);
    static void UpdateDebugPoint(const QString &stepText);
    static void LogItem(const QString &text, bool toSystemLog = false);
    static void CreateError(const QString &title, const QString &message, int code);
    static void TemporaryVariableAdd(const QString &name, const QString &value);
    static void TemporaryVariableRemove(const QString &name);
};

// Pushes a debug point for the lifetime of a scope; an exception leaves the entry
// on the trail for the error report, as a method ending by an exception would.
class DebugPoint {
public:
    DebugPoint(const char *objectName, const char *methodName, const QString &step = QString())
        : m_object(QString::fromLatin1(objectName)), m_method(QString::fromLatin1(methodName))
    {
        ErrorReporter::Add(m_object, m_method, step);
    }
    void step(const QString &text) { ErrorReporter::Add(m_object, m_method, text); }
    ~DebugPoint() noexcept(false)
    {
        if (std::uncaught_exceptions() == m_uncaught)
            ErrorReporter::Remove(m_object, m_method);
    }

private:
    QString m_object, m_method;
    int m_uncaught = std::uncaught_exceptions();
};
