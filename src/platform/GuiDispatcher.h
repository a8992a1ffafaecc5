#pragma once

#include <functional>

// The one way worker threads reach the GUI thread when they need an answer
// (a dialog, a question): on the GUI thread the function runs directly, from any
// other thread it runs on the GUI thread while the caller blocks
// (Qt::BlockingQueuedConnection). Without an application object it runs in place.
// The GUI thread must not itself be waiting for the calling thread.
class GuiDispatcher {
public:
    static void runBlocking(const std::function<void()> &fn);
    static bool onGuiThread();
    // Waits until `done` holds. On the GUI thread it meanwhile serves the
    // blocking calls of workers (and nothing else), so waiting for a worker
    // that asks a question cannot deadlock.
    static void waitUntil(const std::function<bool()> &done);
};
