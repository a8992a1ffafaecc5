/*
 * Creates run-time menu entries and reaches named items of the shared menu bar. A DynamicMenuItem
 * is parented to the MenuBar1 instance and takes the same properties add gives table items. It
 * then joins its array through installMember, which replaces the provisional Index 0 with the next
 * free number. Tags hold a QPointer, so the tag of a destroyed window reads as nullptr.
 */
#include "controls/WindowMenuItems.h"

#include "controls/MenuBar1.h"

#include <QWidget>

DynamicMenuItem::DynamicMenuItem(const char *name, const char *text) : QAction(QString::fromLatin1(text), MenuBar1::instance())
{
    setObjectName(QString::fromLatin1(name));
    setProperty("AutoEnable", true);
    setProperty("Index", 0);
    setProperty("ItemClass", QStringLiteral("MenuItem"));
    setProperty("KeyboardShortcut", QString());
    setMenuRole(QAction::NoRole);
    MenuBar1::instance()->installMember(this);
}

QWidget *menuItemTag(const QAction *item)
{
    return item ? item->property("Tag").value<QPointer<QWidget>>().data() : nullptr;
}

void setMenuItemTag(QAction *item, QWidget *window)
{
    item->setProperty("Tag", QVariant::fromValue(QPointer<QWidget>(window)));
}

namespace {
QAction *named(const char *name, int index = -1)
{
    return MenuBar1::instance()->item(QString::fromLatin1(name), index);
}
} // namespace

QAction *MenuItems::AppleAutocheckforupdates()
{
    return named("AppleAutocheckforupdates");
}

QAction *MenuItems::WindowMenuItem(int index)
{
    return named("WindowMenuItem", index);
}

QAction *MenuItems::WindowZoom()
{
    return named("WindowZoom");
}

QAction *MenuItems::WindowMinimize()
{
    return named("WindowMinimize");
}

QAction *MenuItems::FileClose()
{
    return named("FileClose");
}
