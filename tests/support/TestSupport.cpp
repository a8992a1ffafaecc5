/*
 * Helpers shared by the tests: paths under folders fixed at build time, whole-file reads and
 * writes, a PATH lookup, a temporary home and a polling wait. TempHome saves each of five
 * environment variables before repointing it, and its destructor restores them, unsetting those
 * that were unset.
 */
#include "TestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>

QString testDataPath(const QString &relative)
{
    // cleanPath drops a trailing or doubled separator, so joining adds exactly one '/'. An empty
    // relative path gives the base itself.
    const QString base = QDir::cleanPath(QStringLiteral(GLM_TESTDATA_DIR));
    return relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
}

QString testOutputPath(const QString &fileName)
{
    // The folder is made on every call, so tests need no setup order.
    QDir().mkpath(QStringLiteral(GLM_TEST_OUTPUT_DIR));
    return QStringLiteral(GLM_TEST_OUTPUT_DIR) + QLatin1Char('/') + fileName;
}

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    // Removing first replaces a link at the path instead of writing through it. The result is
    // false on a short write.
    QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool haveTool(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

static const char *const kVars[5] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};

TempHome::TempHome()
{
    // The empty first entry makes HOME the temporary folder itself; the others are the usual XDG
    // locations inside it.
    const QString sub[5] = {QString(), ".config", ".local/share", ".local/state", ".cache"};
    for (int i = 0; i < 5; ++i) {
        // qgetenv gives a null array for an unset variable, which lets the destructor tell unset
        // apart from empty.
        m_saved[i] = qgetenv(kVars[i]);
        const QString p = sub[i].isEmpty() ? m_dir.path() : m_dir.filePath(sub[i]);
        QDir().mkpath(p);
        qputenv(kVars[i], QFile::encodeName(p));
    }
}

TempHome::~TempHome()
{
    for (int i = 0; i < 5; ++i) {
        if (m_saved[i].isNull())
            qunsetenv(kVars[i]);
        else
            qputenv(kVars[i], m_saved[i]);
    }
}

bool serveEventsUntil(const std::function<bool()> &condition, int ms)
{
    // waited counts 10 ms passes, not real time, so the default 60000 allows at most 6000 passes.
    // The condition is asked once more at the end, so the answer reflects the last pass.
    for (int waited = 0; !condition() && waited < ms; waited += 10) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}
