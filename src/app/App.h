#pragma once

#include "controls/WindowMenuRegistry.h"
#include "core/ErrorReporter.h"
#include "platform/FolderItem.h"

#include <QApplication>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <exception>

class MenuBar1;
class Movanto;
class SingleInstance;

// The application object: the framework's application events, the shared menu
// bar, the application's menu commands, the Window menu, the help viewer's
// commands and the application's own log. An exception that escapes an event
// handler (or a thread body run through ErrorReporter::RunGuarded) reaches
// Event_UnhandledException on the GUI thread and the application carries on.
class App : public QApplication, public WindowMenuRegistry {
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;

    // The application object; valid while it exists.
    static App *instance();

    int windowMenuItemCount = 0;
    bool watermarkEditorOpen = false;

    MenuBar1 *menuBar() const { return m_menuBar; }

    // Starts the event loop; its first event is Open, then the documents named
    // on the command line are opened.
    int run();

    // ---- application events
    virtual void Event_Open();
    virtual void Event_Close();
    virtual bool Event_UnhandledException(std::exception_ptr error, const DebugTrail &trail);
    virtual void Event_OpenDocument(const FolderItem &item);
    virtual void Event_EnableMenuItems();
    // Every existing file among the arguments, as documents opened at launch.
    void openCommandLineDocuments(const QStringList &arguments);
    // The absolute paths of the existing files among the arguments; options are left out.
    static QStringList commandLineDocuments(const QStringList &arguments);

    // The application on the desktop: its icon, and one running instance. A
    // later launch hands its documents to the running one; false when this
    // launch is to end then, with *exitCode.
    bool startOnDesktop(const QStringList &documents, int *exitCode);

    // ---- menu commands (each returns false, as the menu bar expects)
    bool _Helpemailsupport_Action();
    bool _HelpGlimmerlayReadMe_Action();
    bool _AppleAboutGlimmerlay_Action();
    bool _AppleAutocheckforupdates_Action();
    bool _AppleCheckforupdates_Action();
    bool _EditWatermarkEditor_Action();
    bool _HelpBrightfenwebsite_Action();
    bool _WindowBringAllToFront_Action();
    bool _WindowMenuItem_Action(int index);
    bool _FileImportWatermarkBundle_Action();

    // ---- update check, help and small services
    // silent: the update window shows only when a newer version exists.
    void CheckForUpdate(bool silent);
    // The update feed: a setting, by default the author's feed.
    static QString UpdateFeedAddress();
    void DisplayHelp();
    void HelpHandleCommand(const QString &command);
    // Whether HelpHandleCommand acts on the name (for checking the help book's links).
    static bool IsHelpCommand(const QString &command);
    QString HelpInsertString(const QString &key) const;
    static QDateTime BuildDate();

    // ---- Window menu
    void addWindowToMenu(QWidget *window) override;
    void removeWindowfromMenu(QWidget *window) override;
    bool appQuitting() const override;
    // The visible top-level windows, front first.
    QList<QWidget *> windowList() const;
    // Shows a window and brings it to the front of the window list.
    void bringToFront(QWidget *window);

    // Appends "date @ time: message" to Glimmerlay.log; never fails towards the caller.
    void log(const QString &message);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool event(QEvent *event) override;
    QString logFile;

private:
    void bindMenuHandlers();
    void watchTerminationSignals();
    void refreshWindowMenu();
    void noteWindowActivated(QWidget *window);
    bool copyIntoSetsFolder(const FolderItem &item, bool move);
    // An image for the input well, not a set, set file or bundle.
    static bool isInputDocument(const FolderItem &item);
    // Documents of a later launch: opened once the application is open, then
    // the running application comes to the front.
    void openHandedOverDocuments(const QStringList &paths);

    MenuBar1 *m_menuBar = nullptr;
    QPointer<Movanto> m_installer;
    QList<QPointer<QWidget>> m_zOrder;   // front first
    bool m_closed = false;
    SingleInstance *m_singleInstance = nullptr;
    bool m_opened = false;
    QStringList m_handedOver;
};

// Runs the application's "open any file" chooser and returns the chosen file's
// absolute path, or an empty text when nothing was chosen.
QString OpenAnyFile(const QVariantList &parameters = {});
