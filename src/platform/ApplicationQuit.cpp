#include "platform/ApplicationQuit.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace {
std::atomic<bool> g_requested{false};
std::atomic<int> g_code{0};
QMutex g_mutex;
std::function<void(int)> g_handler;

// Leaves the event loop once the loops opened after the request (an alert
// shown on the way out) have ended, so they are seen rather than closed at once.
// The code is the last one asked for.
void exitAtLevel(int level)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    if (app->thread()->loopLevel() > level) {
        QTimer::singleShot(20, app, [level] { exitAtLevel(level); });
        return;
    }
    QCoreApplication::exit(g_code);
}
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
    if (auto *app = QCoreApplication::instance()) {
        // The request ends the run: closing its last alert must not end it first, with another code.
        if (auto *gui = qobject_cast<QGuiApplication *>(app))
            gui->setQuitOnLastWindowClosed(false);
        // Queued, so a request made before the loop runs takes effect when it starts.
        const bool onGuiThread = QThread::currentThread() == app->thread();
        const int level = std::max(1, onGuiThread ? app->thread()->loopLevel() : 1);
        QMetaObject::invokeMethod(app, [level] { exitAtLevel(level); }, Qt::QueuedConnection);
    }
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
