#include "core/Localized.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QReadWriteLock>

namespace {
QReadWriteLock g_lock;
QHash<QString, QString> g_table;
} // namespace

QString Localized(const char *key, const QString &english)
{
    QReadLocker lock(&g_lock);
    if (g_table.isEmpty())
        return english;
    auto it = g_table.constFind(QString::fromLatin1(key));
    return it == g_table.constEnd() ? english : *it;
}

QString FillPlaceholders(QString text, const QList<QPair<QString, QString>> &placeholders)
{
    for (const auto &[placeholder, value] : placeholders)
        text.replace(placeholder, value, Qt::CaseInsensitive);
    return text;
}

void LocalizedTable::install(const QHash<QString, QString> &table)
{
    QWriteLocker lock(&g_lock);
    g_table = table;
}

bool LocalizedTable::loadJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Translation tables are small; anything larger is not one.
    if (file.size() > 16 * 1024 * 1024)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return false;
    QHash<QString, QString> table;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    install(table);
    return true;
}

void LocalizedTable::clear()
{
    QWriteLocker lock(&g_lock);
    g_table.clear();
}
