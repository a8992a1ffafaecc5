// The set list, its tool strip and the set commands.
#include "editor/WatermarkEditor.h"

#include "controls/MenuBar1.h"
#include "controls/kit/PaneloomSupport.h"
#include "controls/kit/pnlSegmentView.h"
#include "core/ErrorReporter.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"
#include "core/UserContact.h"
#include "editor/SetCommands.h"
#include "editor/SetDropImport.h"
#include "editor/SetListModel.h"
#include "engine/WatermarkingClass.h"
#include "imaging/PartsOfQRXDrawing.h"
#include "mainwindow/v3MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/UserFolders.h"
#include "sets/SetsServices.h"

#include <QAction>
#include <QDate>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

using WatermarkEditorControls::Listbox;

// Indexes passed to lBox(): the watermark set list and the effects list.
constexpr int kSetList = 0;
constexpr int kEffectsList = 1;
// The in-use box takes the leftmost pixels of a name cell.
constexpr int kInUseBoxWidth = 20;
// The set list's base colour, given through its palette in lBox_Open.
const QColor kSetRowFill(0xE8, 0xED, 0xF5);

// These are the numbers bButtAction takes. nButt_Action passes the button index straight through,
// so buttons 0 and 1 step the preview; button 2 reaches the default case, since its work is done
// through its menu.
enum ListCommand { PreviousImage = 0, NextImage = 1, NewSet = 4, DeleteSets = 5, UseSet = 6 };

struct ToolSegment {
    const char *caption;
    const char *tag;   // none: the filler, which cannot be pressed
    int width;         // -1: the rest of the strip
    bool enabled;
};
// The order here matters: kRemoveSegment and kUseSegment are indexes into this list. Remove and
// Use start disabled until lBox_Change sets them from the selection.
constexpr ToolSegment kToolSegments[] = {
    {"Watermark", "ADD", 80, true},
    {"Remove", "REMOVE", 60, false},
    {"Use", "USE", 30, false},
    {"", nullptr, -1, true},
};
constexpr int kRemoveSegment = 1;
constexpr int kUseSegment = 2;

struct TagCommand {
    const char *tag;
    int command;
};
// listTools_Action runs the command whose tag equals the pressed segment's tag. The filler has no
// tag and matches none.
constexpr TagCommand kTagCommands[] = {{"ADD", NewSet}, {"REMOVE", DeleteSets}, {"USE", UseSet}};

// The hint an empty set list shows, drawn over the list's rows area.
class EmptySetListHint : public QWidget {
public:
    // The hint is a child of the list's viewport and lets mouse events through, so clicks and
    // drops still reach the list.
    explicit EmptySetListHint(Listbox *list) : QWidget(list->viewport()), m_list(list)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        list->viewport()->installEventFilter(this);
        setGeometry(list->viewport()->rect());
    }

protected:
    // Keeps the hint covering the viewport when the viewport is resized. It returns false, so the
    // list still handles the resize itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_list->viewport() && event->type() == QEvent::Resize)
            setGeometry(m_list->viewport()->rect());
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        // Once the list has rows, nothing is drawn, although the hint widget stays in place.
        if (m_list->rowCount() > 0)
            return;
        QPainter g(this);
        // 14 in the framework's pixel sizes, smaller when a line would not fit the list.
        QFont font = m_list->font();
        // Lines are split at carriage returns. The loop tries 14 px down to 8 px and stops at the
        // first size where the widest line fits within the list's width less 8. If none fits, 8 px
        // is used.
        const QStringList texts = WatermarkEditor::EmptyQuote().split(QChar(13));
        for (int size = 14; size >= 8; --size) {
            font.setPixelSize(size);
            const QFontMetrics m(font);
            int widest = 0;
            for (const QString &t : texts)
                widest = std::max(widest, m.horizontalAdvance(t));
            if (widest <= m_list->width() - 8)
                break;
        }
        g.setFont(font);
        g.setPen(palette().color(QPalette::Text));
        const QFontMetrics metrics(font);
        const auto lines = SetListModel::hintLines(WatermarkEditor::EmptyQuote(), m_list->width(), m_list->height(),
                                                   metrics.height(), metrics.ascent(),
                                                   [&](const QString &t) { return metrics.horizontalAdvance(t); });
        // hintLines places the lines in the list's coordinates. The hint sits in the viewport, so
        // each x is shifted back by the viewport's offset.
        const int left = m_list->viewport()->x();
        for (const SetListModel::HintLine &line : lines)
            g.drawText(line.x - left, line.baseline, line.text);
    }

private:
    Listbox *m_list;
};

} // namespace

// Returns a reference to one static function object, so assigning to it changes the source for
// every later caller. By default each call asks SetsServices for the name and UserContact for the
// address.
std::function<WatermarkEditor::UserDetails()> &WatermarkEditor::userDetails()
{
    static std::function<UserDetails()> details = [] { return UserDetails{SetsServices::userName(), UserContact::eMailAddress()}; };
    return details;
}

// Column 1 of each row holds the set's key. With selectedOnly false, every row's key is returned
// in list order.
QStringList WatermarkEditor::setListIDs(bool selectedOnly) const
{
    QStringList ids;
    const Listbox *list = lBox(kSetList);
    for (int row = 0; row < list->ListCount(); ++row)
        if (!selectedOnly || list->Selected(row))
            ids << list->Cell(row, 1);
    return ids;
}

// The explicit selection ID comes first, then the set shown in the form. Last comes the engine's
// in-use set, but only when its name matches SelectedWatermarkSetname, ignoring case; Event_dwOpen
// sets that name. If none of these applies, the result is empty.
QString WatermarkEditor::selectedSetID() const
{
    if (!SelectedWatermarkSetID.isEmpty())
        return SelectedWatermarkSetID;
    if (CurrentWatermarkSet)
        return SetListModel::rowKey(engine()->myWatermarkSets, CurrentWatermarkSet);
    // Opening names the set in use as the one to select.
    const WatermarkSetPtr inUse = engine()->CurrentWatermark;
    if (inUse && !SelectedWatermarkSetname.isEmpty()
        && inUse->Name.compare(SelectedWatermarkSetname, Qt::CaseInsensitive) == 0)
        return SetListModel::rowKey(engine()->myWatermarkSets, inUse);
    return QString();
}

void WatermarkEditor::rebuildMainWindowMenus()
{
    // When no main window exists, nothing is rebuilt.
    if (class v3MainWindow *main = MainWindowAccess::ifExists())
        main->BuildDynamicMenus();
}

// ---- the tool strip

void WatermarkEditor::listTools_Open()
{
    pnlSegmentView *bar = listTools();
    bar->setStyle(2);
    for (const ToolSegment &s : kToolSegments) {
        // Only the ADD segment gets the plus icon. The tagless filler gets an empty QVariant tag,
        // cannot be clicked, and with width -1 fills the rest of the strip.
        const bool plus = s.tag && qstrcmp(s.tag, "ADD") == 0;
        bar->AddSegment(QString::fromLatin1(s.caption),
                        plus ? PaneloomSupport::buttonIcon(pnlButtonIconID::Plus) : Picture(),
                        s.tag ? QVariant(QString::fromLatin1(s.tag)) : QVariant());
        SegmentViewPiece &piece = *bar->Segment.last();
        piece.Width = s.width;
        piece.Enabled = s.enabled;
        piece.Unclickable = !s.tag;
    }
}

void WatermarkEditor::listTools_Action(SegmentViewPiece *piece)
{
    if (!piece)
        return;
    const QString tag = piece->Tag.toString();
    for (const TagCommand &t : kTagCommands)
        if (tag == QLatin1String(t.tag))
            bButtAction(t.command);
}

// ---- drawing the lists

bool WatermarkEditor::lBox_CellTextPaint(int index, QPainter *g, int row, int column, int x, int y)
{
    // Returns true when it drew the cell itself. For other columns and other lists it returns
    // false and leaves the cell to the list's own drawing.
    Listbox *list = lBox(index);
    const QSize cell(list->columnWidth(column), list->rowHeight(row));
    if (index == kSetList) {
        if (column != 0)
            return false;
        const QString name = list->Cell(row, 0);
        const bool selected = list->Selected(row);
        QFont font = g->font();
        font.setBold(selected);
        g->setFont(font);
        g->setPen(list->palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(font);
        // The name starts after the in-use box, which the list draws.
        const int width = cell.width() - x;
        const int baseline = SetListModel::nameBaseline(width, metrics.horizontalAdvance(name), y, metrics.ascent());
        if (baseline == y)
            g->drawText(x, y, name);
        else
            g->drawText(QRect(x, 0, width - SetListModel::kNameRightMargin, cell.height()),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, name);
        return true;
    }
    if (index != kEffectsList)
        return false;
    // The icon for row r is EffectPreviews[r]. It is centred for a 32-pixel-high icon: a 48-pixel
    // row puts it at y = 8. A row past the list's end, or with a null picture, draws no icon.
    if (row < EffectPreviews.size() && !EffectPreviews[row].isNull()) {
        const QImage picture = EffectPreviews[row].toARGB();
        g->drawImage(5, int((cell.height() - 32) / 2), picture);
    }
    // The cell text is split into a name and a description. The name goes on the first line at x =
    // 60, and the description goes one line below it.
    const SetListModel::EffectTexts texts = SetListModel::effectTexts(list->Cell(row, column));
    g->setPen(list->palette().color(list->Selected(row) ? QPalette::HighlightedText : QPalette::Text));
    QFont font = g->font();
    font.setBold(false);
    g->setFont(font);
    int h = QFontMetrics(font).height();
    g->drawText(60, h, texts.name);
    // 11 pixels, smaller where a long description would not fit the row.
    const int room = cell.width() - 60 - SetListModel::kNameRightMargin;
    // The loop tries 11 px down to 8 px. If the description is still too wide at 8 px, it is cut
    // off at the right with an ellipsis.
    for (int size = 11; size >= 8; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(texts.description) <= room)
            break;
    }
    g->setFont(font);
    const QFontMetrics small(font);
    h += small.height();
    g->drawText(60, h, small.elidedText(texts.description, Qt::ElideRight, room));
    return true;
}

bool WatermarkEditor::lBox_CellBackgroundPaint(int index, QPainter *g, int row, int column)
{
    Listbox *list = lBox(index);
    const QSize cell(list->columnWidth(column), list->rowHeight(row));
    // The last argument is 2 for the set list and 1 for any other list.
    return PartsOfQRXDrawing::DrawListBoxRowBackground(g, cell, row, list->Selected(row),
                                                       index == kSetList ? 2 : 1);
}

bool WatermarkEditor::lBox_HeaderPressed(int index, int column)
{
    Q_UNUSED(index);
    Q_UNUSED(column);
    // Claims every header press, in both lists.
    return true;
}

void WatermarkEditor::lBox_Open(int index)
{
    if (index != kSetList)
        return;
    Listbox *list = lBox(kSetList);
    // Set files are taken too: a drop of them alone reaches the import.
    list->AcceptFileDrop = {QStringLiteral("glsb"), QStringLiteral("glimmerlay"), QStringLiteral("glmy")};
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, kSetRowFill);
    list->setPalette(palette);
    // The viewport owns the hint as its parent.
    new EmptySetListHint(list);
}

// ---- the rows

void WatermarkEditor::DisplaySetListing()
{
    // Skipped while a drop import or a delete runs. Those commands call this method once they
    // finish.
    if (m_holdSetListing)
        return;
    DebugPoint dp("WatermarkEditor", "DisplaySetListing");
    // mupdating is on for the whole rebuild and goes back to its old value on every way out.
    QScopedValueRollback<bool> keep(mupdating, true);
    Listbox *list = lBox(kSetList);
    const WatermarkingClass *e = engine();
    const QList<SetListRow> rows = SetListModel::rowsFor(e->myWatermarkSets, e->CurrentWatermark);
    // The row to select is worked out from selectedSetID before the old rows are deleted.
    const int pending = SetListModel::rowToSelect(rows, selectedSetID());
    // Drawn once, when the rows are all there.
    list->setUpdatesEnabled(false);
    {
        // Signals are blocked so that deleting, adding and reselecting rows fires no change per
        // row. The single lBox_Change at the end updates the tool strip and the form instead.
        const QSignalBlocker quiet(list);
        list->DeleteAllRows();
        list->CheckBoxColumn = true;
        for (const SetListRow &row : rows) {
            list->AddRow(row.Name);
            const int r = list->ListCount() - 1;
            list->setCell(r, 1, row.ID);
            // Column 0's check box marks the set in use.
            list->setCellCheck(r, 0, row.InUse);
        }
        list->setListIndex(pending);
    }
    list->setUpdatesEnabled(true);
    list->viewport()->update();
    lBox_Change(kSetList);
}

// ---- selection, keys, clicks

void WatermarkEditor::lBox_Change(int index)
{
    Listbox *list = lBox(index);
    if (index == kEffectsList) {
        if (updating() || !CurrentWatermarkSet)
            return;
        // Effects row r becomes effect r + 1, so row 0 is effect 1. The code skips this while
        // updating(), so a selection made in code does not mark the set dirty.
        CurrentWatermarkSet->Effect = list->ListIndex() + 1;
        MakeDirty();
        updatepreview();
        return;
    }
    if (index != kSetList)
        return;
    const int current = list->ListIndex();
    // The Remove and Use states come from the number of selected rows and from whether the current
    // row is already in use.
    const auto states = SetListModel::toolStates(list->SelCount(), current >= 0 && list->CellCheck(current, 0));
    if (listTools()->Segment.size() > kUseSegment) {
        listTools()->Segment[kRemoveSegment]->Enabled = states.remove;
        listTools()->Segment[kUseSegment]->Enabled = states.use;
    }
    listTools()->update(false);
    if (current < 0) {
        tPanel()->setEnabled(false);
        return;
    }
    const QString id = list->Cell(current, 1);
    // The form is reloaded only for a different key, compared without case. The key is stored
    // afterwards, so reselecting the same set, as DisplaySetListing does, leaves the form alone.
    if (id.compare(selectedSetID(), Qt::CaseInsensitive) != 0) {
        DisplayWatermark(id);
        updatepreview();
        SelectedWatermarkSetID = id;
        SelectedWatermarkSetname = list->Cell(current, 0);
    }
    tPanel()->setEnabled(true);
}

void WatermarkEditor::lBox_DoubleClick(int index)
{
    Listbox *list = lBox(index);
    if (index == kSetList && list->ListIndex() >= 0)
        list->EditCell(list->ListIndex(), 0);
}

bool WatermarkEditor::lBox_KeyDown(int index, const QString &key)
{
    // Only the set list's own backspace removes sets, never one typed in the effects list.
    if (index == kSetList && key == QString(QChar(8)) && listTools()->Segment.size() > kRemoveSegment
        && listTools()->Segment[kRemoveSegment]->Enabled)
        bButtAction(DeleteSets);
    return false;
}

bool WatermarkEditor::lBox_CellClick(int index, int row, int column, int x, int y)
{
    Q_UNUSED(column);
    Q_UNUSED(y);
    // Only a click in the leftmost 20 px of a set-list row is handled here. Any other click
    // returns false and goes to the list's normal selection.
    if (index != kSetList || x >= kInUseBoxWidth)
        return false;
    Listbox *list = lBox(kSetList);
    WatermarkingClass *e = engine();
    const WatermarkSetPtr chosen = SetListModel::setOfRowKey(e->myWatermarkSets, list->Cell(row, 1));
    // If the row's key is not found among the engine's sets, the engine looks the set up by ID
    // instead. Either way the result becomes the set in use and is saved in the preferences.
    e->CurrentWatermark = chosen ? chosen : e->watermarkSetFromID(list->Cell(row, 1));
    e->SavePreferences();
    // The checks change with updating() on, and only the clicked row ends up ticked.
    updating(true);
    for (int i = 0; i < list->ListCount(); ++i)
        if (i != row)
            list->setCellCheck(i, 0, false);
    list->setCellCheck(row, 0, true);
    updating(false);
    return true;
}

// ---- renaming

void WatermarkEditor::lBox_CellAction(int index, int row, int column)
{
    // A commit made while updating, such as DisplaySetListing filling the rows, is not taken as a
    // rename.
    if (updating())
        return;
    Listbox *list = lBox(index);
    // For example, "0 : 3 : 0 : 5" means list 0, row 3, column 0, with 5 rows in the list.
    const QString where = QString::number(index) + QStringLiteral(" : ") + QString::number(row) + QStringLiteral(" : ")
                          + QString::number(column) + QStringLiteral(" : ") + QString::number(list->ListCount());
    DebugPoint dp("watermarkEditor", "CellAction", where);
    if (index != kSetList)
        return;
    const WatermarkSetPtr set = SetListModel::setOfRowKey(engine()->myWatermarkSets, list->Cell(row, 1));
    // A row whose key matches no set is ignored.
    if (!set)
        return;
    set->Name = list->Cell(row, 0);
    // The new name reaches the set's file with the next save of changed sets.
    set->Dirty = true;
    // The selection is kept on the renamed set, so the next rebuild of the listing selects it
    // again.
    SelectedWatermarkSetname = set->Name;
    SelectedWatermarkSetID = list->Cell(row, 1);
}

// ---- contextual menu

bool WatermarkEditor::lBox_ConstructContextualMenu(int index, QMenu *base, int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (index != kSetList)
        return false;
    // The entries are the menu bar's own items, enabled and named for this selection.
    MenuBar1::instance()->updateMenus();
    Event_dwEnableMenuItems();
    for (const QString &name : SetListModel::contextMenuItems(lBox(kSetList)->SelCount())) {
        // "-" adds a separator. A name with no menu item behind it is skipped.
        if (name == QLatin1String("-"))
            base->addSeparator();
        else if (QAction *item = menuItem(name))
            base->addAction(item);
    }
    return true;
}

bool WatermarkEditor::lBox_ContextualMenuAction(int index, QAction *item)
{
    Q_UNUSED(index);
    Q_UNUSED(item);
    return false;
}

// ---- drops

void WatermarkEditor::lBox_DropObject(int index, const QStringList &files, int action)
{
    Q_UNUSED(index);
    Q_UNUSED(action);
    {
        // The hold ends when the block closes, even if the import throws. The listing is then
        // rebuilt once, not once per imported set.
        QScopedValueRollback<bool> hold(m_holdSetListing, true);
        SetDropImport::importFiles(*engine(), files, this);
    }
    DisplaySetListing();
}

// ---- the commands

void WatermarkEditor::bButtAction(int n)
{
    DebugPoint dp("WatermarkEditor", "bButtAction", QStringLiteral("From ") + QString::number(n));
    WatermarkingClass *e = engine();
    Listbox *list = lBox(kSetList);
    switch (n) {
    case PreviousImage:
    case NextImage:
        dp.step(n == PreviousImage ? QStringLiteral("Preview Previous Image") : QStringLiteral("Preview Next Image"));
        // settempimage clamps the new position when there are files: from image 0, "previous" asks
        // for -1 and stays at 0. updatepreview then waits for that preparation before it renders.
        settempimage(int(imagelocation) + (n == PreviousImage ? -1 : 1));
        updatepreview();
        break;
    case NewSet: {
        dp.step(QStringLiteral("Create a new Watermark"));
        const UserDetails user = userDetails()();
        // The new set is built from the current year and the user's name and e-mail address. It is
        // appended to the library, made the set in use, and shown in the form.
        const WatermarkSetPtr set = SetCommands::NewSet(QDate::currentDate().year(), user.name, user.email);
        SelectedWatermarkSetname = set->Name;
        SelectedWatermarkSetID = set->ID();
        e->myWatermarkSets.push_back(set);
        e->CurrentWatermark = set;
        DisplayWatermark(set->ID());
        updatepreview();
        // Marked dirty so that the next save of changed sets, such as the one on close, writes it.
        set->Dirty = true;
        DisplaySetListing();
        rebuildMainWindowMenus();
        // The new row is found in a fresh row list and its name cell opened for editing. If no row
        // matches, no edit starts.
        const int row = SetListModel::rowToSelect(SetListModel::rowsFor(e->myWatermarkSets, nullptr), set->ID());
        if (row >= 0)
            list->EditCell(row, 0);
        break;
    }
    case DeleteSets: {
        dp.step(QStringLiteral("Delete selected watermark"));
        // With anything other than exactly one set selected, the question and the explanation use
        // the plural wording.
        const bool one = list->SelCount() == 1;
        MessageDialogRequest request;
        request.title = GlobalApplicationSpecificProperties::ApplicationName();
        request.message = one ? QStringLiteral("Are you sure you wish to remove the selected watermark?")
                              : QStringLiteral("Are you sure you wish to remove the selected watermarks?");
        request.explanation = QStringLiteral("If you are unsure then please click \"Cancel\". This option ")
                              + (one ? QStringLiteral("cannot be reversed and the watermark will be completely removed.")
                                     : QStringLiteral("cannot be reversed and the watermarks will be completely removed."));
        request.actionCaption = QStringLiteral("Remove");
        request.cancelCaption = QStringLiteral("Cancel");
        request.parentWindow = this;
        if (Dialogs::showMessage(request).button == DialogButton::Action) {
            QStringList removed;
            {
                // DeleteSets may notify that the sets changed. The hold keeps the listing from
                // rebuilding until the delete has finished.
                QScopedValueRollback<bool> hold(m_holdSetListing, true);
                removed = SetCommands::DeleteSets(*e, setListIDs(true));
            }
            // A deleted set leaves the form, which is emptied, so nothing saves it again.
            if (CurrentWatermarkSet && !isInLibrary(CurrentWatermarkSet)) {
                CurrentWatermarkSet.reset();
                DisplayWatermark(QString());
                updatepreview();
            }
            // With the removed ID cleared, selectedSetID falls back to the form's set or to the
            // set in use.
            if (removed.contains(SelectedWatermarkSetID, Qt::CaseInsensitive))
                SelectedWatermarkSetID.clear();
        }
        DisplaySetListing();
        rebuildMainWindowMenus();
        break;
    }
    case UseSet: {
        dp.step(QStringLiteral("Use selected watermark set."));
        const int row = list->ListIndex();
        // With no current row, nothing happens.
        if (row < 0)
            break;
        SetCommands::UseSet(*e, list->Cell(row, 1));
        DisplaySetListing();
        rebuildMainWindowMenus();
        // The chosen row is now the set in use, so Use is switched off at once.
        if (listTools()->Segment.size() > kUseSegment) {
            listTools()->Segment[kUseSegment]->Enabled = false;
            listTools()->update(false);
        }
        break;
    }
    default:
        break;
    }
}

bool WatermarkEditor::_FileCreateNewWatermarkSet_Action()
{
    bButtAction(NewSet);
    return true;
}

bool WatermarkEditor::_FileUseWatermarkSet_Action()
{
    bButtAction(UseSet);
    return true;
}

bool WatermarkEditor::_FileRenameWatermarkSet_Action()
{
    // The rename starts on the current row's name cell; lBox_CellAction stores it when the edit
    // ends.
    Listbox *list = lBox(kSetList);
    if (list->ListIndex() >= 0)
        list->EditCell(list->ListIndex(), 0);
    return true;
}

bool WatermarkEditor::_FileDeleteWatermarkSet_Action()
{
    bButtAction(DeleteSets);
    return true;
}

bool WatermarkEditor::_FileDuplicate_Action()
{
    Listbox *list = lBox(kSetList);
    // Only the first selected set is duplicated.
    const QStringList selected = setListIDs(true);
    if (selected.isEmpty())
        return true;
    const WatermarkSetPtr copy = SetCommands::Duplicate(*engine(), selected.first());
    if (!copy)
        return true;
    {
        // The copy is added as a row directly instead of rebuilding the listing. Its in-use box is
        // left clear.
        const QSignalBlocker quiet(list);
        list->AddRow(copy->Name);
        list->setCell(list->ListCount() - 1, 1, copy->ID());
        list->setCellCheck(list->ListCount() - 1, 0, false);
    }
    // Selecting the row shows the copy in the form.
    list->setListIndex(list->ListCount() - 1);
    return true;
}

void WatermarkEditor::bundleSets(bool selectedOnly)
{
    // With no sets to bundle, no save dialog appears. An empty file name, as from a cancelled
    // dialog, writes nothing.
    const std::vector<WatermarkSetPtr> sets = SetCommands::SetsWithIDs(*engine(), setListIDs(selectedOnly));
    if (sets.empty())
        return;
    const QString file = FileChooser::saveFile(
        Localized("WatermarkEditor.kBundleTitle", QStringLiteral("Save Watermark Bundle")),
        SetCommands::BundleFileName(userDetails()().name),
        {QStringLiteral("Watermark Bundles (*.glsb)")}, UserFolders::desktop(), this);
    if (!file.isEmpty())
        engine()->CreateWatermarkSetBundle(sets, file);
}

bool WatermarkEditor::_FileBundleSelectedWatermarkSet_Action()
{
    bundleSets(true);
    return true;
}

bool WatermarkEditor::_FileBundleAllWatermarkSets_Action()
{
    bundleSets(false);
    return true;
}
