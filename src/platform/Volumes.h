#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One mounted volume as the rest of the program sees it.
struct MountedVolume {
    QString rootPath;
    QString name;          // the label, else the last part of the mount point
    QString fsType;
    QString device;
    bool ejectable = false;
    bool remote = false;
};

// What an eject gives back: 0 ejected, kEjectInUse when something on the volume
// is open, any other value a failure.
constexpr int kEjectInUse = -47;

// Where the volume list comes from; tests install a fixed list.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    virtual QList<MountedVolume> volumes() = 0;
    // Unmounts the volume; the default runs the system's tool (see Volumes::ejectCommand).
    virtual int eject(const MountedVolume &volume);
};

// The mounted volumes in the system's order, the start-up volume ("/") first.
class Volumes {
public:
    static QList<MountedVolume> list();
    // The volume whose mount point holds the path (the deepest one); none: empty rootPath.
    static MountedVolume holding(const QString &absolutePath);
    static VolumeSource *setSource(VolumeSource *source); // returns the previous; not owned
    static int eject(const MountedVolume &volume);
    // The program and its arguments that unmount a volume: udisks for a block
    // device when it is installed, else umount on the mount point. Never a shell line.
    static QStringList ejectCommand(const MountedVolume &volume, bool haveUdisks);
    static bool isRemoteFileSystem(const QString &fsType);

    struct MountInfoRow {
        QString mountPoint;
        QString fsType;
        QString source;
        QString majorMinor;
    };
    // Rows of /proc/self/mountinfo; malformed lines are skipped.
    static QList<MountInfoRow> parseMountInfo(const QByteArray &text);
};

class ScopedVolumeSource {
public:
    explicit ScopedVolumeSource(VolumeSource *source) : m_previous(Volumes::setSource(source)) {}
    ~ScopedVolumeSource() { Volumes::setSource(m_previous); }
    ScopedVolumeSource(const ScopedVolumeSource &) = delete;
    ScopedVolumeSource &operator=(const ScopedVolumeSource &) = delete;

private:
    VolumeSource *m_previous;
};

// A fixed list for tests.
class FixedVolumeSource : public VolumeSource {
public:
    explicit FixedVolumeSource(QList<MountedVolume> list = {}) : m_list(std::move(list)) {}
    QList<MountedVolume> volumes() override { return m_list; }
    QList<MountedVolume> &list() { return m_list; }
    // Ejects nothing: records the root and answers ejectResult.
    int eject(const MountedVolume &volume) override
    {
        ejected.append(volume.rootPath);
        return ejectResult;
    }
    int ejectResult = 0;
    QStringList ejected;

private:
    QList<MountedVolume> m_list;
};
