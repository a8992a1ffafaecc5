// The application's menu commands, the menu update and the help viewer's commands.
#include "app/App.h"

#include "app/AppWindows.h"
#include "controls/WindowMenuItems.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/PartsOfQRX.h"
#include "engine/WatermarkingClass.h"
#include "imaging/FileTypes.h"
#include "platform/FileChooser.h"
#include "platform/UrlOpener.h"

#include <QAction>
#include <QLabel>

namespace {

void showInFront(QWidget *window)
{
    if (App *app = App::instance())
        app->bringToFront(window);
}

using G = GlobalApplicationSpecificProperties;

} // namespace

bool App::_Helpemailsupport_Action()
{
    PartsOfQRXErrorHandler::PrepareErrorHandler(v3MainWindow()->QuickSettingsOverview());
    ErrorReporter::SendFeedback(QString());
    return false;
}

bool App::_HelpGlimmerlayReadMe_Action()
{
    DisplayHelp();
    return false;
}

bool App::_AppleAboutGlimmerlay_Action()
{
    pnlAboutBoxWindow *about = pnlAboutBox();
    about->Name->setText(QStringLiteral("Glimmerlay"));
    about->Information->setText(G::AboutBoxTagLine().replace(QChar(13), QChar(10)));
    about->Copyright->setText(G::AboutBoxCredits());
    about->BuildDate = BuildDate();
    about->show();
    about->raise();
    about->activateWindow();
    return false;
}

bool App::_AppleAutocheckforupdates_Action()
{
    WatermarkingClass *engine = v3MainWindow()->engine;
    engine->disableAutoCheck = !engine->disableAutoCheck;
    engine->SavePreferences();
    return false;
}

bool App::_AppleCheckforupdates_Action()
{
    CheckForUpdate(false);
    return false;
}

bool App::_EditWatermarkEditor_Action()
{
    HelpHandleCommand(QStringLiteral("watermarkeditor"));
    return false;
}

bool App::_HelpBrightfenwebsite_Action()
{
    UrlOpener::open(QUrl(G::URLApplicationWebPage()));
    return false;
}

bool App::_FileImportWatermarkBundle_Action()
{
    FileChooserRequest request;
    request.mode = FileChooserMode::OpenFile;
    request.title = QStringLiteral("Glimmerlay");
    request.prompt = QStringLiteral("Please choose the Watermark Bundle you wish to install.");
    request.nameFilters = {OtherFileTypes::WatermarkBundle().dialogFilter()};
    const QString chosen = FileChooser::choose(request);
    if (!chosen.isEmpty())
        v3MainWindow()->engine->ExtractWatermarkBundle(chosen, false);
    return false;
}

void App::Event_EnableMenuItems()
{
    // Before the main window exists there is no engine to ask.
    if (class v3MainWindow *main = AppWindows::mainWindowIfExists()) {
        if (QAction *autoCheck = MenuItems::AppleAutocheckforupdates()) {
            autoCheck->setCheckable(true);
            autoCheck->setChecked(!main->engine->disableAutoCheck);
        }
    }
    refreshWindowMenu();
}

void App::DisplayHelp()
{
    DebugPoint dp("App", "DisplayHelp");
    const FolderItem resources = PartsOfQRX::ResourcesFolder();
    if (resources.isNull())
        return;   // the folder routine has explained and asked to quit
    HelpWindowv3()->LoadHelpBook(resources.child(QStringLiteral("Glimmerlay.hv3")), QStringLiteral("Default"));
}

namespace {

struct HelpCommand {
    const char *word;
    void (*run)(App *);
};
constexpr HelpCommand kHelpCommands[] = {
    {"Supportemail",
     [](App *) {
         PartsOfQRXErrorHandler::PrepareErrorHandler(QString());
         ErrorReporter::SendFeedback(QString());
     }},
    {"Prefs", [](App *) { showInFront(v3MainWindow()); }},
    {"watermarkeditor", [](App *) { showInFront(WatermarkEditor()); }},
    {"PrefsResize",
     [](App *) {
         auto *main = v3MainWindow();
         main->ChangePanel(main->toolbarItem(4), 0);
         showInFront(main);
     }},
    {"reinstallsampleset", [](App *) { v3MainWindow()->engine->InstallSampleSet(); }},
};

const HelpCommand *findHelpCommand(const QString &command)
{
    for (const HelpCommand &c : kHelpCommands)
        if (command.compare(QLatin1String(c.word), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

void App::HelpHandleCommand(const QString &command)
{
    DebugPoint dp("App", "HelpHandleCommand");
    if (const HelpCommand *c = findHelpCommand(command))
        c->run(this);
}

bool App::IsHelpCommand(const QString &command)
{
    return findHelpCommand(command) != nullptr;
}

QString App::HelpInsertString(const QString &) const
{
    return QString();
}

QDateTime App::BuildDate()
{
    return QDateTime(QDate(2009, 5, 9), QTime(12, 16, 25));
}

QString OpenAnyFile(const QVariantList &)
{
    return FileChooser::openFile(GlobalApplicationSpecificProperties::ApplicationName());
}
