#pragma once

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <unistd.h>

// Everything under a folder, one line per item by its path relative to the
// folder: its kind, its permissions, and its content's digest (or a link's
// text), with the folder's own path in file contents written as "<prefix>",
// so two installs into different prefixes compare file by file.
inline QMap<QString, QString> installTree(const QString &prefix)
{
    QMap<QString, QString> tree;
    QDirIterator it(prefix, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const int p = int(info.permissions());
        const QString mode = QString::number(((p & 0x7000) >> 6) | ((p & 0x70) >> 1) | (p & 0x7), 8);
        QString line;
        if (info.isSymLink()) {
            QByteArray target(4096, 0);
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
            line = "link " + QString::fromUtf8(target.left(std::max<ssize_t>(n, 0)));
        } else if (info.isDir()) {
            line = "dir " + mode;
        } else {
            QFile f(path);
            QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
            bytes.replace(prefix.toUtf8(), "<prefix>");
            line = "file " + mode + " " + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        }
        tree.insert(path.mid(prefix.size()), line);
    }
    return tree;
}

// The lines of the install manifest with the prefix written as "<prefix>".
inline QStringList manifestLines(const QString &prefix)
{
    QFile f(prefix + "/lib/glimmerlay/install-manifest.txt");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).replace(prefix, "<prefix>").split('\n', Qt::SkipEmptyParts);
}

// Runs scripts/install.sh with `arguments` and HOME set to `home`; its output
// when it fails, else empty.
inline QString runInstallScript(const QString &sourceDir, const QStringList &arguments, const QString &home)
{
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start("bash", QStringList{sourceDir + "/scripts/install.sh"} + arguments);
    const bool finished = script.waitForFinished(300000);
    const QString out = QString::fromUtf8(script.readAll());
    return finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0 ? QString() : "failed: " + out;
}
