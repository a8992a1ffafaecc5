#include "platform/NamedFunctions.h"

#include "platform/FunctionNotFoundException.h"

#include <QMutex>
#include <QSet>

namespace {
QMutex g_mutex;
QSet<QString> g_withdrawn;

QString key(const QString &library, const QString &function)
{
    return library + QLatin1Char('/') + function;
}
} // namespace

bool NamedFunctions::isAvailable(const QString &library, const QString &function)
{
    QMutexLocker lock(&g_mutex);
    return !g_withdrawn.contains(key(library, function));
}

void NamedFunctions::require(const QString &library, const QString &function)
{
    if (!isAvailable(library, function))
        throw FunctionNotFoundException(function, library);
}

void NamedFunctions::setAvailable(const QString &library, const QString &function, bool available)
{
    QMutexLocker lock(&g_mutex);
    if (available)
        g_withdrawn.remove(key(library, function));
    else
        g_withdrawn.insert(key(library, function));
}

void NamedFunctions::restoreAll()
{
    QMutexLocker lock(&g_mutex);
    g_withdrawn.clear();
}
