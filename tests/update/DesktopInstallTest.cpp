/*
 * Tests the desktop install job against fake application folders in a temporary home. It covers
 * the layout and permissions of the install, the manifest's order, reinstalling, uninstalling
 * through the install script, refusing when another package's files are in the way, matching the
 * launcher the cmake install step writes, and the favourites string-array parser and formatter.
 * Trees are compared through installTree, which hashes each file with the prefix replaced, so the
 * same install compares equal across runs.
 */
#include "update/DesktopFavourites.h"
#include "update/DesktopInstall.h"

#include "InstallTree.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// An application folder as the build lays it out, with a sample-sets folder
// of sources that stays behind.
QString makeAppFolder(const QString &folder)
{
    // The sample-sets folder is made so the test can check that it is left behind.
    QDir().mkpath(folder + "/Resources/icons");
    QDir().mkpath(folder + "/Resources/sample-sets/Copyright Notice");
    // The executable is a shell script that exits 0. It is given mode 0700, so the install has to
    // set the 755 mode that is checked below.
    writeFileBytes(folder + "/Glimmerlay", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(folder + "/Glimmerlay", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFileBytes(folder + "/Info.plist", "<plist version=\"1.0\"><dict/></plist>\n");
    writeFileBytes(folder + "/Resources/Glimmerlay.hv3", "help");
    writeFileBytes(folder + "/Resources/icons/Glimmerlay-16.png", "png16");
    writeFileBytes(folder + "/Resources/icons/Glimmerlay-256.png", "png256");
    writeFileBytes(folder + "/Resources/sample-sets/Copyright Notice/set.xml", "source");
    return folder + "/Glimmerlay";
}

} // namespace

TEST(DesktopInstall, PutsTheFolderInPlaceAndReplacesItsOwnInstallExactly)
{
    TempHome home;
    const QString exe = makeAppFolder(home.file("Downloads/Glimmerlay.app"));
    const QString prefix = home.file("prefix");
    DesktopInstall job(exe, prefix);
    // An empty string from install() means success; otherwise it holds the reason.
    ASSERT_EQ(job.install(), QString());

    const QMap<QString, QString> tree = installTree(prefix);
    // The command is a relative link into the application folder under lib.
    EXPECT_EQ(tree.value("/bin/glimmerlay"), "link ../lib/glimmerlay/Glimmerlay.app/Glimmerlay");
    EXPECT_TRUE(tree.value("/lib/glimmerlay/Glimmerlay.app/Glimmerlay").startsWith("file 755 "));
    EXPECT_TRUE(tree.value("/lib/glimmerlay/Glimmerlay.app/Info.plist").startsWith("file 644 "));
    EXPECT_TRUE(tree.contains("/lib/glimmerlay/Glimmerlay.app/Resources/icons/Glimmerlay-16.png"));
    EXPECT_FALSE(tree.contains("/lib/glimmerlay/Glimmerlay.app/Resources/sample-sets"));
    EXPECT_TRUE(tree.contains("/share/icons/hicolor/16x16/apps/com.brightfen.Glimmerlay.png"));
    EXPECT_TRUE(tree.contains("/share/icons/hicolor/256x256/apps/com.brightfen.Glimmerlay.png"));
    EXPECT_TRUE(tree.contains("/share/icons/hicolor/scalable/apps/com.brightfen.Glimmerlay.svg"));
    EXPECT_TRUE(tree.contains("/share/mime/packages/com.brightfen.Glimmerlay.xml"));
    const QByteArray launcher = readFileBytes(prefix + "/share/applications/com.brightfen.Glimmerlay.desktop");
    // The Exec line quotes the full command path and passes files with %F.
    EXPECT_TRUE(launcher.contains("\nExec=\"" + prefix.toUtf8() + "/bin/glimmerlay\" %F\n")) << launcher.constData();

    // The manifest: created folders, then the files in byte order with itself
    // last, then what the desktop tools made.
    const QStringList manifest = manifestLines(prefix);
    ASSERT_FALSE(manifest.isEmpty());
    // The prefix folder itself is the first line, since the install created it.
    EXPECT_EQ(manifest.first(), "dir\t<prefix>");
    const qsizetype last = manifest.indexOf("file\t<prefix>/lib/glimmerlay/install-manifest.txt");
    ASSERT_GT(last, 0);
    // Checking last > 0 keeps the manifest from being first. Whatever follows it must be a
    // "generated" line.
    EXPECT_TRUE(last + 1 == manifest.size() || manifest[last + 1].startsWith("generated\t")) << qPrintable(manifest.join('\n'));
    // mime.cache appears only when the tool that makes it is installed.
    if (haveTool("update-mime-database"))
        EXPECT_TRUE(manifest.contains("generated\t<prefix>/share/mime/mime.cache"));

    // Installing again, after a resource went, leaves the same install less that file.
    QFile::remove(home.file("Downloads/Glimmerlay.app/Resources/Glimmerlay.hv3"));
    // The same job object is reused, so a second install over its own earlier one must succeed.
    ASSERT_EQ(job.install(), QString());
    QMap<QString, QString> expected = tree;
    expected.remove("/lib/glimmerlay/Glimmerlay.app/Resources/Glimmerlay.hv3");
    // The manifest is left out of both trees because its content, and so its digest, changes with
    // the removed file.
    expected.remove("/lib/glimmerlay/install-manifest.txt");
    QMap<QString, QString> again = installTree(prefix);
    again.remove("/lib/glimmerlay/install-manifest.txt");
    EXPECT_EQ(again, expected);
    QStringList lines = manifest;
    // The rest of the manifest keeps its order; only the removed file's line goes.
    lines.removeAll("file\t<prefix>/lib/glimmerlay/Glimmerlay.app/Resources/Glimmerlay.hv3");
    EXPECT_EQ(manifestLines(prefix), lines);

    // The install script's uninstall reads the manifest and leaves nothing.
    ASSERT_EQ(runInstallScript(GLM_SOURCE_DIR, {"--uninstall", prefix}, home.path()), QString());
    // The uninstall removes the created prefix folder as well, not only its contents.
    EXPECT_FALSE(QFileInfo::exists(prefix));
}

TEST(DesktopInstall, FilesOfAnotherPackageStopItWithNothingChanged)
{
    TempHome home;
    const QString exe = makeAppFolder(home.file("Downloads/Glimmerlay.app"));
    const QString prefix = home.file("prefix");
    struct Case {
        const char *what;
        QString path;
    };
    const Case cases[] = {
        {"a launcher", prefix + "/share/applications/com.brightfen.Glimmerlay.desktop"},
        {"a command", prefix + "/bin/glimmerlay"},
        {"a file in an application folder", prefix + "/lib/glimmerlay/Glimmerlay.app/Info.plist"},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty prefix that holds just the one foreign file.
        QDir(prefix).removeRecursively();
        QDir().mkpath(QFileInfo(c.path).absolutePath());
        writeFileBytes(c.path, "someone else's");
        const QMap<QString, QString> before = installTree(prefix);
        DesktopInstall job(exe, prefix);
        // conflicts() must name exactly that path, without trying to install.
        EXPECT_EQ(job.conflicts(), QStringList{c.path}) << c.what;
        const QString why = job.install();
        EXPECT_TRUE(why.contains("in the way") && why.contains(c.path)) << c.what << ": " << why.toStdString();
        // The tree is compared with its state before the attempt, so the job must check for
        // conflicts before writing anything.
        EXPECT_EQ(installTree(prefix), before) << c.what;
    }
}

TEST(DesktopInstall, LauncherIsTheOneTheInstallStepWrites)
{
    TempHome home;
    const QString exe = makeAppFolder(home.file("Downloads/Glimmerlay.app"));
    // (A backslash is a folder separator to the install step, so it is left out.)
    for (const QString name : {"plain", "with space", "a$b`c\"d%f'g"}) {
        // The names include quotes, a dollar sign, a backtick and a percent sign, which are
        // special in shells and in launcher files.
        const QString prefix = home.file("p/" + name);
        ASSERT_EQ(DesktopInstall(exe, prefix).install(), QString()) << name.toStdString();
        const QString stage = home.file("stage");
        QProcess cmake;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", stage);
        cmake.setProcessEnvironment(env);
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        // DESTDIR puts the script's output under stage + prefix. The job's launcher in the real
        // prefix must equal it byte for byte.
        cmake.start("cmake", {"-DCMAKE_INSTALL_PREFIX=" + prefix,
                              "-DGLM_LAUNCHER_IN=" GLM_SOURCE_DIR "/desktop/com.brightfen.Glimmerlay.desktop.in",
                              "-DGLM_LAUNCHER_WORK=" + home.file("work"), "-P", GLM_SOURCE_DIR "/desktop/WriteLauncher.cmake"});
        ASSERT_TRUE(cmake.waitForFinished(60000) && cmake.exitCode() == 0) << cmake.readAll().toStdString();
        const QString launcher = "/share/applications/com.brightfen.Glimmerlay.desktop";
        const QByteArray written = readFileBytes(stage + prefix + launcher);
        ASSERT_FALSE(written.isEmpty()) << name.toStdString();
        EXPECT_EQ(readFileBytes(prefix + launcher), written) << name.toStdString();
    }
}

TEST(DesktopFavourites, StringArraysReadAndWriteAsGsettingsHasThem)
{
    struct Case {
        const char *text;
        bool ok;
        QStringList items;
    };
    const Case cases[] = {
        {"@as []", true, {}},
        {"[]", true, {}},
        {"['a.desktop', 'b.desktop']", true, {"a.desktop", "b.desktop"}},
        {"['it\\'s.desktop', \"x'y.desktop\", 'back\\\\slash']", true, {"it's.desktop", "x'y.desktop", "back\\slash"}},
        {"  ['a.desktop']\n", true, {"a.desktop"}},
        {"['a.desktop',]", false, {}},
        {"['a.desktop' 'b.desktop']", false, {}},
        {"['a.desktop", false, {}},
        {"['\\u0041']", false, {}},
        {"[1, 2]", false, {}},
        {"", false, {}},
    };
    for (const Case &c : cases) {
        QStringList items;
        EXPECT_EQ(DesktopFavourites::parseStringArray(c.text, &items), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(items, c.items) << c.text;
        QStringList back;
        // Each accepted list must survive being formatted and parsed again.
        ASSERT_TRUE(DesktopFavourites::parseStringArray(DesktopFavourites::formatStringArray(items), &back)) << c.text;
        EXPECT_EQ(back, items) << c.text;
    }
}
