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

QLabel *standsForLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setMargin(16);
    return label;
}

QPointer<EditorStandIn> g_editor;
QPointer<class HelpWindowv3> g_help;
QPointer<class UpdateWindow> g_update;
QPointer<pnlAboutBoxWindow> g_about;

// A stand-in document window: its title and a line saying what it stands for.
void setUpStandIn(QMainWindow *window, const QString &title, const QString &standsFor)
{
    window->setWindowTitle(title);
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(standsForLabel(standsFor));
    window->setCentralWidget(central);
    window->resize(560, 360);
}

template <typename W>
W *single(QPointer<W> &slot)
{
    if (!slot)
        slot = new W;
    return slot;
}

} // namespace

// ---- the other stand-ins

EditorStandIn::EditorStandIn()
{
    setUpStandIn(this, QStringLiteral("Watermark Editor"),
                 QStringLiteral("Watermark editor: the watermark sets and their text, picture and placement are edited here."));
    setObjectName(QStringLiteral("WatermarkEditor"));
}

// ---- accessors

EditorStandIn *WatermarkEditor()
{
    return single(g_editor);
}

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
    const QList<QWidget *> windows = {g_editor, g_help, g_update, g_about, MainWindowAccess::ifExists()};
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
        for (QWidget *w : std::initializer_list<QWidget *>{g_editor, g_help})
            if (w && w->isVisible() && !w->close())
                return false;
        return true;
    };
    hooks.showFileInfo = [](const FolderItem &file) { FloatingMetaData::open(file.absolutePath()); };
    hooks.quit = [](int code) { ApplicationQuit::request(code); };
    hooks.removeCrashDetector = [] { ErrorReporter::RemoveCrashDetector(); };
}
