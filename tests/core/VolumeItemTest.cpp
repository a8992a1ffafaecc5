/*
 * Tests VolumeItem against a FixedVolumeSource that ScopedVolumeSource installs. It checks how the
 * media type is chosen from the remote flag and the marker folders at the volume root, and that
 * name, media and ejectability are worked out again on each call. It also checks that space
 * figures are either present or absent and never zero, that eject reports a volume in use through
 * the dialog service and other errors through the Qt message log, and which argument lists
 * Volumes::ejectCommand builds. Tests change fixed.list() and ejectResult between calls on the
 * same VolumeItem.
 */
#include "core/VolumeItem.h"
#include "platform/NilObjectException.h"
#include "platform/ScriptedDialogs.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(VolumeItem, MediaRulesTakeRemoteFirstAndThenTheMarkers)
{
    TempHome home;
    struct Case {
        const char *name;
        QStringList children;
        bool ejectable;
        bool remote;
        const char *media;
    };
    // The case order shows the precedence. A remote volume is Remote Volume unless it holds the
    // marker file with its leading mark, and marker folders on a non-ejectable local disk are
    // ignored. With both marker folders present, the first listed type wins, and with no markers
    // an ejectable volume is Disk.
    const Case cases[] = {
        {"network with an iPod folder", {"iPod_Control"}, false, true, "Remote Volume"},
        {"marker without its leading mark", {"About your iDisk.rtf"}, false, true, "Remote Volume"},
        {"iDisk marker", {QString(QChar(0xFEFF)) + "About your iDisk.rtf"}, false, true, "iDisk"},
        {"fixed disk with an iPod folder", {"iPod_Control"}, false, false, "Hard Drive"},
        {"iPod and PSP", {"iPod_Control", "PSP"}, true, false, "iPod"},
        {"PSP", {"PSP"}, true, false, "PSP"},
        {"plain stick", {}, true, false, "Disk"},
    };
    FixedVolumeSource fixed;
    ScopedVolumeSource use(&fixed);
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets its own numbered folder, so marker folders from earlier cases cannot leak
        // in.
        const QString root = home.file(QString::number(n++));
        QDir().mkpath(root);
        for (const QString &child : c.children)
            QDir().mkpath(root + "/" + child);
        // Replaces the single entry the source reports with one rooted at this case's folder.
        fixed.list() = {{root, "Vol", "vfat", "", c.ejectable, c.remote}};
        const VolumeItem v{FolderItem(root)};
        EXPECT_EQ(v.Media(), c.media) << c.name;
        // A remote volume counts as ejectable even when the entry does not mark it so.
        EXPECT_EQ(v.Ejectable(), c.ejectable || c.remote) << c.name;
        EXPECT_EQ(v.isRemote(), c.remote) << c.name;
    }
    // A VolumeItem over an empty FolderItem throws instead of answering.
    EXPECT_THROW(VolumeItem(FolderItem()).Media(), NilObjectException);
}

TEST(VolumeItem, EveryAnswerIsAskedAnew)
{
    TempHome home;
    const QString root = home.file("stick");
    QDir().mkpath(root);
    FixedVolumeSource fixed({{root, "Stick", "vfat", "/dev/sdz1", true, false}});
    ScopedVolumeSource use(&fixed);
    const VolumeItem v{FolderItem(root)};
    EXPECT_EQ(v.Name(), "Stick");
    EXPECT_EQ(v.Media(), "Disk");

    // Renamed, and an iPod folder appeared: the same object tells.
    fixed.list()[0].name = "Music";
    QDir().mkpath(root + "/iPod_Control");
    EXPECT_EQ(v.Name(), "Music");
    EXPECT_EQ(v.Media(), "iPod");

    // Unmounted: no name, and no longer ejectable.
    fixed.list().clear();
    EXPECT_EQ(v.Name(), "");
    EXPECT_FALSE(v.Ejectable());
    // With no mounted entry, the media falls back to Hard Drive even though the marker folder is
    // still there, as in the fixed-disk case above.
    EXPECT_EQ(v.Media(), "Hard Drive");
}

TEST(VolumeItem, SpaceIsKnownOrReportedMissingNeverZero)
{
    TempHome home;
    const VolumeItem here{FolderItem(home.path())};
    const auto free = here.AvailableSpace(), total = here.Capacity(), used = here.UsedSpace();
    // Each figure is optional; for a real folder, all three must be present.
    ASSERT_TRUE(free && total && used);
    EXPECT_GT(*total, 0);
    EXPECT_LE(*free, *total);
    EXPECT_GE(*used, 0);

    const VolumeItem gone{FolderItem(home.file("not/mounted"))};
    // A path that does not exist yields no figures rather than zero.
    EXPECT_FALSE(gone.AvailableSpace());
    EXPECT_FALSE(gone.Capacity());
    EXPECT_FALSE(gone.UsedSpace());
    // File and directory counts are absent even for a folder that exists.
    EXPECT_FALSE(here.FileCount());
    EXPECT_FALSE(here.DirectoryCount());
    // Child and the conversion still build paths for a volume that is not mounted.
    EXPECT_EQ(gone.Child("x").absolutePath(), home.file("not/mounted/x"));
    EXPECT_EQ(gone.Operator_Convert().absolutePath(), home.file("not/mounted"));
}

TEST(VolumeItem, EjectTellsAboutAVolumeInUseAndLogsOtherFailures)
{
    FixedVolumeSource fixed({{"/media/card", "Card", "vfat", "/dev/sdz1", true, false}});
    ScopedVolumeSource use(&fixed);
    ScriptedDialogs dialogs;
    ScopedDialogService scope(&dialogs);
    const VolumeItem card(FolderItem("/media/card"));

    // With the source's default result, the eject succeeds, records the root path and shows no
    // dialog.
    EXPECT_TRUE(card.Eject());
    EXPECT_EQ(fixed.ejected, QStringList{"/media/card"});
    EXPECT_EQ(dialogs.count(), 0);

    // A volume-in-use result shows exactly one dialog that names the volume by its name.
    fixed.ejectResult = kEjectInUse;
    EXPECT_FALSE(card.Eject());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message,
              "The device \"Card\" couldn't be ejected at the moment, because it is currently in use.\n\n"
              "Try closing unused documents and applications, especially documents that are saved on the device.");

    // Any other code goes to the message log, not to a dialog.
    fixed.ejectResult = 16;
    // Static because the handler is a capture-free lambda converted to a function pointer, so it
    // can only reach storage that is not local.
    static QStringList log;
    log.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { log << m; });
    EXPECT_FALSE(card.Eject());
    // The previous handler is restored before the checks, so only the eject's message is
    // collected.
    qInstallMessageHandler(previous);
    EXPECT_EQ(dialogs.count(), 1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith(" was unable to eject the device Card because of error: 16")) << log[0].toStdString();
}

TEST(VolumeItem, EjectCommandsAreArgumentLists)
{
    struct Case {
        MountedVolume volume;
        bool udisks;
        QStringList command;
    };
    // A block device with the udisks flag uses the helper on the device, and without the flag it
    // uses umount on the root. A remote share uses umount even with the flag, and the root file
    // system gets no command. Each command is an argument list, so a path with spaces and a
    // semicolon stays one argument.
    const Case cases[] = {
        {{"/media/card", "Card", "vfat", "/dev/sdb1", true, false}, true,
         {"udisksctl", "unmount", "--block-device", "/dev/sdb1", "--no-user-interaction"}},
        {{"/media/card", "Card", "vfat", "/dev/sdb1", true, false}, false, {"umount", "--", "/media/card"}},
        {{"/mnt/my share; rm -rf ~", "NAS", "cifs", "//server/share", false, true}, true,
         {"umount", "--", "/mnt/my share; rm -rf ~"}},
        {{"/", "System", "ext4", "/dev/sda1", false, false}, true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Volumes::ejectCommand(c.volume, c.udisks), c.command) << c.volume.rootPath.toStdString();
}

} // namespace
