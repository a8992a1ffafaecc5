#include "app/AppWindows.h"

#include "app/App.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "platform/ApplicationQuit.h"
#include "engine/WatermarkingClass.h"
#include "metadata/browser/FloatingMetaData.h"
#include "core/ErrorReporter.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QPointer<class HelpWindowv3> g_help;
QPointer<class UpdateWindow> g_update;
QPointer<pnlAboutBoxWindow> g_about;

template <typename W>
W *single(QPointer<W> &slot)
{
    if (!slot)
        slot = new W;
    return slot;
}

} // namespace

// ---- accessors

class HelpWindowv3 *HelpWindowv3()
{
    if (!g_help) {
        g_help = new class HelpWindowv3;
        g_help->setObjectName(QStringLiteral("HelpWindowv3"));
        g_help->applicationCommand = [](const QString &command) { App::instance()->HelpHandleCommand(command); };
    }
    return g_help;
}

class UpdateWindow *UpdateWindow()
{
    if (!g_update || g_update->closed())
        g_update = new class UpdateWindow(RunningVersion{GLM_VERSION_MAJOR, GLM_VERSION_MINOR, GLM_VERSION_BUG});
    return g_update;
}

Movanto *newInstaller()
{
    return new Movanto(Movanto::Version{GLM_VERSION_MAJOR, GLM_VERSION_MINOR, GLM_VERSION_BUG, 0});
}

pnlAboutBoxWindow *pnlAboutBox()
{
    return single(g_about);
}

class v3MainWindow *AppWindows::mainWindowIfExists()
{
    return MainWindowAccess::ifExists();
}

void AppWindows::reset()
{
    // The main window goes last: what the others do on their way out may still need it.
    const QList<QWidget *> windows = {WatermarkEditorAccess::ifExists(), g_help, g_update, g_about, MainWindowAccess::ifExists()};
    for (QWidget *w : windows) {
        if (!w)
            continue;
        if (App *app = App::instance())
            app->removeWindowfromMenu(w);
        delete w;
    }
}

void AppWindows::connectMainWindow()
{
    v3MainWindow::ApplicationHooks &hooks = v3MainWindow::hooks();
    hooks.showWatermarkEditor = [] {
        if (App *app = App::instance())
            app->bringToFront(WatermarkEditor());
    };
    hooks.closeOtherWindows = [](bool) {
        // Each closes as its own close box would; one that stays open keeps the main window open too.
        for (QWidget *w : std::initializer_list<QWidget *>{WatermarkEditorAccess::ifExists(), g_help})
            if (w && w->isVisible() && !w->close())
                return false;
        return true;
    };
    WatermarkEditor::hooks().setEditorOpen = [](bool open) {
        if (App *app = App::instance())
            app->watermarkEditorOpen = open;
    };
    hooks.showFileInfo = [](const FolderItem &file) { FloatingMetaData::open(file.absolutePath()); };
    hooks.quit = [](int code) { ApplicationQuit::request(code); };
    hooks.removeCrashDetector = [] { ErrorReporter::RemoveCrashDetector(); };
}
