#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>

class ReportSender;

// What the debug-point trail of one thread holds at a moment: the entries,
// outermost first, each with its step text, and the temporary variables.
struct DebugTrail {
    struct Entry {
        QString name;      // "Class.Method"
        QString step;      // "[none set]" when added without a step text
    };
    QList<Entry> entries;
    QList<QPair<QString, QString>> variables;   // in the order they were first set
    bool hasVariables() const { return !variables.isEmpty(); }
};

// The identity and support addresses that reports carry; filled by
// PartsOfQRX::PrepareErrorHandler.
struct ErrorReporterSettings {
    QString AppName;
    QString AppPublisher;
    QString emailAddress;
    QString applicationID;
    QString phpScriptURL;
    QString AdditionalInformation;
};

// The version fields the report's command line shows.
struct ReportVersion {
    int major = 0, minor = 0, bug = 0;
    int nonRelease = 0;
    int stage = 3;   // 0 development, 1 alpha, 2 beta, other final
};

// The exception as a report names it.
struct ExceptionDescription {
    QString className;     // "2 OutOfBoundsException"
    int errorNumber = 0;
    QString message;
    QStringList stack;
};

// The debug-point trail, the diagnostic log, error reports and the crash
// detector. The trail and the temporary variables are kept per thread, so each
// thread's entries nest properly and a report shows the failing thread's trail;
// configuration is process-wide and log writes are serialised.
class ErrorReporter {
public:
    // --- debug-point trail (this thread's) ---
    static void Add(const QString &objectName, const QString &methodName, const QString &stepText = QString());
    static void Remove(const QString &objectName, const QString &methodName);
    static void UpdateDebugPoint(const QString &stepText);
    static int Loc(const QString &name);
    static QString Space(int count);
    static void TemporaryVariableAdd(const QString &name, const QString &value);
    static void TemporaryVariableRemove(const QString &name);
    static DebugTrail CurrentTrail();

    // --- configuration and switches ---
    static ErrorReporterSettings Settings();
    static void SetSettings(const ErrorReporterSettings &settings);
    static ReportVersion Version();
    static void SetVersion(const ReportVersion &version);
    static std::atomic<bool> LoggingDisabled;
    static std::atomic<bool> HideLog;
    static std::atomic<bool> HideObjectAndMemoryCount;
    static std::atomic<bool> DenyAnonymity;

    // --- diagnostic log ---
    static void LogItem(const QString &text, bool toSystemLog = false);
    static void CreateError(const QString &title, const QString &message, int code);
    // "yy-MM-dd HH:mm:ss." and the last three digits of the tick counter.
    static QString LogStamp(const QDateTime &now, quint64 ticks);
    static quint64 Ticks();                 // sixtieths of a second since the system started
    static QString ExecutableName();        // the executable file's name
    static qint64 LiveObjectCount();
    static qint64 MemoryInUse();
    // Writes a line to the system log, with no stamp of its own.
    static void WriteSystemLog(const QString &line);

    // --- report text ---
    static QString ReportHeader();
    static QString ReportFooter();
    static QString MyFileSize(double size);
    static QString MakeHash(const QString &text);
    static ExceptionDescription DescribeException(std::exception_ptr error);
    static QString ExceptionName(const ExceptionDescription &e);
    // The report, the stack-trace text its hash is made of, and the hash.
    struct Report {
        QString text;
        QString stackText;
        QString hash;
    };
    static Report BuildExceptionReport(const ExceptionDescription &e, const DebugTrail &trail);
    // The report file's record: dating line, hash line, empty line, report.
    static QString ReportRecord(const Report &report, const QDateTime &now);
    static QString ReportFilePath();
    static bool AppendReportRecord(const Report &report);

    static QString SendReport();
    static QString CloseDialog();
    static QString QuitCaption();
    static QString DisplayMessage();
    static QString CrashMessageText();
    static QString CrashExplaination();
    static QString CrashMessageTextWithAPE();
    static QString CrashexplainationWithAPE();
    static QString SendReportAvailable();

    // --- unhandled exceptions ---
    // Writes the report and asks the user to send it, close the alert or quit.
    static void HandleExceptionError(std::exception_ptr error, const DebugTrail &trail);
    static void HandleExceptionError(std::exception_ptr error) { HandleExceptionError(error, CurrentTrail()); }
    static bool SafeToSendReport(ReportSender *window);
    // Opens the report window as a feedback form: the report header, the
    // additional information and the footer as system information, the text as
    // the message. Without a support server the user is offered an e-mail instead.
    static void SendFeedback(const QString &text);
    // The feedback form's system information.
    static QString FeedbackReportText();

    // Where an exception that escaped an event handler or a thread goes. The
    // application object installs its own; by default it is HandleExceptionError.
    using UnhandledExceptionHandler = std::function<void(std::exception_ptr, const DebugTrail &)>;
    static void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler);
    static void ReportUnhandled(std::exception_ptr error, const DebugTrail &trail);
    // Runs a thread's body; an exception that escapes it is reported on the GUI
    // thread (the thread waits) with the thread's own trail.
    static void RunGuarded(const std::function<void()> &body);

    // --- crash detector ---
    static bool InstallCrashDetector();
    static void RemoveCrashDetector();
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
