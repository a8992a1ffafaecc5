#pragma once

#include "controls/DeckedOutWindow.h"
#include "controls/kit/pnlAboutBoxWindow.h"
#include "help/HelpWindowv3.h"
#include "core/ErrorReportServices.h"
#include "editor/WatermarkEditor.h"
#include "mainwindow/v3MainWindow.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QToolBar;
class WatermarkingClass;

// The application's windows as the application object reaches them. Until the
// subsystems that own them provide the real windows, each accessor hands out a
// small stand-in that says what it stands for and carries just what the
// application object calls on it.

class UpdateWindowStandIn : public QDialog {
    Q_OBJECT
public:
    UpdateWindowStandIn();
    // Remembers the feed and whether the check is silent; a silent check keeps
    // the window hidden, as no newer version is ever found here.
    void CheckForUpdate(const QString &feed, bool silent);
    QString feed() const { return m_feed; }
    int checks() const { return m_checks; }

private:
    QLabel *m_text;
    QString m_feed;
    int m_checks = 0;
};

// The installer that offers to move the application into the Applications
// folder. This stand-in has nothing to offer.
class InstallerStandIn : public QDialog {
    Q_OBJECT
public:
    InstallerStandIn();
    bool Check() { return false; }
};

// Single instances, made on first use (hidden). The main window's accessor,
// v3MainWindow(), comes with the main window; the editor's, WatermarkEditor(),
// with the editor.
// The accessor shares the class's name: the type is written `class HelpWindowv3`.
class HelpWindowv3 *HelpWindowv3();
UpdateWindowStandIn *UpdateWindow();
pnlAboutBoxWindow *pnlAboutBox();

namespace AppWindows {
// The main window when it has been made, without making it.
class v3MainWindow *mainWindowIfExists();
// Gives the main window what it asks of the application (menus, the other
// windows, quitting); called once the application object exists.
void connectMainWindow();
// Closes and drops every single instance (tests start each case afresh).
void reset();
} // namespace AppWindows
