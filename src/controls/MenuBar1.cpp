/*
 * Builds the application's one menu model as a tree of QActions from a fixed table, and gives each
 * window a QMenuBar that shows those same actions. m_menus holds the title items in order, and
 * m_children maps each title or submenu title to its children. m_arrayParents maps an item array's
 * lower-case name to the menu holding its template. A chosen item, by click or shortcut, goes to
 * dispatch, which tries the front window's bound handler, then the application's, then the
 * built-in Quit and text-editing fallbacks. updateMenus disables items whose AutoEnable is off
 * before enableMenuItems lets owners enable theirs, and itemsChanged makes every built QMenu of
 * that menu refill itself.
 */
#include "controls/MenuBar1.h"

#include "core/konstants.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QShortcutEvent>

#include <algorithm>

namespace {

// One row of the menu table. build needs the rows in order: each title row (parent nullptr) opens
// a new menu that the following rows fill, and each submenu title comes before the rows that name
// it as parent.
struct MenuItemRow {
    const char *parent;     // the title item or submenu title it belongs to; nullptr for a title item
    const char *name;
    int index;              // -1 unless a member of an item array
    const char *itemClass;
    const char *text;       // nullptr: the shared text below
    // Called by build only when text is nullptr.
    QString (*sharedText)();
    const char *shortcut;   // nullptr: none set
    // Becomes the action's starting enabled state; with it off, updateMenus disables the item on
    // every update until an owner enables it again.
    bool autoEnable;
};

// Short forms for the table's itemClass column; add compares the text against the full class
// names, so these strings must match them exactly.
constexpr const char *M = "MenuItem";
constexpr const char *Q = "QuitMenuItem";
constexpr const char *A = "AppleMenuItem";

// Every menu and item in the order they are built.
constexpr MenuItemRow kMenuBar[] = {
    {nullptr, "FileMenu", -1, M, "&File", nullptr, nullptr, true},
    {"FileMenu", "FileOpen", -1, M, "&Input", nullptr, nullptr, true},
    {"FileOpen", "OpenItem", 0, M, "Open Item", nullptr, "", true},
    {"FileMenu", "FileOutPut", -1, M, "&Output", nullptr, nullptr, true},
    {"FileOutPut", "OutPutItem", 0, M, "untitled", nullptr, "", true},
    {"FileMenu", "FileClose", -1, M, "C&lose", nullptr, "Cmd+W", false},
    {"FileMenu", "MenuSep", 13, M, "-", nullptr, nullptr, true},
    {"FileMenu", "FileProcess", -1, M, "Start &Processing", nullptr, "Cmd+R", false},
    {"FileMenu", "UntitledSeparator2", -1, M, "-", nullptr, nullptr, true},
    {"FileMenu", "FileCreateNewWatermarkSet", -1, M, "Create New Watermark", nullptr, "Cmd+N", true},
    {"FileMenu", "FileImportWatermarkBundle", -1, M, "Install Watermark Bundle...", nullptr, "", true},
    {"FileMenu", "UntitledSeparator4", -1, M, "-", nullptr, nullptr, true},
    {"FileMenu", "FileUseWatermarkSet", -1, M, "Use Watermark", nullptr, "", false},
    {"FileMenu", "FileRenameWatermarkSet", -1, M, "Rename Watermark", nullptr, "", false},
    {"FileMenu", "FileDuplicate", -1, M, "Duplicate", nullptr, "Cmd+D", false},
    {"FileMenu", "UntitledSeparator5", -1, M, "-", nullptr, nullptr, true},
    {"FileMenu", "FileBundleSelectedWatermarkSet", -1, M, nullptr, &konstants::kBundleSelectedWatermarkSingle, "", false},
    {"FileMenu", "FileBundleAllWatermarkSets", -1, M, "Bundle All Watermarks...", nullptr, "", true},
    {"FileMenu", "UntitledSeparator3", -1, M, "-", nullptr, nullptr, true},
    {"FileMenu", "FileDeleteWatermarkSet", -1, M, nullptr, &konstants::kDeleteWatermarkSingle, "", false},
    {"FileMenu", "MenuSep", 15, M, "-", nullptr, nullptr, false},
    {"FileMenu", "FileShowBackupFolder", -1, M, "Show &Backup Folder...", nullptr, "", true},
    {"FileMenu", "FileQuit", -1, Q, "Quit", nullptr, "Cmd+Q", true},

    {nullptr, "EditMenu", -1, M, "&Edit", nullptr, nullptr, true},
    {"EditMenu", "EditUndo", -1, M, "&Undo", nullptr, "Cmd+Z", true},
    {"EditMenu", "MenuSep", 16, M, "-", nullptr, nullptr, true},
    {"EditMenu", "EditCut", -1, M, "C&ut", nullptr, "Cmd+X", true},
    {"EditMenu", "EditCopy", -1, M, "&Copy", nullptr, "Cmd+C", true},
    {"EditMenu", "EditPaste", -1, M, "Pas&te", nullptr, "Cmd+V", true},
    {"EditMenu", "EditClear", -1, M, "Clea&r", nullptr, "", true},
    {"EditMenu", "MenuSep", 17, M, "-", nullptr, nullptr, true},
    {"EditMenu", "EditSelectAll", -1, M, "&Select All", nullptr, "Cmd+A", true},
    {"EditMenu", "MenuSep", 18, M, "-", nullptr, nullptr, true},
    {"EditMenu", "EditInsertSpecial", -1, M, "&Insert Special...", nullptr, "Cmd+I", true},

    {nullptr, "ViewMenu", -1, M, "&View", nullptr, nullptr, true},
    {"ViewMenu", "EditWatermarkEditor", -1, M, "&Watermark Editor...", nullptr, "Cmd+Shift+'", true},
    {"ViewMenu", "UntitledSeparator1", -1, M, "-", nullptr, nullptr, true},
    {"ViewMenu", "ViewCommonTasks", -1, M, "&Common Tasks", nullptr, "Cmd+T", true},
    {"ViewMenu", "UntitledSeparator0", -1, M, "-", nullptr, nullptr, true},
    {"ViewMenu", "viewOption", 0, M, "&Main Panel", nullptr, "", true},
    {"ViewMenu", "viewOption", 2, M, "&Filters", nullptr, "", true},
    {"ViewMenu", "viewOption", 3, M, "&Output", nullptr, "", true},
    {"ViewMenu", "viewOption", 4, M, "&Resizing", nullptr, "", true},
    {"ViewMenu", "viewOption", 5, M, "&Thumbnails", nullptr, "", true},
    {"ViewMenu", "viewOption", 6, M, "&Advanced", nullptr, "", true},
    {"ViewMenu", "viewOption", 7, M, "&IPTC", nullptr, "", true},

    {nullptr, "WindowMenu", -1, M, "&Window", nullptr, nullptr, true},
    {"WindowMenu", "WindowMinimize", -1, M, "Minimize", nullptr, "Cmd+M", false},
    {"WindowMenu", "WindowZoom", -1, M, "Zoom", nullptr, "Cmd+Control+Z", false},
    {"WindowMenu", "UntitledSeparator", -1, M, "-", nullptr, nullptr, true},
    {"WindowMenu", "WindowBringAllToFront", -1, M, "Bring &All to Front", nullptr, "", true},
    {"WindowMenu", "UntitledItem1", -1, M, "-", nullptr, nullptr, true},
    {"WindowMenu", "WindowMenuItem", 0, M, "WindowItem", nullptr, "", true},

    {nullptr, "HelpMenu", -1, M, "&Help", nullptr, nullptr, true},
    {"HelpMenu", "HelpGlimmerlayReadMe", -1, M, "Glimmerlay &Help...", nullptr, "Cmd+?", true},
    {"HelpMenu", "MenuSep", 20, M, "-", nullptr, nullptr, true},
    {"HelpMenu", "Helpemailsupport", -1, M, "e-mail &support...", nullptr, "", true},
    {"HelpMenu", "HelpBrightfenwebsite", -1, M, "Glimmerlay &web page...", nullptr, "", true},
    {"HelpMenu", "MenuSep", 22, M, "-", nullptr, nullptr, true},
    {"HelpMenu", "AppleAboutGlimmerlay", -1, A, "&About Glimmerlay...", nullptr, "", true},
    {"HelpMenu", "MenuSep", 11, A, "-", nullptr, nullptr, true},
    {"HelpMenu", "AppleCheckforupdates", -1, A, "&Check for updates...", nullptr, "", true},
    {"HelpMenu", "AppleAutocheckforupdates", -1, A, "Auto check for &updates", nullptr, "", true},
    {"HelpMenu", "MenuSep", 12, A, "-", nullptr, nullptr, false},
};

// Items the text controls serve when no window or the application handles them:
// the slot of the focused widget that does the same.
struct TextControlCommand {
    const char *name;
    // nullptr only for Clear, which dispatch sends to the focused widget as a Delete key press
    // instead of calling a slot.
    const char *slot;
};
// Consulted by dispatch only after no bound handler took the item and it is not Quit.
constexpr TextControlCommand kTextControlCommands[] = {
    {"EditUndo", "undo"}, {"EditCut", "cut"}, {"EditCopy", "copy"},
    {"EditPaste", "paste"}, {"EditClear", nullptr}, {"EditSelectAll", "selectAll"},
};

// Cleared when the instance is destroyed, so a later instance() call builds a fresh menu bar
// instead of returning the old pointer.
MenuBar1 *g_instance = nullptr;

} // namespace

MenuBar1 *MenuBar1::instance()
{
    if (!g_instance)
        g_instance = new MenuBar1;
    return g_instance;
}

// Parented to the application object so it is deleted with it; with no application object yet, it
// has no parent.
MenuBar1::MenuBar1() : QObject(QCoreApplication::instance())
{
    // build comes first so the actions exist before any menu bar is created or any update runs.
    build();
    // Only a GUI application has focus windows; a focus change reruns the menu update for the new
    // front window.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, &MenuBar1::updateMenus);
    connect(this, &QObject::destroyed, [] { g_instance = nullptr; });
}

void MenuBar1::build()
{
    for (const MenuItemRow &row : kMenuBar) {
        // For example, the FileBundleSelectedWatermarkSet row has no literal text, so its title
        // comes from konstants::kBundleSelectedWatermarkSingle.
        const QString text = row.text ? QString::fromLatin1(row.text) : row.sharedText();
        if (!row.parent) {
            m_menus.append(add(nullptr, row.name, row.index, row.itemClass, text, row.shortcut, row.autoEnable));
            continue;
        }
        // The parent is the title item of the menu being built, or a submenu title inside it.
        QAction *parent = m_menus.last();
        if (QString::fromLatin1(row.parent) != parent->objectName())
            for (QAction *child : m_children.value(parent))
                if (child->objectName() == QLatin1String(row.parent))
                    parent = child;
        add(parent, row.name, row.index, row.itemClass, text, row.shortcut, row.autoEnable);
    }
}

// Makes one action, stores the table's columns as its properties, wires it to dispatch and to the
// shortcut filter, and files it under its parent.
QAction *MenuBar1::add(QAction *parent, const char *name, int index, const char *itemClass, const QString &text,
                       const char *shortcut, bool autoEnable)
{
    // A separator row is marked "-" in the table; the separator itself carries no
    // text, or styles would show the mark beside the line.
    const bool separator = text == QLatin1String("-");
    auto *action = new QAction(separator ? QString() : text, this);
    action->setObjectName(QString::fromLatin1(name));
    // Index is what item() matches on and what handlers receive; -1 marks a single item.
    action->setProperty("Index", index);
    action->setProperty("AutoEnable", autoEnable);
    action->setProperty("ItemClass", QString::fromLatin1(itemClass));
    action->setProperty("KeyboardShortcut", QString::fromLatin1(shortcut ? shortcut : ""));
    action->setSeparator(separator);
    action->setEnabled(autoEnable);
    // An empty shortcut, like a null one, sets no key, while KeyboardShortcut still records it as
    // written.
    if (shortcut && *shortcut)
        action->setShortcut(keySequence(QString::fromLatin1(shortcut)));
    // QuitRole and ApplicationSpecificRole let Qt move these items into the application menu on
    // macOS. NoRole keeps every other item where the table puts it.
    if (qstrcmp(itemClass, "QuitMenuItem") == 0)
        action->setMenuRole(QAction::QuitRole);
    else if (qstrcmp(itemClass, "AppleMenuItem") == 0)
        action->setMenuRole(QAction::ApplicationSpecificRole);
    else
        action->setMenuRole(QAction::NoRole);
    connect(action, &QAction::triggered, this, [this, action] { dispatch(action); });
    // The filter sees the shortcut events sent to this action, so ambiguous keys reach
    // eventFilter.
    action->installEventFilter(this);
    if (parent) {
        m_children[parent].append(action);
        // Any member of an item array registers its menu under the lower-case name. Insert
        // replaces, so for MenuSep, which is used in File, Edit and Help, the Help menu is the one
        // that stays.
        if (index >= 0)
            m_arrayParents.insert(action->objectName().toLower(), parent);
    }
    return action;
}

// Turns the table's key names into Qt's portable text: Cmd becomes Ctrl, which Qt shows as Command
// on macOS, and Control becomes Meta. For example, "Cmd+Control+Z" gives "Ctrl+Meta+Z".
QKeySequence MenuBar1::keySequence(const QString &shortcut)
{
    QStringList parts = shortcut.split(QLatin1Char('+'));
    // "Cmd+?" splits into the key and an empty tail when the key is "+"; not used here.
    for (QString &part : parts) {
        if (part == QLatin1String("Cmd"))
            part = QStringLiteral("Ctrl");
        else if (part == QLatin1String("Control"))
            part = QStringLiteral("Meta");
    }
    return QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
}

// Searches depth-first through the titles and their children in table order. It returns the first
// action whose name matches without case and whose Index equals index, so item("viewoption", 2)
// finds the Filters entry.
QAction *MenuBar1::item(const QString &name, int index) const
{
    std::function<QAction *(const QList<QAction *> &)> search = [&](const QList<QAction *> &list) -> QAction * {
        for (QAction *a : list) {
            if (a->objectName().compare(name, Qt::CaseInsensitive) == 0 && a->property("Index").toInt() == index)
                return a;
            if (QAction *found = search(m_children.value(a)))
                return found;
        }
        return nullptr;
    };
    return search(m_menus);
}

// Wires the item as add does but sets none of its properties, so the caller provides its name,
// Index and the rest. An item appended twice is listed twice.
void MenuBar1::append(QAction *parent, QAction *item)
{
    m_children[parent].append(item);
    connect(item, &QAction::triggered, this, [this, item] { dispatch(item); });
    item->installEventFilter(this);
    // Menus built for this parent refill on this signal, so every open menu bar shows the new
    // entry.
    Q_EMIT itemsChanged(parent);
}

void MenuBar1::remove(QAction *parent, QAction *item)
{
    // removeOne takes out the first occurrence only, and the signal goes out only when something
    // was removed.
    if (m_children[parent].removeOne(item))
        Q_EMIT itemsChanged(parent);
}

// Scans every child list and returns the key of the first one holding the item.
QAction *MenuBar1::parentOf(QAction *item) const
{
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        if (it.value().contains(item))
            return it.key();
    return nullptr;
}

// Looks only in the menu registered for the name, so the result is empty for a name no indexed row
// used. The list is in menu order, template included.
QList<QAction *> MenuBar1::members(const QString &name) const
{
    QList<QAction *> found;
    if (QAction *parent = m_arrayParents.value(name.toLower()))
        for (QAction *a : m_children.value(parent))
            if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
                found.append(a);
    return found;
}

// A name with no registered array leaves the item outside the bar with its Index unchanged.
void MenuBar1::installMember(QAction *item)
{
    QAction *parent = m_arrayParents.value(item->objectName().toLower());
    if (!parent)
        return;
    // Index is the count before appending: with the WindowMenuItem template at 0, the first
    // window's entry gets 1 and the second gets 2.
    item->setProperty("Index", int(members(item->objectName()).size()));
    append(parent, item);
}

bool MenuBar1::removeMember(QAction *item)
{
    QAction *parent = parentOf(item);
    if (!parent || !m_children[parent].removeOne(item))
        return false;
    // Renumbers in menu order after the removal: members 0, 1, 2, 3 with 2 taken out become 0, 1,
    // 2.
    int index = 0;
    for (QAction *member : members(item->objectName()))
        member->setProperty("Index", index++);
    Q_EMIT itemsChanged(parent);
    return true;
}

// Rebuilds a QMenu from scratch. An action with its own entry in m_children becomes a submenu; any
// other is added as itself, so the shared action keeps its check mark and enabled state in every
// bar.
void MenuBar1::fillMenu(QMenu *menu, QAction *parent)
{
    menu->clear();
    // clear does not delete submenus the menu created, so they are deleted here, which also ends
    // their connections.
    qDeleteAll(menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly));
    for (QAction *child : m_children.value(parent)) {
        if (!m_children.contains(child)) {
            menu->addAction(child);
            continue;
        }
        // The submenu gets its own menu action rather than the title item, so the title's text and
        // enabled state are copied now and again on each change.
        QMenu *sub = menu->addMenu(child->text());
        sub->setObjectName(child->objectName());
        sub->menuAction()->setEnabled(child->isEnabled());
        // The submenu is the context, so this connection ends when the next refill deletes the
        // submenu.
        connect(child, &QAction::changed, sub, [sub, child] {
            sub->setTitle(child->text());
            sub->menuAction()->setEnabled(child->isEnabled());
        });
        fillMenu(sub, child);
        watchMenu(sub, child);
    }
}

void MenuBar1::watchMenu(QMenu *menu, QAction *parent)
{
    // The menu is the context, so the watch ends with it. Only a change to this menu's own parent
    // refills it, since submenus watch their own parents.
    connect(this, &MenuBar1::itemsChanged, menu, [this, menu, parent](QAction *changed) {
        if (changed == parent)
            fillMenu(menu, parent);
    });
}

// Each call makes a new bar over the same actions, one per window.
QMenuBar *MenuBar1::createMenuBar(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    for (QAction *title : std::as_const(m_menus)) {
        QMenu *menu = bar->addMenu(title->text());
        menu->setObjectName(title->objectName());
        fillMenu(menu, title);
        watchMenu(menu, title);
        // Running the update just before a menu opens makes its enabled states match the current
        // front window.
        connect(menu, &QMenu::aboutToShow, this, &MenuBar1::updateMenus);
    }
    return bar;
}

void MenuBar1::bind(QObject *owner, const QString &name, Handler handler)
{
    // One handler per name and owner: a subclass's binding takes the place of
    // its base class's, so a chosen item runs one handler, once.
    unbind(owner, name);
    m_bindings.append({owner, name, std::move(handler)});
}

void MenuBar1::unbind(QObject *owner, const QString &name)
{
    m_bindings.removeIf([&](const Binding &b) {
        return b.owner == owner && b.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// A destroyed owner clears the QPointer, so its bindings stop serving even before dispatch prunes
// them.
bool MenuBar1::Binding::serves(const QObject *o, const QAction *action) const
{
    return owner && owner == o && name.compare(action->objectName(), Qt::CaseInsensitive) == 0;
}

bool MenuBar1::runHandler(QObject *owner, QAction *action)
{
    // A handler may open a window that binds handlers of its own: walk a copy.
    const QList<Binding> bindings = m_bindings;
    // With one binding per name and owner, at most one handler runs here, and its return value
    // decides whether dispatch moves on.
    for (const Binding &b : bindings)
        if (b.serves(owner, action) && b.handler(action->property("Index").toInt()))
            return true;
    return false;
}

// Tells only whether a binding exists, not whether its handler would accept the item.
bool MenuBar1::handles(QObject *owner, QAction *action) const
{
    return std::any_of(m_bindings.begin(), m_bindings.end(), [&](const Binding &b) { return b.serves(owner, action); });
}

// Collects the enabled items with this key in menu order. It returns the first one the front
// window has a binding for, otherwise the first one the application has, and nullptr when neither
// has one.
QAction *MenuBar1::itemForKeys(const QKeySequence &keys) const
{
    QList<QAction *> sharing;
    std::function<void(const QList<QAction *> &)> collect = [&](const QList<QAction *> &list) {
        for (QAction *a : list) {
            if (a->isEnabled() && a->shortcut() == keys)
                sharing.append(a);
            collect(m_children.value(a));
        }
    };
    collect(m_menus);
    // activeWindow may be nullptr, and the owner check skips it.
    for (QObject *owner : {static_cast<QObject *>(QApplication::activeWindow()), static_cast<QObject *>(QCoreApplication::instance())})
        for (QAction *a : std::as_const(sharing))
            if (owner && handles(owner, a))
                return a;
    return nullptr;
}

bool MenuBar1::eventFilter(QObject *watched, QEvent *event)
{
    // Other events, and shortcuts Qt resolves to a single item, get the default handling.
    if (event->type() != QEvent::Shortcut || !static_cast<QShortcutEvent *>(event)->isAmbiguous())
        return QObject::eventFilter(watched, event);
    // Every window shows the same items, so Qt sees one key for two of them.
    if (QAction *chosen = itemForKeys(static_cast<QShortcutEvent *>(event)->key()))
        chosen->trigger();
    // The ambiguous event is consumed whether or not an item was chosen, so the action's own
    // handling never sees it.
    return true;
}

void MenuBar1::dispatch(QAction *action)
{
    // Drops bindings whose owner has been destroyed before any lookup.
    m_bindings.removeIf([](const Binding &b) { return b.owner.isNull(); });
    // The front window's handler comes first; the application's runs only when the window has none
    // for this item or declines it.
    if (QWidget *front = QApplication::activeWindow(); front && runHandler(front, action))
        return;
    if (runHandler(QCoreApplication::instance(), action))
        return;
    // Quit falls back to leaving the application only when no handler took it.
    if (action->property("ItemClass").toString() == QLatin1String("QuitMenuItem")) {
        QCoreApplication::quit();
        return;
    }
    // Any other item that no handler took and that is not listed here does nothing.
    for (const TextControlCommand &c : kTextControlCommands) {
        if (action->objectName() == QLatin1String(c.name)) {
            QWidget *focus = QApplication::focusWidget();
            // With no focused widget the edit command does nothing.
            if (!focus)
                return;
            if (!c.slot) {
                // Clear deletes the selection, as the Delete key does.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                QCoreApplication::sendEvent(focus, &press);
            } else if (focus->metaObject()->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(c.slot) + "()").constData())) >= 0) {
                QMetaObject::invokeMethod(focus, c.slot);
            }
            return;
        }
    }
}

// Runs on every focus-window change and before any menu opens.
void MenuBar1::updateMenus()
{
    for (QAction *title : std::as_const(m_menus)) {
        std::function<void(QAction *)> reset = [&](QAction *a) {
            // Items with AutoEnable on are left in whatever state they had, so the reset never
            // enables anything.
            if (!a->property("AutoEnable").toBool())
                a->setEnabled(false);
            for (QAction *child : m_children.value(a))
                reset(child);
        };
        reset(title);
    }
    // Listeners enable their items in response, after the reset, so their choices are not undone
    // by it.
    Q_EMIT enableMenuItems();
}
