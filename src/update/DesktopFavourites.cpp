#include "update/DesktopFavourites.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int kTimeoutMs = 10000;
const QString kSchema = QStringLiteral("org.gnome.shell");
const QString kKey = QStringLiteral("favorite-apps");

struct Run {
    bool ok = false;
    QString out;
    QString why;
};

Run gsettings(const QStringList &arguments)
{
    Run run;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty()) {
        run.why = QStringLiteral("gsettings is not installed.");
        return run;
    }
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(kTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        run.why = QStringLiteral("gsettings did not answer.");
        return run;
    }
    run.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    run.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!run.ok)
        run.why = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (!run.ok && run.why.isEmpty())
        run.why = QStringLiteral("gsettings ended with code %1.").arg(p.exitCode());
    return run;
}

} // namespace

namespace DesktopFavourites {

bool available()
{
    const Run run = gsettings({QStringLiteral("writable"), kSchema, kKey});
    return run.ok && run.out == QLatin1String("true");
}

QString add(const QString &launcher)
{
    const Run current = gsettings({QStringLiteral("get"), kSchema, kKey});
    if (!current.ok)
        return current.why;
    QStringList items;
    if (!parseStringArray(current.out, &items))
        return QStringLiteral("The favourites could not be read: %1").arg(current.out);
    if (items.contains(launcher))
        return {};
    items << launcher;
    const Run set = gsettings({QStringLiteral("set"), kSchema, kKey, formatStringArray(items)});
    return set.ok ? QString() : set.why;
}

bool parseStringArray(const QString &text, QStringList *items)
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1String("@as")))
        s = s.mid(3).trimmed();
    if (!s.startsWith(u'[') || !s.endsWith(u']'))
        return false;
    items->clear();
    qsizetype i = 1;
    const qsizetype end = s.size() - 1;
    const auto skipBlanks = [&] {
        while (i < end && s[i].isSpace())
            ++i;
    };
    skipBlanks();
    while (i < end) {
        const QChar quote = s[i];
        if (quote != u'\'' && quote != u'"')
            return false;
        QString item;
        for (++i;; ++i) {
            if (i >= end)
                return false;
            if (s[i] == quote)
                break;
            if (s[i] == u'\\') {
                if (++i >= end)
                    return false;
                // Only the escapes a launcher's name can need; anything else is no list of ours.
                const QChar c = s[i];
                if (c == u'\\' || c == u'\'' || c == u'"')
                    item += c;
                else
                    return false;
                continue;
            }
            item += s[i];
        }
        ++i;
        items->append(item);
        skipBlanks();
        if (i < end) {
            if (s[i] != u',')
                return false;
            ++i;
            skipBlanks();
            if (i >= end)
                return false;
        }
    }
    return true;
}

QString formatStringArray(const QStringList &items)
{
    QStringList quoted;
    for (QString item : items) {
        item.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
        quoted << u'\'' + item + u'\'';
    }
    return u'[' + quoted.join(QLatin1String(", ")) + u']';
}

} // namespace DesktopFavourites
