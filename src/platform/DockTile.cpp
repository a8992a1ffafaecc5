#include "platform/DockTile.h"

#include <QMutexLocker>

QMutex DockTile::s_mutex;
DockTile::State DockTile::s_state;

void DockTile::ResetIcon()
{
    QMutexLocker lock(&s_mutex);
    s_state.trackShown = false;
    ++s_state.resets;
}

void DockTile::UpdateNow()
{
    QMutexLocker lock(&s_mutex);
    ++s_state.updates;
}

void DockTile::DrawProgressTrack(int value, int maximum)
{
    QMutexLocker lock(&s_mutex);
    s_state.trackShown = true;
    s_state.value = value;
    s_state.maximum = maximum;
}

DockTile::State DockTile::state()
{
    QMutexLocker lock(&s_mutex);
    return s_state;
}

void DockTile::clearForTest()
{
    QMutexLocker lock(&s_mutex);
    s_state = State();
}
