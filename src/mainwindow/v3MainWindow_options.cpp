// The option panels: filling them from the engine through the option map, and
// every option control's handler writing back through the same map; the
// numbering example, the IPTC list's editing and the settings summary.
#include "mainwindow/v3MainWindow.h"

#include "core/ErrorReporter.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "imaging/PictureEffects.h"
#include "mainwindow/OptionMap.h"
#include "mainwindow/OptionTexts.h"
#include "platform/Dialogs.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace OptionTexts;
using OptionMap::Shown;

namespace {

// Explanation shown under the IPTC option while cBox(6) is unticked; cBox_Action swaps it with
// kIptcOff each time that box changes.
const QString kIptcOn = QStringLiteral(
    "Embedding IPTC information into the image, allows you to store certain information inside the image. This "
    "information can be read by most image editing programs such as Adobe\u00ae Photoshop\u00ae.");
// Shown in sttext(15) while cBox(6) is ticked, which is also when cBox(10) and the IPTC list are
// greyed.
const QString kIptcOff = QStringLiteral(
    "Embedding IPTC information is currently disabled because you have disabled meta-data preservation on the "
    "Advanced pane. Please enable meta-data preservation to use this feature.");

// The text of a line edit or of an editable combo box.
QString textOf(QWidget *w)
{
    // The line edit is tried first; any widget that is neither kind yields an empty string, and
    // storeOption writes that value through the map.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

// Any other kind of widget is left untouched. On a combo box only the edit text changes, not the
// selected row.
void setTextOf(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setEditText(text);
}

// Focus and key events of the option text fields, passed to the window's handlers.
class FieldEvents : public QObject {
public:
    // Parented to the window so it goes with it. The shared object name is how
    // unhookOptionControls finds every instance among the window's direct children.
    FieldEvents(class v3MainWindow *window, int index) : QObject(window), m_window(window), m_index(index)
    {
        setObjectName(kName);
    }
    // Used both to name each instance and to look them all up again.
    static constexpr const char *kName = "optionFieldEvents";

protected:
    // The watched object is not consulted: the stored index says which field this is. Focus events
    // are never consumed, so the line edit still handles them. A key press is swallowed only when
    // edtext_KeyDown returns true.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_window->edtext_GotFocus(m_index);
            break;
        case QEvent::FocusOut:
            m_window->edtext_LostFocus(m_index);
            break;
        case QEvent::KeyPress:
            return m_window->edtext_KeyDown(m_index, static_cast<QKeyEvent *>(event)->key());
        default:
            break;
        }
        return false;
    }

private:
    // The window whose edtext_ handlers receive the events; it is also this object's parent.
    class v3MainWindow *m_window;
    // The edtext index of the field this filter watches.
    int m_index;
};

// The IPTC list's rows: a light line along each row's bottom, under the
// platform's own selection highlight.
class IptcRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The default painting goes first so the line is drawn over the selection highlight. save and
    // restore keep the pen from carrying over to the next row drawn with the same painter. The
    // line reaches one pixel past each side of the cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(0xF7, 0xF7, 0xF7));
        const QRect r = option.rect;
        painter->drawLine(r.left() - 1, r.bottom(), r.right() + 1, r.bottom());
        painter->restore();
    }
};

} // namespace

// ---- the option map, both ways

namespace {

// Copies one engine value into its control. row.property holds a pointer to an engine member of
// one of four types; std::visit picks the branch by that type, and row.shown then picks the kind
// of control. The second switch fills the folder wells and the IPTC cells whatever the member
// type.
void showOption(class v3MainWindow *w, const OptionMap::Row &row)
{
    WatermarkingClass &e = *w->engine;
    QWidget *c = w->control(QString::fromLatin1(row.control), row.index);
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, bool WatermarkingClass::*>) {
                // The disclosure control is checked when the engine flag is false. dt_Action is
                // then run so that the inverted state takes effect.
                if (row.shown == Shown::Triangle) {
                    w->dt()->setChecked(!(e.*member));
                    w->dt_Action();
                } else if (auto *box = qobject_cast<QAbstractButton *>(c)) {
                    box->setChecked(e.*member);
                }
            } else if constexpr (std::is_same_v<M, int WatermarkingClass::*>) {
                // A code or quality that a damaged file put outside what the
                // control offers is brought back within it, in the engine too,
                // so the window never shows one value while the engine uses another.
                if (row.shown == Shown::Row) {
                    // For a Row the control is taken to be a combo box. For example, a stored 7
                    // with five rows becomes 0 in both the engine and the pop-up.
                    auto *box = static_cast<QComboBox *>(c);
                    if (e.*member < 0 || e.*member >= box->count())
                        e.*member = 0;
                    box->setCurrentIndex(e.*member);
                } else if (row.shown == Shown::Slider) {
                    // For example, with a range of 0 to 100 a stored 150 becomes 100, and the
                    // engine keeps 100.
                    auto *slider = static_cast<pnlSlider *>(c);
                    e.*member = std::clamp(e.*member, slider->Minimum, slider->Maximum);
                    slider->setValue(e.*member);
                } else {
                    // Any other integer row is shown as text through integerText.
                    setTextOf(c, integerText(e.*member));
                }
            } else if constexpr (std::is_same_v<M, double WatermarkingClass::*>) {
                setTextOf(c, sizeText(e.*member));
            } else if constexpr (std::is_same_v<M, QString WatermarkingClass::*>) {
                // Plain strings go straight into the field's text.
                if (row.shown != Shown::RecentRows) {
                    setTextOf(c, e.*member);
                    return;
                }
                // Rows are added under the text already shown, which stays.
                auto *box = static_cast<QComboBox *>(c);
                // Adding the first row to an empty combo box selects it, which replaces the shown
                // text. The text is captured here and restored below if that happened.
                const QString shown = box->currentText();
                for (const QString &text : recentSearches(e.*member))
                    box->addItem(text);
                if (box->currentText() != shown) {
                    box->setCurrentIndex(-1);
                    box->setEditText(shown);
                }
            }
        },
        row.property);

    // Runs after the visit for every row; cases other than these four do nothing here.
    switch (row.shown) {
    case Shown::ThumbnailWell:
        // An empty folder leaves the well as it was rather than clearing it.
        if (!e.outputfolderThumbnail.isEmpty())
            w->dfw(1)->setMyFile(FolderItem(e.outputfolderThumbnail));
        break;
    case Shown::OutputWell:
        if (!e.outputfolderMain.isEmpty())
            w->dfw(2)->setMyFile(FolderItem(e.outputfolderMain));
        break;
    case Shown::InputWell:
        // The input well is always reset; with no input folder item it is given an empty list.
        w->dfw(0)->setMyFiles(v3MainWindow::folderItems(e.inputFolderItem ? *e.inputFolderItem : QStringList()));
        break;
    // Stored values are matched to rows by the dataset name in column 0 and written into column 2.
    // A key with no matching row is skipped silently.
    case Shown::IptcCells: {
        if (!e.IPTCvalues)
            break;
        QTableWidget *list = w->lBox(0);
        const int rows = list->rowCount();
        for (auto it = e.IPTCvalues->cbegin(); it != e.IPTCvalues->cend(); ++it) {
            for (int j = 0; j < rows; ++j) {
                // Only the first row with that name receives the value, because of the break
                // below.
                if (list->item(j, 0)->text() != it.key())
                    continue;
                QString value = it.value();
                if (isIptcDateDataset(it.key()) && !value.isEmpty()) {
                    // A stored value that is no date is shown as it stands rather than lost.
                    const QDate date = dateOfStored(value);
                    if (date.isValid())
                        value = shortDate(date);
                }
                list->item(j, 2)->setText(value);
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

// Fills every option control from the engine. The updating flag is raised for the whole pass so
// that handlers fired by the changes skip their side effects, such as the confirmation dialogs for
// cBox 4 and 7 and the slider's early return. The previous flag is restored rather than cleared,
// so a nested call leaves an outer update still marked.
void v3MainWindow::DisplayPrefs()
{
    DebugPoint dp("v3MainWindow", "DisplayPrefs");
    const bool was = updating();
    updating(true);
    for (const OptionMap::Row &row : OptionMap::rows())
        showOption(this, row);
    // A format pop-up already on the stored row sends no change, so its quality
    // controls would keep their greyed design state: apply its rule here.
    pMenu_Change(1);
    pMenu_Change(5);
    updating(was);
}

// The reverse of showOption. It finds the one map row written by this control and stores the
// control's current state into that engine member. A control with no row in the map stores
// nothing. Unlike showOption it clamps nothing: a slider's value and a combo box's index,
// including -1 with nothing selected, are written as they are.
void v3MainWindow::storeOption(const char *controlName, int index)
{
    const OptionMap::Row *row = OptionMap::writtenBy(controlName, index);
    if (!row)
        return;
    WatermarkingClass &e = *engine;
    QWidget *c = control(QString::fromLatin1(controlName), index);
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, bool WatermarkingClass::*>) {
                e.*member = static_cast<QAbstractButton *>(c)->isChecked();
            } else if constexpr (std::is_same_v<M, int WatermarkingClass::*>) {
                if (row->shown == Shown::Row)
                    e.*member = static_cast<QComboBox *>(c)->currentIndex();
                else if (row->shown == Shown::Slider)
                    e.*member = static_cast<pnlSlider *>(c)->value();
                else
                    e.*member = integerOf(textOf(c));
            } else if constexpr (std::is_same_v<M, double WatermarkingClass::*>) {
                e.*member = sizeOf(textOf(c));
            } else if constexpr (std::is_same_v<M, QString WatermarkingClass::*>) {
                e.*member = textOf(c);
            }
        },
        row->property);
}

// ---- hooking the controls up

void v3MainWindow::hookOptionControls()
{
    // Twelve option check boxes, indices 0 to 11, each reporting its own index.
    for (int k = 0; k < 12; ++k)
        connect(cBox(k), &QCheckBox::toggled, this, [this, k] { cBox_Action(k); });
    // Only these three Common Tasks boxes have handlers.
    for (int k : {0, 3, 6})
        connect(maincBox(k), &QCheckBox::toggled, this, [this, k] { maincBox_Action(k); });
    for (int k : {0, 1})
        connect(slid(k), &pnlSlider::ValueChanged, this, [this, k] { slid_ValueChanged(k); });

    // Values the engine cannot use are refused as they are typed.
    for (int k : {1, 2, 4, 5})
        edtext(k)->setValidator(new WholeNumberValidator(1, kMaxPixelSide, edtext(k)));
    // The quality fields accept 0 to kMaxQuality, the same limits edtext_KeyDown keeps for Up and
    // Down.
    for (int k : {7, 8})
        edtext(k)->setValidator(new WholeNumberValidator(0, kMaxQuality, edtext(k)));
    // Fields 0 to 9 each get their own FieldEvents, carrying the field's index, for focus and key
    // handling.
    for (int k = 0; k < 10; ++k) {
        connect(edtext(k), &QLineEdit::textChanged, this, [this, k] { edtext_TextChange(k); });
        edtext(k)->installEventFilter(new FieldEvents(this, k));
    }

    // The resolution box stores as it is typed and again when a row is picked. NoInsert keeps
    // typed values out of its list.
    QComboBox *resolution = cField(2);
    resolution->setInsertPolicy(QComboBox::NoInsert);
    resolution->setValidator(new WholeNumberValidator(1, kMaxResolution, resolution));
    connect(resolution, &QComboBox::editTextChanged, this, [this] { cField_TextChanged(2); });
    connect(resolution, &QComboBox::textActivated, this, [this] { cField_Change(2); });

    // The filter panel: eleven check boxes, three pop-ups and five editable text boxes.
    for (int k = 0; k <= 10; ++k)
        connect(FiltercBox(k), &QCheckBox::toggled, this, [this, k] { FiltercBox_Action(k); });
    for (int k = 0; k <= 2; ++k)
        connect(filterpMenu(k), &QComboBox::currentIndexChanged, this, [this, k] { filterpMenu_Change(k); });
    for (int k = 0; k <= 4; ++k) {
        QComboBox *box = filtercText(k);
        box->setInsertPolicy(QComboBox::NoInsert);
        // Only the first two text boxes, the file size limits in the summary, get
        // SizeLimitValidator.
        if (k < 2)
            box->setValidator(new SizeLimitValidator(box));
        connect(box, &QComboBox::editTextChanged, this, [this, k] { filtercText_TextChanged(k); });
        connect(box, &QComboBox::textActivated, this, [this, k] { filtercText_Change(k); });
    }

    // The example name follows the output format at once, not only at the next keystroke.
    connect(pMenu(5), &QComboBox::currentIndexChanged, this, [this] { UpdateNumerationPreview(); });

    QTableWidget *list = lBox(0);
    // Parented to the list. unhookOptionControls reaches it through itemDelegate to cut its
    // connection to the window.
    auto *rows = new IptcRowDelegate(list);
    list->setItemDelegate(rows);
    // The keyboard edits the value too: the current cell stays in the value column.
    list->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Moving to another column moves back to column 2 of the same row. The nested change is
    // already in column 2, so it stops there. Row -1, meaning no current cell, is left alone.
    connect(list, &QTableWidget::currentCellChanged, list, [list](int row, int column) {
        if (row >= 0 && column != 2)
            list->setCurrentCell(row, 2);
    });
    connect(list, &QTableWidget::cellClicked, this, [this](int row, int column) { lBox_CellClick(0, row, column); });
    // When an edit ends, the cell is checked through lBox_CellAction. The current index is used
    // because the column-2 rule above keeps it on the value just edited.
    connect(rows, &QAbstractItemDelegate::closeEditor, this, [this, list] {
        const QModelIndex at = list->currentIndex();
        if (at.isValid())
            lBox_CellAction(0, at.row(), at.column());
    });
}

// Must run before the controls go away. After it, closing an IPTC editor or moving focus out of a
// field no longer reaches the window.
void v3MainWindow::unhookOptionControls()
{
    // A field losing the focus or an IPTC cell still being edited as the
    // controls go must not call into a window in teardown.
    lBox(0)->itemDelegate()->disconnect(this);
    // Deleting a filter object also detaches it from the field it watched.
    for (QObject *events : findChildren<QObject *>(QLatin1String(FieldEvents::kName), Qt::FindDirectChildrenOnly))
        delete events;
}

// ---- check boxes

bool v3MainWindow::confirmAutomaticMode(int index)
{
    // Returns true only when the user picks the alternate, "Enable", button; Cancel and "Don't
    // Enable" both return false.
    const QString q = QStringLiteral("\"");
    const QString caption = cBox(index)->text();
    MessageDialogRequest ask;
    ask.title = GlobalApplicationSpecificProperties::ApplicationName();
    ask.icon = 0;
    // Index 4 has its own wording; any other index, in practice 7, quotes the box's own caption.
    ask.message = index == 4
                      ? QStringLiteral("You are enabling Quick Process, Glimmerlay will watermark images as soon as they are "
                                       "added to Glimmerlay. Are you sure that you wish to enable this feature?")
                      : QStringLiteral("You are enabling ") + q + caption + q + QStringLiteral(", Glimmerlay will watermark ")
                            + QStringLiteral("images as soon as they are added to the folder specified in the ") + q
                            + QStringLiteral("Input:") + q + QStringLiteral(" folder area ")
                            + QStringLiteral("on the front page. Are you sure that you wish to enable this feature?");
    ask.explanation = QStringLiteral("When this option is enabled Glimmerlay will not require you to click on ") + q
                      + QStringLiteral("Start ") + QStringLiteral("Processing") + q
                      + QStringLiteral(" in order to start processing images. This could lead to images being "
                                       "watermarked by accident (however ")
                      + QStringLiteral("any replaced images will still be backed up).");
    ask.alternateCaption = index == 4 ? QStringLiteral("Enable Quick Process") : QStringLiteral("Enable ") + q + caption + q;
    ask.cancelCaption = QStringLiteral("Cancel");
    ask.actionCaption = QStringLiteral("Don't Enable");
    ask.parentWindow = this;
    return Dialogs::showMessage(ask).button == DialogButton::Alternate;
}

// Reacts to one option check box: it enables or disables the controls that depend on it, stores
// the value, and finishes with SafetyCheck for every index.
void v3MainWindow::cBox_Action(int index)
{
    // Reads the box again on each call, so later steps see an untick made by the confirmation
    // branch.
    auto ticked = [this, index] { return cBox(index)->isChecked(); };
    switch (index) {
    case 0:
    case 2:
    case 3:
    case 8:
        storeOption("cBox", index);
        break;
    // Mirrors the thumbnail option onto maincBox(3). That handler sets this box to the value it
    // already has, so no further toggle follows.
    case 1:
        maincBox(3)->setChecked(ticked());
        storeOption("cBox", index);
        break;
    // 4 and 7 exclude each other: ticking one greys out the other and its label. While updating,
    // no dialog is shown, so stored settings load without asking.
    case 4:
    case 7: {
        // Declining unticks the box, which runs this handler for the unticked
        // box inside the assignment; the rest here then sees it unticked too.
        if (ticked() && !updating() && !confirmAutomaticMode(index))
            cBox(index)->setChecked(false);
        const int other = index == 4 ? 7 : 4;
        cBox(other)->setEnabled(!ticked());
        sttext(index == 4 ? 20 : 18)->setEnabled(!ticked());
        storeOption("cBox", index);
        break;
    }
    // Enables or disables the whole filter panel together with its labels.
    case 5: {
        const bool v = ticked();
        for (int i = 0; i <= 10; ++i)
            FiltercBox(i)->setEnabled(v);
        for (int i = 0; i <= 4; ++i)
            filtercText(i)->setEnabled(v);
        for (int i = 0; i <= 2; ++i)
            filterpMenu(i)->setEnabled(v);
        for (int i : {26, 27, 28})
            sttext(i)->setEnabled(v);
        storeOption("cBox", index);
        break;
    }
    // Turning meta-data preservation off greys the IPTC option. The list stays usable only while
    // cBox(10) is both enabled, as just set, and ticked.
    case 6: {
        const bool v = ticked();
        cBox(10)->setEnabled(!v);
        sttext(15)->setEnabled(!v);
        lBox(0)->setEnabled(cBox(10)->isEnabled() && cBox(10)->isChecked());
        sttext(15)->setText(v ? kIptcOff : kIptcOn);
        storeOption("cBox", index);
        break;
    }
    // The rename pattern field, its label and the example name follow this box.
    case 9:
        for (QWidget *w : std::initializer_list<QWidget *>{edtext(0), sttext(13), sttext(30)})
            w->setEnabled(ticked());
        storeOption("cBox", index);
        break;
    // Cases 10 and 11 write nothing through the option map; 11 sets the reporter's global logging
    // flag.
    case 10:
        lBox(0)->setEnabled(ticked());
        break;
    case 11:
        ErrorReporter::LoggingDisabled = !ticked();
        break;
    default:
        break;
    }
    SafetyCheck(false);
}

// ---- Common Tasks, quality sliders and resolution

void v3MainWindow::maincBox_Action(int index)
{
    // Handles the Common Tasks boxes; 0 and 6 are stored directly, while 3 goes through its twin
    // cBox(1).
    switch (index) {
    case 0:
    case 6:
        storeOption("maincBox", index);
        break;
    case 3:
        // Its twin on the Thumbnails panel writes the engine; setting a box to
        // the value it holds raises nothing, so the exchange stops there.
        cBox(1)->setChecked(maincBox(3)->isChecked());
        break;
    default:
        break;
    }
    SafetyCheck(false);
}

// Skipped while updating, because DisplayPrefs has already set both the slider and the engine.
// Otherwise the number field mirrors the slider, and the slider alone writes the engine:
// edtext_TextChange ignores fields 7 and 8.
void v3MainWindow::slid_ValueChanged(int index)
{
    if (updating())
        return;
    const int q = slid(index)->value();
    if (index == 0) {
        edtext(7)->setText(integerText(q));
        storeOption("slid", 0);
        UpdateImageFileSizeInfo();
    } else if (index == 1) {
        edtext(8)->setText(integerText(q));
        storeOption("slid", 1);
    }
}

// Picking a row is handled exactly like typing.
void v3MainWindow::cField_Change(int index)
{
    cField_TextChanged(index);
}

void v3MainWindow::cField_TextChanged(int index)
{
    // Only index 2, the resolution box, has a map row here; every index still runs SafetyCheck.
    if (index == 2)
        storeOption("cField", 2);
    SafetyCheck(false);
}

// ---- text fields

void v3MainWindow::edtext_TextChange(int index)
{
    // The quality fields reach the engine only through their slider, so their text changes are not
    // stored here.
    if (index == 7 || index == 8)
        return;
    // The pattern, the extension and field 9 all feed the example name.
    if (index == 0 || index == 3 || index == 9)
        UpdateNumerationPreview();
    storeOption("edtext", index);
    // A change to either resize dimension refreshes the real-world size label from both fields.
    if (index == 1 || index == 2)
        sttext(36)->setText(PictureEffects::PictureSizeInRealWorld(integerOf(edtext(1)->text()), integerOf(edtext(2)->text())));
    SafetyCheck(false);
}

void v3MainWindow::edtext_GotFocus(int index)
{
    // Records the focused field; it is cleared again when the field loses focus.
    selallfield = edtext(index);
}

void v3MainWindow::edtext_LostFocus(int index)
{
    // On leaving a quality field, a typed value is passed to the slider. The slider's change then
    // stores it and rewrites the field's text. The text is selected only when the value actually
    // changed.
    if (index == 7 || index == 8) {
        QLineEdit *field = edtext(index);
        pnlSlider *s = slid(index - 7);
        const int n = integerOf(field->text());
        if (s->value() != n) {
            s->setValue(n);
            field->selectAll();
        }
    }
    selallfield = nullptr;
}

// Return or Enter applies the typed value as it is. Up and Down step it by one within 0 to
// kMaxQuality: with a limit of 100, Up on 100 stays 100 and Down on 0 stays 0. Returning true
// makes FieldEvents swallow the key; any other key, or any other field, goes to the line edit.
bool v3MainWindow::edtext_KeyDown(int index, int key)
{
    if (index != 7 && index != 8)
        return false;
    QLineEdit *field = edtext(index);
    const int n = integerOf(field->text());
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    case Qt::Key_Up:
        field->setText(integerText(std::min(n + 1, kMaxQuality)));
        break;
    case Qt::Key_Down:
        field->setText(integerText(std::max(n - 1, 0)));
        break;
    default:
        return false;
    }
    // Setting the slider runs slid_ValueChanged, which stores the value.
    slid(index - 7)->setValue(integerOf(field->text()));
    field->selectAll();
    return true;
}

// ---- the filter panel

void v3MainWindow::FiltercBox_Action(int index)
{
    // Like the other three filter handlers, this one only stores its control through the map.
    storeOption("FiltercBox", index);
}

void v3MainWindow::filterpMenu_Change(int index)
{
    storeOption("filterpMenu", index);
}

void v3MainWindow::filtercText_Change(int index)
{
    storeOption("filtercText", index);
}

// Typing and picking a row both store the current text.
void v3MainWindow::filtercText_TextChanged(int index)
{
    storeOption("filtercText", index);
}

// ---- the numbering example

void v3MainWindow::UpdateNumerationPreview()
{
    DebugPoint dp("v3MainWindow", "UpdateNumerationPreview");
    // A sample number from 0 to 999, so the example shows a different number on each refresh.
    const int n = int(QRandomGenerator::global()->bounded(1000));
    // The example name is built from the pattern field, the sample number and the selected output
    // format.
    sttext(30)->setText(numberedOutputName(edtext(0)->text(), n, pMenu(5)->currentIndex()));
}

// ---- the IPTC list

bool v3MainWindow::lBox_CellClick(int index, int row, int column)
{
    // A click on the value column opens its editor at once; clicks on other columns do nothing
    // here. It always returns false.
    if (index == 0 && column == 2) {
        QTableWidget *list = lBox(0);
        list->setCurrentCell(row, 2);
        list->editItem(list->item(row, 2));
    }
    return false;
}

void v3MainWindow::lBox_CellAction(int index, int row, int column)
{
    // The Add and Remove below bracket the work under a method name that includes the list index.
    const QString method = QStringLiteral("lBox(") + QString::number(index) + QStringLiteral(").CellAction");
    ErrorReporter::Add(QStringLiteral("v3MainWindow"), method, QString());
    QTableWidget *list = lBox(index);
    QTableWidgetItem *idItem = list ? list->item(row, 0) : nullptr;
    QTableWidgetItem *cell = list ? list->item(row, column) : nullptr;
    // Only non-empty cells whose dataset name in column 0 is a date are checked; everything else
    // is left as typed.
    if (index == 0 && idItem && cell && isIptcDateDataset(idItem->text()) && !cell->text().isEmpty()) {
        const QDate date = parseDate(cell->text());
        if (date.isValid()) {
            // A date that parses is rewritten in short form, so every accepted date looks the
            // same.
            cell->setText(shortDate(date));
        } else {
            MessageDialogRequest error;
            error.title = GlobalApplicationSpecificProperties::ApplicationName();
            error.icon = 1;
            error.message = QStringLiteral("Date Error");
            error.explanation = QStringLiteral("Glimmerlay was unable to understand the date you had entered, please ")
                                + QStringLiteral("try again using the format illustrated in this example ")
                                + shortDate(QDate::currentDate()) + QStringLiteral(".");
            error.parentWindow = this;
            Dialogs::showMessage(error);
            // After the message an unreadable date is cleared, so it never stays in the list.
            cell->setText(QString());
        }
    }
    ErrorReporter::Remove(QStringLiteral("v3MainWindow"), method);
}

// ---- the settings summary

QString v3MainWindow::QuickSettingsOverview() const
{
    // Builds a plain-text summary of the settings from the controls rather than the engine, one
    // setting per line.
    const QString indent(8, QLatin1Char(' '));
    const QString q = QStringLiteral("\"");
    QStringList lines;
    // One folder shows its path; any other count shows a number, for example "In: 3 items" or "In:
    // 0 items".
    auto items = [](const QString &label, const DropFolderWell *well) {
        const QList<FolderItem> all = well->MyFiles();
        return all.size() == 1 ? label + all.first().absolutePath() : label + QString::number(all.size()) + QStringLiteral(" items");
    };
    auto on = [](const QAbstractButton *b) { return b->isChecked(); };

    lines << items(QStringLiteral("In: "), dfw(0)) << items(QStringLiteral("Out: "), dfw(2));
    if (on(maincBox(0)))
        lines << QStringLiteral("Watermarking: Enabled, Set Choosen: ") + pMenu(0)->currentText();
    if (on(maincBox(6)))
        lines << QStringLiteral("JustConvert: Enabled");
    if (on(maincBox(3))) {
        lines << QStringLiteral("Thumbnails: ") + edtext(4)->text() + QStringLiteral("x") + edtext(5)->text()
                     + QStringLiteral(", ext: ") + edtext(6)->text() + QStringLiteral(", format: ") + pMenu(1)->currentText()
                     + QStringLiteral(", quality: ") + QString::number(slid(1)->value());
        if (on(cBox(3))) {
            lines << indent + QStringLiteral("UseCustomFolder: Enabled");
            // The custom thumbnail location is listed only when exactly one folder is in its well.
            if (dfw(1)->MyFiles().size() == 1)
                lines << indent + QStringLiteral("Location: ") + dfw(1)->MyFile().absolutePath();
        }
    }
    if (on(cBox(5))) {
        lines << QStringLiteral("Filters:");
        // box indexes FiltercBox, field indexes filtercText and menu indexes filterpMenu. Lines
        // follow this table's order, so box 5 comes first.
        struct Line {
            int box;
            const char *text;
            int field;   // -1: none
            int menu;    // -1: none; the field is then not quoted
        };
        static constexpr Line kFilterLines[] = {
            {5, "File name contains: ", 2, 2}, {0, "File size > ", 0, 0}, {1, "File size < ", 1, 1},
            {2, "Type: JPEG", -1, -1}, {3, "Type: PNG", -1, -1}, {4, "Type: TIFF", -1, -1},
            {6, "Type: GIF", -1, -1}, {7, "Type: PICT", -1, -1}, {8, "Type: PSD", -1, -1},
            {9, "Keywords: ", 3, -1}, {10, "Comments: ", 4, -1},
        };
        for (const Line &l : kFilterLines) {
            if (!on(FiltercBox(l.box)))
                continue;
            QString line = indent + QString::fromLatin1(l.text);
            // For example, box 0 gives the indent, then File size > , then the quoted text of
            // filtercText(0), then the text of filterpMenu(0).
            if (l.menu >= 0)
                line += q + filtercText(l.field)->currentText() + q + QStringLiteral(" ") + filterpMenu(l.menu)->currentText();
            else if (l.field >= 0)
                line += filtercText(l.field)->currentText();
            lines << line;
        }
    }
    if (on(cBox(9)))
        lines << QStringLiteral("RenameFiles: Enabled, Pattern: ") + edtext(0)->text();
    lines << QStringLiteral("Image Extension: ") + edtext(3)->text();
    lines << QStringLiteral("Image Format: ") + pMenu(5)->currentText() + QStringLiteral(", quality: ") + QString::number(slid(0)->value());
    if (on(cBox(2)))
        lines << QStringLiteral("Resizing: Enabled, Dimensions: ") + edtext(1)->text() + QStringLiteral("x") + edtext(2)->text();
    if (on(cBox(0)))
        lines << QStringLiteral("Resampling: Enabled, DPI: ") + cField(2)->currentText();
    // Boxes whose summary line is a fixed text, shown only when ticked.
    struct Flag {
        int box;
        const char *text;
    };
    static constexpr Flag kFlags[] = {
        {6, "DisableMetaDataPreservation: Enabled"}, {7, "WatchInputFolder: Enabled"},
        {4, "QuickProcess: Enabled"}, {8, "CreateCustomIcon: Enabled"},
    };
    for (const Flag &f : kFlags)
        if (on(cBox(f.box)))
            lines << QString::fromLatin1(f.text);
    if (on(cBox(10))) {
        lines << QStringLiteral("Insert IPTC Information");
        const QTableWidget *list = lBox(0);
        // Only rows with a value are listed, as the label from column 1, a colon and the value. A
        // missing column-2 item counts as empty.
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString value = list->item(r, 2) ? list->item(r, 2)->text() : QString();
            if (!value.isEmpty())
                lines << indent + list->item(r, 1)->text() + QStringLiteral(":") + value;
        }
    }
    // Ends with a newline after the last line as well.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
