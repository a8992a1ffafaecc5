#include "core/FolderitemExtensions.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FunctionNotFoundException.h"
#include "platform/NamedFunctions.h"
#include "platform/Trash.h"
#include "platform/UrlOpener.h"
#include "platform/Volumes.h"
#include "QtPrinters.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
FolderItem makeFile(const QString &path, const QByteArray &bytes = QByteArray())
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return FolderItem(path);
}
} // namespace

TEST(FileSize, SizeTexts)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        double bytes;
        const char *text;
    } cases[] = {
        {0.5, "0 b"},
        {1023.9, "1,023 b"},
        {1000000, "977 KB"},
        {1048576, "1.00 MB"},
        {1600000, "1.53 MB"},
        {1073741823, "1,024.00 MB"},
        {5000000000.0, "4.66 GB"},
        {1099511627776.0, "1.00 TB"},
        {3.0 * 1099511627776.0 * 1024, "3,072.00 TB"},
        {-2048, "-2 KB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FolderitemExtensions::AsFileSize(c.bytes, ".00"), QString(c.text)) << c.bytes;
    EXPECT_EQ(FolderitemExtensions::AsFileSize(1600000, ""), "2 MB");
    QLocale::setDefault(QLocale::system());
}

TEST(FileSize, TotalLengthIs64BitAndCountsLinksAsThemselves)
{
    TempHome home;
    QDir().mkpath(home.file("f/empty"));
    makeFile(home.file("f/ten"), QByteArray(10, 'x'));
    QFile::link(home.file("f"), home.file("f/loop")); // a link into itself must not be followed
    const qint64 linkSize = QFileInfo(home.file("f/loop")).symLinkTarget().toUtf8().size();
    EXPECT_EQ(FolderitemExtensions::TotalLength(FolderItem(home.file("f"))), 10 + linkSize);
    EXPECT_EQ(FolderitemExtensions::TotalLength(FolderItem(home.file("missing"))), 0);
    EXPECT_EQ(FolderitemExtensions::TotalLength(FolderItem()), 0);

    // Past 4 GB without writing the bytes: a sparse file.
    QFile big(home.file("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    if (!big.resize(5'000'000'000LL))
        GTEST_SKIP() << "no sparse files";
    EXPECT_EQ(FolderitemExtensions::TotalLength(FolderItem(home.file("big"))), 5'000'000'000LL);
}

TEST(Trash, MoveToTrashPicksTheFirstFreeName)
{
    TempHome home;
    struct Case {
        const char *name;
        QStringList taken;
        const char *expected;
    } cases[] = {
        {"a.jpg", {}, "a.jpg"},
        {"b.jpg", {"b.jpg", "b-1.jpg"}, "b-2.jpg"},
        {"notes", {"notes"}, "notes-1"},
        {"photo.", {"photo."}, "photo-1"},
    };
    for (const Case &c : cases) {
        for (const QString &t : c.taken) {
            FolderItem occupant = makeFile(home.file(t));
            ASSERT_TRUE(Trash::moveIn(occupant, t));
        }
        FolderItem item = makeFile(home.file(c.name), "new");
        FolderitemExtensions::MoveToTrash(item);
        EXPECT_EQ(item.lastErrorCode(), 0) << c.name;
        EXPECT_EQ(item.absolutePath(), Trash::filesFolder().child(c.expected).absolutePath()) << c.name;
        EXPECT_FALSE(QFile::exists(home.file(c.name)));
    }
    FolderItem missing(home.file("gone.jpg"));
    FolderitemExtensions::MoveToTrash(missing);
    EXPECT_EQ(FolderitemExtensions::ErrorAsString(missing), "the file is not found");
}

TEST(Volumes, VolumeAndConnectedMedia)
{
    TempHome home;
    for (const char *root : {"ipod", "psp", "disk", "idisk", "nas", "usb2"})
        QDir().mkpath(home.file(root));
    QDir().mkpath(home.file("ipod/iPod_Control"));
    QDir().mkpath(home.file("usb2/iPod_Control"));
    QDir().mkpath(home.file("psp/PSP"));
    makeFile(home.file("idisk/") + QChar(0xFEFF) + "About your iDisk.rtf");
    FixedVolumeSource fixed({
        {"/", "System", "ext4", "", false, false},
        {home.file("nas"), "NAS", "nfs", "", false, true},
        {home.file("idisk"), "iDisk", "davfs", "", false, true},
        {home.file("disk"), "Stick", "vfat", "", true, false},
        {home.file("psp"), "PSP", "vfat", "", true, false},
        {home.file("ipod"), "Music", "vfat", "", true, false},
        {home.file("usb2"), "Second", "vfat", "", true, false},
    });
    ScopedVolumeSource use(&fixed);

    struct Case {
        const char *kind;
        QString root;
    } cases[] = {
        {"iPod", home.file("ipod")}, {"ipod", home.file("ipod")}, {"PSP", home.file("psp")},
        {"iDisk", home.file("idisk")}, {"Disk", home.file("disk")}, {"Remote Volume", home.file("nas")},
        {"Hard Drive", "/"},
    };
    for (const Case &c : cases) {
        const auto v = FolderitemExtensions::FindConnectedMedia(c.kind);
        ASSERT_TRUE(v.has_value()) << c.kind;
        EXPECT_EQ(v->toFolderItem().absolutePath(), c.root) << c.kind;
    }

    const auto v = FolderitemExtensions::Volume(FolderItem(home.file("psp/PSP/GAME")));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->Name(), "PSP");
    EXPECT_EQ(v->Media(), "PSP");

    fixed.list() = {{home.file("disk"), "Stick", "vfat", "", true, false}};
    EXPECT_FALSE(FolderitemExtensions::FindConnectedMedia("iPod").has_value());
    EXPECT_FALSE(FolderitemExtensions::Volume(FolderItem("/etc/hostname")).has_value());
}

TEST(Spotlight, CommentsKeywordsAndMissingFunctions)
{
    TempHome home;
    FolderItem plain = makeFile(home.file("plain.jpg"));
    FolderItem tagged = makeFile(home.file("tagged.jpg"));
    EXPECT_EQ(FolderitemExtensions::Comment(plain), "");
    EXPECT_FALSE(FolderitemExtensions::SpotlightValue(plain, "kMDItemKeywords").isValid());

    if (!ExtendedAttributes::set(tagged.absolutePath(), ExtendedAttributes::kTags, "sea, sky,boat")
        || !ExtendedAttributes::set(tagged.absolutePath(), ExtendedAttributes::kComment, QString::fromUtf8("Café").toUtf8()))
        GTEST_SKIP() << "file system refuses extended attributes";
    EXPECT_EQ(FolderitemExtensions::Comment(tagged), QString::fromUtf8("Café"));
    EXPECT_EQ(FolderitemExtensions::SpotlightValue(tagged, "kMDItemKeywords").toStringList(),
              (QStringList{"sea", "sky", "boat"}));
    EXPECT_EQ(FolderitemExtensions::SpotlightValue(tagged, "kMDItemComment").toString(), QString::fromUtf8("Café"));
    EXPECT_FALSE(FolderitemExtensions::SpotlightValue(tagged, "kMDItemUnknown").isValid());

    NamedFunctions::setAvailable("Carbon", "MDItemCreate", false);
    EXPECT_FALSE(FolderitemExtensions::SpotlightValue(tagged, "kMDItemKeywords").isValid());
    EXPECT_THROW(FolderitemExtensions::Comment(tagged), FunctionNotFoundException);
    NamedFunctions::restoreAll();
    NamedFunctions::setAvailable("Carbon", "LSCopyKindStringForURL", false);
    EXPECT_THROW(FolderitemExtensions::Kind(tagged), FunctionNotFoundException);
    NamedFunctions::restoreAll();
}

TEST(FileManager, KindAndReveal)
{
    TempHome home;
    QFile::copy(testDataPath("photos/cameras/Nikon_D70.jpg"), home.file("n.jpg"));
    EXPECT_TRUE(FolderitemExtensions::Kind(FolderItem(home.file("n.jpg"))).contains("JPEG", Qt::CaseInsensitive));

    // Without a file manager on the session bus, the folder is opened instead.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus may answer";
    RecordingUrlOpener opener;
    ScopedUrlOpener use(&opener);
    FolderitemExtensions::Reveal(FolderItem(home.file("n.jpg")));
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened()[0], QUrl::fromLocalFile(home.path()));
}
