#include "platform/Volumes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

#include <atomic>

namespace {
std::atomic<VolumeSource *> g_source{nullptr};

struct RemoteFs {
    const char *type;
};
constexpr RemoteFs kRemoteFileSystems[] = {
    {"nfs"}, {"nfs4"}, {"cifs"}, {"smb3"}, {"smbfs"}, {"afs"}, {"ncpfs"}, {"9p"}, {"davfs"}, {"fuse.sshfs"},
    {"sshfs"}, {"fuse.davfs2"}, {"fuse.rclone"}, {"glusterfs"}, {"ceph"},
};

// Mount points in mountinfo escape space, tab, newline and backslash as octal.
QString unescapeOctal(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && value < 256) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}

bool readFlag(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4).trimmed() == "1";
}

bool blockDeviceRemovable(const QString &majorMinor)
{
    if (majorMinor.isEmpty() || majorMinor.startsWith(QLatin1String("0:")))
        return false;
    const QString base = QLatin1String("/sys/dev/block/") + majorMinor;
    // A partition carries no flag of its own: its disk is one level up.
    return readFlag(base + QLatin1String("/removable")) || readFlag(base + QLatin1String("/../removable"));
}

class SystemVolumeSource : public VolumeSource {
public:
    QList<MountedVolume> volumes() override
    {
        QHash<QString, QString> devices;
        QFile file(QStringLiteral("/proc/self/mountinfo"));
        if (file.open(QIODevice::ReadOnly))
            for (const auto &row : Volumes::parseMountInfo(file.read(4 * 1024 * 1024)))
                devices.insert(row.mountPoint, row.majorMinor);

        QList<MountedVolume> list;
        for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
            if (!info.isValid() || !info.isReady())
                continue;
            MountedVolume v;
            v.rootPath = QDir::cleanPath(info.rootPath());
            v.fsType = QString::fromLatin1(info.fileSystemType());
            v.device = QString::fromLocal8Bit(info.device());
            v.name = info.name();
            if (v.name.isEmpty())
                v.name = v.rootPath == QLatin1String("/") ? v.rootPath : QDir(v.rootPath).dirName();
            v.remote = Volumes::isRemoteFileSystem(v.fsType);
            v.ejectable = !v.remote
                          && (blockDeviceRemovable(devices.value(v.rootPath))
                              || v.rootPath.startsWith(QLatin1String("/media/"))
                              || v.rootPath.startsWith(QLatin1String("/run/media/")));
            if (v.rootPath == QLatin1String("/"))
                list.prepend(v);
            else
                list.append(v);
        }
        return list;
    }
};

VolumeSource &source()
{
    static SystemVolumeSource system;
    VolumeSource *s = g_source.load();
    return s ? *s : system;
}
} // namespace

QList<MountedVolume> Volumes::list()
{
    return source().volumes();
}

MountedVolume Volumes::holding(const QString &absolutePath)
{
    MountedVolume best;
    const QString path = QDir::cleanPath(absolutePath);
    for (const MountedVolume &v : list()) {
        const bool inside = v.rootPath == QLatin1String("/") || path == v.rootPath
                            || path.startsWith(v.rootPath + QLatin1Char('/'));
        if (inside && v.rootPath.size() > best.rootPath.size())
            best = v;
    }
    return best;
}

int VolumeSource::eject(const MountedVolume &volume)
{
    const bool haveUdisks = !QStandardPaths::findExecutable(QStringLiteral("udisksctl")).isEmpty();
    QStringList command = Volumes::ejectCommand(volume, haveUdisks);
    if (command.isEmpty())
        return -1;
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(command.takeFirst(), command);
    if (!tool.waitForStarted(10000))
        return -1;
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished(1000);
        return -1;
    }
    if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return 0;
    const QByteArray said = tool.readAll().toLower();
    if (said.contains("busy") || said.contains("in use"))
        return kEjectInUse;
    return tool.exitCode() != 0 ? tool.exitCode() : -1;
}

int Volumes::eject(const MountedVolume &volume)
{
    return source().eject(volume);
}

QStringList Volumes::ejectCommand(const MountedVolume &volume, bool haveUdisks)
{
    if (volume.rootPath.isEmpty() || volume.rootPath == QLatin1String("/"))
        return {};
    if (haveUdisks && !volume.remote && volume.device.startsWith(QLatin1String("/dev/")))
        return {QStringLiteral("udisksctl"), QStringLiteral("unmount"), QStringLiteral("--block-device"), volume.device,
                QStringLiteral("--no-user-interaction")};
    return {QStringLiteral("umount"), QStringLiteral("--"), volume.rootPath};
}

VolumeSource *Volumes::setSource(VolumeSource *source)
{
    return g_source.exchange(source);
}

bool Volumes::isRemoteFileSystem(const QString &fsType)
{
    for (const RemoteFs &r : kRemoteFileSystems)
        if (fsType.compare(QLatin1String(r.type), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<Volumes::MountInfoRow> Volumes::parseMountInfo(const QByteArray &text)
{
    QList<MountInfoRow> rows;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size())
            continue;
        MountInfoRow row;
        row.majorMinor = QString::fromLatin1(fields[2]);
        row.mountPoint = unescapeOctal(fields[4]);
        row.fsType = QString::fromLatin1(fields[dash + 1]);
        row.source = unescapeOctal(fields[dash + 2]);
        rows.append(row);
    }
    return rows;
}
