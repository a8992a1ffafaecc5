#include "core/FolderitemExtensions.h"
#include "QtPrinters.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
FolderItem makeFile(const TempHome &home, const QString &name)
{
    QFile f(home.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return FolderItem(f.fileName());
}
} // namespace

TEST(FileNames, ExtensionAndNameWithoutIt)
{
    TempHome home;
    struct Case {
        const char *name;
        const char *macType;
        const char *extension;
        const char *withoutExtension;
    } cases[] = {
        {"photo.jpg", "", "jpg", "photo"},
        {"photo.jpg copy", "", "jpg copy", "photo"},
        {"archive.tar.gz", "", "gz", "archive.tar"},
        {"a.b.c", "", "c", "a.b"},
        {"noext", "", "", "noext"},
        {"noext2", "JPEG", "JPEG", "noext2"},
        {"photo.", "TIFF", "TIFF", "photo."},
    };
    for (const Case &c : cases) {
        FolderItem item = makeFile(home, c.name);
        if (*c.macType && !item.setMacType(c.macType))
            continue; // no extended attributes here
        EXPECT_EQ(FolderitemExtensions::FileExtension(item), QString(c.extension)) << c.name;
        EXPECT_EQ(FolderitemExtensions::FileNameWithoutExtension(item), QString(c.withoutExtension)) << c.name;
    }
    EXPECT_THROW(FolderitemExtensions::FileExtension(FolderItem()), std::exception);
}

TEST(FileNames, AssigningAnExtensionRenamesOnlyWhenItDiffers)
{
    TempHome home;
    struct Case {
        const char *name;
        const char *macType;
        const char *newExtension;
        const char *after;
    } cases[] = {
        {"same.jpg", "", "JPG", "same.jpg"},
        {"photo.jpg", "", "png", "photo.png"},
        {"bare", "", "jpg", "bare.jpg"},
        {"typed", "JPEG", "jpeg", "typed"},
    };
    for (const Case &c : cases) {
        FolderItem item = makeFile(home, c.name);
        if (*c.macType && !item.setMacType(c.macType))
            continue;
        FolderitemExtensions::SetFileExtension(item, c.newExtension);
        EXPECT_EQ(item.name(), QString(c.after)) << c.name;
        EXPECT_TRUE(QFile::exists(home.file(c.after))) << c.name;
    }
    // A rename that would replace an existing file is refused and reported.
    makeFile(home, "taken.png");
    FolderItem item = makeFile(home, "taken.jpg");
    FolderitemExtensions::SetFileExtension(item, "png");
    EXPECT_EQ(item.name(), "taken.jpg");
    EXPECT_NE(FolderitemExtensions::ErrorAsString(item), "");
}

TEST(FileNames, PathsAndErrorTexts)
{
    EXPECT_EQ(FolderitemExtensions::UnixPath(FolderItem()), "");
    EXPECT_EQ(FolderitemExtensions::UnixPath(FolderItem("/media/Backup/Pics/a b.jpg")), "/media/Backup/Pics/a b.jpg");
    EXPECT_EQ(FolderitemExtensions::UnixPath(FolderItem("/")), "/");
    EXPECT_EQ(FolderitemExtensions::fixShellPath(FolderItem("/My Pics/a b.jpg").shellPath()), "/My Pics/a b.jpg");

    struct Case {
        int code;
        const char *text;
    } cases[] = {
        {0, ""},
        {100, "the destination does not exist: /My\\ Pics"},
        {101, "the file is not found"},
        {102, "access is denied, please check your permissions"},
        {103, "out of memory"},
        {104, "file is already in use"},
        {105, "invalid name"},
        {-43, "miscellaneous file system error: -43"},
        {7, "miscellaneous file system error: 7"},
    };
    for (const Case &c : cases) {
        FolderItem item("/My Pics");
        item.setLastErrorCode(c.code);
        EXPECT_EQ(FolderitemExtensions::ErrorAsString(item), QString(c.text)) << c.code;
    }
}
