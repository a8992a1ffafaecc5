#include "controls/DeckedOutWindow.h"

#include "controls/MenuBar1.h"
#include "controls/WindowMenuItems.h"
#include "controls/WindowMenuRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>

DeckedOutWindow::DeckedOutWindow(QWidget *parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    MenuBar1 *bar = MenuBar1::instance();
    setMenuBar(bar->createMenuBar(this));
    // Virtual calls, so a subclass's own handler takes the item's place.
    bar->bind(this, QStringLiteral("WindowMinimize"), [this](int) { return _WindowMinimize_Action(); });
    bar->bind(this, QStringLiteral("WindowZoom"), [this](int) { return _WindowZoom_Action(); });
    bar->bind(this, QStringLiteral("FileClose"), [this](int) { return _FileClose_Action(); });
    connect(bar, &MenuBar1::enableMenuItems, this, [this] {
        if (isFrontWindow())
            Event_EnableMenuItems();
    });
}

DeckedOutWindow::~DeckedOutWindow()
{
    // A window destroyed without a close leaves no entry that points nowhere.
    if (m_listed)
        if (WindowMenuRegistry *registry = WindowMenuRegistry::current())
            registry->removeWindowfromMenu(this);
}

bool DeckedOutWindow::MinimizeButton() const
{
    return windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
}

bool DeckedOutWindow::MaximizeButton() const
{
    return windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}

bool DeckedOutWindow::CloseButton() const
{
    return windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

bool DeckedOutWindow::isFrontWindow() const
{
    return QApplication::activeWindow() == this;
}

// ---- the framework events

void DeckedOutWindow::Event_Minimize()
{
    m_isMinimized = true;
    m_isMaximized = false;
    dwMinimize();
}

void DeckedOutWindow::Event_Maximize()
{
    m_isMinimized = false;
    m_isMaximized = true;
    dwMaximize();
}

void DeckedOutWindow::Event_Restore()
{
    m_isMinimized = false;
    m_isMaximized = false;
    dwRestore();
}

void DeckedOutWindow::Event_EnableMenuItems()
{
    if (QAction *item = MenuItems::WindowMinimize())
        item->setEnabled(MinimizeButton());
    if (QAction *item = MenuItems::WindowZoom())
        item->setEnabled(MaximizeButton());
    if (QAction *item = MenuItems::FileClose())
        item->setEnabled(CloseButton());
    dwEnableMenuItems();
}

void DeckedOutWindow::Event_Open()
{
    if (WindowMenuRegistry *registry = WindowMenuRegistry::current())
        registry->addWindowToMenu(this);
    m_listed = true;
    dwOpen();
}

void DeckedOutWindow::Event_Close()
{
    dwClose();
}

bool DeckedOutWindow::Event_CancelClose(bool appQuitting)
{
    const bool keepOpen = dwCancelClose(appQuitting);
    if (!keepOpen && m_listed) {
        m_listed = false;
        if (WindowMenuRegistry *registry = WindowMenuRegistry::current())
            registry->removeWindowfromMenu(this);
    }
    return keepOpen;
}

// ---- menu handlers

bool DeckedOutWindow::_WindowMinimize_Action()
{
    if (!m_isMinimized)
        showMinimized();
    else
        showNormal();
    return false;
}

bool DeckedOutWindow::_WindowZoom_Action()
{
    if (!m_isMaximized)
        showMaximized();
    else
        showNormal();
    return false;
}

bool DeckedOutWindow::_FileClose_Action()
{
    close();
    return false;
}

// ---- Qt events leading to the framework events

void DeckedOutWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Shown again after a close, the window opens anew, as a new window would.
    if (!m_listed)
        Event_Open();
}

void DeckedOutWindow::closeEvent(QCloseEvent *event)
{
    const WindowMenuRegistry *registry = WindowMenuRegistry::current();
    if (Event_CancelClose(registry && registry->appQuitting())) {
        event->ignore();
        return;
    }
    event->accept();
    Event_Close();
}

void DeckedOutWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Only real transitions count, so the hooks run once per change.
    const Qt::WindowStates state = windowState();
    if (state.testFlag(Qt::WindowMinimized)) {
        if (!m_isMinimized)
            Event_Minimize();
    } else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        if (!m_isMaximized)
            Event_Maximize();
    } else if (m_isMinimized || m_isMaximized) {
        Event_Restore();
    }
}
