#pragma once

#include "platform/FolderItem.h"
#include "platform/Volumes.h"

#include <QString>
#include <optional>

// One mounted volume, made on the reference of its root folder. Every member asks
// the file system anew; nothing is cached.
class VolumeItem {
public:
    explicit VolumeItem(const FolderItem &root);

    FolderItem myRef;
    FolderItem toFolderItem() const { return myRef; }
    operator FolderItem() const { return myRef; }
    FolderItem Operator_Convert() const { return myRef; }

    // Space in bytes and counts of items; none when the file system cannot say
    // (a failed query is never read as 0). A none root: NilObjectException.
    std::optional<qint64> AvailableSpace() const;
    std::optional<qint64> Capacity() const;
    std::optional<qint64> UsedSpace() const;
    std::optional<qint64> FileCount() const;
    std::optional<qint64> DirectoryCount() const;

    // Unmounts the volume. In use: tells the user and gives false; any other failure goes to the log.
    bool Eject() const;
    bool Ejectable() const;   // a network volume always is
    bool isRemote() const;

    // "iDisk", "Remote Volume", "Hard Drive", "iPod", "PSP" or "Disk". A none root: NilObjectException.
    QString Media() const;
    // The volume's name as the file system gives it; empty when unknown.
    QString Name() const;
    FolderItem Child(const QString &name) const;   // need not exist
    QString Path() const;

    // Facts this platform does not report; kept for callers that ask.
    QString SerialNumber() const { return QString(); }
    QString Model() const { return QStringLiteral("0"); }
    QString SMARTStatus() const { return QString(); }
    QString Revision() const { return QString(); }
    QString FileSystem() const { return QString(); }
    QString MountPoint() const { return QString(); }
    QString BSDName() const { return QString(); }
    bool ReadOnly() const { return false; }

    static QString kMediaRemote();
    static QString kMediaFixedDisk();
    static QString ErrorEjectFailedInUseMessage();
    static QString ErrorEjectFailedInUseExplaniation();

private:
    const FolderItem &root(const char *member) const;
    // The volume list's entry for the root as it stands now; none: an empty entry.
    MountedVolume mounted() const;
};
