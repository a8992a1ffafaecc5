#include "platform/GuiDispatcher.h"

#include <QCoreApplication>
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
