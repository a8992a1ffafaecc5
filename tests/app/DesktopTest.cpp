// The installed application on a desktop: launcher, file types, icon, and an
// uninstall that leaves the prefix as it found it.
#include "core/ApplicationIcon.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kLauncher = QStringLiteral("com.brightfen.Glimmerlay.desktop");

struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ToolRun r;
    if (p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return r;
}

ToolRun install(const QString &prefix, const QStringList &options = {})
{
    return runTool(QStringLiteral("bash"), QStringList{QStringLiteral(GLM_SOURCE_DIR "/scripts/install.sh"), QStringLiteral("--build-dir"),
                                                   QStringLiteral(GLM_BUILD_DIR)} + options + QStringList{prefix});
}

// Every entry under a folder: its kind and bytes, or where a link points.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString key = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            out[key] = "link " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            out[key] = "dir";
        else
            out[key] = readFileBytes(info.filePath());
    }
    return out;
}

bool haveDesktopTools()
{
    for (const char *tool : {"desktop-file-validate", "update-desktop-database", "update-mime-database", "xdg-mime", "gio", "cmake"})
        if (!haveTool(QString::fromLatin1(tool)))
            return false;
    return true;
}

} // namespace

TEST(Desktop, InstallRegistersTheFileTypesAndUninstallLeavesThePrefixAsItWas)
{
    if (!haveDesktopTools())
        GTEST_SKIP() << "needs desktop-file-utils, shared-mime-info, xdg-utils and gio";
    TempHome home;
    const QString prefix = home.file("prefix");
    const QString share = prefix + "/share";
    // Someone else's things in the prefix, with a desktop database made for them.
    ASSERT_TRUE(QDir().mkpath(share + "/applications"));
    ASSERT_TRUE(QDir().mkpath(prefix + "/bin"));
    ASSERT_TRUE(writeFileBytes(prefix + "/bin/other", "#!/bin/sh\n"));
    ASSERT_TRUE(writeFileBytes(share + "/applications/other.desktop",
                               "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=text/x-other;\n"));
    ASSERT_EQ(runTool("update-desktop-database", {share + "/applications"}).exitCode, 0);
    const QMap<QString, QByteArray> before = snapshot(prefix);

    ToolRun installed = install(prefix);
    ASSERT_EQ(installed.exitCode, 0) << qPrintable(installed.out);

    const QString launcher = share + "/applications/" + kLauncher;
    const ToolRun validated = runTool("desktop-file-validate", {launcher});
    EXPECT_EQ(validated.exitCode, 0) << qPrintable(validated.out);
    const QString entry = QString::fromUtf8(readFileBytes(launcher));
    EXPECT_TRUE(entry.contains("\nExec=\"" + prefix + "/bin/glimmerlay\" %F\n")) << qPrintable(entry);
    EXPECT_TRUE(entry.contains("\nTryExec=" + prefix + "/bin/glimmerlay\n")) << qPrintable(entry);
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-glimmerlay-bundle;application/x-glimmerlay-set;"
                               "application/x-glimmerlay-document;image/jpeg;image/png;image/tiff;"
                               "image/vnd.adobe.photoshop;image/x-pict;\n"));
    // The link finds the application folder, whose Resources sit beside the executable.
    const QFileInfo exe(prefix + "/bin/glimmerlay");
    EXPECT_TRUE(exe.isSymLink() && exe.isExecutable());
    const QString app = QFileInfo(exe.canonicalFilePath()).absolutePath();
    EXPECT_TRUE(QFileInfo::exists(app + "/Info.plist"));
    EXPECT_TRUE(QFileInfo::exists(app + "/Resources/icons/Glimmerlay-256.png"));
    for (const char *size : {"16x16", "48x48", "256x256"})
        EXPECT_TRUE(QFileInfo::exists(QString("%1/icons/hicolor/%2/apps/com.brightfen.Glimmerlay.png").arg(share, size))) << size;
    EXPECT_TRUE(QFileInfo::exists(share + "/icons/hicolor/scalable/apps/com.brightfen.Glimmerlay.svg"));

    // What the desktop makes of our files, as a file manager would ask it.
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    desktop.insert("XDG_DATA_HOME", share);
    desktop.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    desktop.insert("XDG_CONFIG_HOME", home.file("config"));
    desktop.insert("XDG_CURRENT_DESKTOP", "GNOME");
    const QString bundle = home.file("Sets.glsb");
    ASSERT_TRUE(QFile::copy(app + "/Resources/sample-watermarks.glsb", bundle));
    ASSERT_TRUE(writeFileBytes(home.file("Evening.glmy"), QByteArray("bdictobv") + QByteArray(24, '\0')));
    ASSERT_TRUE(writeFileBytes(home.file("Evening"), QByteArray("bdictobv") + QByteArray(24, '\0')));
    ASSERT_TRUE(writeFileBytes(home.file("Old.glimmerlay"), "<?xml version=\"1.0\"?>\n<xmldict version=\"1.1\"><dict/></xmldict>\n"));
    struct Case {
        const char *file;
        const char *type;
    } cases[] = {
        {"Sets.glsb", "application/x-glimmerlay-bundle"},
        {"Evening.glmy", "application/x-glimmerlay-document"},
        {"Evening", "application/x-glimmerlay-document"},   // by its first bytes
        {"Old.glimmerlay", "application/x-glimmerlay-set"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runTool("xdg-mime", {"query", "filetype", home.file(c.file)}, desktop).out.toStdString(), c.type) << c.file;
        EXPECT_EQ(runTool("xdg-mime", {"query", "default", c.type}, desktop).out.toStdString(), kLauncher.toStdString()) << c.type;
    }
    // Offered for images, never made their default.
    EXPECT_FALSE(QFileInfo::exists(home.file("config/mimeapps.list")));
    EXPECT_FALSE(QFileInfo::exists(share + "/applications/mimeapps.list"));

    // Installing again over our own install is an update.
    installed = install(prefix);
    ASSERT_EQ(installed.exitCode, 0) << qPrintable(installed.out);

    const ToolRun removed = install(prefix, {"--uninstall"});
    ASSERT_EQ(removed.exitCode, 0) << qPrintable(removed.out);
    const QMap<QString, QByteArray> after = snapshot(prefix);
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before);
}

TEST(Desktop, InstallLeavesOtherFilesAloneAndUninstallNeedsAnInstall)
{
    if (!haveTool("cmake"))
        GTEST_SKIP() << "needs cmake";
    TempHome home;
    const QString prefix = home.file("prefix");
    const QString theirs = prefix + "/share/applications/" + kLauncher;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(theirs).absolutePath()));
    ASSERT_TRUE(writeFileBytes(theirs, "[Desktop Entry]\nName=Not ours\n"));
    const QMap<QString, QByteArray> before = snapshot(prefix);

    const ToolRun refused = install(prefix);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.out.contains(theirs)) << qPrintable(refused.out);
    EXPECT_TRUE(snapshot(prefix) == before);

    const ToolRun nothing = install(home.file("empty"), {"--uninstall"});
    EXPECT_NE(nothing.exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(home.file("empty")));
}

TEST(Desktop, TheIconComesInEveryRenderedSize)
{
    const QIcon icon = ApplicationIcon::fromFolder(QFileInfo(QStringLiteral(GLM_APP_EXE)).absolutePath() + "/Resources/icons");
    QList<int> sizes;
    for (const QSize &size : icon.availableSizes())
        sizes.append(size.width());
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64, 128, 256, 512}));
    const QImage small = icon.pixmap(16, 16).toImage();
    EXPECT_EQ(small.size(), QSize(16, 16));
    EXPECT_TRUE(small.hasAlphaChannel());
    icon.pixmap(256, 256).save(testOutputPath("application-icon-256.png"));
}
