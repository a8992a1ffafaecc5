#include "platform/CFPreferences.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FolderItem.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"
#include "platform/Volumes.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
FolderItem makeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return FolderItem(path);
}
} // namespace

TEST(FolderItem, PathsChildrenAndSaveInfo)
{
    const FolderItem item("/a/b/../photo 1.jpg");
    EXPECT_EQ(item.absolutePath(), "/a/photo 1.jpg");
    EXPECT_EQ(item.name(), "photo 1.jpg");
    EXPECT_EQ(item.parent().absolutePath(), "/a");
    EXPECT_TRUE(FolderItem("/").parent().isNull());
    EXPECT_EQ(FolderItem("/").child("etc").absolutePath(), "/etc");
    for (const char *bad : {"", ".", "..", "a/b"})
        EXPECT_TRUE(item.parent().child(bad).isNull()) << bad;
    EXPECT_EQ(item.shellPath(), "/a/photo\\ 1.jpg");

    const FolderItem unicode(QString::fromUtf8("/tmp/Café/ß.jpg"));
    EXPECT_EQ(FolderItem::fromSaveInfo(unicode.saveInfo()), unicode);
    EXPECT_EQ(unicode.saveInfo(), QString::fromUtf8("/tmp/Café/ß.jpg").toUtf8());
    EXPECT_TRUE(FolderItem::fromSaveInfo("relative/path").isNull());
    EXPECT_TRUE(FolderItem::fromSaveInfo(QByteArray("/a\0b", 4)).isNull());
}

TEST(FolderItem, RenamesNeverReplaceAndReportCodes)
{
    TempHome home;
    FolderItem a = makeFile(home.file("a.jpg"), "aaa");
    makeFile(home.file("b.jpg"), "bbbb");

    EXPECT_FALSE(a.setName("b.jpg"));
    EXPECT_EQ(a.lastErrorCode(), FolderItem::AlreadyExists);
    EXPECT_EQ(FolderItem(home.file("b.jpg")).length(), 4); // untouched

    EXPECT_TRUE(a.setName("c.jpg"));
    EXPECT_EQ(a.name(), "c.jpg");
    EXPECT_EQ(a.lastErrorCode(), 0);

    FolderItem missing(home.file("nothing"));
    EXPECT_FALSE(missing.setName("x"));
    EXPECT_EQ(missing.lastErrorCode(), FolderItem::FileNotFound);
    EXPECT_FALSE(a.moveTo(FolderItem(home.file("no/such/dir/c.jpg"))));
    EXPECT_EQ(a.lastErrorCode(), FolderItem::DestDoesNotExist);
}

TEST(ExtendedAttributes, TypeCreatorAndRefusal)
{
    TempHome home;
    FolderItem f = makeFile(home.file("p.jpg"));
    if (!f.setMacType("JPEG"))
        GTEST_SKIP() << "file system refuses extended attributes";
    EXPECT_TRUE(f.setMacCreator("GLMY"));
    EXPECT_EQ(f.macType(), "JPEG");
    EXPECT_EQ(f.macCreator(), "GLMY");
    EXPECT_EQ(FolderItem(home.file("other")).macType(), ""); // missing item: nothing, no error
    // /proc refuses user attributes: a quiet false, never an exception.
    EXPECT_FALSE(ExtendedAttributes::set("/proc/self/status", ExtendedAttributes::kTags, "a"));
    EXPECT_FALSE(ExtendedAttributes::get("/proc/self/status", ExtendedAttributes::kTags).has_value());
}

TEST(UserFolders, FollowTheEnvironment)
{
    TempHome home;
    EXPECT_EQ(UserFolders::home(), QDir::cleanPath(home.path()));
    EXPECT_EQ(UserFolders::preferences(), home.file(".config/Glimmerlay"));
    EXPECT_EQ(UserFolders::library(), home.file(".local/share/Glimmerlay"));
    EXPECT_EQ(UserFolders::logs(), home.file(".local/state/Glimmerlay"));
    EXPECT_EQ(UserFolders::trash(), home.file(".local/share/Trash"));
    EXPECT_EQ(UserFolders::applications(), home.file("Applications"));
    EXPECT_TRUE(UserFolders::documents().startsWith(home.path()));
}

TEST(Trash, MoveInWritesTheRecordAndNeverReplaces)
{
    TempHome home;
    FolderItem a = makeFile(home.file("my photo.jpg"));
    ASSERT_TRUE(Trash::moveIn(a, "my photo.jpg"));
    EXPECT_EQ(a.absolutePath(), Trash::filesFolder().child("my photo.jpg").absolutePath());
    QFile info(Trash::infoFolder().child("my photo.jpg.trashinfo").absolutePath());
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray record = info.readAll();
    EXPECT_TRUE(record.startsWith("[Trash Info]\nPath="));
    EXPECT_TRUE(record.contains("Path=" + QUrl::toPercentEncoding(home.file("my photo.jpg"), "/") + "\n"));
    EXPECT_TRUE(record.contains("\nDeletionDate="));
    EXPECT_TRUE(Trash::nameTaken("my photo.jpg"));

    FolderItem b = makeFile(home.file("my photo.jpg"));
    EXPECT_FALSE(Trash::moveIn(b, "my photo.jpg"));
    EXPECT_TRUE(b.exists());
    EXPECT_EQ(b.absolutePath(), home.file("my photo.jpg"));
}

TEST(Volumes, MountInfoAndDeepestHolder)
{
    const QByteArray text = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                            "40 22 8:17 / /media/me/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                            "garbage line\n"
                            "41 22 0:50 / /mnt/nas rw - nfs4 server:/share rw\n";
    const auto rows = Volumes::parseMountInfo(text);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].mountPoint, "/media/me/My Disk");
    EXPECT_EQ(rows[1].fsType, "vfat");
    EXPECT_EQ(rows[1].majorMinor, "8:17");
    EXPECT_TRUE(Volumes::isRemoteFileSystem(rows[2].fsType));

    FixedVolumeSource fixed({{"/", "System", "ext4", "", false, false},
                             {"/media/me/My Disk", "My Disk", "vfat", "", true, false}});
    ScopedVolumeSource use(&fixed);
    EXPECT_EQ(Volumes::holding("/media/me/My Disk/DCIM/a.jpg").name, "My Disk");
    EXPECT_EQ(Volumes::holding("/media/me/My Diskette/a.jpg").name, "System");
    EXPECT_EQ(Volumes::holding("/home/x").rootPath, "/");
}

TEST(CFPreferences, OneIniFilePerDomain)
{
    TempHome home;
    ASSERT_TRUE(CFPreferences::SetAppValue("RecentDatabases", QStringList{"/a/AlbumData.xml"}, "com.example.iApps"));
    EXPECT_TRUE(QFile::exists(home.file(".config/Glimmerlay/com.example.iApps.ini")));
    CoreFoundation::Ref ref = CFPreferences::CopyAppValue("RecentDatabases", "com.example.iApps");
    ASSERT_EQ(CoreFoundation::getTypeID(ref), CoreFoundation::kArray);
    EXPECT_EQ(CoreFoundation::arrayGetCount(ref), 1);
    CoreFoundation::release(ref);
    EXPECT_EQ(CoreFoundation::retainCount(ref), 0);

    EXPECT_EQ(CFPreferences::CopyAppValue("Unset", "com.example.iApps"), 0);
    EXPECT_FALSE(CFPreferences::SetAppValue("k", 1, "../escape"));
    EXPECT_EQ(CFPreferences::CopyAppValue("k", "../escape"), 0);
}
