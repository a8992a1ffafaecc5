#pragma once

#include "controls/DeckedOutWindow.h"
#include "controls/kit/pnlAboutBoxWindow.h"
#include "core/ErrorReportServices.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QToolBar;
class WatermarkingClass;

// The application's windows as the application object reaches them. Until the
// subsystems that own them provide the real windows, each accessor hands out a
// small stand-in that says what it stands for and carries just what the
// application object calls on it.

// The main window's input well, index 0 of its drop wells.
class InputWell : public QObject {
    Q_OBJECT
public:
    explicit InputWell(QListWidget *view, QObject *parent);
    // Makes the file the well's only item; an empty path does nothing.
    void MyFile(const QString &path);
    QStringList items() const { return m_items; }

Q_SIGNALS:
    void Changed();

private:
    QListWidget *m_view;
    QStringList m_items;
};

class MainWindowStandIn : public DeckedOutWindow {
    Q_OBJECT
public:
    MainWindowStandIn();
    ~MainWindowStandIn() override;

    // The single engine of the application.
    WatermarkingClass *engine = nullptr;
    QToolBar *myToolBar = nullptr;
    // The toolbar's button at a position (position 1 is a separator), or nullptr.
    QAction *toolbarButton(int position) const;
    InputWell *dfw(int index) const { return index == 0 ? m_inputWell : nullptr; }

    // Fills the window from the engine and shows it.
    void SetupRoutine();
    QString QuickSettingsOverview() const;
    void ChangePanel(QAction *button, int);
    QString currentPanel() const;

protected:
    void dwClose() override;

private:
    void onInputChanged();

    InputWell *m_inputWell = nullptr;
    QLabel *m_panel = nullptr;
};

class EditorStandIn : public DeckedOutWindow {
    Q_OBJECT
public:
    EditorStandIn();
};

class HelpViewerStandIn : public DeckedOutWindow {
    Q_OBJECT
public:
    HelpViewerStandIn();
    void LoadHelpBook(const QString &book, const QString &language);
    QString book() const { return m_book; }

private:
    QLabel *m_text;
    QString m_book;
};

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

// Single instances, made on first use (hidden).
MainWindowStandIn *v3MainWindow();
EditorStandIn *WatermarkEditor();
HelpViewerStandIn *HelpWindowv3();
UpdateWindowStandIn *UpdateWindow();
pnlAboutBoxWindow *pnlAboutBox();

namespace AppWindows {
// The main window when it has been made, without making it.
MainWindowStandIn *mainWindowIfExists();
// Closes and drops every single instance (tests start each case afresh).
void reset();
} // namespace AppWindows
