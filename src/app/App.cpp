#include "app/App.h"

#include "app/MenuBar1.h"
#include "core/AppLog.h"
#include "core/CrashDetector.h"
#include "core/ErrorReportServices.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "platform/widgets/PlatformWidgets.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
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
    setApplicationName(GlobalApplicationSpecificProperties::ApplicationName());
    setOrganizationName(GlobalApplicationSpecificProperties::ApplicationPublisherName());
    setApplicationVersion(QStringLiteral(GLM_VERSION_TEXT));
    ErrorReporter::SetVersion({GLM_VERSION_MAJOR, GLM_VERSION_MINOR, GLM_VERSION_BUG, 0, 3});

    PlatformWidgets::installServices();
    ErrorReportServices::current().beep = [] { QApplication::beep(); };
    ErrorReporter::SetUnhandledExceptionHandler([this](std::exception_ptr error, const DebugTrail &trail) {
        Event_UnhandledException(error, trail);
    });

    m_menuBar = MenuBar1::instance();
    // The application's own menu handlers are bound here, by item name.

    connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
}

App::~App()
{
    ErrorReporter::SetUnhandledExceptionHandler({});
}

App *App::instance()
{
    return qobject_cast<App *>(QCoreApplication::instance());
}

int App::run()
{
    watchTerminationSignals();
    QTimer::singleShot(0, this, &App::Event_Open);
    return exec();
}

bool App::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The trail is taken on the thread that failed, before anything else runs there.
        ErrorReporter::ReportUnhandled(std::current_exception(), ErrorReporter::CurrentTrail());
        return false;
    }
}

bool App::Event_UnhandledException(std::exception_ptr error, const DebugTrail &trail)
{
    setQuitOnLastWindowClosed(false);
    try {
        PartsOfQRXErrorHandler::PrepareErrorHandler(settingsSummary ? settingsSummary() : QString());
        ErrorReporter::HandleExceptionError(error, trail);
    } catch (...) {
        // A failure while reporting must not end the application it reports on.
        ErrorReporter::WriteSystemLog(QStringLiteral("An error occurred while reporting an unhandled exception."));
    }
    return true;
}

void App::Event_Open()
{
    ErrorReporter::LoggingDisabled = true;
    ErrorReporter::Add(QStringLiteral("App"), QStringLiteral("Open"), QStringLiteral("Opening the application"));
    PartsOfQRXErrorHandler::PrepareErrorHandler(QString());
    ErrorReporter::LoggingDisabled = !ErrorReporter::InstallCrashDetector();
    CrashDetector::armSignalHandlers();

    logFile = AppLog::locateLogFile();
    AppLog::setLogFile(logFile);

    // The watermarking window takes this place once it exists.
    showPlaceholderMainWindow();

    ErrorReporter::Remove(QStringLiteral("App"), QStringLiteral("Open"));
}

void App::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    ErrorReporter::Add(QStringLiteral("App"), QStringLiteral("Close"), QString());
    ErrorReporter::RemoveCrashDetector();
    ErrorReporter::Remove(QStringLiteral("App"), QStringLiteral("Close"));
}

void App::log(const QString &message)
{
    AppLog::log(message);
}

void App::showPlaceholderMainWindow()
{
    auto *window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("v3MainWindow"));
    window->setWindowTitle(GlobalApplicationSpecificProperties::ApplicationName());
    window->setMenuBar(m_menuBar->createMenuBar(window));
    auto *label = new QLabel(QStringLiteral("Main window: the watermarking settings, input and output are shown here."));
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(24);
    window->setCentralWidget(label);
    window->resize(640, 400);
    window->show();
    m_placeholder = window;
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
