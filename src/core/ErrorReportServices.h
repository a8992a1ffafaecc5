#pragma once

#include "core/MachineInformation.h"

#include <QString>
#include <functional>
#include <memory>

// The window that sends a report to the support server. Created hidden; it
// disposes of itself when closed.
class ReportSender {
public:
    virtual ~ReportSender() = default;
    QString phpFormURL;
    QString applicationID;
    QString Publisher;
    QString AppName;
    QString MIERTERRORHASH;
    virtual void setEdtext(int index, const QString &text) = 0;
    virtual QString edtext(int index) const = 0;
    virtual void addAttachment(const QString &path) = 0;
    virtual void FeedbackMode() = 0;
    virtual void Show() = 0;
    virtual void ShowModal() = 0;
    virtual void Close() = 0;
};

// What error reports need of the layers above: set once by the application,
// replaced by tests.
struct ErrorReportServices {
    std::function<std::unique_ptr<MachineInformation>()> machineInformation;
    // May return null while no report window exists in this build.
    std::function<ReportSender *()> newReportSender;
    std::function<void()> beep;

    static ErrorReportServices &current();
    // The defaults: the Linux facts, no report window, no beep.
    static ErrorReportServices defaults();
};

// Replaces the services for a scope.
class ScopedErrorReportServices {
public:
    explicit ScopedErrorReportServices(ErrorReportServices services)
        : m_saved(ErrorReportServices::current())
    {
        ErrorReportServices::current() = std::move(services);
    }
    ~ScopedErrorReportServices() { ErrorReportServices::current() = m_saved; }
    ScopedErrorReportServices(const ScopedErrorReportServices &) = delete;
    ScopedErrorReportServices &operator=(const ScopedErrorReportServices &) = delete;

private:
    ErrorReportServices m_saved;
};
