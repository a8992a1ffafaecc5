#pragma once

#include "platform/FolderItem.h"
#include "platform/Volumes.h"

// One mounted volume, made on the reference of its root folder.
class VolumeItem {
public:
    explicit VolumeItem(const FolderItem &root);                  // looks the volume up in the volume list
    VolumeItem(const FolderItem &root, const MountedVolume &info);

    FolderItem myRef;
    FolderItem toFolderItem() const { return myRef; }
    operator FolderItem() const { return myRef; }

    // "iDisk", "Remote Volume", "Hard Drive", "iPod", "PSP" or "Disk". A none root: NilObjectException.
    QString Media() const;
    // The volume's name as the file system gives it; empty when unknown.
    QString Name() const;

    static QString kMediaRemote();
    static QString kMediaFixedDisk();

private:
    MountedVolume m_info;
};
