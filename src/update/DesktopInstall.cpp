#include "update/DesktopInstall.h"

#include "core/SafeFile.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

#include <unistd.h>

namespace {

constexpr char kLibFolder[] = "/lib/glimmerlay";
constexpr char kAppFolder[] = "/Glimmerlay.app";
constexpr char kExecutable[] = "/Glimmerlay";
constexpr char kManifest[] = "/install-manifest.txt";
constexpr char kLink[] = "/bin/glimmerlay";
constexpr char kLinkTarget[] = "../lib/glimmerlay/Glimmerlay.app/Glimmerlay";
constexpr char kLauncherExec[] = "@GLM_LAUNCHER_EXEC@";
// A manifest lists paths; one larger than this is none of ours.
constexpr qint64 kMostManifestBytes = 4 * 1024 * 1024;
constexpr int kToolTimeoutMs = 60000;
constexpr qint64 kCopyChunk = 1024 * 1024;

bool present(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The byte order the install script sorts its lists in.
void sortBytewise(QStringList &paths)
{
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
}

bool under(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

// As realpath -m: absolute, the links of the part that exists resolved.
QString resolved(const QString &path)
{
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest = u'/' + QFileInfo(existing).fileName() + rest;
        existing = QFileInfo(existing).absolutePath();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// The text of a symbolic link as written, which may be relative.
QString linkText(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink(name.constData(), buffer.data(), size_t(buffer.size()));
    return size < 0 || size >= buffer.size() ? QString() : QFile::decodeName(buffer.left(size));
}

void runTool(const QString &name, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return;
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
    }
}

struct Manifest {
    QStringList files;
    QStringList generated;
    QStringList dirs;
};

Manifest readManifest(const QString &path)
{
    Manifest manifest;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostManifestBytes)
        return manifest;
    for (const QByteArray &line : file.read(kMostManifestBytes).split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const QByteArray kind = line.left(tab);
        const QString item = QString::fromUtf8(line.mid(tab + 1));
        if (kind == "file")
            manifest.files << item;
        else if (kind == "generated")
            manifest.generated << item;
        else if (kind == "dir")
            manifest.dirs << item;
    }
    return manifest;
}

QByteArray resource(const char *name)
{
    QFile file(QStringLiteral(":/desktop/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool copyInto(const QString &source, QIODevice &out)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

} // namespace

DesktopInstall::DesktopInstall(const QString &executable, const QString &prefix)
    : m_executable(QFileInfo(executable).absoluteFilePath()), m_prefix(resolved(prefix))
{
}

QString DesktopInstall::userPrefix()
{
    return UserFolders::home() + QLatin1String("/.local");
}

QString DesktopInstall::libFolder() const
{
    return m_prefix + QLatin1String(kLibFolder);
}

QString DesktopInstall::appFolder() const
{
    return libFolder() + QLatin1String(kAppFolder);
}

QString DesktopInstall::installedExecutable() const
{
    return appFolder() + QLatin1String(kExecutable);
}

QString DesktopInstall::manifestPath() const
{
    return libFolder() + QLatin1String(kManifest);
}

QStringList DesktopInstall::ownFiles() const
{
    return readManifest(manifestPath()).files;
}

bool DesktopInstall::holdsOwnInstall() const
{
    const QStringList own = ownFiles();
    return std::any_of(own.begin(), own.end(), [this](const QString &f) { return f.startsWith(appFolder() + u'/'); });
}

QByteArray DesktopInstall::launcher() const
{
    // As the install step writes it: Exec holds the path as a quoted argument
    // (\ " ` $ escaped, then every backslash doubled once more, % doubled);
    // TryExec is a plain value.
    const QString exe = m_prefix + QLatin1String(kLink);
    QString quoted = exe;
    quoted.replace(u'\\', QLatin1String("\\\\"));
    for (const QChar c : {u'"', u'`', u'$'})
        quoted.replace(c, QStringLiteral("\\") + c);
    quoted.replace(u'\\', QLatin1String("\\\\"));
    quoted.replace(u'%', QLatin1String("%%"));
    QString tryExec = exe;
    tryExec.replace(u'\\', QLatin1String("\\\\"));
    QByteArray text = resource("com.brightfen.Glimmerlay.desktop.in");
    text.replace(QByteArray("TryExec=") + kLauncherExec, "TryExec=" + tryExec.toUtf8());
    text.replace(QByteArray("Exec=") + kLauncherExec, "Exec=\"" + quoted.toUtf8() + '"');
    return text;
}

QList<DesktopInstall::Entry> DesktopInstall::entries(QString *error) const
{
    const QString from = QFileInfo(m_executable).absolutePath();
    const QString app = appFolder();
    const QString id = QLatin1String(kDesktopId);
    const QString share = m_prefix + QLatin1String("/share");
    QList<Entry> out;
    out.append({app + QLatin1String(kExecutable), m_executable, {}, {}, true});
    out.append({app + QLatin1String("/Info.plist"), from + QLatin1String("/Info.plist"), {}, {}, false});

    const QString resources = from + QLatin1String("/Resources");
    if (!QFileInfo(resources).isDir() && error)
        *error = QStringLiteral("The application folder \"%1\" has no Resources folder.").arg(from);
    // The sample bundle's sources stay behind; the bundle itself goes.
    QDirIterator it(resources, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(resources.size());
        if (relative.split(u'/', Qt::SkipEmptyParts).contains(QLatin1String("sample-sets")))
            continue;
        const QFileInfo info = it.fileInfo();
        const QString target = app + QLatin1String("/Resources") + relative;
        if (info.isSymLink())
            out.append({target, {}, {}, linkText(path), false});
        else if (info.isFile())
            out.append({target, path, {}, {}, false});
    }

    const QString icons = resources + QLatin1String("/icons");
    for (const QString &name : QDir(icons).entryList({QStringLiteral("Glimmerlay-*.png")}, QDir::Files)) {
        bool isSize = false;
        const int size = name.mid(11, name.size() - 15).toInt(&isSize);
        if (isSize && size > 0)
            out.append({QStringLiteral("%1/icons/hicolor/%2x%2/apps/%3.png").arg(share).arg(size).arg(id), icons + u'/' + name, {}, {}, false});
    }
    out.append({share + QStringLiteral("/icons/hicolor/scalable/apps/") + id + QLatin1String(".svg"), {}, resource("glimmerlay.svg"), {}, false});
    out.append({share + QStringLiteral("/mime/packages/") + id + QLatin1String(".xml"), {}, resource("com.brightfen.Glimmerlay.xml"), {}, false});
    out.append({share + QStringLiteral("/applications/") + id + QLatin1String(".desktop"), {}, launcher(), {}, false});
    out.append({m_prefix + QLatin1String(kLink), {}, {}, QLatin1String(kLinkTarget), false});

    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.target.toUtf8() < b.target.toUtf8(); });
    return out;
}

QStringList DesktopInstall::targets() const
{
    QStringList out;
    for (const Entry &e : entries(nullptr))
        out << e.target;
    out << manifestPath();
    return out;
}

QStringList DesktopInstall::conflicts(const QString &setAside) const
{
    const QStringList own = ownFiles();
    const QSet<QString> ours(own.begin(), own.end());
    QStringList out;
    for (const QString &target : targets())
        if (!(!setAside.isEmpty() && under(target, setAside)) && present(target) && !ours.contains(target))
            out << target;
    return out;
}

QStringList DesktopInstall::generatedPaths() const
{
    // What the desktop tools make in their folders, their sources left out.
    QStringList out;
    const QString mime = m_prefix + QLatin1String("/share/mime");
    if (QFileInfo(mime).isDir()) {
        QDirIterator it(mime, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!under(path, mime + QLatin1String("/packages")))
                out << path;
        }
    }
    for (const char *folder : {"/share/applications", "/share/icons/hicolor"}) {
        const QString dir = m_prefix + QLatin1String(folder);
        if (!QFileInfo(dir).isDir())
            continue;
        for (const QFileInfo &info : QDir(dir).entryInfoList({QStringLiteral("*.cache")}, QDir::Files | QDir::Hidden | QDir::System))
            if (!info.isSymLink())
                out << info.filePath();
    }
    sortBytewise(out);
    return out;
}

void DesktopInstall::refreshDatabases(bool onlyExisting) const
{
    const QString share = m_prefix + QLatin1String("/share");
    const auto has = [&](const char *cache) { return QFileInfo::exists(share + QLatin1String(cache)); };
    if (!onlyExisting || has("/mime/mime.cache"))
        runTool(QStringLiteral("update-mime-database"), {share + QLatin1String("/mime")});
    if (!onlyExisting || has("/applications/mimeinfo.cache"))
        runTool(QStringLiteral("update-desktop-database"), {QStringLiteral("-q"), share + QLatin1String("/applications")});
    // A theme cache that is there must learn of the icons, or it hides them.
    if (has("/icons/hicolor/icon-theme.cache"))
        runTool(QStringLiteral("gtk-update-icon-cache"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-f"),
                                                          share + QLatin1String("/icons/hicolor")});
}

namespace {

// Removes listed files, then what the tools made for them (refreshing the
// databases that were there before), then the folders, deepest first.
void removeListed(const QStringList &files, const QStringList &generated, const QStringList &dirs,
                  const std::function<void()> &refresh)
{
    const auto isFile = [](const QString &p) { return QFileInfo(p).isSymLink() || QFileInfo(p).isFile(); };
    for (const QString &path : files)
        if (isFile(path))
            QFile::remove(path);
    refresh();
    for (const QString &path : generated)
        if (isFile(path))
            QFile::remove(path);
    for (auto it = generated.crbegin(); it != generated.crend(); ++it)
        if (QFileInfo(*it).isDir())
            QDir().rmdir(*it);
    for (auto it = dirs.crbegin(); it != dirs.crend(); ++it)
        QDir().rmdir(*it);
}

} // namespace

void DesktopInstall::removeOwnInstall() const
{
    const Manifest manifest = readManifest(manifestPath());
    removeListed(manifest.files, manifest.generated, manifest.dirs, [this] { refreshDatabases(true); });
}

QString DesktopInstall::install()
{
    if (m_prefix.contains(u'\n') || m_prefix.contains(u'\t'))
        return QStringLiteral("The folder \"%1\" holds a tab or a line break.").arg(m_prefix);
    QString error;
    const QList<Entry> list = entries(&error);
    if (!error.isEmpty())
        return error;
    const QStringList inTheWay = conflicts();
    if (!inTheWay.isEmpty())
        return QStringLiteral("These files are in the way and were not put there by an installation of Glimmerlay; nothing "
                              "was changed:\n")
               + inTheWay.join(u'\n');

    // An earlier install of ours goes first, so the manifest stays exact.
    if (QFileInfo::exists(manifestPath()))
        removeOwnInstall();

    QStringList all;
    for (const Entry &e : list)
        all << e.target;
    all << manifestPath();
    QStringList created;
    QSet<QString> seen;
    for (const QString &path : all) {
        QString dir = QFileInfo(path).absolutePath();
        while (!QFileInfo::exists(dir) && !seen.contains(dir)) {
            seen.insert(dir);
            created << dir;
            dir = QFileInfo(dir).absolutePath();
        }
    }
    sortBytewise(created);
    const QStringList before = generatedPaths();

    QStringList written;
    const auto takeBack = [&](const QStringList &generated) {
        removeListed(written, generated, created, [this] { refreshDatabases(true); });
    };
    for (const Entry &e : list) {
        const QString folder = QFileInfo(e.target).absolutePath();
        QString why;
        bool done = QDir().mkpath(folder);
        if (!done) {
            why = QStringLiteral("The folder \"%1\" could not be made.").arg(folder);
        } else if (!e.link.isEmpty()) {
            done = QFile::link(e.link, e.target);
            if (!done)
                why = QStringLiteral("The link \"%1\" could not be made.").arg(e.target);
        } else {
            const auto write = [&e](QIODevice &out) {
                return e.source.isEmpty() ? out.write(e.bytes) == e.bytes.size() : copyInto(e.source, out);
            };
            const SafeFile::NewFile outcome = SafeFile::writeNew(e.target, write, &why);
            done = outcome == SafeFile::NewFile::Written;
            if (outcome == SafeFile::NewFile::NameTaken)
                why = QStringLiteral("\"%1\" is in the way.").arg(e.target);
            else if (!done)
                why = QStringLiteral("\"%1\" could not be written: %2").arg(e.target, why.isEmpty() ? e.source : why);
        }
        if (!done) {
            takeBack({});
            return why;
        }
        written << e.target;
        if (e.link.isEmpty()) {
            QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
            if (e.executable)
                mode |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
            QFile::setPermissions(e.target, mode);
        }
    }
    refreshDatabases(false);

    const QStringList after = generatedPaths();
    const QSet<QString> old(before.begin(), before.end());
    QStringList generated;
    for (const QString &path : after)
        if (!old.contains(path))
            generated << path;
    QByteArray manifest;
    for (const QString &dir : created)
        manifest += "dir\t" + dir.toUtf8() + '\n';
    for (const QString &path : all)
        manifest += "file\t" + path.toUtf8() + '\n';
    for (const QString &path : generated)
        manifest += "generated\t" + path.toUtf8() + '\n';
    QString why;
    if (!SafeFile::writeBytes(manifestPath(), manifest, &why)) {
        takeBack(generated);
        return QStringLiteral("The list of installed files could not be written: ") + why;
    }
    return {};
}
