// Start-up and shutdown of the application.
#include "app/App.h"

#include "app/AppWindows.h"
#include "app/importantWindow.h"
#include "core/AppLog.h"
#include "core/ApplicationIcon.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/PartsOfQRX.h"
#include "core/SingleInstance.h"
#include "engine/WatermarkingClass.h"
#include "platform/ApplicationQuit.h"
#include "platform/CFPreferences.h"
#include "reports/phpReportSender.h"

#include <QFileInfo>
#include <QWidget>

#include <utility>

namespace {

constexpr const char *kSettingsDomain = "com.brightfen.Glimmerlay";
constexpr const char *kDesktopFileName = "com.brightfen.Glimmerlay";
constexpr const char *kDefaultUpdateFeed = "https://www.vessler.com/vessler/updatefiles/glimmerlaymac.xml";

void step(const char *text)
{
    ErrorReporter::Add(QStringLiteral("App"), QStringLiteral("Open"), QString::fromLatin1(text));
}

} // namespace

void App::Event_Open()
{
    // Off before the installer reads its facts: a run without a crash writes no trail.
    ErrorReporter::LoggingDisabled = true;
    delete m_installer;
    m_installer = newInstaller();
    // The installed copy started in this one's place must find no running instance.
    m_installer->beforeStartingInstalledCopy = [this] {
        delete m_singleInstance;
        m_singleInstance = nullptr;
    };
    m_installer->documents = commandLineDocuments(arguments().mid(1));
    step("Opening the application");
    PartsOfQRXErrorHandler::PrepareErrorHandler(QString());
    ErrorReporter::LoggingDisabled = !ErrorReporter::InstallCrashDetector();

    logFile = AppLog::locateLogFile();
    AppLog::setLogFile(logFile);

    // Each failing step has told the user already; what follows would only
    // touch folders and files of a run that is ending.
    [this] {
        if (m_installer->Check()) {
            ApplicationQuit::request(0);
            return;
        }

        step("Setting Watermark Sets Folder");
        if (PartsOfQRX::WatermarkSetFolder().isNull()) {
            PartsOfQRX::StandardAlert(QStringLiteral("Glimmerlay Crital Error"),
                                      QStringLiteral("Glimmerlay is not permitted to create its sets folder. Glimmerlay will now quit."));
            ApplicationQuit::request(0);
            return;
        }

        step("Setting default preferences");
        WatermarkingClass *engine = v3MainWindow()->engine;
        engine->Hooks.displayWarning = [] {
            importantWindow warning;
            return warning.DisplayWarning();
        };
        engine->ApplyStartupDefaults();

        step("Opening the preferences");
        engine->LoadPreferences();
        phpReportSender::LoadUsereMail();
        // A declined first-run warning ends the run here: nothing is shown,
        // installed or checked, and no preferences are written.
        if (ApplicationQuit::requested())
            return;

        v3MainWindow()->SetupRoutine();
        if (!engine->InstalledSampleSet)
            engine->InstallSampleSet();
        if (!engine->disableAutoCheck)
            CheckForUpdate(true);
    }();

    // Documents a later launch handed over while this one was starting.
    m_opened = !ApplicationQuit::requested();
    if (m_opened && !m_handedOver.isEmpty())
        openHandedOverDocuments(std::exchange(m_handedOver, {}));

    ErrorReporter::Remove(QStringLiteral("App"), QStringLiteral("Open"));
}

bool App::startOnDesktop(const QStringList &documents, int *exitCode)
{
    setWindowIcon(ApplicationIcon::icon());
    setDesktopFileName(QString::fromLatin1(kDesktopFileName));

    m_opened = false;
    m_handedOver.clear();
    delete m_singleInstance;
    m_singleInstance = new SingleInstance(SingleInstance::defaultSocketPath(), this);
    switch (m_singleInstance->start(documents)) {
    case SingleInstance::Outcome::HandedOver:
        *exitCode = 0;
        return false;
    case SingleInstance::Outcome::NoAnswer:
        // Running beside it would share its preferences and sets.
        PartsOfQRX::StandardAlert(QStringLiteral("Glimmerlay is already running but does not respond."),
                                  QStringLiteral("Quit the running Glimmerlay, then open the documents again."));
        *exitCode = 1;
        return false;
    case SingleInstance::Outcome::Running:
    case SingleInstance::Outcome::Alone:
        break;
    }
    connect(m_singleInstance, &SingleInstance::documentsReceived, this, &App::openHandedOverDocuments);
    return true;
}

void App::openHandedOverDocuments(const QStringList &paths)
{
    if (!m_opened) {
        m_handedOver += paths;
        return;
    }
    if (ApplicationQuit::requested())
        return;
    for (const QString &path : paths)
        Event_OpenDocument(FolderItem(path));
    if (QWidget *window = AppWindows::mainWindowIfExists(); window && window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
}

void App::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    ErrorReporter::Add(QStringLiteral("App"), QStringLiteral("Close"), QString());
    // A quit by other means than the main window's close box still checks and
    // saves the main window's settings, once. A run that ended while opening (a
    // declined first-run warning) leaves the preferences as they were.
    if (class v3MainWindow *main = AppWindows::mainWindowIfExists(); main && m_opened)
        main->prepareForQuit();
    ErrorReporter::RemoveCrashDetector();
    ErrorReporter::Remove(QStringLiteral("App"), QStringLiteral("Close"));
}

QString App::UpdateFeedAddress()
{
    const QVariant value = CFPreferences::value(QStringLiteral("UpdateFeedAddress"), QString::fromLatin1(kSettingsDomain));
    return value.isValid() ? value.toString() : QString::fromLatin1(kDefaultUpdateFeed);
}

void App::CheckForUpdate(bool silent)
{
    UpdateWindow()->CheckForUpdate(UpdateFeedAddress(), silent);
}

QStringList App::commandLineDocuments(const QStringList &arguments)
{
    QStringList out;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        if (!argument.startsWith(QLatin1Char('-')) && info.exists())
            out.append(info.absoluteFilePath());
    }
    return out;
}

void App::openCommandLineDocuments(const QStringList &arguments)
{
    // Images handed over together all become the input, not only the last of them.
    QStringList inputs;
    for (const QString &path : commandLineDocuments(arguments)) {
        const FolderItem item(path);
        if (isInputDocument(item))
            inputs.append(path);
        else
            Event_OpenDocument(item);
    }
    if (inputs.size() == 1)
        Event_OpenDocument(FolderItem(inputs.first()));
    else if (!inputs.isEmpty())
        v3MainWindow()->dfw(0)->setMyFiles(v3MainWindow::folderItems(inputs));
}
