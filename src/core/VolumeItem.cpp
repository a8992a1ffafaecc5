#include "core/VolumeItem.h"

#include "core/Localized.h"
#include "platform/NilObjectException.h"

VolumeItem::VolumeItem(const FolderItem &root) : myRef(root)
{
    if (root.isNull())
        return;
    for (const MountedVolume &v : Volumes::list())
        if (FolderItem(v.rootPath) == root) {
            m_info = v;
            break;
        }
}

VolumeItem::VolumeItem(const FolderItem &root, const MountedVolume &info) : myRef(root), m_info(info) {}

QString VolumeItem::kMediaRemote()
{
    return Localized("VolumeItem.kMediaRemote", QStringLiteral("Remote Volume"));
}

QString VolumeItem::kMediaFixedDisk()
{
    return Localized("VolumeItem.kMediaFixedDisk", QStringLiteral("Hard Drive"));
}

QString VolumeItem::Media() const
{
    if (myRef.isNull())
        throw NilObjectException("VolumeItem.Media");
    if (m_info.remote) {
        const QString marker = QString(QChar(0xFEFF)) + QStringLiteral("About your iDisk.rtf");
        return myRef.child(marker).exists() ? QStringLiteral("iDisk") : kMediaRemote();
    }
    if (!m_info.ejectable)
        return kMediaFixedDisk();
    if (myRef.child(QStringLiteral("iPod_Control")).exists())
        return QStringLiteral("iPod");
    if (myRef.child(QStringLiteral("PSP")).exists())
        return QStringLiteral("PSP");
    return QStringLiteral("Disk");
}

QString VolumeItem::Name() const
{
    return m_info.name;
}
