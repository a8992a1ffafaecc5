// The editor's frame: opening, the close questions, closing, the stored
// geometry, resizing, the splitters, and the menu handlers and enabling.
#include "editor/WatermarkEditor.h"

#include "controls/MenuBar1.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/PartsOfQRX.h"
#include "core/konstants.h"
#include "editor/SetListModel.h"
#include "editor/WatermarkEditorLayout.h"
#include "engine/WatermarkingClass.h"
#include "mainwindow/v3MainWindow.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QLayout>
#include <QMenuBar>
#include <QResizeEvent>

namespace {

// The effect icons, in effect order.
constexpr const char *kEffectIcons[] = {
    "effectsnone.png",   "effectsengrave.png", "effectsshadow.png", "effectsoutline.png", "effectsinverse.png",
    "effectsemboss.png", "effectsbrass.png",   "effectssilver.png", "effectsgold.png",    "effectsBURN.png",
};

// The menu handlers the editor binds, by item name.
struct MenuHandler {
    const char *item;
    bool (WatermarkEditor::*handler)();
};
constexpr MenuHandler kMenuHandlers[] = {
    {"editselectAll", &WatermarkEditor::_editselectAll_Action},
    {"FileClose", &WatermarkEditor::_FileClose_Action},
    {"EditInsertSpecial", &WatermarkEditor::_EditInsertSpecial_Action},
    {"WindowMinimize", &WatermarkEditor::_WindowMinimize_Action},
    {"WindowZoom", &WatermarkEditor::_WindowZoom_Action},
    {"FileCreateNewWatermarkSet", &WatermarkEditor::_FileCreateNewWatermarkSet_Action},
    {"FileUseWatermarkSet", &WatermarkEditor::_FileUseWatermarkSet_Action},
    {"FileRenameWatermarkSet", &WatermarkEditor::_FileRenameWatermarkSet_Action},
    {"FileDeleteWatermarkSet", &WatermarkEditor::_FileDeleteWatermarkSet_Action},
    {"FileBundleSelectedWatermarkSet", &WatermarkEditor::_FileBundleSelectedWatermarkSet_Action},
    {"FileBundleAllWatermarkSets", &WatermarkEditor::_FileBundleAllWatermarkSets_Action},
    {"FileDuplicate", &WatermarkEditor::_FileDuplicate_Action},
};

QString resourcesFolder(const WatermarkingClass *engine)
{
    if (engine && engine->Hooks.resourcesFolder)
        return engine->Hooks.resourcesFolder();
    return PartsOfQRX::ResourcesFolder().absolutePath();
}

// A file of a folder, whatever the case of its name; the exact name when none matches.
QString fileIn(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

} // namespace

// Binds every row of kMenuHandlers on the shared menu bar. The lambda captures the member pointer
// by value, ignores the int the bar passes, and hands the handler's bool back to the bar. A new
// menu command needs both a row in kMenuHandlers and the member function.
void WatermarkEditor::AddMenuHandlers()
{
    MenuBar1 *bar = MenuBar1::instance();
    for (const MenuHandler &h : kMenuHandlers) {
        const auto handler = h.handler;
        bar->bind(this, QLatin1String(h.item), [this, handler](int) { return (this->*handler)(); });
    }
}

// ---- opening

void WatermarkEditor::Event_dwOpen()
{
    // While updating() is on, Event_Resizing and Event_Resized return at once, so the setup below
    // is not disturbed by its own resize events.
    updating(true);
    myFontBox = std::make_shared<fontBox>(edtext(0)->document());
    // The form stays disabled until lBox_Change sees a current row in the set list.
    tPanel()->setEnabled(false);
    CurrentViewScale = 1.0;

    const QString resources = resourcesFolder(engine());
    // A missing preview.jpg gives a null image rather than an error.
    DefaultPreview = Picture(QImage(fileIn(resources, QStringLiteral("preview.jpg"))));
    // A missing icon still takes its place, so entry i stays effect i + 1.
    EffectPreviews.clear();
    for (const char *icon : kEffectIcons)
        EffectPreviews.append(Picture(QImage(fileIn(resources, QLatin1String(icon)))));

    // Fields 0 and 1 each complete inline, ignoring case, from their own model. Each completer is
    // parented to its field, which owns it.
    for (int k : {0, 1}) {
        auto *completer = new QCompleter(cField(k)->model(), cField(k));
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        cField(k)->setCompleter(completer);
    }

    WatermarkingClass *e = engine();
    // The chosen set's name is kept so selectedSetID can find that set's row when the listing is
    // built.
    if (e->IsASetChosen()) {
        SelectedWatermarkSetname = e->CurrentWatermark->Name;
        DisplayWatermark(SetListModel::rowKey(e->myWatermarkSets, e->CurrentWatermark));
    }
    // DisplaySetListing ends in lBox_Change, which may enable the form if a row is selected.
    DisplaySetListing();
    // Switched on again so that the resize events from restoring the geometry and from show() are
    // ignored until setup ends.
    updating(true);

    restoreGeometryText(e->WatermarkEditorDimensions);
    if (hooks().setEditorOpen)
        hooks().setEditorOpen(true);
    // Pending non-user events are handled before the window appears. User input is left queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    show();
    // Called directly because the resize handlers were skipped while updating.
    locatecontrols();
    // The scan counts from its start, so a close asked for before the thread
    // has run is refused like one while it runs.
    PreviewUpdate = true;
    // The scan works on its own copy: the main window may replace the engine's list meanwhile.
    m_scanInputs = engine()->inputFolderItem ? *engine()->inputFolderItem : QStringList();
    // OpenThread_Run scans m_scanInputs and posts its results to the window. Its last posted step
    // clears PreviewUpdate and renders the preview.
    OpenThread()->start();
    updating(false);
}

void WatermarkEditor::engine_WatermarkSetsChanged()
{
    // While a drop import or a delete holds the listing, this call does nothing; those commands
    // rebuild the list themselves afterwards.
    DisplaySetListing();
}

// ---- geometry

namespace {

// Only a menu bar drawn inside the window counts. A native menu bar adds 0 px, so the stored
// content height maps to the same frame on every platform.
int chromeHeight(const QMainWindow *window)
{
    const QMenuBar *bar = window->menuBar();
    return bar && !bar->isNativeMenuBar() ? bar->sizeHint().height() : 0;
}

} // namespace

// Gives "x:y:contentWidth:contentHeight:split0:split1", e.g. "100:80:900:600:220:300". The sizes
// are the content's, not the frame's, and restoreGeometryText adds the menu bar back.
QString WatermarkEditor::geometryText() const
{
    const QRect g = geometry();
    return QStringLiteral("%1:%2:%3:%4:%5:%6")
        .arg(g.x())
        .arg(g.y())
        .arg(m_content->width())
        .arg(m_content->height())
        .arg(DH(0)->Position())
        .arg(DH(1)->Position());
}

void WatermarkEditor::restoreGeometryText(const QString &text)
{
    using namespace WatermarkEditorLayout;
    if (text.isEmpty()) {
        // None stored: the design size, centred on the main screen.
        const QList<PartsOfQRX::ScreenArea> screens = PartsOfQRX::Screens();
        // With no screens reported, the window keeps its current place.
        if (!screens.isEmpty()) {
            QRect window = frameGeometry();
            window.moveCenter(screens.first().available.center());
            move(window.topLeft());
        }
        return;
    }
    const QStringList fields = text.split(QLatin1Char(':'));
    // For example, "10:20:abc" gives 0 for field 2 and field 3. That size fails the range test
    // below, so the window gets the design size.
    auto field = [&fields](int n) {
        // A missing or non-numeric field counts as 0; a fraction is dropped.
        return n < fields.size() ? int(fields[n].trimmed().toDouble()) : 0;
    };
    const int left = field(0), top = field(1), width = field(2), height = field(3);
    const int chrome = chromeHeight(this);
    // The stored height is the content's, so the menu bar's height is added for the frame.
    QRect window(left, top, width, height + chrome);
    if (width < kMinWidth || height < kMinHeight || width > kMaxSize || height > kMaxSize) {
        // No usable size: the design size, placed as a new window is.
        window.setSize(QSize(kWidth, kHeight + chrome));
        window.moveTopLeft(PartsOfQRX::WindowPlaceAccordingtoAHIG(window, PartsOfQRX::Screens()));
    } else if (const auto onScreen = PartsOfQRX::MakeWindowOnScreen(window, PartsOfQRX::Screens())) {
        window.moveTopLeft(*onScreen);
    }
    setGeometry(window);
    // The content takes its size now and its controls follow (a hidden window
    // gets its resize events only when shown), so the splitters are placed in
    // the content as it will be shown.
    layout()->activate();
    followParent(m_content);
    // Each stored splitter position is capped at the bound just computed. For example, a stored
    // 500 with a bound of 420 is placed at 420.
    boundSplitters();
    DH(0)->setPosition(std::min(field(4), splitterBound(0)));
    // The preview's height comes back too, when it was stored.
    if (fields.size() >= 6)
        DH(1)->setPosition(std::min(field(5), splitterBound(1)));
}

// ---- resizing and splitters

void WatermarkEditor::Event_Resizing()
{
    if (updating())
        return;
    locatecontrols();
}

void WatermarkEditor::Event_Resized()
{
    if (updating())
        return;
    locatecontrols();
    // The picture is prepared again at the current position for the new canvas size. updatepreview
    // then defers its render until that preparation finishes, because settempimage has raised
    // m_preparing.
    settempimage(int(imagelocation));
    updatepreview();
}

void WatermarkEditor::DH_Dragging(int index)
{
    Q_UNUSED(index);
}

void WatermarkEditor::DH_Open(int index)
{
    // Attachment modes: 0 moves along, 1 keeps its right edge, 2 its bottom
    // edge, 3 its left edge, 4 its top edge.
    if (index == 0) {
        // Splitter 0 parts the set list from the right side. The list and its tool strip keep
        // their left edge, so they change width, while the canvas, the status line, the form and
        // splitter 1 keep their right edge.
        DH(0)->AddControl(lBox(0), 3);
        DH(0)->AddControl(cVas(), 1);
        DH(0)->AddControl(DH(1), 1);
        DH(0)->AddControl(sttext(17), 1);
        DH(0)->AddControl(tPanel(), 1);
        DH(0)->AddControl(listTools(), 3);
    } else {
        // Splitter 1 parts the canvas from the form. The canvas keeps its top edge, the form keeps
        // its bottom edge, and the status line moves with the splitter.
        DH(1)->AddControl(cVas(), 4);
        DH(1)->AddControl(tPanel(), 2);
        DH(1)->AddControl(sttext(17), 0);
    }
}

// ---- closing

namespace {

// A question as a sheet on the editor, titled with the application's name.
DialogButton askOnEditor(QWidget *editor, const QString &message, const QString &explanation, const QStringList &buttons)
{
    // Button 0 is the action caption, 1 the cancel caption and 2 the alternate caption.
    // QStringList::value gives an empty string past the end, so a two-button list leaves the
    // alternate empty.
    MessageDialogRequest ask;
    ask.title = GlobalApplicationSpecificProperties::ApplicationName();
    ask.message = message;
    ask.explanation = explanation;
    ask.actionCaption = buttons.value(0);
    ask.cancelCaption = buttons.value(1);
    ask.alternateCaption = buttons.value(2);
    ask.parentWindow = editor;
    return Dialogs::showMessage(ask).button;
}

} // namespace

// Returns true to keep the window open. The steps run in order: refuse while the scan runs, save
// changed sets, let a quit through without questions, then ask about a chosen set and about
// enabling watermarking.
bool WatermarkEditor::Event_dwCancelClose(bool appQuitting)
{
    if (UpdateThread()->State() == 0)
        UpdateThread()->Kill();
    // The preview scan still collects images: the window stays, even for a quit.
    if (PreviewUpdate)
        return true;

    WatermarkingClass *e = engine();
    // The loop runs over a copy of the list, so it does not depend on the engine's list staying
    // unchanged while sets save.
    for (const WatermarkSetPtr &set : std::vector<WatermarkSetPtr>(e->myWatermarkSets))
        if (set)
            set->SaveIfDirty();
    if (appQuitting)
        return false;

    if (!e->IsASetChosen()) {
        const DialogButton answer = askOnEditor(
            this, QStringLiteral("Do you want to close the watermark editor when no watermark set has been chosen?"),
            QStringLiteral("There is no watermark set chosen to use for watermarking, please choose a watermark set by "
                           "clicking on it in the list and then clicking on the \"Use\" button at the bottom of the list. "
                           "If you do not set a watermark set you use, you will need to set one before you can perform "
                           "any watermarking on the images."),
            {QStringLiteral("Choose a Watermark Set"), QStringLiteral("Cancel"), QStringLiteral("Don't Choose a Set")});
        // Only "Don't Choose a Set" lets the close go on. "Choose a Watermark Set" and "Cancel"
        // both keep the window open so a set can be picked.
        if (answer != DialogButton::Alternate)
            return true;
    }
    if (!e->WatermarkUse && e->IsASetChosen()) {
        const DialogButton answer = askOnEditor(
            this, QStringLiteral("Would you like to enable Watermarking?"),
            QStringLiteral("Watermarking is currently disabled, would you like watermarking enabled so that any images "
                           "you process get watermarked? If you choose not to enable watermarking now you can enable it "
                           "or disable it at any time by going to the Preferences and clicking the checkbox next to "
                           "\"Watermark the images\""),
            {QStringLiteral("Enable Watermarking"), QStringLiteral("Cancel"), QStringLiteral("Don't Enable")});
        // "Don't Enable" closes with watermarking left off. "Enable Watermarking" turns it on,
        // ticks the main window's box 0 and saves the preferences before closing.
        if (answer == DialogButton::Cancel)
            return true;
        if (answer == DialogButton::Action) {
            e->WatermarkUse = true;
            if (auto *box = v3MainWindow()->maincBox(0))
                box->setChecked(true);
            e->SavePreferences();
        }
    }
    // Before the close is allowed, the main window's set menus are rebuilt and SafetyCheck(false)
    // is run.
    class v3MainWindow *main = v3MainWindow();
    main->BuildDynamicMenus();
    main->SafetyCheck(false);
    return false;
}

void WatermarkEditor::Event_dwClose()
{
    using namespace WatermarkEditorLayout;
    m_closed = true;
    if (IsInsertWindowOpen)
        InsertWindowClose();
    WatermarkingClass *e = engine();
    // The geometry is stored only from a window at least the minimum size and not minimized, so a
    // shrunk or minimized window keeps the last good geometry stored.
    if (m_content->width() >= kMinWidth && m_content->height() >= kMinHeight && !isMinimized())
        e->WatermarkEditorDimensions = geometryText();
    e->SavePreferences();
    e->WatermarkDump();
    if (hooks().setEditorOpen)
        hooks().setEditorOpen(false);
}

// ---- menus

bool WatermarkEditor::_WindowMinimize_Action()
{
    // The same item minimizes a normal window and restores a minimized one.
    if (!isMinimized())
        showMinimized();
    else
        showNormal();
    return false;
}

bool WatermarkEditor::_WindowZoom_Action()
{
    showMaximized();
    return false;
}

bool WatermarkEditor::_FileClose_Action()
{
    close();
    return false;
}

bool WatermarkEditor::_editselectAll_Action()
{
    WatermarkEditorControls::edtext *text = edtext(0);
    // Select All acts only when the text field has the focus.
    if (focusWidget() == text)
        text->selectAll();
    return false;
}

bool WatermarkEditor::_EditInsertSpecial_Action()
{
    InsertWindowShow();
    return false;
}

void WatermarkEditor::Event_dwEnableMenuItems()
{
    // This method only enables items and sets texts; it never disables anything, so any item it
    // skips keeps the state it had before.
    if (selallfield != -1)
        if (QAction *item = EditSelectAll())
            item->setEnabled(true);
    if (!UndoHandler.isEmpty())
        if (QAction *item = EditUndo())
            item->setEnabled(true);
    const int selected = lBox(0)->SelCount();
    if (selected >= 1) {
        for (QAction *item : {FileDeleteWatermarkSet(), FileBundleSelectedWatermarkSet()})
            if (item)
                item->setEnabled(true);
    }
    // No selection counts as plural. With 0 or 2 sets selected, the delete and bundle items get
    // their plural text.
    const bool one = selected == 1;
    if (one)
        for (QAction *item : {FileUseWatermarkSet(), FileRenameWatermarkSet(), FileDuplicate()})
            if (item)
                item->setEnabled(true);
    if (QAction *item = FileDeleteWatermarkSet())
        item->setText(one ? konstants::kDeleteWatermarkSingle() : konstants::kDeleteWatermarkPlural());
    if (QAction *item = FileBundleSelectedWatermarkSet())
        item->setText(one ? konstants::kBundleSelectedWatermarkSingle() : konstants::kBundleSelectedWatermarkPlural());
}
