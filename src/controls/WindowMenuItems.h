#pragma once

#include <QAction>
#include <QPointer>

// Entries added to the menu bar at run time: each joins the item array of its
// name, in the menu that holds that array's template. Made with the
// application's menu bar in place.
class DynamicMenuItem : public QAction {
    Q_OBJECT
protected:
    DynamicMenuItem(const char *name, const char *text);
};

// One entry of the Window menu per open window.
class WindowMenuItem : public DynamicMenuItem {
    Q_OBJECT
public:
    WindowMenuItem() : DynamicMenuItem("WindowMenuItem", "WindowItem") {}
};

// The main window's entries of File > Output and File > Input.
class OutPutItem : public DynamicMenuItem {
    Q_OBJECT
public:
    OutPutItem() : DynamicMenuItem("OutPutItem", "untitled") {}
};

class OpenItem : public DynamicMenuItem {
    Q_OBJECT
public:
    OpenItem() : DynamicMenuItem("OpenItem", "Open Item") {}
};

// The window an entry stands for (its Tag); none when unset or gone.
QWidget *menuItemTag(const QAction *item);
void setMenuItemTag(QAction *item, QWidget *window);

// Menu items of the application's menu bar by name; nullptr when the bar holds none.
namespace MenuItems {
QAction *AppleAutocheckforupdates();
QAction *WindowMenuItem(int index);
QAction *WindowZoom();
QAction *WindowMinimize();
QAction *FileClose();
} // namespace MenuItems
