#pragma once

#include "controls/DeckedOutWindow.h"
#include "controls/kit/pnlAboutBoxWindow.h"
#include "help/HelpWindowv3.h"
#include "core/ErrorReportServices.h"
#include "editor/WatermarkEditor.h"
#include "mainwindow/v3MainWindow.h"
#include "update/Movanto.h"
#include "update/UpdateWindow.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QToolBar;
class WatermarkingClass;

// The application's windows as the application object reaches them.

// Single instances, made on first use (hidden). The main window's accessor,
// v3MainWindow(), comes with the main window; the editor's, WatermarkEditor(),
// with the editor.
// The accessor shares the class's name: the type is written `class HelpWindowv3`.
class HelpWindowv3 *HelpWindowv3();
// Also shares its class's name: the type is written `class UpdateWindow`.
class UpdateWindow *UpdateWindow();
// The installer offer for this build, its facts gathered (not shown).
Movanto *newInstaller();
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
