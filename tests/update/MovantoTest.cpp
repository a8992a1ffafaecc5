/*
 * Tests the start-up offer to move the application into its folder under the prefix. It covers how
 * installed version strings reduce and compare, the per-build preference key, the installed-copy
 * state for many fixture layouts, the offer window's texts and layout, Don't Ask Again, accepting
 * with its replacement questions, failure, build folders and favourites. The fixture supplies a
 * temporary home, a scratch gsettings store, dialogs answered in advance, and a running copy whose
 * fake executable appends each start to started.txt. check() schedules the answer on a zero timer
 * before calling Check, so the answer runs only once Check serves events.
 */
#include "update/Movanto.h"

#include "update/DesktopInstall.h"

#include "platform/CFPreferences.h"
#include "platform/ScriptRecorder.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UserFolders.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// Matches the "3.1.5" that SetUp writes into the running copy's Info.plist.
constexpr Movanto::Version kRunning{3, 1, 5, 0};
const QString kIdentifier = QStringLiteral("com.brightfen.Glimmerlay");

// An application folder as the build lays it out: the executable beside its
// Info.plist and Resources. Its executable notes in the home folder that it was started.
QString makeApp(const QString &folder, const QString &identifier, const QString &version)
{
    QDir().mkpath(folder + "/Resources/icons");
    writeFileBytes(folder + "/Resources/icons/Glimmerlay-16.png", "png");
    // Each start adds one line of its path and arguments under the temporary HOME. For example:
    // ".../Glimmerlay.app/Glimmerlay /tmp/x/photo one.jpg".
    writeFileBytes(folder + "/Glimmerlay", "#!/bin/sh\necho \"$0\" \"$@\" >> \"$HOME/started.txt\"\n");
    QFile::setPermissions(folder + "/Glimmerlay", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFileBytes(folder + "/Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                   "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" + identifier.toUtf8()
                       + "</string><key>CFBundleName</key><string>Glimmerlay</string><key>CFBundleVersion</key><string>"
                       + version.toUtf8() + "</string></dict></plist>\n");
    return folder + "/Glimmerlay";
}

// Points gsettings at a scratch store (never the user's own) and, when asked,
// at a schema that has the desktop's favourites.
class ScratchSettings {
public:
    // Both variables are saved before any change. The keyfile backend writes under the config
    // folder, which TempHome has already pointed at the temporary home.
    explicit ScratchSettings(bool withFavourites)
    {
        m_backend = qgetenv("GSETTINGS_BACKEND");
        m_schemas = qgetenv("GSETTINGS_SCHEMA_DIR");
        qputenv("GSETTINGS_BACKEND", "keyfile");
        // Without favourites only the backend is switched, and ok() stays false.
        if (!withFavourites)
            return;
        // The default list holds one entry, which the favourites test expects to stay first.
        writeFileBytes(m_dir.filePath("org.gnome.shell.gschema.xml"),
                       "<schemalist><schema id=\"org.gnome.shell\" path=\"/org/gnome/shell/\">"
                       "<key name=\"favorite-apps\" type=\"as\"><default>['org.example.Files.desktop']</default></key>"
                       "</schema></schemalist>");
        QProcess compile;
        compile.start("glib-compile-schemas", {m_dir.path()});
        // ok() is true only when compiling finishes within 30 s and exits 0.
        m_ok = compile.waitForFinished(30000) && compile.exitCode() == 0;
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(m_dir.path()));
    }
    ~ScratchSettings()
    {
        restore("GSETTINGS_BACKEND", m_backend);
        restore("GSETTINGS_SCHEMA_DIR", m_schemas);
    }
    bool ok() const { return m_ok; }
    // Returns the gsettings text trimmed, for example "['org.example.Files.desktop']".
    static QString favourites()
    {
        QProcess get;
        get.start("gsettings", {"get", "org.gnome.shell", "favorite-apps"});
        get.waitForFinished(30000);
        return QString::fromUtf8(get.readAllStandardOutput()).trimmed();
    }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QTemporaryDir m_dir;
    QByteArray m_backend, m_schemas;
    bool m_ok = false;
};

// Members start in declaration order. home comes before the paths built from it and before
// settings, whose backend writes under it, and dialogs comes before the scope that installs it.
struct MovantoTest : ::testing::Test {
    TempHome home;
    ScratchSettings settings{false};
    ScriptedDialogs dialogs;
    ScopedDialogService scopedDialogs{&dialogs};
    // prefix is where the install goes, apps holds installed copies, and running is the copy being
    // offered.
    QString prefix = home.file("prefix");
    QString apps = prefix + "/lib/glimmerlay";
    QString running = home.file("Downloads/Glimmerlay.app");

    void SetUp() override
    {
        QDir().mkpath(apps);
        makeApp(running, kIdentifier, "3.1.5");
        // Clearing both recorders makes each test see only its own scripts and commands.
        ScriptRecorder::clear();
        Movanto::clearRecordedScripts();
    }
    // The caller owns the result; the tests wrap it in unique_ptr.
    Movanto *offer() { return new Movanto(kRunning, running + "/Glimmerlay", prefix); }

    // Runs the start-up check; `answer` acts on the dialog once it is up (after a picture of it).
    bool check(Movanto &m, const QString &picture, const std::function<void(Movanto &)> &answer, bool *shown = nullptr)
    {
        QTimer::singleShot(0, &m, [&] {
            // When Check decides without showing the window, the answer is skipped and shown stays
            // false.
            if (!m.isVisible())
                return;
            if (shown)
                *shown = true;
            if (!picture.isEmpty())
                m.grab().save(testOutputPath("installer-" + picture + ".png"));
            answer(m);
        });
        // The tests compare this with whether the installed copy was started in this run's place.
        return m.Check();
    }
    // The executables started so far, waiting a while for `count` of them.
    QStringList started(int count) const
    {
        const QString file = home.file("started.txt");
        // Waits up to 20 s for count lines. A count of 0 returns at once, showing nothing was
        // started so far.
        QTest::qWaitFor([&] { return QString::fromUtf8(readFileBytes(file)).count('\n') >= count; }, 20000);
        return QString::fromUtf8(readFileBytes(file)).split('\n', Qt::SkipEmptyParts);
    }

    QString colon(const QString &path) const { return Movanto::colonPath(path); }
    // The expected install script: the tell line, an optional line that sets the existing item
    // aside, copying the running folder, then moving it to the trash.
    QString installScript(const QString &line2) const
    {
        QString s = "\nTell Application \"Finder\"";
        if (!line2.isEmpty())
            s += "\n" + line2;
        s += "\ncopy file \"" + colon(running) + "\" to folder \"Applications\" of startup disk";
        s += "\nmove file \"" + colon(running) + "\" to trash";
        return s + "\nend tell\n";
    }
    QString openScript() const
    {
        return "tell application \"Finder\" to open file \"" + colon(apps + "/Glimmerlay.app") + "\"";
    }
};

} // namespace

// Each row reduces a string to major, minor-and-bug as one float, and stage, then compares it with
// a running version. "3.1.10" becomes 3 and 1.1, which reads below 3.1.9's 1.9, so the expected
// result is 1, as in the other installed-older rows. Equal versions give 0, and installed-newer
// rows ("3.2", "4.0.0") give 2.
TEST(MovantoVersions, InstalledVersionsReduceAndCompareAsTheirParts)
{
    struct Case {
        const char *installed;
        int major;
        float minorAndBug;
        int stage;
        Movanto::Version running;
        int state;
    };
    const Case cases[] = {
        {"3.1.5", 3, 1.5f, 0, {3, 1, 5, 0}, 0},
        {"3.1.10", 3, 1.1f, 0, {3, 1, 9, 0}, 1},     // bug 10 reads as a tenth
        {"3.2", 3, 2.0f, 0, {3, 1, 5, 0}, 2},
        {"3", 3, 0.0f, 0, {3, 1, 5, 0}, 1},
        {"4.0.0", 4, 0.0f, 0, {3, 9, 9, 0}, 2},
        {"2.9.9", 2, 9.9f, 0, {3, 0, 0, 0}, 1},
        {"3.0a2", 3, 0.0f, 2, {9, 0, 0, 0}, 2},      // a stage compares only non-release numbers
        {"3.0b2", 3, 0.0f, 2, {1, 0, 0, 5}, 1},
        {"3.0d2", 3, 0.0f, 2, {3, 0, 0, 2}, 0},
        {"3.1.5.7", 3, 1.5f, 7, {3, 1, 5, 0}, 2},
        {"3.1.5.0", 3, 1.5f, 0, {3, 1, 5, 0}, 0},
        {"", 0, 0.0f, 0, {3, 0, 0, 0}, 1},
        {"", 0, 0.0f, 0, {0, 0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        const Movanto::InstalledVersion v = Movanto::reduceVersion(c.installed);
        EXPECT_EQ(v.major, c.major) << c.installed;
        EXPECT_FLOAT_EQ(v.minorAndBug, c.minorAndBug) << c.installed;
        EXPECT_EQ(v.stage, c.stage) << c.installed;
        EXPECT_EQ(Movanto::compareVersions(v, c.running), c.state) << c.installed;
    }
}

TEST(MovantoVersions, EachBuildHasItsOwnKey)
{
    // The key is the lowercase hex MD5 of the identifier followed by the dotted four-part version.
    // A change to either part gives another key.
    const QString key = Movanto::CreateVersionKey("com.brightfen.Glimmerlay", {3, 1, 5, 0});
    EXPECT_EQ(key, QString::fromLatin1(QCryptographicHash::hash("com.brightfen.Glimmerlay3.1.5.0", QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key, key.toLower());
    EXPECT_NE(key, Movanto::CreateVersionKey("com.brightfen.Glimmerlay", {3, 1, 5, 1}));
    EXPECT_NE(key, Movanto::CreateVersionKey("com.brightfen.Other", {3, 1, 5, 0}));
}

TEST_F(MovantoTest, InstalledCopyStatesOfFixtureFolders)
{
    struct Case {
        const char *what;
        std::function<void(MovantoTest &)> arrange;
        int state;
    };
    const QString installed = apps + "/Glimmerlay.app";
    // The expected numbers group the rows. 0: nothing there or the same build. 1: an older copy,
    // also with the identifier in another case or through a link. 2: a newer copy. 3: the running
    // copy already under the lib/glimmerlay folder or ~/.local/lib/glimmerlay. 4: a bare
    // executable. 5: anything that is not this application. A sibling folder whose name merely
    // begins alike gives 0.
    const Case cases[] = {
        {"nothing there", [](MovantoTest &) {}, 0},
        {"the same build", [&](MovantoTest &) { makeApp(installed, kIdentifier, "3.1.5"); }, 0},
        {"an older copy", [&](MovantoTest &) { makeApp(installed, kIdentifier, "3.1.4"); }, 1},
        {"identifier in other case", [&](MovantoTest &) { makeApp(installed, kIdentifier.toUpper(), "3.0.0"); }, 1},
        {"a newer copy", [&](MovantoTest &) { makeApp(installed, kIdentifier, "3.2.0"); }, 2},
        {"running inside the folder",
         [&](MovantoTest &t) { t.running = t.apps + "/Tools/Glimmerlay.app"; makeApp(t.running, kIdentifier, "3.1.5"); }, 3},
        {"folder named in other case",
         [&](MovantoTest &t) { t.running = t.apps + "/Tools/Glimmerlay.app"; makeApp(t.running, kIdentifier, "3.1.5"); t.prefix = t.prefix.toLower(); }, 3},
        {"put in place by the desktop install",
         [&](MovantoTest &t) { t.running = t.home.file(".local/lib/glimmerlay/Glimmerlay.app"); makeApp(t.running, kIdentifier, "3.1.5"); }, 3},
        {"a sibling that begins alike",
         [&](MovantoTest &t) { t.running = t.apps + " Old/Glimmerlay.app"; makeApp(t.running, kIdentifier, "3.1.5"); }, 0},
        {"a bare executable", [&](MovantoTest &t) { t.running = t.home.file("bin"); QDir().mkpath(t.running); writeFileBytes(t.running + "/Glimmerlay", "x"); }, 4},
        {"a plain file", [&](MovantoTest &) { writeFileBytes(installed, "not an app"); }, 5},
        {"another application", [&](MovantoTest &) { makeApp(installed, "org.example.Other", "1.0"); }, 5},
        {"a folder without Info.plist", [&](MovantoTest &) { QDir().mkpath(installed); }, 5},
        {"a link to nothing", [&](MovantoTest &t) { QFile::link(t.home.file("gone.app"), installed); }, 5},
        {"a link to an older copy",
         [&](MovantoTest &t) { makeApp(t.home.file("Old.app"), kIdentifier, "2.0"); QFile::link(t.home.file("Old.app"), installed); }, 1},
    };
    // Some rows change running or prefix on the fixture, so both are restored before each row.
    const QString prefix0 = prefix, running0 = running;
    for (const Case &c : cases) {
        QDir(prefix0).removeRecursively();
        QDir().mkpath(apps);
        prefix = prefix0;
        running = running0;
        c.arrange(*this);
        // offer() reads running and prefix after arrange has set them.
        std::unique_ptr<Movanto> m(offer());
        EXPECT_EQ(m->InAppsFolder(), c.state) << c.what;
    }
}

TEST_F(MovantoTest, OfferTextsFollowTheStateAndTheWindowFitsThem)
{
    struct Case {
        const char *picture;
        const char *installedVersion;   // empty: nothing installed
        QString message;
        const char *caption;
    };
    const Case cases[] = {
        {"install", "", "Would you like to Install \"Glimmerlay\" into your applications folder?", "Install"},
        {"update", "3.0.0", "Would you like to update the copy of \"Glimmerlay\" in your Applications folder?", "Update"},
        {"use-newer", "9.0.0",
         "There is already a newer copy of \"Glimmerlay\" in your Applications folder, would you prefer to use the newer version?",
         "Use Newer"},
    };
    for (const Case &c : cases) {
        QDir(apps).removeRecursively();
        QDir().mkpath(apps);
        if (*c.installedVersion)
            makeApp(apps + "/Glimmerlay.app", kIdentifier, c.installedVersion);
        std::unique_ptr<Movanto> m(offer());
        bool shown = false;
        // Escape acts as Not Now.
        const bool quit = check(*m, c.picture, [&](Movanto &w) {
            EXPECT_EQ(w.Message->text(), c.message) << c.picture;
            EXPECT_TRUE(w.Explanation->text().contains("Don't Ask Again")) << c.picture;
            EXPECT_EQ(w.ActionButton->text(), c.caption);
            EXPECT_EQ(w.AddToDockCheck->text(), "Add \"Glimmerlay\" icon to the Dock?");
            EXPECT_EQ(w.AlternateActionButton->text(), "Don't Ask Again");
            EXPECT_EQ(w.CancelButton->text(), "Not Now");
            // Buttons line up on the right; the window ends 20 pixels below them.
            EXPECT_EQ(w.ActionButton->geometry().right() + 1, 480);
            EXPECT_EQ(w.CancelButton->geometry().right() + 1 + 14, w.ActionButton->x());
            EXPECT_EQ(w.height(), w.CancelButton->geometry().bottom() + 1 + 20);
            // The explanation sits at least 14 px below the message.
            EXPECT_GE(w.Explanation->y(), w.Message->geometry().bottom() + 1 + 14);
            for (QPushButton *b : {w.ActionButton, w.CancelButton, w.AlternateActionButton})
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 40);
            EXPECT_EQ(w.AppIcon->pos(), QPoint(20, 20));
            QTest::keyClick(&w, Qt::Key_Escape);   // "Not Now"
        }, &shown);
        EXPECT_TRUE(shown) << c.picture;
        EXPECT_FALSE(quit) << c.picture;
        // Not Now stores nothing for this build, so it will ask again.
        EXPECT_FALSE(CFPreferences::value(m->CreateVersionKey(), kIdentifier).isValid());
        EXPECT_TRUE(Movanto::recordedScripts().isEmpty());
    }
}

TEST_F(MovantoTest, DontAskAgainSilencesThisBuildOnly)
{
    {
        std::unique_ptr<Movanto> m(offer());
        // Ctrl+D acts as Don't Ask Again. It stores "True" under the build's key in the
        // identifier's preferences.
        const bool quit = check(*m, {}, [](Movanto &w) { QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier); });
        EXPECT_FALSE(quit);
        EXPECT_EQ(CFPreferences::value(m->CreateVersionKey(), kIdentifier).toString(), "True");
    }
    {
        std::unique_ptr<Movanto> m(offer());
        bool shown = false;
        // The same build is not asked again, so the window never shows and Check returns false.
        EXPECT_FALSE(check(*m, {}, [](Movanto &w) { w.ActionButton->click(); }, &shown));
        EXPECT_FALSE(shown);
    }
    {
        // The next build asks again.
        std::unique_ptr<Movanto> m(new Movanto({3, 1, 6, 0}, running + "/Glimmerlay", prefix));
        bool shown = false;
        check(*m, {}, [](Movanto &w) { w.CancelButton->click(); }, &shown);
        EXPECT_TRUE(shown);
    }
    EXPECT_TRUE(Movanto::recordedScripts().isEmpty());
    EXPECT_TRUE(ScriptRecorder::recent().isEmpty());
}

// Each row resets the prefix, Trash, Desktop and started.txt, then lays out an installed item and
// queues the answer to any question before accepting with Return. In the "an older copy" row the
// old copy is trashed first as Glimmerlay.app, so the running copy, trashed next, becomes
// Glimmerlay-1.app; that is the name read when setAside is "Trash". When an earlier install of
// ours is removed through its manifest, nothing else takes the name.
TEST_F(MovantoTest, AcceptingInstallsStartsTheInstalledCopyAndLogsTheScript)
{
    const QString installed = apps + "/Glimmerlay.app";
    const QString trash = home.file(".local/share/Trash/files");
    const QString trashLine = "move file \"Glimmerlay.app\" of folder \"Applications\" of startup disk to trash";
    const QString desktopLine = "move file \"Glimmerlay.app\" of folder \"Applications\" of startup disk to Desktop";
    struct Case {
        const char *what;
        std::function<void()> arrange;
        std::optional<DialogButton> question;   // the answer, when a question must come
        QString line2;
        bool installs;
        bool starts;            // the installed copy is started in this run's place
        const char *setAside;   // where the item of that name went: "Trash", "Desktop" or nowhere
    };
    const Case cases[] = {
        {"nothing there", [] {}, std::nullopt, "", true, true, ""},
        {"an older copy is replaced without a question", [&] { makeApp(installed, kIdentifier, "3.0.0"); }, std::nullopt, trashLine, true, true, "Trash"},
        {"the same build is asked about", [&] { makeApp(installed, kIdentifier, "3.1.5"); }, DialogButton::Alternate, trashLine, true, true, "Trash"},
        {"another application is asked about", [&] { makeApp(installed, "org.example.Other", "1.0"); }, DialogButton::Action, desktopLine, true, true, "Desktop"},
        {"a file: Replace", [&] { writeFileBytes(installed, "x"); }, DialogButton::Alternate, trashLine, true, true, "Trash"},
        {"a file: Move To Desktop", [&] { writeFileBytes(installed, "x"); }, DialogButton::Action, desktopLine, true, true, "Desktop"},
        {"a file: Cancel cancels", [&] { writeFileBytes(installed, "x"); }, DialogButton::Cancel, "", false, false, ""},
        {"a newer copy is started, never replaced", [&] { makeApp(installed, kIdentifier, "4.0.0"); }, std::nullopt, "", false, true, ""},
        {"an earlier install of ours is replaced by its manifest",
         [&] { ASSERT_EQ(DesktopInstall(makeApp(home.file("Old/Glimmerlay.app"), kIdentifier, "3.1.5"), prefix).install(), ""); },
         std::nullopt, trashLine, true, true, ""},
    };
    for (const Case &c : cases) {
        QDir(prefix).removeRecursively();
        QDir(home.file(".local/share/Trash")).removeRecursively();
        QDir(home.file("Desktop")).removeRecursively();
        QFile::remove(home.file("started.txt"));
        QDir().mkpath(apps);
        makeApp(running, kIdentifier, "3.1.5");
        c.arrange();
        const QByteArray before = readFileBytes(installed + "/Info.plist");
        Movanto::clearRecordedScripts();
        ScriptRecorder::clear();
        const int asked = dialogs.count();
        // The answer is queued before the offer, so the question is answered as soon as it is
        // asked.
        if (c.question)
            dialogs.press(*c.question);
        std::unique_ptr<Movanto> m(offer());
        const bool quit = check(*m, {}, [](Movanto &w) { QTest::keyClick(&w, Qt::Key_Return); });
        EXPECT_EQ(quit, c.starts) << c.what;
        // Exactly one question when an answer was queued, and none otherwise.
        EXPECT_EQ(dialogs.count() - asked, c.question ? 1 : 0) << c.what;
        if (c.question) {
            EXPECT_EQ(dialogs.last().message,
                      "There is a file in the Applications folder with the same name (Glimmerlay.app), would you like to "
                      "replace that file or move to the desktop?");
            EXPECT_EQ(ScriptedDialogs::visibleCaptions(dialogs.last()), (QStringList{"Move To Desktop", "Cancel", "Replace"}));
        }
        // The scripts are still composed and logged, each handed over as a file argument.
        QStringList expected;
        if (c.installs)
            expected << installScript(c.line2);
        if (c.starts)
            expected << openScript();
        EXPECT_EQ(Movanto::recordedScripts(), expected) << c.what;
        const QList<ScriptRecorder::Command> commands = ScriptRecorder::recent();
        ASSERT_EQ(commands.size(), expected.size()) << c.what;
        // Each script goes to the script runner as one file argument, and the file is gone
        // afterwards.
        for (const ScriptRecorder::Command &command : commands) {
            EXPECT_EQ(command.program, "/usr/bin/osascript");
            ASSERT_EQ(command.arguments.size(), 1);
            EXPECT_TRUE(command.arguments[0].endsWith("/MovantoAppleScript.txt"));
            EXPECT_FALSE(QFile::exists(command.arguments[0]));
        }
        // The work itself is done.
        if (c.installs) {
            // The installed copy must match the running copy that now lies in the Trash.
            EXPECT_EQ(readFileBytes(installed + "/Info.plist"), readFileBytes(home.file(".local/share/Trash/files/" + QString(*c.setAside == 'T' ? "Glimmerlay-1.app" : "Glimmerlay.app") + "/Info.plist")))
                << c.what << ": the running copy, now in the Trash";
            EXPECT_TRUE(QFileInfo(prefix + "/bin/glimmerlay").isSymLink()) << c.what;
            EXPECT_TRUE(QFileInfo::exists(apps + "/install-manifest.txt")) << c.what;
        } else {
            EXPECT_EQ(readFileBytes(installed + "/Info.plist"), before) << c.what;
        }
        // The running copy is gone exactly when an install happened.
        EXPECT_EQ(QFileInfo::exists(running), !c.installs) << c.what;
        if (*c.setAside)
            EXPECT_TRUE(QFileInfo::exists(home.file(*c.setAside == 'T' ? ".local/share/Trash/files/Glimmerlay.app" : "Desktop/Glimmerlay.app"))) << c.what;
        EXPECT_EQ(started(c.starts ? 1 : 0), c.starts ? QStringList{installed + "/Glimmerlay"} : QStringList()) << c.what;
    }
}

// A foreign launcher under the prefix makes the install fail. Check returns false, so this run
// goes on, and one error dialog names the launcher path. Nothing is placed in apps, the running
// copy stays, and nothing is started.
TEST_F(MovantoTest, AFailureIsShownAndTheStartGoesOn)
{
    // Another package's launcher is in the way.
    const QString launcher = prefix + "/share/applications/com.brightfen.Glimmerlay.desktop";
    QDir().mkpath(QFileInfo(launcher).absolutePath());
    writeFileBytes(launcher, "[Desktop Entry]\n");
    std::unique_ptr<Movanto> m(offer());
    EXPECT_FALSE(check(*m, {}, [](Movanto &w) { w.ActionButton->click(); }));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "\"Glimmerlay\" could not be installed.");
    EXPECT_TRUE(dialogs.last().explanation.contains(launcher)) << dialogs.last().explanation.toStdString();
    EXPECT_FALSE(QFileInfo::exists(apps + "/Glimmerlay.app"));
    EXPECT_TRUE(QFileInfo::exists(running + "/Glimmerlay"));
    EXPECT_TRUE(started(0).isEmpty());
}

// A CMakeCache.txt in a folder above the running copy makes the install leave that copy in place
// and ask nothing. The hook runs before the installed copy starts, with this run's documents as
// its arguments.
TEST_F(MovantoTest, ACopyInABuildFolderStaysWhereItIs)
{
    writeFileBytes(home.file("CMakeCache.txt"), "");
    std::unique_ptr<Movanto> m(offer());
    bool released = false;
    m->beforeStartingInstalledCopy = [&] { released = true; };
    // The documents this run was started with go to the installed copy.
    m->documents = {home.file("photo one.jpg")};
    EXPECT_TRUE(check(*m, {}, [](Movanto &w) { w.ActionButton->click(); }));
    EXPECT_TRUE(released);
    // The fake executable echoes its arguments joined by spaces, so the space in the file name
    // stays inside the line.
    EXPECT_EQ(started(1), QStringList{apps + "/Glimmerlay.app/Glimmerlay " + home.file("photo one.jpg")});
    EXPECT_TRUE(QFileInfo::exists(running + "/Glimmerlay"));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(MovantoTest, DockBoxAddsTheLauncherToTheFavouritesOnceWhereTheDesktopHasThem)
{
    // Skipped without the tools needed to read and compile the favourites schema.
    if (!haveTool("gsettings") || !haveTool("glib-compile-schemas"))
        GTEST_SKIP() << "needs gsettings and glib-compile-schemas";
    {
        // No list of favourites: no box.
        QTemporaryDir noSchemas;
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        // An empty data folder means no schema with favourites can be found. The box is then
        // hidden, and Cancel takes its row.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(noSchemas.path()));
        std::unique_ptr<Movanto> m(offer());
        bool shown = false;
        check(*m, "install-without-favourites", [](Movanto &w) {
            EXPECT_TRUE(w.AddToDockCheck->isHidden());
            EXPECT_EQ(w.CancelButton->y(), w.AddToDockCheck->y());
            w.CancelButton->click();
        }, &shown);
        EXPECT_TRUE(shown);
        if (dataDirs.isNull())
            qunsetenv("XDG_DATA_DIRS");
        else
            qputenv("XDG_DATA_DIRS", dataDirs);
    }
    ScratchSettings favourites(true);
    ASSERT_TRUE(favourites.ok());
    const QString installed = apps + "/Glimmerlay.app";
    for (const bool listed : {false, true}) {
        ScriptRecorder::clear();
        // A preferences file that already names the installed copy, uppercased and with a trailing
        // slash, still counts as listed, so no dock commands run.
        QDir().mkpath(UserFolders::preferences());
        writeFileBytes(UserFolders::preferences() + "/com.apple.dock.plist",
                       listed ? "<string>" + installed.toUpper().toUtf8() + "/</string>" : QByteArray("<dict/>"));
        // Recreated because the previous round's install moved the running copy away.
        makeApp(running, kIdentifier, "3.1.5");
        std::unique_ptr<Movanto> m(offer());
        EXPECT_TRUE(check(*m, listed ? QString() : "install-with-dock", [](Movanto &w) {
            EXPECT_FALSE(w.AddToDockCheck->isHidden());
            w.AddToDockCheck->click();
            w.ActionButton->click();
        }));
        // Listed once, after what was there.
        EXPECT_EQ(ScratchSettings::favourites(), "['org.example.Files.desktop', 'com.brightfen.Glimmerlay.desktop']");
        QList<ScriptRecorder::Command> dock;
        for (const ScriptRecorder::Command &c : ScriptRecorder::recent())
            if (!c.arguments.value(0).endsWith("MovantoAppleScript.txt"))
                dock << c;
        if (listed) {
            EXPECT_TRUE(dock.isEmpty());
            continue;
        }
        // When not listed: quit the dock, add the path through defaults, then activate the dock.
        ASSERT_EQ(dock.size(), 3);
        EXPECT_EQ(dock[0].program, "/usr/bin/osascript");
        EXPECT_EQ(dock[0].arguments, (QStringList{"-e", "Tell Application \"Dock\" to quit"}));
        EXPECT_EQ(dock[1].program, "defaults");
        EXPECT_EQ(dock[1].arguments,
                  (QStringList{"write", "com.apple.dock", "persistent-apps", "-array-add",
                               "<dict><key>tile-data</key><dict><key>file-data</key><dict><key>_CFURLString</key><string>" + installed
                                   + "</string><key>_CFURLStringType</key><integer>0</integer></dict></dict></dict>"}));
        EXPECT_EQ(dock[2].arguments, (QStringList{"-e", "Tell Application \"Dock\" to activate"}));
    }
    // One start for each of the two rounds.
    EXPECT_EQ(started(2).size(), 2);
}

TEST(MovantoScripts, NamesStandQuotedInTheScript)
{
    // Quotes and backslashes gain a backslash: My "Best" App\.app becomes My \"Best\" App\\.app.
    EXPECT_EQ(Movanto::scriptString("My \"Best\" App\\.app"), "My \\\"Best\\\" App\\\\.app");
    const QString colon = Movanto::colonPath("/tmp/a folder/b:c.app");
    // Slashes become colons and a colon inside a name becomes a slash. The leading part may name
    // the volume or be left out, but never starts with a colon.
    EXPECT_TRUE(colon.endsWith(":tmp:a folder:b/c.app") || colon.endsWith(":a folder:b/c.app")) << colon.toStdString();
    EXPECT_FALSE(colon.startsWith(":"));
}
