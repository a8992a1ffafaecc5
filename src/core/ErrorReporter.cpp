#include "core/ErrorReporter.h"

#include "core/CrashDetector.h"
#include "platform/SystemLog.h"
#include "platform/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QObject>
#include <QStandardPaths>
#include <QTextStream>

#include <malloc.h>
#include <time.h>
#include <unistd.h>


std::atomic<bool> ErrorReporter::LoggingDisabled{false};
std::atomic<bool> ErrorReporter::HideLog{false};
std::atomic<bool> ErrorReporter::HideObjectAndMemoryCount{false};
std::atomic<bool> ErrorReporter::DenyAnonymity{false};

namespace {

// Each thread keeps its own trail: its methods nest, so names removed in the
// wrong order or updates landing on another thread's entry cannot happen.
struct TrailState {
    QList<DebugTrail::Entry> entries;
    QString last;
    QList<QPair<QString, QString>> variables;
};

TrailState &trail()
{
    thread_local TrailState state;
    return state;
}

int indexOf(const TrailState &s, const QString &name)
{
    for (int i = int(s.entries.size()) - 1; i >= 0; --i)
        if (s.entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void trailChanged(const TrailState &s)
{
    CrashDetector::noteTrail(s.entries);
}

QMutex g_settingsMutex;
ErrorReporterSettings g_settings;
ReportVersion g_version;

QMutex g_logMutex;

// Live QObjects, counted through Qt's hooks for object-tracking tools.
std::atomic<qint64> g_liveObjects{0};
using ObjectHook = void (*)(QObject *);
ObjectHook g_prevAdd = nullptr, g_prevRemove = nullptr;

void countAdd(QObject *o)
{
    ++g_liveObjects;
    if (g_prevAdd)
        g_prevAdd(o);
}

void countRemove(QObject *o)
{
    --g_liveObjects;
    if (g_prevRemove)
        g_prevRemove(o);
}

} // namespace

extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {
enum { kHookAddQObject = 3, kHookRemoveQObject = 4 };
const bool g_hooksInstalled = [] {
    g_prevAdd = reinterpret_cast<ObjectHook>(qtHookData[kHookAddQObject]);
    g_prevRemove = reinterpret_cast<ObjectHook>(qtHookData[kHookRemoveQObject]);
    qtHookData[kHookAddQObject] = reinterpret_cast<quintptr>(&countAdd);
    qtHookData[kHookRemoveQObject] = reinterpret_cast<quintptr>(&countRemove);
    return true;
}();
} // namespace

// ---------------------------------------------------------------- trail

void ErrorReporter::Add(const QString &objectName, const QString &methodName, const QString &stepText)
{
    TrailState &s = trail();
    const QString name = objectName + QLatin1Char('.') + methodName;
    s.last = name;
    const int i = indexOf(s, name);
    if (i < 0) {
        s.entries.append({name, stepText.isEmpty() ? QStringLiteral("[none set]") : stepText});
        trailChanged(s);
        const int depth = int(s.entries.size()) - 1;
        LogItem(Space(depth) + QStringLiteral("Added ") + name
                + (stepText.isEmpty() ? QString() : QLatin1Char('.') + stepText));
    } else if (!stepText.isEmpty()) {
        s.entries[i].step = stepText;
        trailChanged(s);
        LogItem(Space(i) + QStringLiteral("Changed ") + name + QLatin1Char('.') + stepText);
    }
}

void ErrorReporter::Remove(const QString &objectName, const QString &methodName)
{
    TrailState &s = trail();
    const int i = indexOf(s, objectName + QLatin1Char('.') + methodName);
    if (i < 0)
        return;
    s.entries.removeAt(i);
    trailChanged(s);
    LogItem(Space(i) + QStringLiteral("Removed ") + objectName + QLatin1Char('.') + methodName);
}

void ErrorReporter::UpdateDebugPoint(const QString &stepText)
{
    TrailState &s = trail();
    const int i = indexOf(s, s.last);
    if (i < 0)
        return;
    s.entries[i].step = stepText;
    trailChanged(s);
    LogItem(Space(i) + QStringLiteral(" Changed ") + s.last + QLatin1Char('.') + stepText);
}

int ErrorReporter::Loc(const QString &name)
{
    return qMax(0, indexOf(trail(), name));
}

QString ErrorReporter::Space(int count)
{
    return count > 0 ? QString(count, QLatin1Char(' ')) : QString();
}

void ErrorReporter::TemporaryVariableAdd(const QString &name, const QString &value)
{
    auto &vars = trail().variables;
    for (auto &v : vars) {
        if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
            v.second = value;
            return;
        }
    }
    vars.append({name, value});
}

void ErrorReporter::TemporaryVariableRemove(const QString &name)
{
    auto &vars = trail().variables;
    vars.removeIf([&](const QPair<QString, QString> &v) { return v.first.compare(name, Qt::CaseInsensitive) == 0; });
}

DebugTrail ErrorReporter::CurrentTrail()
{
    const TrailState &s = trail();
    return DebugTrail{s.entries, s.variables};
}

// ---------------------------------------------------------------- settings

ErrorReporterSettings ErrorReporter::Settings()
{
    QMutexLocker lock(&g_settingsMutex);
    return g_settings;
}

void ErrorReporter::SetSettings(const ErrorReporterSettings &settings)
{
    QMutexLocker lock(&g_settingsMutex);
    g_settings = settings;
    CrashDetector::noteAppName(settings.AppName);
}

ReportVersion ErrorReporter::Version()
{
    QMutexLocker lock(&g_settingsMutex);
    return g_version;
}

void ErrorReporter::SetVersion(const ReportVersion &version)
{
    QMutexLocker lock(&g_settingsMutex);
    g_version = version;
}

// ---------------------------------------------------------------- log

QString ErrorReporter::LogStamp(const QDateTime &now, quint64 ticks)
{
    return now.toString(QStringLiteral("yy-MM-dd HH:mm:ss.")) + QString::number(ticks % 1000);
}

quint64 ErrorReporter::Ticks()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return quint64(ts.tv_sec) * 60 + quint64(ts.tv_nsec) / (1000000000 / 60);
}

QString ErrorReporter::ExecutableName()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? QFileInfo(QString::fromLocal8Bit(buf, int(n))).fileName() : QStringLiteral("Glimmerlay");
}

qint64 ErrorReporter::LiveObjectCount()
{
    return g_liveObjects.load();
}

qint64 ErrorReporter::MemoryInUse()
{
    const struct mallinfo2 info = mallinfo2();
    const qint64 inUse = qint64(info.uordblks + info.hblkhd);
    if (inUse > 0)
        return inUse;
    // Allocators that keep no such figures (the sanitizers'): the resident size.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readLine(256).split(' ');
        if (fields.size() > 1)
            return fields[1].toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return 0;
}

void ErrorReporter::WriteSystemLog(const QString &line)
{
    SystemLog::write(line);
}

void ErrorReporter::LogItem(const QString &text, bool toSystemLog)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (LoggingDisabled)
        return;
    QString stamp = LogStamp(now, Ticks());
    if (!HideObjectAndMemoryCount)
        stamp += QStringLiteral(" (%1=%2)").arg(LiveObjectCount()).arg(MemoryInUse());

    QMutexLocker lock(&g_logMutex);
    if (!toSystemLog) {
        // A hidden log goes to the user's private runtime folder, never a shared one.
        const QString folder = HideLog ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                       : UserFolders::desktop();
        QFile file(QDir(folder).filePath(ExecutableName() + QStringLiteral(".log")));
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            file.write((stamp + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
            return;
        }
    }
    WriteSystemLog(stamp + QLatin1Char(' ') + ExecutableName() + QLatin1Char(' ') + text);
}

void ErrorReporter::CreateError(const QString &, const QString &, int)
{
    LogItem(QStringLiteral("A custom error occured and wasn't handled."), false);
}
