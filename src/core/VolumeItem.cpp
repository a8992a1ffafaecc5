#include "core/VolumeItem.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "platform/Dialogs.h"
#include "platform/NilObjectException.h"

#include <QLoggingCategory>
#include <QStorageInfo>

Q_LOGGING_CATEGORY(lcVolumeItem, "glimmerlay.volumes")

VolumeItem::VolumeItem(const FolderItem &root) : myRef(root) {}

MountedVolume VolumeItem::mounted() const
{
    for (const MountedVolume &v : Volumes::list())
        if (FolderItem(v.rootPath) == myRef)
            return v;
    return {};
}

const FolderItem &VolumeItem::root(const char *member) const
{
    if (myRef.isNull())
        throw NilObjectException(member);
    return myRef;
}

QString VolumeItem::kMediaRemote()
{
    return Localized("VolumeItem.kMediaRemote", QStringLiteral("Remote Volume"));
}

QString VolumeItem::kMediaFixedDisk()
{
    return Localized("VolumeItem.kMediaFixedDisk", QStringLiteral("Hard Drive"));
}

QString VolumeItem::ErrorEjectFailedInUseMessage()
{
    return Localized("VolumeItem.ErrorEjectFailedInUseMessage",
                     QStringLiteral("The device \"<deviceName>\" couldn't be ejected at the moment, because it is currently in use."));
}

QString VolumeItem::ErrorEjectFailedInUseExplaniation()
{
    return Localized("VolumeItem.ErrorEjectFailedInUseExplaniation",
                     QStringLiteral("Try closing unused documents and applications, especially documents that are saved on the device."));
}

bool VolumeItem::isRemote() const
{
    root("VolumeItem.isRemote");
    return mounted().remote;
}

bool VolumeItem::Ejectable() const
{
    root("VolumeItem.Ejectable");
    const MountedVolume volume = mounted();
    return volume.remote || volume.ejectable;
}

QString VolumeItem::Media() const
{
    const FolderItem &r = root("VolumeItem.Media");
    if (isRemote()) {
        const QString marker = QString(QChar(0xFEFF)) + QStringLiteral("About your iDisk.rtf");
        return r.child(marker).exists() ? QStringLiteral("iDisk") : kMediaRemote();
    }
    if (!Ejectable())
        return kMediaFixedDisk();
    if (r.child(QStringLiteral("iPod_Control")).exists())
        return QStringLiteral("iPod");
    if (r.child(QStringLiteral("PSP")).exists())
        return QStringLiteral("PSP");
    return QStringLiteral("Disk");
}

QString VolumeItem::Name() const
{
    return myRef.isNull() ? QString() : mounted().name;
}

FolderItem VolumeItem::Child(const QString &name) const
{
    return root("VolumeItem.Child").child(name);
}

QString VolumeItem::Path() const
{
    return root("VolumeItem.Path").absolutePath();
}

namespace {
std::optional<qint64> reported(qint64 value, const QString &what, const QString &path)
{
    if (value >= 0)
        return value;
    qCWarning(lcVolumeItem).noquote() << QStringLiteral("The %1 of the volume at %2 is not known.").arg(what, path);
    return std::nullopt;
}

QStorageInfo storageOf(const FolderItem &root)
{
    QStorageInfo info(root.absolutePath());
    info.refresh();
    return info;
}
} // namespace

std::optional<qint64> VolumeItem::AvailableSpace() const
{
    const QStorageInfo info = storageOf(root("VolumeItem.AvailableSpace"));
    return reported(info.isValid() && info.isReady() ? info.bytesAvailable() : -1, QStringLiteral("free space"), Path());
}

std::optional<qint64> VolumeItem::Capacity() const
{
    const QStorageInfo info = storageOf(root("VolumeItem.Capacity"));
    return reported(info.isValid() && info.isReady() ? info.bytesTotal() : -1, QStringLiteral("capacity"), Path());
}

std::optional<qint64> VolumeItem::UsedSpace() const
{
    const auto total = Capacity();
    const auto free = AvailableSpace();
    if (!total || !free)
        return std::nullopt;
    return *total - *free;
}

// Linux file systems count inodes, not files and folders apart; walking a whole
// volume to count them is not worth a caller's wait, so the counts are not known.
std::optional<qint64> VolumeItem::FileCount() const
{
    return reported(-1, QStringLiteral("file count"), root("VolumeItem.FileCount").absolutePath());
}

std::optional<qint64> VolumeItem::DirectoryCount() const
{
    return reported(-1, QStringLiteral("folder count"), root("VolumeItem.DirectoryCount").absolutePath());
}

bool VolumeItem::Eject() const
{
    root("VolumeItem.Eject");
    MountedVolume volume = mounted();
    if (volume.rootPath.isEmpty())
        volume.rootPath = myRef.absolutePath();
    const int result = Volumes::eject(volume);
    if (result == 0)
        return true;
    if (result == kEjectInUse) {
        const QList<QPair<QString, QString>> name = {{QStringLiteral("<deviceName>"), Name()}};
        MessageDialogRequest request;
        request.message = FillPlaceholders(ErrorEjectFailedInUseMessage(), name) + QStringLiteral("\n\n")
                          + FillPlaceholders(ErrorEjectFailedInUseExplaniation(), name);
        request.actionCaption = QStringLiteral("OK");
        Dialogs::showMessage(request);
        return false;
    }
    qCWarning(lcVolumeItem).noquote() << ErrorReporter::ExecutableName() + QStringLiteral(" was unable to eject the device ")
                                             + Name() + QStringLiteral(" because of error: ") + QString::number(result);
    return false;
}
