#pragma once

#include "core/ErrorReporter.h"

#include <QApplication>
#include <QPointer>
#include <exception>
#include <functional>

class MenuBar1;
class QMainWindow;

// The application object: the framework's application events, the shared menu
// bar and the application's own log. An exception that escapes an event
// handler (or a thread body run through ErrorReporter::RunGuarded) reaches
// Event_UnhandledException on the GUI thread and the application carries on.
class App : public QApplication {
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;

    // The application object; valid while it exists.
    static App *instance();

    int windowMenuItemCount = 0;
    bool watermarkEditorOpen = false;

    MenuBar1 *menuBar() const { return m_menuBar; }

    // Starts the event loop; its first event is Open.
    int run();

    virtual void Event_Open();
    virtual void Event_Close();
    virtual bool Event_UnhandledException(std::exception_ptr error, const DebugTrail &trail);

    // Appends "date @ time: message" to Glimmerlay.log; never fails towards the caller.
    void log(const QString &message);

    // The main window's plain-text settings summary for reports; empty until a
    // main window provides one.
    std::function<QString()> settingsSummary;

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    QString logFile;

private:
    void watchTerminationSignals();
    void showPlaceholderMainWindow();

    MenuBar1 *m_menuBar = nullptr;
    QPointer<QMainWindow> m_placeholder;
    bool m_closed = false;
};
