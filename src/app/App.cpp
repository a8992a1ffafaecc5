#include "app/App.h"

#include "app/AppWindows.h"
#include "controls/MenuBar1.h"
#include "core/AppLog.h"
#include "core/CrashDetector.h"
#include "core/ErrorReportServices.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"
#include "core/PartsOfQRX.h"
#include "engine/EngineServices.h"
#include "engine/windows/SheetMessageDialog.h"
#include "platform/ApplicationQuit.h"
#include "platform/widgets/PlatformWidgets.h"
#include "reports/phpReportSender.h"

#include <QFileOpenEvent>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
}

} // namespace

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    // Before any text is looked up: the user's language may replace any of them.
    LocalizedTable::loadForLanguages(PartsOfQRX::ResourcesFolder().absolutePath(), QLocale().uiLanguages());
    setApplicationName(GlobalApplicationSpecificProperties::ApplicationName());
    setOrganizationName(GlobalApplicationSpecificProperties::ApplicationPublisherName());
    setApplicationVersion(QStringLiteral(GLM_VERSION_TEXT));
    ErrorReporter::SetVersion({GLM_VERSION_MAJOR, GLM_VERSION_MINOR, GLM_VERSION_BUG, 0, 3});

    PlatformWidgets::installServices();
    // The engine asks its questions in its own dialog; every other message keeps the plain one.
    static SheetMessageDialogService engineQuestions;
    EngineServices::SetQuestionService(&engineQuestions);
    ErrorReportServices::current().beep = [] { QApplication::beep(); };
    ErrorReportServices::current().newReportSender = []() -> ReportSender * { return new phpReportSender; };
    ErrorReporter::SetUnhandledExceptionHandler([this](std::exception_ptr error, const DebugTrail &trail) {
        Event_UnhandledException(error, trail);
    });

    WindowMenuRegistry::install(this);
    m_menuBar = MenuBar1::instance();
    bindMenuHandlers();
    connect(m_menuBar, &MenuBar1::enableMenuItems, this, &App::Event_EnableMenuItems);

    connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
    AppWindows::connectMainWindow();
}

App::~App()
{
    AppWindows::reset();
    WindowMenuRegistry::install(nullptr);
    delete m_installer;
    ErrorReporter::SetUnhandledExceptionHandler({});
}

App *App::instance()
{
    return qobject_cast<App *>(QCoreApplication::instance());
}

int App::run()
{
    int exitCode = 0;
    if (!startOnDesktop(commandLineDocuments(arguments().mid(1)), &exitCode))
        return exitCode;
    watchTerminationSignals();
    // The crash log stands in for the system's crash reporter while the application runs.
    CrashDetector::armSignalHandlers();
    QTimer::singleShot(0, this, [this] {
        Event_Open();
        // Documents handed over at launch arrive once the application is open.
        if (!ApplicationQuit::requested())
            openCommandLineDocuments(arguments().mid(1));
    });
    return exec();
}

void App::bindMenuHandlers()
{
    struct Binding {
        const char *name;
        bool (App::*handler)();
    };
    static constexpr Binding kBindings[] = {
        {"Helpemailsupport", &App::_Helpemailsupport_Action},
        {"HelpGlimmerlayReadMe", &App::_HelpGlimmerlayReadMe_Action},
        {"AppleAboutGlimmerlay", &App::_AppleAboutGlimmerlay_Action},
        {"AppleAutocheckforupdates", &App::_AppleAutocheckforupdates_Action},
        {"AppleCheckforupdates", &App::_AppleCheckforupdates_Action},
        {"EditWatermarkEditor", &App::_EditWatermarkEditor_Action},
        {"HelpBrightfenwebsite", &App::_HelpBrightfenwebsite_Action},
        {"WindowBringAllToFront", &App::_WindowBringAllToFront_Action},
        {"FileImportWatermarkBundle", &App::_FileImportWatermarkBundle_Action},
    };
    for (const Binding &b : kBindings)
        m_menuBar->bind(this, QString::fromLatin1(b.name), [this, h = b.handler](int) { return (this->*h)(); });
    m_menuBar->bind(this, QStringLiteral("WindowMenuItem"), [this](int index) { return _WindowMenuItem_Action(index); });
}

bool App::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && receiver->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(receiver);
        if (widget->isWindow())
            noteWindowActivated(widget);
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The trail is taken on the thread that failed, before anything else runs there.
        ErrorReporter::ReportUnhandled(std::current_exception(), ErrorReporter::CurrentTrail());
        return false;
    }
}

bool App::event(QEvent *event)
{
    // Where the platform hands documents over as events rather than arguments.
    if (event->type() == QEvent::FileOpen) {
        Event_OpenDocument(FolderItem(static_cast<QFileOpenEvent *>(event)->file()));
        return true;
    }
    return QApplication::event(event);
}

void App::log(const QString &message)
{
    AppLog::log(message);
}

void App::watchTerminationSignals()
{
    // A logout or `kill` asks for an ordinary quit, so the run counts as ended normally.
    if (g_signalPipe[0] < 0 && pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        while (read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        quit();
    });
    struct sigaction sa{};
    sa.sa_handler = &onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}
