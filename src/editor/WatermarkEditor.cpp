// Construction of the editor from its control table, finding its members, the
// accessor, the edge locks and the window's texts and menu items.
#include "editor/WatermarkEditor.h"

#include "controls/ChoiceList.h"
#include "controls/MenuBar1.h"
#include "core/Localized.h"
#include "core/konstants.h"
#include "engine/WatermarkingClass.h"
#include "editor/WatermarkEditorLayout.h"
#include "mainwindow/v3MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

using namespace WatermarkEditorControls;
using WatermarkEditorLayout::ControlRow;
using WatermarkEditorLayout::Kind;

namespace {

// The single editor the accessor hands out. Being a QPointer, it reads null once the window is
// deleted, which its delete-on-close attribute does after a close, so a deleted editor is never
// returned.
QPointer<class WatermarkEditor> g_editor;

// Takes the font by value and returns the scaled copy: a 13-point font comes back at 11 points, a
// 26-point one at 22.
QFont smallFont(QFont font)
{
    // The small system font stands to the system font as 11 to 13 points.
    font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    return font;
}

} // namespace

// ---- the accessor

namespace WatermarkEditorAccess {

// Callers that must not create the window use this instead of WatermarkEditor(); it gives null
// both when no editor was made and when the one made has closed.
class WatermarkEditor *ifExists()
{
    // A closed editor waits only for its deletion; it no longer counts.
    return g_editor && !g_editor->closed() ? g_editor.data() : nullptr;
}

void reset()
{
    // Hidden first so the window leaves the screen before it goes; the deletion skips the close
    // sequence and its handlers, and the QPointer then reads null, so the next WatermarkEditor()
    // builds a fresh window.
    if (g_editor) {
        g_editor->hide();
        delete g_editor.data();
    }
}

} // namespace WatermarkEditorAccess

// A closed editor that still awaits deletion is not reused: a new one is made and the pointer
// moves to it, while the old one still goes through its own deferred deletion.
class WatermarkEditor *WatermarkEditor()
{
    if (class WatermarkEditor *open = WatermarkEditorAccess::ifExists())
        return open;
    g_editor = new class WatermarkEditor;
    // The open sequence; it shows the window.
    g_editor->Event_Open();
    // By this point the new editor has run its whole open sequence.
    return g_editor;
}

// ---- the window

WatermarkEditor::ApplicationHooks &WatermarkEditor::hooks()
{
    // One hooks object for the process, made on first use; every editor reads the same one, so the
    // application fills it once before an editor needs it.
    static ApplicationHooks h;
    return h;
}

WatermarkEditor::WatermarkEditor()
{
    // Layout comes first because it makes the content widget the rows are placed in;
    // CreateControls makes the threads, so the thread connection below needs it to have run.
    Layout();
    CreateControls();
    AddMenuHandlers();
    // A single-shot timer that each resize restarts: Event_Resized runs once, 150 ms after the
    // last step of a drag, while Event_Resizing runs on every step.
    m_resizeEnd = new QTimer(this);
    m_resizeEnd->setSingleShot(true);
    m_resizeEnd->setInterval(150);
    connect(m_resizeEnd, &QTimer::timeout, this, &WatermarkEditor::Event_Resized);
    // The scan's end opens the set list to the user.
    connect(m_openThread, &QThread::finished, this, [this] { lBox(0)->setEnabled(true); });
    connect(engine(), &WatermarkingClass::WatermarkSetsChanged, this, &WatermarkEditor::engine_WatermarkSetsChanged);
}

void WatermarkEditor::resizeEvent(QResizeEvent *event)
{
    // The base class gets the event first, so its own handling of a resize is not skipped while
    // the editor is filling itself.
    DeckedOutWindow::resizeEvent(event);
    // While the editor fills itself (the restore, the first showing) neither event acts.
    if (updating())
        return;
    Event_Resizing();
    m_resizeEnd->start();
}

WatermarkEditor::~WatermarkEditor()
{
    // The threads end before the controls they report to go.
    m_updateThread->Kill();
    m_openThread->Kill();
}

WatermarkingClass *WatermarkEditor::engine() const
{
    // Read through the main window on each call, so the engine is whatever the main window holds
    // at that moment.
    return v3MainWindow()->engine;
}

void WatermarkEditor::Layout()
{
    using namespace WatermarkEditorLayout;
    setObjectName(QStringLiteral("WatermarkEditor"));
    // Closing deletes the window, which is what clears g_editor.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Watermark Editor"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("content"));
    // The content may shrink to kMinWidth by kMinHeight but starts at kWidth by kHeight, the size
    // the layout rows are drawn for.
    m_content->setMinimumSize(kMinWidth, kMinHeight);
    m_content->setMaximumSize(kMaxSize, kMaxSize);
    m_content->resize(kWidth, kHeight);
    setCentralWidget(m_content);
    const QMenuBar *bar = menuBar();
    // With a menu bar drawn inside the window, the window is made taller by the bar's height so
    // the content still gets the design height; a native menu bar takes no room.
    resize(kWidth, kHeight + (bar && !bar->isNativeMenuBar() ? bar->sizeHint().height() : 0));
    // The content's resizes reach eventFilter, which moves its locked children; recording its
    // design size makes the first resize measure from the size the rows were laid out for.
    m_content->installEventFilter(this);
    m_placedFor.insert(m_content, m_content->size());
}

QString WatermarkEditor::EmptyQuote()
{
    // The carriage returns break the quote into its three lines.
    return Localized("WatermarkEditor.EmptyQuote",
                     QStringLiteral("Click the '+ Watermark'\rbutton below to create\ra new watermark set"));
}

QString WatermarkEditor::textAreaHelptag()
{
    return Localized("WatermarkEditor.textAreaHelptag",
                     QStringLiteral("The text for the watermark. Hold down the control key and click and choose "
                                    "\"Insert Special\" to insert special characters such as \u00a9, \u00ae and \u2122."));
}

void WatermarkEditor::addControl(QObject *control, const QString &name)
{
    // The object name is what member() matches, ignoring letter case; the controls of one array
    // share a name and differ by their Index property.
    control->setObjectName(name);
    m_controls.append(control);
}

void WatermarkEditor::CreateControls()
{
    using namespace WatermarkEditorLayout;
    // The status strip's label; it stays null until the static text with index 17 is made, so rows
    // placed on the strip must come after that row.
    QWidget *strip = nullptr;
    // A control that takes keyboard focus, with its parent code and design position, for sorting
    // into the tab order below.
    struct Focus {
        QWidget *widget;
        int parent, top, left, order;
    };
    QList<Focus> focus;

    // Rows are handled in table order with positions in window coordinates; a parent must come
    // from an earlier row, since the pages and the strip are reached through pointers set by those
    // rows.
    for (const ControlRow &row : rows()) {
        // Parents and the origin of the window coordinates within them.
        QWidget *parent = m_content;
        QPoint origin;
        // Page rows subtract the page's origin within the content: a panel at (300, 200) with
        // pages 24 pixels below its top gives an origin of (300, 224), so a row at left 310, top
        // 250 lands at (10, 26) on its page.
        if (row.parent >= Page1 && row.parent <= Page5) {
            parent = m_tPanel->page(row.parent - Page1);
            origin = m_tPanel->pos() + parent->pos();
        } else if (row.parent == Strip) {
            parent = strip;
            origin = strip->pos();
        }
        const int i = row.index;
        const QString text = row.text ? QString::fromUtf8(row.text) : QString();
        QWidget *w = nullptr;
        switch (row.kind) {
        case Kind::SegmentView: {
            auto *s = new pnlSegmentView(parent);
            s->setSize(row.value);
            s->setStyle(0);
            s->Mode = 2;
            if (row.flags & Small)
                s->TextFont = QStringLiteral("SmallSystem");
            (row.value == 0 ? m_listTools : m_styleButtons) = s;
            w = s;
            break;
        }
        case Kind::TabPanel:
            // Tab titles come as one text split at carriage returns, one page per title.
            m_tPanel = new TabPanel(text.split(QLatin1Char('\r')), parent);
            // The pages hang below the bar; place them before their controls.
            m_tPanel->setGeometry(row.left, row.top, row.width, row.height);
            m_tPanel->installEventFilter(this);
            m_placedFor.insert(m_tPanel, m_tPanel->size());
            for (int p = 0; p < m_tPanel->pageCount(); ++p) {
                m_tPanel->page(p)->setGeometry(0, m_tPanel->barHeight(), row.width, row.height - m_tPanel->barHeight());
                m_tPanel->page(p)->installEventFilter(this);
                m_placedFor.insert(m_tPanel->page(p), m_tPanel->page(p)->size());
                // Pages lock all four edges, so each page grows and shrinks by as much as the
                // panel does.
                m_locks.insert(m_tPanel->page(p), L | T | R | B);
            }
            w = m_tPanel;
            break;
        case Kind::EditField: {
            auto *e = new WatermarkEditorControls::edtext(i, parent);
            e->setMultiLine(row.flags & Multiline);
            if (row.flags & Multiline) {
                // Only the multi-line field gets the 48-point font; only single-line fields take a
                // length limit from the row's value and an initial text.
                e->setFont(QFont(QStringLiteral("Arial"), 48));
            } else {
                e->LimitText = row.value;
                e->setText(text);
            }
            if (row.flags & HelpConstant)
                e->setToolTip(textAreaHelptag());
            w = e;
            break;
        }
        case Kind::StaticText: {
            auto *t = new WatermarkEditorControls::sttext(i, parent);
            // With TextConstant the label starts with the shared updating text instead of the
            // row's own.
            t->setText(row.flags & TextConstant ? konstants::kUpdating() : text);
            // AlignLeft wins over AlignCenter; a row with neither flag is right-aligned.
            const Qt::Alignment h = row.flags & AlignLeft ? Qt::AlignLeft : row.flags & AlignCenter ? Qt::AlignHCenter : Qt::AlignRight;
            t->setAlignment(h | Qt::AlignVCenter);
            if (i == 17)
                strip = t;
            w = t;
            break;
        }
        case Kind::ComboBox:
        case Kind::PopupMenu: {
            QComboBox *c = row.kind == Kind::ComboBox ? static_cast<QComboBox *>(new WatermarkEditorControls::cField(i, parent))
                                                      : new WatermarkEditorControls::pmenu(i, parent);
            // Only the combo box is editable; the pop-up menu offers fixed choices.
            c->setEditable(row.kind == Kind::ComboBox);
            fillChoices(c, text);
            if (row.kind == Kind::ComboBox)
                c->setCompleter(nullptr);
            // The row's value is the starting choice; an editable field with a negative value also
            // clears its edit text, so it starts blank.
            c->setCurrentIndex(row.value);
            if (row.kind == Kind::ComboBox && row.value < 0)
                c->setEditText(QString());
            w = c;
            break;
        }
        case Kind::DropFolderWell: {
            auto *d = new WatermarkEditorControls::dfw(i, parent);
            // The well takes a single file and no folders.
            d->AcceptFiles = true;
            d->AcceptFolders = false;
            d->allowmultipleitems = false;
            d->includeiteminfo = 0;
            d->setAutoFillBackground(true);
            w = d;
            break;
        }
        case Kind::CheckBox: {
            auto *c = new WatermarkEditorControls::cBox(i, parent);
            c->setText(text);
            w = c;
            break;
        }
        case Kind::Listbox: {
            auto *l = new WatermarkEditorControls::lBox(i, parent);
            l->setDefaultRowHeight(32);
            l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            l->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
            // The set list (index 0) allows several selected rows and draws check boxes; the other
            // lists have one headerless column filled from the row's text, one item per
            // carriage-return piece, and select one row at a time.
            if (i == 0) {
                // Column 1, hidden, holds each row's set ID.
                l->setColumnCount(2);
                l->setHorizontalHeaderLabels({text, QString()});
                l->setColumnHidden(1, true);
                l->setSelectionMode(QAbstractItemView::ExtendedSelection);
                l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                l->CheckBoxColumn = true;
            } else {
                l->setColumnCount(1);
                l->horizontalHeader()->hide();
                l->setSelectionMode(QAbstractItemView::SingleSelection);
                l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                for (const QString &item : text.split(QLatin1Char('\r')))
                    l->AddRow(item);
            }
            w = l;
            break;
        }
        case Kind::PushButton: {
            auto *b = new WatermarkEditorControls::pButt(i, parent);
            b->setText(text);
            b->setDefault(row.flags & DefaultButton);
            w = b;
            break;
        }
        case Kind::RadioButton: {
            auto *r = new WatermarkEditorControls::wmSelector(i, parent);
            r->setText(text);
            r->setChecked(row.flags & Checked);
            w = r;
            break;
        }
        case Kind::Slider: {
            auto *s = new WatermarkEditorControls::slid(i, parent);
            // Sliders run from 0 to 255 and, with live scrolling off, report only when released.
            s->Minimum = 0;
            s->Maximum = 255;
            s->LiveScroll = false;
            s->NumTickMarks = 0;
            s->TickDirection = 0;
            s->setSize(2);
            s->setValue(row.value);
            w = s;
            break;
        }
        case Kind::ColorWell: {
            auto *c = new WatermarkEditorControls::cButtons(i, parent);
            c->setColorValue(QColor(0, 0, 0));
            c->setCaption(text);
            c->setType(0);
            w = c;
            break;
        }
        case Kind::ProgressWheel:
            m_ca = new ProgressWheel(parent);
            w = m_ca;
            break;
        case Kind::Button: {
            auto *b = new WatermarkEditorControls::nButt(i, parent);
            b->setType(0);
            b->setCaption(text);
            b->setValue(false);
            w = b;
            break;
        }
        case Kind::Splitter: {
            auto *s = new WatermarkEditorControls::DH(i, parent);
            // The value is the splitter's direction and also picks its minimum: 171 for direction
            // 0, 78 for the other.
            s->Direction = row.value;
            s->Minimum = row.value == 0 ? 171 : 78;
            s->Maximum = 0;
            s->Style = row.value == 0 ? 1 : 0;
            w = s;
            break;
        }
        case Kind::Thread: {
            // The name picks the kind: "OpenThread" makes the scan thread, any other thread row
            // the update thread.
            Thread *t = QLatin1String(row.name) == QLatin1String("OpenThread")
                            ? static_cast<Thread *>(m_openThread = new WatermarkEditorControls::OpenThread(this))
                            : static_cast<Thread *>(m_updateThread = new WatermarkEditorControls::UpdateThread(this));
            t->Priority = row.value;
            addControl(t, QString::fromLatin1(row.name));
            // Threads are no widgets: they are registered by name and skip geometry, flags, locks
            // and focus.
            continue;
        }
        case Kind::Canvas:
            m_cVas = new Canvas(parent);
            w = m_cVas;
            break;
        }
        addControl(w, QString::fromLatin1(row.name));
        // The tab panel was placed above in window coordinates; every other control is moved into
        // its parent's coordinates here.
        if (row.kind != Kind::TabPanel)
            w->setGeometry(row.left - origin.x(), row.top - origin.y(), row.width, row.height);
        // The Small, Disabled, Hidden and NoFocus flags apply to any kind of control after its own
        // setup.
        if (row.flags & Small)
            w->setFont(smallFont(w->font()));
        if (row.flags & Disabled)
            w->setEnabled(false);
        if (row.flags & Hidden)
            w->setVisible(false);
        if (row.flags & NoFocus)
            w->setFocusPolicy(Qt::NoFocus);
        if (row.helpTag)
            w->setToolTip(QString::fromUtf8(row.helpTag));
        // followParent moves only controls found in this table; a control with no locked edge is
        // stored too and keeps its place.
        m_locks.insert(w, row.locks);
        // The status strip is itself a parent, so its resizes are watched and its design size
        // recorded like the content's and the pages'.
        if (row.kind == Kind::StaticText && i == 17) {
            w->installEventFilter(this);
            m_placedFor.insert(w, w->size());
        }
        if (w->focusPolicy() != Qt::NoFocus)
            focus.append({w, int(row.parent), row.top, row.left, int(focus.size())});
    }

    // Keyboard focus: the set list, its tool strip, the form page by page (each
    // page from top to bottom and left to right), then the preview's buttons.
    std::stable_sort(focus.begin(), focus.end(), [this](const Focus &a, const Focus &b) {
        // Rank 0 is the set list, 1 its tool strip, 3 the strip's controls and 2 the rest. Within
        // a rank the parent code decides, then a 16-pixel band, then left: tops 40 and 50 both
        // give band 3 and order by left, while top 56 gives band 4 and follows.
        auto rank = [this](const Focus &f) {
            return f.widget == lBox(0) ? 0 : f.widget == m_listTools ? 1 : f.parent == WatermarkEditorLayout::Strip ? 3 : 2;
        };
        // Controls within about 16 pixels of height make one line.
        return std::make_tuple(rank(a), a.parent, (a.top + 8) / 16, a.left) < std::make_tuple(rank(b), b.parent, (b.top + 8) / 16, b.left);
    });
    // Chains the sorted controls pairwise so Tab leads from each to the next; the stable sort
    // keeps creation order among controls that tie.
    for (qsizetype k = 1; k < focus.size(); ++k)
        setTabOrder(focus[k - 1].widget, focus[k].widget);

    // Wiring comes last because it finds every control by name and index; run earlier, it would
    // find members still missing.
    wireEvents();
}

void WatermarkEditor::wireEvents()
{
    // Each array handler receives the member's index through the lambda's capture, so one method
    // serves every member; events that return a value are set as function hooks on the control,
    // the others are signal connections.
    connect(m_listTools, &pnlSegmentView::Action, this, &WatermarkEditor::listTools_Action);
    connect(m_tPanel, &TabPanel::Change, this, &WatermarkEditor::tPanel_Change);
    for (int k : {0, 1}) {
        WatermarkEditorControls::edtext *e = edtext(k);
        connect(e, &EditField::SelChange, this, [this, k] { edtext_SelChange(k); });
        connect(e, &EditField::LostFocus, this, [this, k] { edtext_LostFocus(k); });
        connect(e, &EditField::GotFocus, this, [this, k] { edtext_GotFocus(k); });
        connect(e, &EditField::TextChange, this, [this, k] { edtext_TextChange(k); });
        // The field uses the handler's return value as the result of its mouse-down.
        e->MouseDown = [this, k](int x, int y) { return edtext_MouseDown(k, x, y); };
        WatermarkEditorControls::cField *c = cField(k);
        connect(c, &QComboBox::currentIndexChanged, this, [this, k] { cField_Change(k); });
        connect(c, &ComboBox::LostFocus, this, [this, k] { cField_LostFocus(k); });
        connect(c, &QComboBox::editTextChanged, this, [this, k] { cField_TextChanged(k); });
    }
    // Only pop-up menus 0, 7 and 8 report changes here.
    for (int k : {0, 7, 8})
        connect(pmenu(k), &QComboBox::currentIndexChanged, this, [this, k] { pmenu_Change(k); });
    {
        WatermarkEditorControls::dfw *well = dfw(0);
        // The well asks these hooks whether a dropped item is accepted and whether its info can be
        // shown; the answers come from the handlers for member 0.
        well->Hooks.ValidateFolderitem = [this](const FolderItem &f) { return dfw_ValidateFolderitem(0, f); };
        well->Hooks.CanShowFileInfo = [this](const FolderItem &f) { return dfw_CanShowFileInfo(0, f); };
        connect(well, &DropFolderWell::SelectFiles, this, [this] { dfw_SelectFiles(0); });
        connect(well, &DropFolderWell::Changed, this, [this] { dfw_Changed(0); });
        connect(well, &DropFolderWell::ShowInOS, this, [this](const FolderItem &f) { dfw_ShowInOS(0, f); });
        connect(well, &DropFolderWell::ShowFileInfo, this, [this](const FolderItem &f) { dfw_ShowFileInfo(0, f); });
    }
    // Check boxes and radio buttons act on every change, by code as by the user.
    for (int k : {5, 7, 10})
        connect(cBox(k), &QCheckBox::toggled, this, [this, k] { cBox_Action(k); });
    // Both lists share one set of handlers, told apart by index 0 (the set list) or 1.
    for (int k : {0, 1}) {
        WatermarkEditorControls::lBox *l = lBox(k);
        l->CellTextPaint = [this, k](QPainter *g, int row, int column, int x, int y) {
            return lBox_CellTextPaint(k, g, row, column, x, y);
        };
        l->CellBackgroundPaint = [this, k](QPainter *g, int row, int column) { return lBox_CellBackgroundPaint(k, g, row, column); };
        l->CellClick = [this, k](int row, int column, int x, int y) { return lBox_CellClick(k, row, column, x, y); };
        l->KeyDown = [this, k](const QString &key) { return lBox_KeyDown(k, key); };
        l->ConstructContextualMenu = [this, k](QMenu *base, int x, int y) { return lBox_ConstructContextualMenu(k, base, x, y); };
        l->ContextualMenuAction = [this, k](QAction *item) { return lBox_ContextualMenuAction(k, item); };
        l->HeaderPressed = [this, k](int column) { return lBox_HeaderPressed(k, column); };
        connect(l, &Listbox::DoubleClick, this, [this, k] { lBox_DoubleClick(k); });
        connect(l, &Listbox::CellAction, this, [this, k](int row, int column) { lBox_CellAction(k, row, column); });
        connect(l, &Listbox::Change, this, [this, k] { lBox_Change(k); });
        connect(l, &Listbox::DropObject, this, [this, k](const QStringList &files, int action) { lBox_DropObject(k, files, action); });
    }
    connect(pButt(4), &QPushButton::clicked, this, [this] { pButt_Action(4); });
    for (int k : {0, 1, 2})
        connect(wmSelector(k), &QRadioButton::toggled, this, [this, k](bool on) {
            // toggled fires for the button turned off as well as the one turned on; acting only on
            // the one turned on gives a single call per change of selection.
            if (on)
                wmSelector_Action(k);
        });
    for (int k : {0, 1, 3})
        connect(slid(k), &pnlSlider::ValueChanged, this, [this, k] { slid_ValueChanged(k); });
    connect(cButtons(1), &pnlColorWell::Changed, this, [this] { cButtons_Changed(1); });
    connect(m_styleButtons, &pnlSegmentView::Action, this, &WatermarkEditor::styleButtons_Action);
    for (int k : {0, 1, 2}) {
        // Each preview button reports both a click and a choice from its menu.
        connect(nButt(k), &pnlButton::Action, this, [this, k] { nButt_Action(k); });
        connect(nButt(k), &pnlButton::MenuAction, this, [this, k](QAction *item) { nButt_MenuAction(k, item); });
    }
    for (int k : {0, 1})
        connect(DH(k), &pnlSplitter::Dragging, this, [this, k] { DH_Dragging(k); });
    // The threads' bodies are set here as functions, run on the threads when they start.
    m_openThread->Run = [this] { OpenThread_Run(); };
    m_updateThread->Run = [this] { UpdateThread_Run(); };
    connect(m_cVas, &Canvas::Paint, this, &WatermarkEditor::cVas_Paint);

    // The members' Open events, in creation order, once every member exists.
    listTools_Open();
    // These Open handlers may look up any member, which is why they wait until every control
    // exists and is wired.
    cField_Open(0);
    cField_Open(1);
    lBox_Open(1);
    styleButtons_Open();
    nButt_Open(2);
    nButt_Open(1);
    nButt_Open(0);
    lBox_Open(0);
    DH_Open(0);
    DH_Open(1);
    // The bounds depend on the splitters' Minimum and the content's size, so they are computed
    // after the splitters' Open handlers.
    boundSplitters();
}

// ---- finding members

QObject *WatermarkEditor::member(const QString &name, int index) const
{
    // A linear scan in creation order; the first control whose name matches, ignoring letter case,
    // and whose Index fits wins. An index of -1 matches only controls without an Index property,
    // so a control that has one is found only by its number.
    for (QObject *c : m_controls) {
        if (c->objectName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant i = c->property("Index");
        if ((index < 0 && !i.isValid()) || (i.isValid() && i.toInt() == index))
            return c;
    }
    return nullptr;
}

QWidget *WatermarkEditor::control(const QString &name, int index) const
{
    // Null for members that are no widgets, such as the threads, and for names not found.
    return qobject_cast<QWidget *>(member(name, index));
}

template <class T>
T *WatermarkEditor::arrayMember(const char *name, int index) const
{
    // Null when no member has the name and index, or when the one found is of another type.
    return dynamic_cast<T *>(member(QLatin1String(name), index));
}

// clang-format off
edtext *WatermarkEditor::edtext(int i) const { return arrayMember<WatermarkEditorControls::edtext>("edtext", i); }
sttext *WatermarkEditor::sttext(int i) const { return arrayMember<WatermarkEditorControls::sttext>("sttext", i); }
cField *WatermarkEditor::cField(int i) const { return arrayMember<WatermarkEditorControls::cField>("cField", i); }
pmenu *WatermarkEditor::pmenu(int i) const { return arrayMember<WatermarkEditorControls::pmenu>("pmenu", i); }
dfw *WatermarkEditor::dfw(int i) const { return arrayMember<WatermarkEditorControls::dfw>("dfw", i); }
cBox *WatermarkEditor::cBox(int i) const { return arrayMember<WatermarkEditorControls::cBox>("cBox", i); }
lBox *WatermarkEditor::lBox(int i) const { return arrayMember<WatermarkEditorControls::lBox>("lBox", i); }
pButt *WatermarkEditor::pButt(int i) const { return arrayMember<WatermarkEditorControls::pButt>("pButt", i); }
wmSelector *WatermarkEditor::wmSelector(int i) const { return arrayMember<WatermarkEditorControls::wmSelector>("wmSelector", i); }
slid *WatermarkEditor::slid(int i) const { return arrayMember<WatermarkEditorControls::slid>("slid", i); }
cButtons *WatermarkEditor::cButtons(int i) const { return arrayMember<WatermarkEditorControls::cButtons>("cButtons", i); }
nButt *WatermarkEditor::nButt(int i) const { return arrayMember<WatermarkEditorControls::nButt>("nButt", i); }
DH *WatermarkEditor::DH(int i) const { return arrayMember<WatermarkEditorControls::DH>("DH", i); }
// clang-format on

// ---- edge locks

bool WatermarkEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // Only parents recorded in m_placedFor react; for any other watched widget followParent
        // returns at once.
        followParent(static_cast<QWidget *>(watched));
        if (watched == m_content)
            boundSplitters();
    }
    // The result is the base class's, so this filter itself consumes nothing and the watched
    // widget still handles its resize.
    return DeckedOutWindow::eventFilter(watched, event);
}

void WatermarkEditor::boundSplitters()
{
    using namespace WatermarkEditorLayout;
    // The form never gets smaller than its design size, so none of its
    // controls is cut off: the splitters stop where it would.
    // A drag stops the bar's far edge at Maximum.
    if (WatermarkEditorControls::DH *split = DH(0))
        split->Maximum = splitterBound(0) + split->width();
    // The vertical splitter is bounded by the content's height as the horizontal one is by its
    // width.
    if (WatermarkEditorControls::DH *split = DH(1))
        split->Maximum = splitterBound(1) + split->height();
}

int WatermarkEditor::splitterBound(int index) const
{
    using namespace WatermarkEditorLayout;
    // Say kWidth is 900 and kSplitLeft 300: the form keeps 600 pixels right of the split, so
    // content 1000 wide bounds the splitter at max(171, 400) = 400, and a splitter 6 wide gets
    // Maximum 406. Content narrower than the design size gives the Minimum.
    return index == 0 ? std::max(DH(0)->Minimum, m_content->width() - (kWidth - kSplitLeft))
                      : std::max(DH(1)->Minimum, m_content->height() - (kHeight - kSplitTop));
}

void WatermarkEditor::followParent(QWidget *parent)
{
    using namespace WatermarkEditorLayout;
    // Only parents with a recorded size take part; any other widget, including a child that is no
    // parent, returns here.
    const auto placed = m_placedFor.find(parent);
    if (placed == m_placedFor.end())
        return;
    // Each child with locks follows the parent's change of size since the
    // children were last placed, so splitter moves stay. Hidden parents (the
    // pages not shown) get no resize events, so nested parents follow at once.
    const int dx = parent->width() - placed->width();
    const int dy = parent->height() - placed->height();
    *placed = parent->size();
    if (!dx && !dy)
        return;
    for (QObject *o : parent->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || !m_locks.contains(child))
            continue;
        const unsigned locks = m_locks.value(child);
        QRect g = child->geometry();
        // Locked left and right, the width grows by dx; right only, the control moves by dx; left
        // only or neither, it stays. With dx 100, a right-locked button at x 500 moves to 600, and
        // a control locked on both sides grows from 200 to 300 wide.
        if ((locks & L) && (locks & R))
            g.setWidth(g.width() + dx);
        else if (locks & R)
            g.translate(dx, 0);
        // Top and bottom act the same way with dy.
        if ((locks & T) && (locks & B))
            g.setHeight(g.height() + dy);
        else if (locks & B)
            g.translate(0, dy);
        child->setGeometry(g);
        followParent(child);
    }
}

// ---- menu items

QAction *WatermarkEditor::menuItem(const QString &name, int index)
{
    // Items come from the application's shared menu bar, by name and optional index.
    return MenuBar1::instance()->item(name, index);
}

// clang-format off
QAction *WatermarkEditor::EditMenu() { return menuItem(QStringLiteral("EditMenu")); }
QAction *WatermarkEditor::EditUndo() { return menuItem(QStringLiteral("EditUndo")); }
QAction *WatermarkEditor::EditSelectAll() { return menuItem(QStringLiteral("EditSelectAll")); }
QAction *WatermarkEditor::EditInsertSpecial() { return menuItem(QStringLiteral("EditInsertSpecial")); }
QAction *WatermarkEditor::FileClose() { return menuItem(QStringLiteral("FileClose")); }
QAction *WatermarkEditor::FileCreateNewWatermarkSet() { return menuItem(QStringLiteral("FileCreateNewWatermarkSet")); }
QAction *WatermarkEditor::FileUseWatermarkSet() { return menuItem(QStringLiteral("FileUseWatermarkSet")); }
QAction *WatermarkEditor::FileRenameWatermarkSet() { return menuItem(QStringLiteral("FileRenameWatermarkSet")); }
QAction *WatermarkEditor::FileDuplicate() { return menuItem(QStringLiteral("FileDuplicate")); }
QAction *WatermarkEditor::FileBundleSelectedWatermarkSet() { return menuItem(QStringLiteral("FileBundleSelectedWatermarkSet")); }
QAction *WatermarkEditor::FileBundleAllWatermarkSets() { return menuItem(QStringLiteral("FileBundleAllWatermarkSets")); }
QAction *WatermarkEditor::FileDeleteWatermarkSet() { return menuItem(QStringLiteral("FileDeleteWatermarkSet")); }
// clang-format on

QMenu *WatermarkEditor::menuOf(QAction *item, QWidget *parent)
{
    // The parent owns the menu in Qt's sense and deletes it with itself unless the caller deletes
    // it first; a null item gives an empty menu.
    auto *menu = new QMenu(parent);
    if (!item)
        return menu;
    // The children are added as the same action objects, so their enabled and checked states and
    // their triggers are the menu bar's.
    for (QAction *child : MenuBar1::instance()->items(item))
        menu->addAction(child);
    return menu;
}
