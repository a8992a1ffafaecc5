/*
 * Checks how iconObject and iconObjectExtensions get pictures from a SystemIconProvider. A
 * FakeIcons provider, installed through ScopedSystemIconProvider, records each request and answers
 * with solid icons of fixed sizes. This lets a test see which request a call made and which sizes
 * landed in the family. It also checks iconRect placement and the drawing helpers on a canvas.
 * Last, it runs the default provider against a temporary icon theme and restores Qt's theme
 * settings afterwards.
 */
#include "IconFixtures.h"
#include "TestSupport.h"
#include "media/iconObjectExtensions.h"
#include "platform/NilObjectException.h"
#include "platform/SystemIconProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A solid icon with the given sizes, one colour per size so a test sees which was taken.
QIcon solidIcon(const QList<int> &sizes)
{
    QIcon icon;
    for (int s : sizes) {
        QPixmap p(s, s);
        // Red is s % 256, so a 32 picture is 0x2028C8, a 128 picture is 0x8028C8 and a 256 picture
        // has red 0.
        p.fill(QColor::fromRgb(s % 256, 40, 200));
        icon.addPixmap(p);
    }
    return icon;
}

// Records what was asked and answers from fixed icons.
class FakeIcons : public SystemIconProvider {
public:
    // Each request appends one line, so tests compare the whole list to see both which lookup ran
    // and how often.
    QStringList asked;
    QIcon codeIcon(const QString &creator, const QString &type) override
    {
        asked << "code " + creator + " " + type;
        // "unkn" is the only code answered with a null icon, which lets tests exercise a lookup
        // that fails.
        return type == "unkn" ? QIcon() : solidIcon({16, 32});
    }
    QIcon mimeTypeIcon(const QString &mimeType) override
    {
        asked << "mime " + mimeType;
        return solidIcon({16, 48, 128});
    }
    QIcon extensionIcon(const QString &extension) override
    {
        asked << "extension " + extension;
        // An empty extension gets a null icon.
        return extension.isEmpty() ? QIcon() : solidIcon({16, 32, 256});
    }
    QIcon fileIcon(const QString &path) override
    {
        asked << "file " + path;
        return solidIcon({32, 128});
    }
};

// Probes the slots in ascending order, so the result compares as an ordered list.
QList<int> storedSizes(TestIconObject &icon)
{
    QList<int> sizes;
    for (int s : {12, 16, 24, 32, 48, 128, 256, 512})
        if (icon.RetrieveData(s))
            sizes << s;
    return sizes;
}

TEST(SystemIcons, LoadingAsksByCodesMimeTypeExtensionOrItem)
{
    FakeIcons fake;
    ScopedSystemIconProvider use(&fake);
    TempHome home;
    struct Case {
        const char *first;
        const char *second;
        const char *asked;
        QList<int> sizes;
    };
    // The first argument picks the lookup: a '/' means a MIME type, two codes mean a code lookup,
    // and an empty first argument falls back to an extension lookup with an empty extension.
    const Case cases[] = {
        {"jpg", "", "extension jpg", {16, 32, 256}},
        {"image/jpeg", "", "mime image/jpeg", {16, 48, 128}},
        {"macs", "ofld", "code macs ofld", {16, 32}},
        {"", "ofld", "extension ", {}},
        {"macs", "unkn", "code macs unkn", {}},
    };
    for (const Case &c : cases) {
        fake.asked.clear();
        TestIconObject icon;
        // The starting 48 picture and the Error flag show what a lookup changes. A found icon
        // replaces the whole family and clears Error. A failed one empties the family but leaves
        // Error set.
        icon.setHuge(patternPicture(48));
        icon.Error = true;
        icon.SetImageFromIcon(c.first, c.second);
        EXPECT_EQ(fake.asked, QStringList{c.asked}) << c.first;
        EXPECT_EQ(storedSizes(icon), c.sizes) << c.first << " " << c.second;
        EXPECT_EQ(icon.Error, c.sizes.isEmpty()) << "an icon that is not found leaves Error as it was";
    }

    TestIconObject fromFile;
    fromFile.SetImageFromFile(FolderItem(home.path()));
    EXPECT_EQ(storedSizes(fromFile), (QList<int>{32, 128}));
    // Thumbnail reads the 128 picture, whose red is 128 = 0x80.
    EXPECT_EQ(fromFile.Thumbnail()->image().pixel(5, 5) & 0xFFFFFF, 0x8028C8u);
    fromFile.SetImageFromFile(FolderItem());
    EXPECT_EQ(storedSizes(fromFile), (QList<int>{32, 128})) << "no item: the family stays as it was";
    // The family ends empty for an item that no longer exists, although the fake answers every
    // file request.
    fromFile.SetImageFromFile(FolderItem(home.file("gone.png")));
    EXPECT_TRUE(storedSizes(fromFile).isEmpty());

    iconObject copy = iconObjectExtensions::Icon(FolderItem(home.path()));
    EXPECT_TRUE(copy.Large());
    // After SetImageFromDLL this copy converts to false.
    copy.SetImageFromDLL(FolderItem(home.path()), 3);
    EXPECT_FALSE(copy.Operator_Convert());

    // The application folder's icon: the largest size unscaled, or any size scaled from it.
    EXPECT_EQ(iconObjectExtensions::ApplicationIcon(-1)->size(), QSize(128, 128));
    // 128 is the largest size the fake file icon offers, and 64 is scaled from it. Both calls ask
    // for the application folder.
    EXPECT_EQ(iconObjectExtensions::ApplicationIcon(64)->size(), QSize(64, 64));
    EXPECT_EQ(fake.asked.last(), "file " + QCoreApplication::applicationDirPath());
}

TEST(SystemIcons, DrawingPlacesTheSquareFromTheBottomEdge)
{
    struct Case {
        int deviceHeight, height, x, y, size;
        QRect expected;
    };
    // The result's top is deviceHeight - height + y. In the second case the gap below the square
    // is 60 - 20 - 32 = 8, giving a top of 100 - 8 - 32 = 60.
    const Case cases[] = {
        {100, 100, 10, 20, 32, {10, 20, 32, 32}},   // bottom 48 on the system's surface
        {100, 60, 10, 20, 32, {10, 60, 32, 32}},    // bottom 8 on a surface 60 high
        {50, 50, 0, 0, 50, {0, 0, 50, 50}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(iconObject::iconRect(c.deviceHeight, c.height, c.x, c.y, c.size), c.expected);

    FakeIcons fake;
    ScopedSystemIconProvider use(&fake);
    TempHome home;
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter g(&canvas);
        // With height 60 on a 100-high canvas the square starts at y 60, so (10, 60) and (41, 91)
        // are its corners. The 32-pixel fake picture is used.
        iconObjectExtensions::DrawFileIcon(&g, FolderItem(home.path()), 10, 20, 32, 77, 60);
        iconObjectExtensions::DrawFileIcon(&g, FolderItem(home.file("missing")), 0, 0, 32, -1, -1);
    }
    EXPECT_EQ(canvas.pixel(10, 60) & 0xFFFFFF, 0x2028C8u);
    EXPECT_EQ(canvas.pixel(41, 91) & 0xFFFFFF, 0x2028C8u);
    EXPECT_EQ(canvas.pixel(10, 20) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu) << "an item that is gone draws nothing";

    fake.asked.clear();
    {
        QPainter g(&canvas);
        iconObjectExtensions::DrawWarningIcon(&g, 0, 0, 16);
        iconObjectExtensions::DrawStandardIcon(&g, 0x7F03, 0, 0, 16);
        iconObjectExtensions::DrawStandardIcon(&g, 0, 0, 0, 16);
        iconObjectExtensions::DrawStandardIcon(&g, 0x7F06, 0, 0, 16);
        iconObjectExtensions::DrawApplicationIcon(&g, 50, 0, 16);
    }
    // The warning icon and standard icon 0x7F03 both ask for "caut"; 0 and 0x7F06 both ask for
    // "unfs".
    EXPECT_EQ(fake.asked, (QStringList{"code macs caut", "code macs caut", "code macs unfs", "code macs unfs",
                                       "file " + QCoreApplication::applicationDirPath()}));
    EXPECT_EQ(canvas.pixel(50, 0) & 0xFFFFFF, 0x2028C8u);
    // A null painter throws instead of drawing.
    EXPECT_THROW(iconObjectExtensions::DrawWarningIcon(nullptr, 0, 0, 16), NilObjectException);
}

TEST(SystemIcons, TheDefaultProviderAnswersFromTheIconTheme)
{
    QTemporaryDir dir;
    const QString theme = dir.filePath("glmtest");
    QDir().mkpath(theme);
    // A theme with fixed 16 and 32 directories, each holding a PNG for every name the default
    // provider is expected to look up.
    writeFileBytes(theme + "/index.theme", "[Icon Theme]\nName=glmtest\nDirectories=16x16/x,32x32/x\n"
                                           "[16x16/x]\nSize=16\nType=Fixed\n[32x32/x]\nSize=32\nType=Fixed\n");
    for (const char *name : {"folder-open", "folder", "image-jpeg", "dialog-warning"})
        for (int s : {16, 32}) {
            QDir().mkpath(theme + QString("/%1x%1/x").arg(s));
            QImage image(s, s, QImage::Format_ARGB32);
            image.fill(qRgba(10, 20, 30, 255));
            image.save(theme + QString("/%1x%1/x/%2.png").arg(s).arg(name));
        }
    // The global theme settings are saved and restored by hand. Only EXPECTs run in between, so
    // the restore below always runs.
    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedName = QIcon::themeName();
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName("glmtest");

    SystemIconProvider icons;
    TempHome home;
    QDir().mkpath(home.file("plain"));
    EXPECT_FALSE(icons.codeIcon("macs", "ofld").isNull());
    EXPECT_FALSE(icons.codeIcon("macs", "caut").isNull());
    EXPECT_TRUE(icons.codeIcon("macs", "zzzz").isNull());
    EXPECT_FALSE(icons.mimeTypeIcon("image/jpeg").isNull());
    EXPECT_TRUE(icons.mimeTypeIcon("no/such-type").isNull());
    EXPECT_FALSE(icons.extensionIcon("jpg").isNull());
    EXPECT_TRUE(icons.extensionIcon("").isNull());
    // An existing folder gets an icon, while a missing path gets a null one.
    EXPECT_FALSE(icons.fileIcon(home.file("plain")).isNull());
    EXPECT_TRUE(icons.fileIcon(home.file("missing")).isNull());

    {
        ScopedSystemIconProvider use(&icons);
        iconObject icon;
        icon.SetImageFromIcon("macs", "ofld");
        EXPECT_TRUE(icon.Small());
        EXPECT_TRUE(icon.Large());
        // Only the theme's 16 and 32 sizes are stored; no 48 picture is made for Huge.
        EXPECT_FALSE(icon.Huge());
    }
    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedName);
}

} // namespace
