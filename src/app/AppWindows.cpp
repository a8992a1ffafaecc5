#include "app/AppWindows.h"

#include "app/App.h"
#include "app/importantWindow.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "platform/ApplicationQuit.h"
#include "engine/WatermarkingClass.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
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

QPointer<MainWindowStandIn> g_main;
QPointer<EditorStandIn> g_editor;
QPointer<HelpViewerStandIn> g_help;
QPointer<UpdateWindowStandIn> g_update;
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

// The toolbar's panels in button order; position 1 is a separator.
constexpr const char *kPanels[] = {"Main Panel", nullptr, "Filters", "Output", "Resizing", "Thumbnails", "Advanced", "IPTC"};

} // namespace

// ---- InputWell

InputWell::InputWell(QListWidget *view, QObject *parent) : QObject(parent), m_view(view) {}

void InputWell::MyFile(const QString &path)
{
    if (path.isEmpty())
        return;
    m_items = {path};
    m_view->clear();
    m_view->addItems(m_items);
    Q_EMIT Changed();
}

// ---- MainWindowStandIn

MainWindowStandIn::MainWindowStandIn()
{
    setUpStandIn(this, GlobalApplicationSpecificProperties::ApplicationName(),
                 QStringLiteral("Main window: the watermarking settings, input and output are shown here."));
    setObjectName(QStringLiteral("v3MainWindow"));
    engine = new WatermarkingClass(this);
    engine->Hooks.displayWarning = [] {
        importantWindow warning;
        return warning.DisplayWarning();
    };

    myToolBar = addToolBar(QStringLiteral("Panels"));
    for (const char *panel : kPanels) {
        if (panel)
            myToolBar->addAction(QString::fromLatin1(panel));
        else
            myToolBar->addSeparator();
    }
    auto *layout = static_cast<QVBoxLayout *>(centralWidget()->layout());
    m_panel = new QLabel(QStringLiteral("Panel: Main Panel"));
    layout->addWidget(m_panel);
    layout->addWidget(new QLabel(QStringLiteral("Input:")));
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("inputList"));
    layout->addWidget(list);
    m_inputWell = new InputWell(list, this);
    connect(m_inputWell, &InputWell::Changed, this, &MainWindowStandIn::onInputChanged);
}

MainWindowStandIn::~MainWindowStandIn()
{
    // The engine's thread ends before the window that owns it goes.
    delete engine;
}

QAction *MainWindowStandIn::toolbarButton(int position) const
{
    const QList<QAction *> actions = myToolBar->actions();
    return position >= 0 && position < actions.size() && !actions[position]->isSeparator() ? actions[position] : nullptr;
}

void MainWindowStandIn::dwClose()
{
    // The run ends with the main window, its settings kept for the next start.
    engine->SavePreferences();
    ApplicationQuit::request(0);
}

void MainWindowStandIn::SetupRoutine()
{
    show();
}

QString MainWindowStandIn::QuickSettingsOverview() const
{
    const QStringList inputs = engine->inputFolderItem ? *engine->inputFolderItem : QStringList();
    return QStringLiteral("Inputs: %1\nOutput: %2\nWatermarking: %3\nThumbnails: %4\nResizing: %5 x %6")
        .arg(inputs.isEmpty() ? QStringLiteral("none") : inputs.join(QStringLiteral(", ")),
             engine->outputfolderMain.isEmpty() ? QStringLiteral("not set") : engine->outputfolderMain,
             engine->WatermarkUse ? QStringLiteral("on") : QStringLiteral("off"),
             engine->ThumbnailUse ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(engine->ResizeWidth)
        .arg(engine->ResizeHeight);
}

void MainWindowStandIn::ChangePanel(QAction *button, int)
{
    if (button)
        m_panel->setText(QStringLiteral("Panel: ") + button->text());
}

QString MainWindowStandIn::currentPanel() const
{
    return m_panel->text().mid(7);
}

void MainWindowStandIn::onInputChanged()
{
    // Only files that are there, readable and images reach the engine.
    QStringList accepted;
    for (const QString &path : m_inputWell->items()) {
        const FolderItem item(path);
        if (item.exists() && item.isReadable()
            && (item.isDirectory() || FolderitemExtensions::FileBaseType(item) == FolderitemExtensions::kFileBaseTypeImage()))
            accepted.append(path);
    }
    *engine->inputFolderItem = accepted;
}

// ---- the other stand-ins

EditorStandIn::EditorStandIn()
{
    setUpStandIn(this, QStringLiteral("Watermark Editor"),
                 QStringLiteral("Watermark editor: the watermark sets and their text, picture and placement are edited here."));
    setObjectName(QStringLiteral("WatermarkEditor"));
}

HelpViewerStandIn::HelpViewerStandIn()
{
    setUpStandIn(this, QStringLiteral("Glimmerlay Help"), QStringLiteral("Help viewer: the application's help book is shown here."));
    setObjectName(QStringLiteral("HelpWindowv3"));
    m_text = standsForLabel(QString());
    centralWidget()->layout()->addWidget(m_text);
}

void HelpViewerStandIn::LoadHelpBook(const QString &book, const QString &language)
{
    m_book = book;
    m_text->setText(QStringLiteral("Book: %1 (%2)").arg(book, language));
    show();
    raise();
}

UpdateWindowStandIn::UpdateWindowStandIn()
{
    setObjectName(QStringLiteral("UpdateWindow"));
    setWindowTitle(QStringLiteral("Software Update"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(standsForLabel(QStringLiteral("Software update: checks the update feed and offers newer versions.")));
    m_text = standsForLabel(QString());
    layout->addWidget(m_text);
}

void UpdateWindowStandIn::CheckForUpdate(const QString &feed, bool silent)
{
    m_feed = feed;
    ++m_checks;
    m_text->setText(QStringLiteral("Feed: ") + feed);
    setVisible(!silent);
}

InstallerStandIn::InstallerStandIn()
{
    setObjectName(QStringLiteral("Movanto"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(standsForLabel(QStringLiteral("Installer: offers to move the application into the Applications folder.")));
}

// ---- accessors

MainWindowStandIn *v3MainWindow()
{
    return single(g_main);
}

EditorStandIn *WatermarkEditor()
{
    return single(g_editor);
}

HelpViewerStandIn *HelpWindowv3()
{
    return single(g_help);
}

UpdateWindowStandIn *UpdateWindow()
{
    return single(g_update);
}

pnlAboutBoxWindow *pnlAboutBox()
{
    return single(g_about);
}

MainWindowStandIn *AppWindows::mainWindowIfExists()
{
    return g_main;
}

void AppWindows::reset()
{
    const QList<QWidget *> windows = {g_main, g_editor, g_help, g_update, g_about};
    for (QWidget *w : windows) {
        if (!w)
            continue;
        if (App *app = App::instance())
            app->removeWindowfromMenu(w);
        delete w;
    }
}
