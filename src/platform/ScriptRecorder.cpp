#include "platform/ScriptRecorder.h"

#include <QDebug>
#include <QMutex>

namespace {
QMutex g_mutex;
QList<ScriptRecorder::Command> g_recent;
constexpr int kKeep = 64;
} // namespace

bool ScriptRecorder::record(const QString &program, const QStringList &arguments)
{
    qInfo().noquote() << "Not run:" << program << arguments;
    QMutexLocker lock(&g_mutex);
    g_recent.append({program, arguments});
    while (g_recent.size() > kKeep)
        g_recent.removeFirst();
    return false;
}

QList<ScriptRecorder::Command> ScriptRecorder::recent()
{
    QMutexLocker lock(&g_mutex);
    return g_recent;
}

void ScriptRecorder::clear()
{
    QMutexLocker lock(&g_mutex);
    g_recent.clear();
}
