#include "core/Localized.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QReadWriteLock>
#include <QRegularExpression>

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
    // Translation tables are small; anything larger is not one. Read up to the
    // limit, as a special file reports no size.
    constexpr qint64 kLimit = 16 * 1024 * 1024;
    const QByteArray bytes = file.read(kLimit + 1);
    if (bytes.size() > kLimit)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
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

QString LocalizedTable::loadForLanguages(const QString &resourcesFolder, const QStringList &languages)
{
    const QDir folder(QDir(resourcesFolder).filePath(QStringLiteral("Localizations")));
    for (QString language : languages) {
        language.replace(u'_', u'-');
        // Only plain language tags name a file.
        static const QRegularExpression kTag(QStringLiteral("^[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*$"));
        if (!kTag.match(language).hasMatch())
            continue;
        QStringList candidates{language};
        if (language.contains(u'-'))
            candidates << language.section(u'-', 0, 0);
        for (const QString &name : candidates) {
            const QString path = folder.filePath(name + QStringLiteral(".json"));
            if (QFileInfo(path).isFile() && loadJson(path))
                return path;
        }
    }
    return {};
}

void LocalizedTable::clear()
{
    QWriteLocker lock(&g_lock);
    g_table.clear();
}
