#include "platform/DockTile.h"

#include <QMutex>

namespace {
QMutex g_mutex;
QImage g_current;
int g_resets = 0;
} // namespace

void DockTile::reset()
{
    QMutexLocker lock(&g_mutex);
    g_current = QImage();
    ++g_resets;
}

void DockTile::draw(const QImage &picture)
{
    QMutexLocker lock(&g_mutex);
    g_current = picture;
}

int DockTile::resetCount()
{
    QMutexLocker lock(&g_mutex);
    return g_resets;
}

QImage DockTile::current()
{
    QMutexLocker lock(&g_mutex);
    return g_current;
}

void DockTile::clearRecord()
{
    QMutexLocker lock(&g_mutex);
    g_current = QImage();
    g_resets = 0;
}
