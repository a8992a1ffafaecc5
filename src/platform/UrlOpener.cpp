#include "platform/UrlOpener.h"

#include "platform/GuiDispatcher.h"

#include <QDesktopServices>
#include <atomic>

namespace {
std::atomic<UrlOpenerService *> g_service{nullptr};
}

bool UrlOpener::open(const QUrl &url)
{
    if (UrlOpenerService *service = g_service.load())
        return service->open(url);
    bool ok = false;
    GuiDispatcher::runBlocking([&] { ok = QDesktopServices::openUrl(url); });
    return ok;
}

UrlOpenerService *UrlOpener::setService(UrlOpenerService *service)
{
    return g_service.exchange(service);
}

bool RecordingUrlOpener::open(const QUrl &url)
{
    QMutexLocker lock(&m_mutex);
    m_opened.append(url);
    return true;
}

QList<QUrl> RecordingUrlOpener::opened() const
{
    QMutexLocker lock(&m_mutex);
    return m_opened;
}
