#include "platform/GuiDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

bool GuiDispatcher::onGuiThread()
{
    auto *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void GuiDispatcher::runBlocking(const std::function<void()> &fn)
{
    if (onGuiThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void GuiDispatcher::waitUntil(const std::function<bool()> &done)
{
    const bool serve = QCoreApplication::instance() && onGuiThread();
    while (!done()) {
        if (serve)
            QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        QThread::msleep(2);
    }
}
