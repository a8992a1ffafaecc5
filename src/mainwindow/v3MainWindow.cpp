// Construction of the main window from its control table, finding its
// members, the accessor, and the window's own small duties.
#include "mainwindow/v3MainWindow.h"

#include "controls/ChoiceList.h"
#include "core/ErrorReporter.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "controls/MenuBar1.h"
#include "core/Localized.h"
#include "engine/windows/UnprocessedFiles.h"
#include "mainwindow/MainWindowLayout.h"
#include "platform/GuiDispatcher.h"

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace v3MainWindowControls;
using MainWindowLayout::ControlRow;
using MainWindowLayout::Kind;

namespace {

// The one window the accessor hands out. A QPointer goes null when the window is deleted, whether
// by reset() or otherwise, so the next accessor call builds a fresh window instead of returning a
// dangling pointer.
QPointer<class v3MainWindow> g_window;

// The IPTC datasets the user can fill, in list order.
struct IptcRow {
    const char *id;
    const char *name;
};
// Row r of the IPTC list is kIptcRows[r]: its id goes into hidden column 0, its name into
// read-only column 1, and column 2 gets an empty value cell.
constexpr IptcRow kIptcRows[] = {
    {"5", "Object Name (Title):"}, {"10", "Urgency:"}, {"15", "Category:"}, {"20", "Supplemental Categories:"},
    {"25", "Keywords:"}, {"40", "Special Instructions:"}, {"55", "Date Created:"}, {"80", "By-line (Author):"},
    {"85", "By-line (Author Position):"}, {"90", "City:"}, {"95", "Province/State:"}, {"101", "Country:"},
    {"103", "Transmission Reference:"}, {"105", "Headling:"}, {"110", "Credit:"}, {"115", "Source:"},
    {"116", "Copyright Notice:"}, {"120", "Caption/Abstract:"}, {"122", "Writer/Editor:"},
};

// The toolbar's buttons: caption and the panel they open; position 1 is a separator.
struct ToolbarButton {
    const char *caption;
    const char *name;
    QStyle::StandardPixmap icon;
};
// Order matters because toolbarItem() counts positions in this order, the null entry included.
// Each name is the panel's page as text and becomes the action's objectName.
constexpr ToolbarButton kToolbar[] = {
    {"Main", "0", QStyle::SP_ComputerIcon},
    {nullptr, nullptr, QStyle::SP_CustomBase},
    {"Filter", "5", QStyle::SP_FileDialogContentsView},
    {"Saving", "4", QStyle::SP_DialogSaveButton},
    {"Resizing", "2", QStyle::SP_TitleBarMaxButton},
    {"Thumbnails", "1", QStyle::SP_FileDialogListView},
    {"Advanced", "3", QStyle::SP_FileDialogDetailedView},
    {"IPTC", "6", QStyle::SP_FileDialogInfoView},
};

// Only "kEdit" is told apart; any other name gives the Start Processing caption.
QString captionConstant(const char *name)
{
    return QLatin1String(name) == QLatin1String("kEdit") ? v3MainWindow::kEdit() : v3MainWindow::kStartProcessing();
}

// A 13-point font becomes 11 points, and a 12-point one about 10.15.
QFont smallFont(QFont font)
{
    // The small system font stands to the system font as 11 to 13 points.
    font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    return font;
}

} // namespace

// ---- members of the control classes

void ModeTimer::Mode(int mode)
{
    // Mode 1 runs the timer once, mode 2 repeats it, and any other value, such as 0, leaves it
    // stopped. Because the timer is stopped first, a new mode always restarts the period from now.
    m_mode = mode;
    stop();
    if (mode == 1 || mode == 2) {
        setSingleShot(mode == 1);
        start();
    }
}

// Run is the body the thread executes, and it calls back into the window, which is also the thread
// object's parent.
FileSizeThread::FileSizeThread(class v3MainWindow *window)
    : QThread(window), Run([window] { window->FileSizeThread_Run(); }), m_window(window)
{
}

void FileSizeThread::run()
{
    // Runs on the new thread, with ErrorReporter's guard around the window's work.
    ErrorReporter::RunGuarded(Run);
}

// ---- the window

v3MainWindow::ApplicationHooks &v3MainWindow::hooks()
{
    // A function-local static: one shared instance, built on first use.
    static ApplicationHooks h;
    return h;
}

v3MainWindow::v3MainWindow()
{
    setObjectName(QStringLiteral("v3MainWindow"));
    // The window record.
    setWindowTitle(GlobalApplicationSpecificProperties::ApplicationName());
    setMinimumSize(64, 64);
    // No maximize button, since the content area below has a fixed size.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    CreateControls();
    AddMenuHandlers();
}

void v3MainWindow::AddMenuHandlers()
{
    MenuBar1 *bar = MenuBar1::instance();
    // FileProcess is kept as a pointer and may be null, which dwEnableMenuItems checks. viewOption
    // looks its item up again by position on each call.
    FileProcess = bar->item(QStringLiteral("FileProcess"));
    viewOption = [bar](int position) { return bar->item(QStringLiteral("viewOption"), position); };
    bar->bind(this, QStringLiteral("FileProcess"), [this](int) { return _FileProcess_Action(); });
    bar->bind(this, QStringLiteral("viewOption"), [this](int index) { return _viewOption_Action(index); });
    bar->bind(this, QStringLiteral("ViewCommonTasks"), [this](int) { return _ViewCommonTasks_Action(); });
    addMenusHandlers();
}

void v3MainWindow::dwEnableMenuItems()
{
    // Start Processing follows the Start button.
    if (FileProcess)
        FileProcess->setEnabled(pButt(3)->isEnabled());
    enableMenusItems();
}

v3MainWindow::~v3MainWindow()
{
    unhookOptionControls();
    // The engine's and the preview's threads end before the controls they report to go.
    engine->Kill();
    // The size preview may be asking the window thread a question (a failed save).
    GuiDispatcher::waitUntil([this] { return !m_fileSizeThread->isRunning(); });
    // Once isRunning is false, wait() only joins the finished thread. Waiting through the
    // dispatcher first lets the window thread keep answering the thread's questions in the
    // meantime.
    m_fileSizeThread->wait();
    // Detaches the sink so the engine no longer reports unprocessed files to the window being
    // destroyed.
    engine->setUnprocessedFilesSink(nullptr);
}

// Each caption is looked up under its own key and falls back to the English text.
QString v3MainWindow::kStartProcessing() { return Localized("v3MainWindow.kStartProcessing", QStringLiteral("Start Processing")); }
QString v3MainWindow::kStopProcessing() { return Localized("v3MainWindow.kStopProcessing", QStringLiteral("Stop Processing")); }
QString v3MainWindow::kPreparing() { return Localized("v3MainWindow.kPreparing", QStringLiteral("Preparing to process...")); }
QString v3MainWindow::kFilteringFiles() { return Localized("v3MainWindow.kFilteringFiles", QStringLiteral("Filtering Files...")); }
QString v3MainWindow::kEdit() { return Localized("v3MainWindow.kEdit", QStringLiteral("Edit")); }

void v3MainWindow::addControl(QObject *control, const QString &name)
{
    // m_controls is the registry that control() searches in the order items were added, so among
    // controls with the same name and index, the first one added wins.
    control->setObjectName(name);
    m_controls.append(control);
}

void v3MainWindow::CreateControls()
{
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("content"));
    setCentralWidget(central);
    // A fixed 500 by 555 content area: every row's position is absolute within it.
    central->setFixedSize(500, 555);

    // pages stays null until the PagePanel row, so any earlier row that names a page is placed on
    // the content area. page[n] is the widget for page value n.
    QStackedWidget *pages = nullptr;
    QList<QWidget *> page;
    struct Focus {
        QWidget *widget;
        int page, tab, order;
    };
    QList<Focus> focus;

    for (const ControlRow &row : MainWindowLayout::rows()) {
        QWidget *parent = row.page >= 0 && pages ? page[row.page] : central;
        QPoint origin;
        // An InGroup control is parented to gBox(0), which an earlier row must already have
        // created. Its window position is shifted by the group's: a group at (20, 100) and a row
        // at (30, 130) place the control at (10, 30).
        if (row.flags & MainWindowLayout::InGroup) {
            parent = gBox(0);
            origin = parent->pos();
        }
        const int i = row.index;
        QWidget *w = nullptr;
        switch (row.kind) {
        case Kind::PagePanel:
            pages = new QStackedWidget(central);
            // Seven pages, values 0 to 6; page[p] and the stack's index p are the same widget.
            for (int p = 0; p < 7; ++p) {
                page.append(new QWidget);
                pages->addWidget(page.last());
            }
            w = pages;
            break;
        case Kind::EditField: {
            auto *e = new v3MainWindowControls::edtext(i, parent);
            e->setText(QString::fromUtf8(row.text));
            // Digits3 limits the box to three characters and up to three digits. Digits5 allows up
            // to five digits, with no length cap beyond the pattern.
            if (row.flags & (MainWindowLayout::Digits5 | MainWindowLayout::Digits3)) {
                const bool three = row.flags & MainWindowLayout::Digits3;
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(three ? QStringLiteral("\\d{0,3}") : QStringLiteral("\\d{0,5}")), e));
                if (three)
                    e->setMaxLength(3);
            }
            w = e;
            break;
        }
        case Kind::StaticText: {
            auto *t = new v3MainWindowControls::sttext(i, parent);
            t->setText(QString::fromUtf8(row.text));
            t->setWordWrap(row.flags & MainWindowLayout::Multiline);
            const Qt::Alignment h = row.flags & MainWindowLayout::AlignRight    ? Qt::AlignRight
                                    : row.flags & MainWindowLayout::AlignCenter ? Qt::AlignHCenter
                                                                                : Qt::AlignLeft;
            t->setAlignment(h | (row.flags & MainWindowLayout::Multiline ? Qt::AlignTop : Qt::AlignVCenter));
            w = t;
            break;
        }
        case Kind::CheckBox: {
            const QString name = QString::fromLatin1(row.name);
            // The class is chosen by the exact table name, and any other check box name becomes a
            // cBox.
            QCheckBox *c = name == QLatin1String("FiltercBox")  ? static_cast<QCheckBox *>(new v3MainWindowControls::FiltercBox(i, parent))
                           : name == QLatin1String("maincBox") ? static_cast<QCheckBox *>(new v3MainWindowControls::maincBox(i, parent))
                                                                : new v3MainWindowControls::cBox(i, parent);
            c->setText(QString::fromUtf8(row.text));
            w = c;
            break;
        }
        case Kind::PopupMenu:
        case Kind::ComboBox: {
            // Names are compared in lower case because the table writes some of them in another
            // letter case.
            const QString name = QString::fromLatin1(row.name).toLower();
            QComboBox *c = name == QLatin1String("filterpmenu")    ? static_cast<QComboBox *>(new v3MainWindowControls::filterpMenu(i, parent))
                           : name == QLatin1String("filterctext") ? static_cast<QComboBox *>(new v3MainWindowControls::filtercText(i, parent))
                           : name == QLatin1String("cfield")      ? static_cast<QComboBox *>(new v3MainWindowControls::cField(i, parent))
                                                                  : new v3MainWindowControls::pMenu(i, parent);
            c->setEditable(row.kind == Kind::ComboBox);
            // row.text holds the choices separated by "\r".
            if (row.text)
                fillChoices(c, QString::fromUtf8(row.text));
            // Editable combo boxes get no completer, so typing is not completed from the choices.
            if (row.kind == Kind::ComboBox)
                c->setCompleter(nullptr);
            // For a combo box, a negative value means no row selected and an empty edit text; a
            // pop-up menu uses the value as its row.
            c->setCurrentIndex(row.kind == Kind::ComboBox && row.value < 0 ? -1 : row.value);
            if (row.kind == Kind::ComboBox && row.value < 0)
                c->setEditText(QString());
            w = c;
            break;
        }
        case Kind::PushButton: {
            const QString name = QString::fromLatin1(row.name).toLower();
            // Any other push button name gets a plain QPushButton.
            QPushButton *b = name == QLatin1String("pbutt")       ? static_cast<QPushButton *>(new v3MainWindowControls::pButt(i, parent))
                             : name == QLatin1String("mainpbutt") ? static_cast<QPushButton *>(new v3MainWindowControls::mainpButt(i, parent))
                                                                  : new QPushButton(parent);
            // With Caption set, row.text names the window constant (see captionConstant) instead
            // of being shown itself.
            b->setText(row.flags & MainWindowLayout::Caption ? captionConstant(row.text) : QString::fromUtf8(row.text));
            w = b;
            break;
        }
        case Kind::Separator: {
            // A separator with an index is a Sep member, while a single one such as FilterSep is a
            // plain frame. Its visibility comes from the Shown flag alone.
            QFrame *f = i >= 0 ? new v3MainWindowControls::Sep(i, parent) : new QFrame(parent);
            f->setFrameShape(QFrame::HLine);
            f->setFrameShadow(QFrame::Sunken);
            f->setVisible(row.flags & MainWindowLayout::Shown);
            w = f;
            break;
        }
        case Kind::GroupBox: {
            auto *g = new v3MainWindowControls::gBox(i, parent);
            g->setTitle(QString::fromUtf8(row.text));
            w = g;
            break;
        }
        case Kind::Listbox: {
            auto *l = new v3MainWindowControls::lBox(i, parent);
            l->setColumnCount(3);
            l->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Value")});
            // One row per IPTC dataset in kIptcRows.
            l->setRowCount(int(std::size(kIptcRows)));
            for (int r = 0; r < l->rowCount(); ++r) {
                l->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(kIptcRows[r].id)));
                auto *name = new QTableWidgetItem(QString::fromLatin1(kIptcRows[r].name));
                name->setFlags(name->flags() & ~Qt::ItemIsEditable);
                l->setItem(r, 1, name);
                l->setItem(r, 2, new QTableWidgetItem);
            }
            l->setColumnHidden(0, true);
            l->verticalHeader()->hide();
            l->verticalHeader()->setMinimumSectionSize(16);
            l->verticalHeader()->setDefaultSectionSize(16);
            l->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            l->setShowGrid(false);
            l->setSelectionMode(QAbstractItemView::SingleSelection);
            l->setSelectionBehavior(QAbstractItemView::SelectRows);
            // NoEditTriggers means clicks and keys never open an editor in the view by themselves.
            l->setEditTriggers(QAbstractItemView::NoEditTriggers);
            l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The name column takes 40% of the inner width: a 302-pixel list gives 300 * 40 / 100
            // = 120, and the value column stretches over the rest.
            l->setColumnWidth(1, (row.width - 2) * 40 / 100);
            l->horizontalHeader()->setStretchLastSection(true);
            l->horizontalHeader()->setSectionsClickable(false);
            w = l;
            break;
        }
        case Kind::ProgressBar: {
            auto *b = new QProgressBar(parent);
            // row.value is the bar's maximum.
            b->setRange(0, row.value);
            b->setValue(0);
            b->setTextVisible(false);
            w = b;
            break;
        }
        case Kind::DisclosureTriangle: {
            auto *t = new QToolButton(parent);
            t->setCheckable(true);
            // A nonzero value starts the fold open with a down arrow, and zero starts it closed
            // with a right arrow.
            t->setChecked(row.value != 0);
            t->setArrowType(row.value ? Qt::DownArrow : Qt::RightArrow);
            t->setAutoRaise(true);
            w = t;
            break;
        }
        case Kind::Canvas: {
            auto *c = new QLabel(parent);
            // The canvas shows the style's warning icon at the row's size.
            c->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(row.width, row.height));
            w = c;
            break;
        }
        case Kind::DropFolderWell: {
            auto *d = new v3MainWindowControls::dfw(i, parent);
            d->AcceptFiles = row.flags & MainWindowLayout::AcceptFiles;
            // Every well takes folders. Whether it also takes files, allows several items per drop
            // and includes item info comes from the row.
            d->AcceptFolders = true;
            d->allowmultipleitems = row.flags & MainWindowLayout::Multiple;
            d->includeiteminfo = row.value;
            d->setAutoFillBackground(row.flags & MainWindowLayout::Erase);
            w = d;
            break;
        }
        case Kind::Slider: {
            auto *s = new v3MainWindowControls::slid(i, parent);
            // A range of 0 to 100 with 11 ticks puts one tick every 10.
            s->Minimum = 0;
            s->Maximum = 100;
            s->NumTickMarks = 11;
            s->LiveScroll = true;
            w = s;
            break;
        }
        case Kind::PictureWell:
            w = new v3MainWindowControls::iWell(i, parent);
            break;
        }
        // Registered under the table name so the accessors below can find it by name and Index.
        addControl(w, QString::fromLatin1(row.name));
        // Row positions are window coordinates; subtracting origin converts them for InGroup
        // controls and changes nothing for the rest.
        w->setGeometry(row.left - origin.x(), row.top - origin.y(), row.width, row.height);
        if (row.flags & MainWindowLayout::Small)
            w->setFont(smallFont(w->font()));
        if (row.flags & MainWindowLayout::Disabled)
            w->setEnabled(false);
        if (row.flags & MainWindowLayout::Hidden)
            w->setVisible(false);
        if (row.helpTag)
            w->setToolTip(QString::fromUtf8(row.helpTag));
        // Focus keys: a panel control sorts at tabIndex * 10 and an InGroup control at 781 +
        // tabIndex. An InGroup control with tabIndex 2 therefore sorts at 783, between panel tab
        // indexes 78 (780) and 79 (790).
        if (w->focusPolicy() != Qt::NoFocus)
            focus.append({w, row.page, row.flags & MainWindowLayout::InGroup ? 78 * 10 + row.tabIndex + 1 : row.tabIndex * 10,
                          int(focus.size())});
    }

    // Keyboard focus follows each panel's tab indexes; equal indexes keep the creation order.
    std::stable_sort(focus.begin(), focus.end(),
                     [](const Focus &a, const Focus &b) { return std::tie(a.page, a.tab) < std::tie(b.page, b.tab); });
    // Chains consecutive widgets of the same page value; a change of page value starts a new
    // chain, so no link is made across pages here.
    for (qsizetype k = 1; k < focus.size(); ++k)
        if (focus[k].page == focus[k - 1].page)
            setTabOrder(focus[k - 1].widget, focus[k].widget);

    // The non-visual members, in their order.
    m_timer1 = new v3MainWindowControls::Timer1(this);
    // Non-visual members are registered too, but control() returns only widgets.
    addControl(m_timer1, QStringLiteral("Timer1"));
    m_timer1->Period(1000);
    m_timer1->Mode(2);
    m_fileSizeThread = new v3MainWindowControls::FileSizeThread(this);
    addControl(m_fileSizeThread, QStringLiteral("FileSizeThread"));
    engine = new v3MainWindowControls::engine(this);
    addControl(engine, QStringLiteral("engine"));
    engine->Priority = 7;
    engine->ParentWindow = this;
    // The design leaves every switch of the engine off; the application's
    // start-up defaults and the preferences follow.
    for (bool *flag : {&engine->ResizeUse, &engine->ThumbnailUse, &engine->AutoProcess, &engine->CreateMacOSIcon,
                       &engine->disableAutoCheck, &engine->disableIPTCcoping, &engine->FilterGIFs, &engine->FilterJPEGs,
                       &engine->FilterNameContains, &engine->FilterPICTs, &engine->FilterPNGs, &engine->FilterPSDs,
                       &engine->FilterSizeLargerThan, &engine->FilterSizeSmallerThan, &engine->FilterTIFFs,
                       &engine->FilterUse, &engine->ReSampleUse, &engine->thumbnailOwnOutputFolderUse,
                       &engine->WatchInputFolder, &engine->WatermarkUse, &engine->IPTCEmbed, &engine->FilterKeyWordUse,
                       &engine->FilterCommentUse, &engine->SimplyConvert, &engine->FileNamesNumerateUse,
                       &engine->InstalledSampleSet, &engine->ControlsHidden, &engine->seenWarningDialog})
        *flag = false;
    engine->UserHasCancelled = false;
    engine->Processing = false;
    m_unprocessedSink = new UnprocessedFilesWindowSink(this);
    // The engine reports unprocessed files through this sink until the destructor detaches it.
    engine->setUnprocessedFilesSink(m_unprocessedSink);
    m_iPhoto = new v3MainWindowControls::iPhoto(this);
    addControl(m_iPhoto, QStringLiteral("iPhoto"));
    m_controlUpdate = new v3MainWindowControls::controlUpdate(this);
    addControl(m_controlUpdate, QStringLiteral("controlUpdate"));
    m_controlUpdate->Period(1);
    // With period 1 and mode 0, the timer stays idle until event() arms it with mode 1.
    m_controlUpdate->Mode(0);
    m_toolBar = addToolBar(QStringLiteral("Panels"));
    addControl(m_toolBar, QStringLiteral("myToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Hiding the toggle action and the window's context menu leaves no menu entry for hiding the
    // toolbar.
    m_toolBar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    // Events of the members reach the window's handlers.
    for (int k : {0, 1, 2}) {
        v3MainWindowControls::dfw *well = dfw(k);
        well->Hooks.ValidateFolderitem = [this, k](const FolderItem &f) { return dfw_ValidateFolderitem(k, f); };
        well->Hooks.CanShowFileInfo = [this, k](const FolderItem &f) { return dfw_CanShowFileInfo(k, f); };
        well->Hooks.OverrideIcon = [this, k](const FolderItem &f) { return dfw_OverrideIcon(k, f); };
        connect(well, &DropFolderWell::Changed, this, [this, k] { dfw_Changed(k); });
        connect(well, &DropFolderWell::SelectFiles, this, [this, k] { dfw_SelectFiles(k); });
        connect(well, &DropFolderWell::ShowInOS, this, [this, k](const FolderItem &f) { dfw_ShowInOS(k, f); });
        connect(well, &DropFolderWell::ShowFileInfo, this, [this, k](const FolderItem &f) { dfw_ShowFileInfo(k, f); });
    }
    connect(pButt(3), &QPushButton::clicked, this, [this] { pButt_Action(3); });
    // Only main buttons 0, 1 and 3 get a click handler here.
    for (int k : {0, 1, 3})
        connect(mainpButt(k), &QPushButton::clicked, this, [this, k] { mainpButt_Action(k); });
    connect(dt(), &QToolButton::toggled, this, [this] { dt_Action(); });
    connect(m_toolBar, &QToolBar::actionTriggered, this, &v3MainWindow::myToolBar_Action);
    connect(m_timer1, &QTimer::timeout, this, &v3MainWindow::Timer1_Action);
    connect(m_controlUpdate, &QTimer::timeout, this, [this] {
        // After a single-shot timeout the stored mode goes back to 0, so Mode() reads as idle
        // until the next activation arms it again.
        if (m_controlUpdate->Mode() == 1)
            m_controlUpdate->Mode(0);
        controlUpdate_Action();
    });
    hookOptionControls();
    hookEngine();
}

QWidget *v3MainWindow::control(const QString &name, int index) const
{
    for (QObject *c : m_controls) {
        // Names match without regard to letter case, and objects that are not widgets, such as the
        // timers, are skipped.
        if (c->objectName().compare(name, Qt::CaseInsensitive) != 0 || !c->isWidgetType())
            continue;
        const QVariant own = c->property("Index");
        // A control without an Index property counts as -1, the index used for a single control.
        const int memberIndex = own.isValid() ? own.toInt() : -1;
        if (memberIndex == index)
            return static_cast<QWidget *>(c);
    }
    return nullptr;
}

template <class T>
T *v3MainWindow::member(const char *name, int index) const
{
    // Null when no control matches or the match is of another type.
    return dynamic_cast<T *>(control(QString::fromLatin1(name), index));
}

v3MainWindowControls::edtext *v3MainWindow::edtext(int i) const { return member<v3MainWindowControls::edtext>("edtext", i); }
v3MainWindowControls::sttext *v3MainWindow::sttext(int i) const { return member<v3MainWindowControls::sttext>("sttext", i); }
v3MainWindowControls::cBox *v3MainWindow::cBox(int i) const { return member<v3MainWindowControls::cBox>("cBox", i); }
v3MainWindowControls::dfw *v3MainWindow::dfw(int i) const { return member<v3MainWindowControls::dfw>("dfw", i); }
v3MainWindowControls::pMenu *v3MainWindow::pMenu(int i) const { return member<v3MainWindowControls::pMenu>("pMenu", i); }
v3MainWindowControls::Sep *v3MainWindow::Sep(int i) const { return member<v3MainWindowControls::Sep>("Sep", i); }
v3MainWindowControls::FiltercBox *v3MainWindow::FiltercBox(int i) const { return member<v3MainWindowControls::FiltercBox>("FiltercBox", i); }
v3MainWindowControls::filterpMenu *v3MainWindow::filterpMenu(int i) const { return member<v3MainWindowControls::filterpMenu>("filterpMenu", i); }
v3MainWindowControls::pButt *v3MainWindow::pButt(int i) const { return member<v3MainWindowControls::pButt>("pButt", i); }
v3MainWindowControls::lBox *v3MainWindow::lBox(int i) const { return member<v3MainWindowControls::lBox>("lBox", i); }
v3MainWindowControls::gBox *v3MainWindow::gBox(int i) const { return member<v3MainWindowControls::gBox>("gBox", i); }
v3MainWindowControls::maincBox *v3MainWindow::maincBox(int i) const { return member<v3MainWindowControls::maincBox>("maincBox", i); }
v3MainWindowControls::mainpButt *v3MainWindow::mainpButt(int i) const { return member<v3MainWindowControls::mainpButt>("mainpButt", i); }
v3MainWindowControls::slid *v3MainWindow::slid(int i) const { return member<v3MainWindowControls::slid>("slid", i); }
v3MainWindowControls::iWell *v3MainWindow::iWell(int i) const { return member<v3MainWindowControls::iWell>("iWell", i); }
v3MainWindowControls::filtercText *v3MainWindow::filtercText(int i) const { return member<v3MainWindowControls::filtercText>("filtercText", i); }
v3MainWindowControls::cField *v3MainWindow::cField(int i) const { return member<v3MainWindowControls::cField>("cField", i); }
QStackedWidget *v3MainWindow::PagePanel1() const { return member<QStackedWidget>("PagePanel1", -1); }
QFrame *v3MainWindow::FilterSep() const { return member<QFrame>("FilterSep", -1); }
QProgressBar *v3MainWindow::pBar() const { return member<QProgressBar>("pBar", -1); }
QToolButton *v3MainWindow::dt() const { return member<QToolButton>("dt", -1); }
QPushButton *v3MainWindow::reimport() const { return member<QPushButton>("reimport", -1); }
QWidget *v3MainWindow::Canvas1() const { return control(QStringLiteral("Canvas1")); }

QAction *v3MainWindow::toolbarItem(int position) const
{
    const QList<QAction *> items = m_toolBar->actions();
    // Positions count the separator at 1, so the Filter button is at 2; a position outside the
    // list gives null.
    return position >= 0 && position < items.size() ? items[position] : nullptr;
}

void v3MainWindow::buildToolbar()
{
    // Entries with a null caption become disabled separators; every other entry becomes a
    // checkable action with its icon, caption and page name.
    for (const ToolbarButton &b : kToolbar) {
        if (!b.caption) {
            QAction *sep = m_toolBar->addSeparator();
            sep->setEnabled(false);
            continue;
        }
        QAction *a = m_toolBar->addAction(style()->standardIcon(b.icon), QString::fromLatin1(b.caption));
        a->setObjectName(QString::fromLatin1(b.name));
        a->setCheckable(true);
    }
}

bool v3MainWindow::event(QEvent *event)
{
    // Activation and deactivation each bring one redraw of every control, just after the event.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        m_controlUpdate->Mode(1);
    // The base class still handles every event; the mode change only schedules the redraw.
    return DeckedOutWindow::event(event);
}

void v3MainWindow::controlUpdate_Action()
{
    // Asks every widget registered in m_controls to repaint; update() only schedules the repaint.
    for (QObject *c : m_controls)
        if (c->isWidgetType())
            static_cast<QWidget *>(c)->update();
}

// ---- the accessor

class v3MainWindow *v3MainWindow()
{
    // Created on the first call, and again after the previous window has been deleted.
    if (!g_window)
        g_window = new class v3MainWindow;
    return g_window;
}

class v3MainWindow *MainWindowAccess::ifExists()
{
    // Never creates a window, so this is null when none exists.
    return g_window;
}

void MainWindowAccess::reset()
{
    // Afterwards the QPointer reads null; when no window exists the delete does nothing.
    delete g_window.data();
}
