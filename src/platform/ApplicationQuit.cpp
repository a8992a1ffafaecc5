#include "platform/ApplicationQuit.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <atomic>

namespace {
std::atomic<bool> g_requested{false};
std::atomic<int> g_code{0};
QMutex g_mutex;
std::function<void(int)> g_handler;
} // namespace

void ApplicationQuit::request(int exitCode)
{
    g_code = exitCode;
    g_requested = true;
    std::function<void(int)> handler;
    {
        QMutexLocker lock(&g_mutex);
        handler = g_handler;
    }
    if (handler) {
        handler(exitCode);
        return;
    }
    if (auto *app = QCoreApplication::instance())
        // Queued, so a request made before the loop runs takes effect when it starts.
        QMetaObject::invokeMethod(app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

bool ApplicationQuit::requested()
{
    return g_requested;
}

int ApplicationQuit::exitCode()
{
    return g_code;
}

void ApplicationQuit::reset()
{
    g_requested = false;
    g_code = 0;
}

void ApplicationQuit::setHandler(std::function<void(int)> handler)
{
    QMutexLocker lock(&g_mutex);
    g_handler = std::move(handler);
}
