#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The one menu bar of the application, kept as actions: every window shows a
// QMenuBar built from the same QActions, so a text, check mark or enabled state
// changed anywhere shows everywhere. Items are found by name (and index for
// the members of an item array); names match without regard to case.
//
// Each action carries the item's properties: objectName (Name), "Index" (-1 for
// single items), "AutoEnable", "ItemClass" ("MenuItem", "QuitMenuItem",
// "AppleMenuItem") and "KeyboardShortcut" (as written, "Cmd+Shift+'"; Cmd is
// Ctrl here and Control is the Meta key).
class MenuBar1 : public QObject {
    Q_OBJECT
public:
    // The single instance, built on the first call.
    static MenuBar1 *instance();

    // The five title items, File, Edit, View, Window, Help.
    QList<QAction *> menus() const { return m_menus; }
    // The children of a title item or a submenu title, in order.
    QList<QAction *> items(QAction *parent) const { return m_children.value(parent); }
    // Nothing found: nullptr. index -1 asks for a single item.
    QAction *item(const QString &name, int index = -1) const;

    // Adds an entry at the end of a menu or submenu (the run-time members of
    // item arrays) and takes it out again.
    void append(QAction *parent, QAction *item);
    void remove(QAction *parent, QAction *item);
    // The menu or submenu title an item stands in; nullptr when it is not in the bar.
    QAction *parentOf(QAction *item) const;

    // Item arrays: a new member joins the menu that holds the array's template
    // and takes the next free Index; a member taken out closes the gap, so the
    // members are always numbered 0 to count - 1.
    void installMember(QAction *item);
    bool removeMember(QAction *item);
    QList<QAction *> members(const QString &name) const;

    // A QMenuBar showing these actions, for a window.
    QMenuBar *createMenuBar(QWidget *parent);

    // Binds a handler to an item name for an owner: a window, or the application
    // object. A chosen item goes to the front window's handler first, then to
    // the application's; the handler gets the member's Index (-1 for single
    // items) and returns whether it handled the choice. A second binding of a
    // name for the same owner replaces the first. The binding goes when the
    // owner does.
    using Handler = std::function<bool(int index)>;
    void bind(QObject *owner, const QString &name, Handler handler);
    void unbind(QObject *owner, const QString &name);

    // The menu update: disables every item whose AutoEnable is off, then lets
    // the front window and the application enable theirs.
    void updateMenus();

    static QKeySequence keySequence(const QString &shortcut);

Q_SIGNALS:
    void enableMenuItems();
    void itemsChanged(QAction *parent);

protected:
    // Keys two enabled items share act on the one the front window handles.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MenuBar1();
    void build();
    QAction *add(QAction *parent, const char *name, int index, const char *itemClass, const QString &text,
                 const char *shortcut, bool autoEnable);
    void dispatch(QAction *action);
    bool runHandler(QObject *owner, QAction *action);
    bool handles(QObject *owner, QAction *action) const;
    QAction *itemForKeys(const QKeySequence &keys) const;
    void fillMenu(QMenu *menu, QAction *parent);
    void watchMenu(QMenu *menu, QAction *parent);

    QList<QAction *> m_menus;
    QHash<QAction *, QList<QAction *>> m_children;
    QHash<QString, QAction *> m_arrayParents;   // lower-case array name -> menu of its template
    struct Binding {
        QPointer<QObject> owner;
        QString name;
        Handler handler;
        bool serves(const QObject *o, const QAction *action) const;
    };
    QList<Binding> m_bindings;
};
