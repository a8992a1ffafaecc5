// The Window menu: one entry per open window, the front document window checked.
#include "app/App.h"

#include "controls/MenuBar1.h"
#include "controls/WindowMenuItems.h"
#include "platform/ApplicationQuit.h"

#include <QWidget>

namespace {

// Document windows take the check mark; dialogs, sheets, tool palettes and popups do not.
bool isDocumentWindow(const QWidget *w)
{
    return w->windowType() == Qt::Window && !w->isModal();
}

} // namespace

void App::addWindowToMenu(QWidget *window)
{
    if (!window)
        return;
    ErrorReporter::Add(QStringLiteral("app"), QStringLiteral("addWindowtoMenu"), window->windowTitle());
    QAction *item = nullptr;
    if (windowMenuItemCount == 0)
        item = MenuItems::WindowMenuItem(0);
    if (!item)
        item = new WindowMenuItem;
    item->setText(window->windowTitle());
    setMenuItemTag(item, window);
    ++windowMenuItemCount;
    noteWindowActivated(window);
    ErrorReporter::Remove(QStringLiteral("app"), QStringLiteral("addWindowtoMenu"));
}

void App::removeWindowfromMenu(QWidget *window)
{
    if (!window)
        return;
    ErrorReporter::Add(QStringLiteral("app"), QStringLiteral("removeWindowfromMenu"), window->windowTitle());
    int removed = 0;
    for (int index = windowMenuItemCount - 1; index >= 0; --index) {
        QAction *item = MenuItems::WindowMenuItem(index);
        if (item && menuItemTag(item) == window && m_menuBar->removeMember(item)) {
            item->deleteLater();
            ++removed;
        }
    }
    // Only entries really taken out leave the count; a window that was never
    // listed must not make another window's entry unreachable.
    windowMenuItemCount -= removed;
    m_zOrder.removeAll(window);
    ErrorReporter::Remove(QStringLiteral("app"), QStringLiteral("removeWindowfromMenu"));
}

bool App::appQuitting() const
{
    return ApplicationQuit::requested() || closingDown();
}

QList<QWidget *> App::windowList() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &w : m_zOrder)
        if (w && w->isVisible())
            windows.append(w);
    // Windows shown without passing through here (dialogs) stand behind those known.
    for (QWidget *w : topLevelWidgets())
        if (w->isVisible() && !windows.contains(w))
            windows.append(w);
    return windows;
}

void App::noteWindowActivated(QWidget *window)
{
    m_zOrder.removeAll(window);
    m_zOrder.prepend(window);
    m_zOrder.removeAll(nullptr);
}

void App::bringToFront(QWidget *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    noteWindowActivated(window);
}

void App::refreshWindowMenu()
{
    const QList<QWidget *> windows = windowList();
    QWidget *front = nullptr;
    for (QWidget *w : windows) {
        if (isDocumentWindow(w)) {
            front = w;
            break;
        }
    }
    if (!front && !windows.isEmpty())
        front = windows.first();
    for (int index = windowMenuItemCount - 1; index >= 0; --index) {
        QAction *item = MenuItems::WindowMenuItem(index);
        QWidget *window = menuItemTag(item);
        if (!window)
            continue;
        item->setCheckable(true);
        item->setChecked(window == front);
        item->setText(window->windowTitle());
    }
}

bool App::_WindowMenuItem_Action(int index)
{
    bringToFront(menuItemTag(MenuItems::WindowMenuItem(index)));
    return false;
}

bool App::_WindowBringAllToFront_Action()
{
    const int count = int(windowList().size());
    for (int position = 0; position < count; ++position) {
        const QList<QWidget *> windows = windowList();
        if (position < windows.size())
            bringToFront(windows[position]);
    }
    return false;
}
