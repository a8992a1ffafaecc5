#include "ShellFixture.h"

#include "core/ErrorReporter.h"
#include "editor/InsertWindow.h"
#include "engine/WatermarkingClass.h"
#include "platform/CFPreferences.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>

namespace {

struct ItemState {
    const char *name;
    int index;
    bool enabled;
};

// The items the application object serves or keeps, with their state after a menu update.
constexpr ItemState kItems[] = {
    {"Helpemailsupport", -1, true},      {"HelpGlimmerlayReadMe", -1, true},
    {"AppleAboutGlimmerlay", -1, true},  {"AppleAutocheckforupdates", -1, true},
    {"AppleCheckforupdates", -1, true},  {"EditWatermarkEditor", -1, true},
    {"HelpBrightfenwebsite", -1, true},  {"WindowBringAllToFront", -1, true},
    {"WindowMenuItem", 0, true},         {"FileImportWatermarkBundle", -1, true},
    // Served by the windows' own menu updates only.
    {"WindowZoom", -1, false},           {"WindowMinimize", -1, false},
    {"FileClose", -1, false},
};

QAction *item(const char *name, int index = -1)
{
    return App::instance()->menuBar()->item(QString::fromLatin1(name), index);
}

// Walks every item: enabled as listed; only the named items checked.
void expectMenuState(const QSet<QString> &checked, const char *situation)
{
    App::instance()->menuBar()->updateMenus();
    for (const ItemState &s : kItems) {
        QAction *a = item(s.name, s.index);
        ASSERT_NE(a, nullptr) << s.name;
        const QString key = QString::fromLatin1(s.name);
        EXPECT_EQ(a->isEnabled(), s.enabled) << situation << ": " << s.name;
        EXPECT_EQ(a->isChecked(), checked.contains(key)) << situation << ": " << s.name;
    }
}

} // namespace

using MenuActions = ShellTest;

TEST_F(MenuActions, EnabledStatesAndCheckMarksInEachSituation)
{
    WatermarkingClass *engine = v3MainWindow()->engine;
    expectMenuState({"AppleAutocheckforupdates"}, "automatic check on, no window open");

    app()->bringToFront(v3MainWindow());
    expectMenuState({"AppleAutocheckforupdates", "WindowMenuItem"}, "main window open");

    item("AppleAutocheckforupdates")->trigger();
    EXPECT_TRUE(engine->disableAutoCheck);
    expectMenuState({"WindowMenuItem"}, "automatic check switched off");

    item("AppleAutocheckforupdates")->trigger();
    EXPECT_FALSE(engine->disableAutoCheck);
    expectMenuState({"AppleAutocheckforupdates", "WindowMenuItem"}, "switched on again");
}

TEST_F(MenuActions, CommandsReachTheirWindowsAndServices)
{
    item("HelpGlimmerlayReadMe")->trigger();
    EXPECT_TRUE(HelpWindowv3()->isVisible());
    // Until the book ships, the viewer says which book it looked for.
    const auto &help = HelpWindowv3()->book();
    EXPECT_TRUE(help.HelpBookSource.absolutePath().endsWith("/Resources/Glimmerlay.hv3")
                || HelpWindowv3()->Viewer()->toPlainText().contains("/Resources/Glimmerlay.hv3"));

    item("AppleAboutGlimmerlay")->trigger();
    EXPECT_TRUE(pnlAboutBox()->isVisible());
    EXPECT_EQ(pnlAboutBox()->Name->text(), "Glimmerlay");
    EXPECT_EQ(pnlAboutBox()->appVer->text(), "Version " + QCoreApplication::applicationVersion());
    EXPECT_EQ(pnlAboutBox()->size(), QSize(283, 230));
    EXPECT_EQ(pnlAboutBox()->Information->text(), "Protect Your Images\nBeautifully, Quickly and Easily with\nthe Award Winning Glimmerlay.");

    // The menu's check shows the window even when nothing newer exists.
    item("AppleCheckforupdates")->trigger();
    EXPECT_TRUE(UpdateWindow()->isVisible());
    EXPECT_EQ(UpdateWindow()->FileLocation(), "https://www.vessler.com/vessler/updatefiles/glimmerlaymac.xml");

    // The View menu's item and the main window's Edit button both open the one editor.
    item("EditWatermarkEditor")->trigger();
    class WatermarkEditor *editor = WatermarkEditorAccess::ifExists();
    ASSERT_NE(editor, nullptr);
    // It refuses to close while its preview scan runs.
    for (int i = 0; i < 500 && editor->PreviewUpdate; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(app()->watermarkEditorOpen);
    // No set is in use: the close asks, and closing without one is a choice.
    dialogs.press(DialogButton::Alternate);
    EXPECT_TRUE(editor->close());
    EXPECT_FALSE(app()->watermarkEditorOpen);
    v3MainWindow()->mainpButt(0)->click();
    ASSERT_NE(WatermarkEditorAccess::ifExists(), nullptr);
    EXPECT_NE(WatermarkEditorAccess::ifExists(), editor);
    EXPECT_TRUE(WatermarkEditorAccess::ifExists()->isVisible());
    EXPECT_TRUE(app()->watermarkEditorOpen);

    item("HelpBrightfenwebsite")->trigger();
    ASSERT_EQ(urls.opened().size(), 1);
    EXPECT_EQ(urls.opened()[0].toString(), "https://www.brightfen.com/glimmerlay/");
}

TEST_F(MenuActions, UpdateFeedIsASetting)
{
    CFPreferences::SetAppValue("UpdateFeedAddress", "http://127.0.0.1:8080/feed.xml", "com.brightfen.Glimmerlay");
    app()->CheckForUpdate(true);
    EXPECT_EQ(UpdateWindow()->FileLocation(), "http://127.0.0.1:8080/feed.xml");
    EXPECT_FALSE(UpdateWindow()->isVisible());
}

TEST_F(MenuActions, BundleDialogOffersOnlyBundlesAndCancelDoesNothing)
{
    item("FileImportWatermarkBundle")->trigger();
    ASSERT_EQ(chooser.requests().size(), 1);
    const FileChooserRequest r = chooser.requests()[0];
    EXPECT_EQ(r.title, "Glimmerlay");
    EXPECT_EQ(r.prompt, "Please choose the Watermark Bundle you wish to install.");
    EXPECT_EQ(r.nameFilters, QStringList{"Collection of Glimmerlay Sets (*.glsb)"});
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(MenuActions, EachWindowsShortcutsActInThatWindow)
{
    // Get Info (main window) and Insert Special (editor) share Ctrl+I.
    class v3MainWindow *w = v3MainWindow();
    w->engine->Hooks.resourcesFolder = [this] { return home.file("Resources"); };
    w->BuildDynamicMenus();
    QAction *getInfo = nullptr;
    for (QAction *a : v3MainWindow::submenuEntries("OpenItem"))
        if (a->property("Tag").toString() == "GetInfo")
            getInfo = a;
    ASSERT_NE(getInfo, nullptr);
    QAction *insertSpecial = item("EditInsertSpecial");
    ASSERT_EQ(getInfo->shortcut(), insertSpecial->shortcut());

    const QString jpeg = home.file("photo.jpg");
    ASSERT_TRUE(QImage(16, 12, QImage::Format_RGB32).save(jpeg, "JPEG"));
    w->dfw(0)->setMyFiles({FolderItem(jpeg)});
    QList<FolderItem> infoShown;
    const auto savedHook = v3MainWindow::hooks().showFileInfo;
    v3MainWindow::hooks().showFileInfo = [&](const FolderItem &f) { infoShown << f; };

    app()->bringToFront(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    app()->menuBar()->updateMenus();
    ASSERT_TRUE(getInfo->isEnabled());
    ASSERT_TRUE(insertSpecial->isEnabled());
    QTest::keyClick(w, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(infoShown, QList<FolderItem>{FolderItem(jpeg)});
    EXPECT_EQ(InsertWindow::Current(), nullptr);
    w->grab().save(testOutputPath("app-ctrl-i-main-window.png"));

    class WatermarkEditor *editor = WatermarkEditor();
    app()->bringToFront(editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    app()->menuBar()->updateMenus();
    // Even with Get Info left enabled, the editor's keys are the editor's.
    getInfo->setEnabled(true);
    QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(InsertWindow::Current(), nullptr);
    EXPECT_TRUE(InsertWindow::Current()->isVisible());
    EXPECT_EQ(infoShown.size(), 1);
    InsertWindow::Current()->grab().save(testOutputPath("app-ctrl-i-editor.png"));

    InsertWindow::Current()->close();
    v3MainWindow::hooks().showFileInfo = savedHook;
    dialogs.press(DialogButton::Alternate);
}
