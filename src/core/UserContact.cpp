#include "core/UserContact.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_lock;
QString g_address;

} // namespace

namespace UserContact {

QString eMailAddress()
{
    const QMutexLocker locker(&g_lock);
    return g_address;
}

void setEMailAddress(const QString &address)
{
    const QMutexLocker locker(&g_lock);
    g_address = address;
}

} // namespace UserContact
