#include "core/CrashDetector.h"

#include "core/ErrorReportServices.h"
#include "core/SafeFile.h"
#include "platform/Dialogs.h"
#include "platform/ExtendedAttributes.h"
#include "platform/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

// What the signal handler may touch: plain bytes prepared in advance.
constexpr int kTrailBytes = 4096;
struct SignalSafeTrail {
    char text[2][kTrailBytes];
    volatile sig_atomic_t current;
};
thread_local SignalSafeTrail t_signalTrail;   // constant-initialised: no lazy set-up in the handler

std::atomic<bool> g_armed{false};
char g_crashLogPath[4096];
char g_crashFolder[4096];
char g_logsFolder[4096];
// The name as last set, double-buffered so a handler never reads a half-written copy.
char g_appName[2][256];
volatile sig_atomic_t g_appNameCurrent = 0;
char g_altStack[64 * 1024];

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void put(int fd, const char *s)
{
    size_t n = strlen(s);
    while (n > 0) {
        const ssize_t w = write(fd, s, n);
        if (w <= 0)
            return;
        s += w;
        n -= size_t(w);
    }
}

void putNumber(int fd, long long v, int width = 0)
{
    char buf[24];
    int i = sizeof buf;
    buf[--i] = 0;
    const bool negative = v < 0;
    unsigned long long u = negative ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    do {
        buf[--i] = char('0' + u % 10);
        u /= 10;
        --width;
    } while ((u || width > 0) && i > 1);
    if (negative)
        buf[--i] = '-';
    put(fd, buf + i);
}

// The UTC date of a count of seconds, without the C library's locale machinery.
void putUtc(int fd, long long secs)
{
    long long days = secs / 86400, rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2);
    putNumber(fd, y, 4), put(fd, "-"), putNumber(fd, m, 2), put(fd, "-"), putNumber(fd, d, 2), put(fd, " ");
    putNumber(fd, rem / 3600, 2), put(fd, ":"), putNumber(fd, rem / 60 % 60, 2), put(fd, ":"), putNumber(fd, rem % 60, 2);
    put(fd, " UTC");
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void onFatalSignal(int sig, siginfo_t *, void *)
{
    mkdir(g_logsFolder, 0700);
    mkdir(g_crashFolder, 0700);
    const int fd = open(g_crashLogPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        put(fd, "\n"), put(fd, g_appName[g_appNameCurrent]), put(fd, " crashed: "), put(fd, signalName(sig));
        put(fd, " ("), putNumber(fd, sig), put(fd, ")\nDate/Time: "), putUtc(fd, now.tv_sec);
        put(fd, "\nProcess: "), putNumber(fd, getpid());
        put(fd, "\n\nDebug points of the crashed thread (innermost first):\n");
        put(fd, t_signalTrail.text[t_signalTrail.current]);
        put(fd, "\nBacktrace:\n");
        void *frames[64];
        const int n = backtrace(frames, 64);
        backtrace_symbols_fd(frames, n, fd);
        close(fd);
    }
    // SA_RESETHAND has restored the default action: die as the signal says.
    raise(sig);
}

void copyPath(char *dest, size_t size, const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    const size_t n = std::min(size - 1, size_t(bytes.size()));
    memcpy(dest, bytes.constData(), n);
    dest[n] = 0;
}

// The application's file: the application folder when the executable sits in
// one ("Glimmerlay.app"), else the executable itself.
QString applicationFileName()
{
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (exe.isEmpty())
        return ErrorReporter::ExecutableName();
    const QFileInfo parent(QFileInfo(exe).absolutePath());
    return parent.fileName().endsWith(QLatin1String(".app"), Qt::CaseInsensitive) ? parent.fileName()
                                                                                 : QFileInfo(exe).fileName();
}

} // namespace

QString CrashDetector::markerPath()
{
    const QString documents = UserFolders::documents();
    return QFileInfo(documents).isDir() ? documentsMarkerPath() : stateMarkerPath();
}

QString CrashDetector::documentsMarkerPath()
{
    return QDir(UserFolders::documents()).filePath(ErrorReporter::Settings().AppName + QStringLiteral(".crashdector"));
}

QString CrashDetector::stateMarkerPath()
{
    return QDir(UserFolders::logs()).filePath(ErrorReporter::Settings().AppName + QStringLiteral(".crashdector"));
}

QString CrashDetector::crashReporterFolder()
{
    return QDir(UserFolders::logs()).filePath(QStringLiteral("CrashReporter"));
}

QString CrashDetector::crashLogName()
{
    QString name = applicationFileName();
    if (name.right(4).compare(QLatin1String(".app"), Qt::CaseInsensitive) == 0)
        name.chop(4);
    return name + QStringLiteral(".crash.log");
}

QString CrashDetector::crashReportText()
{
    const QString eol = QStringLiteral("\n");
    const QString info = ErrorReporter::Settings().AdditionalInformation;
    QString text = ErrorReporter::ReportHeader() + eol;
    text += QStringLiteral("This report was generated by the CrashDetection code and the Crash Report has been attached.") + eol + eol;
    if (!info.isEmpty())
        text += QStringLiteral("Begin Additional Information:") + eol + info + QStringLiteral("End Additional Information:") + eol + eol;
    text += ErrorReporter::ReportFooter() + eol;
    return text;
}

void CrashDetector::armSignalHandlers()
{
    if (g_armed.exchange(true))
        return;
    copyPath(g_logsFolder, sizeof g_logsFolder, UserFolders::logs());
    copyPath(g_crashFolder, sizeof g_crashFolder, crashReporterFolder());
    copyPath(g_crashLogPath, sizeof g_crashLogPath, crashLogPath());
    noteTrail(ErrorReporter::CurrentTrail().entries);

    // The first backtrace() loads the unwinder; do it now, not in the handler.
    void *warm[2];
    backtrace(warm, 2);

    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    sigaltstack(&ss, nullptr);

    struct sigaction sa{};
    sa.sa_sigaction = &onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &sa, nullptr);
}

void CrashDetector::noteAppName(const QString &name)
{
    const int next = 1 - g_appNameCurrent;
    const QByteArray bytes = name.toUtf8();
    const size_t n = std::min(sizeof g_appName[next] - 1, size_t(bytes.size()));
    memcpy(g_appName[next], bytes.constData(), n);
    g_appName[next][n] = 0;
    g_appNameCurrent = next;
}

bool CrashDetector::armed()
{
    return g_armed.load();
}

void CrashDetector::noteTrail(const QList<DebugTrail::Entry> &entries)
{
    if (!g_armed.load(std::memory_order_relaxed))
        return;
    SignalSafeTrail &t = t_signalTrail;
    const int next = 1 - t.current;
    char *out = t.text[next];
    size_t used = 0;
    for (auto it = entries.crbegin(); it != entries.crend() && used < kTrailBytes - 1; ++it) {
        const QByteArray line = (QStringLiteral("  ") + it->name
                                 + (it->step.isEmpty() ? QString() : QLatin1Char('.') + it->step) + QLatin1Char('\n'))
                                    .toUtf8();
        const size_t n = std::min(size_t(line.size()), kTrailBytes - 1 - used);
        memcpy(out + used, line.constData(), n);
        used += n;
    }
    out[used] = 0;
    t.current = next;
}

bool ErrorReporter::InstallCrashDetector()
{
    const ErrorReporterSettings settings = Settings();
    const QString marker = CrashDetector::markerPath();

    // A Documents folder made or removed since the last run must not hide its marker.
    if (!QFileInfo::exists(CrashDetector::documentsMarkerPath()) && !QFileInfo::exists(CrashDetector::stateMarkerPath())) {
        if (!QDir().mkpath(QFileInfo(marker).path()))
            return false;
        if (SafeFile::writeBytes(marker, (settings.AppName + QStringLiteral("s Crash Detection file.")).toUtf8()))
            ExtendedAttributes::setMacType(marker, QStringLiteral("????"));
        return false;
    }

    WriteSystemLog(settings.AppName + QStringLiteral(" beleives it crashed last time it was used. Searching for a crash log..."));

    const QString crashLog = CrashDetector::crashLogPath();
    if (!QFileInfo(CrashDetector::crashReporterFolder()).isDir() || !QFileInfo::exists(crashLog))
        return true;

    ErrorReportServices &services = ErrorReportServices::current();
    const bool ape = services.machineInformation && services.machineInformation()->IsAPEinstalled();
    MessageDialogRequest dialog;
    dialog.title = settings.AppName;
    dialog.icon = 3;   // question
    QString message = ape ? CrashMessageTextWithAPE() : CrashMessageText();
    const int at = message.indexOf(QLatin1String("<appName>"));
    if (at >= 0)
        message.replace(at, 9, settings.AppName);
    dialog.message = message;
    dialog.explanation = (ape ? CrashexplainationWithAPE() : CrashExplaination())
                             .replace(QLatin1String("<appName>"), settings.AppName, Qt::CaseInsensitive)
                         + QLatin1Char(' ')
                         + SendReportAvailable().replace(QLatin1String("<appPublisher>"), settings.AppPublisher, Qt::CaseInsensitive);
    dialog.actionCaption = SendReport();
    dialog.cancelCaption = CloseDialog();
    if (Dialogs::showMessage(dialog).button != DialogButton::Action)
        return true;

    ReportSender *window = services.newReportSender ? services.newReportSender() : nullptr;
    if (!window)
        return true;
    if (!SafeToSendReport(window)) {
        window->Close();
        return true;
    }
    const QString report = CrashDetector::crashReportText();
    LogItem(report, false);
    window->setEdtext(0, report);
    window->addAttachment(crashLog);
    window->Show();
    return true;
}

void ErrorReporter::RemoveCrashDetector()
{
    for (const QString &marker : {CrashDetector::documentsMarkerPath(), CrashDetector::stateMarkerPath()})
        if (QFileInfo::exists(marker))
            QFile::remove(marker);
}
