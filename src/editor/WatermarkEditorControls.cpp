/*
 * Implements the editor's Qt controls: a text field that can hold itself to one line and a length
 * limit, a combo box, a table-based list, a tab panel, a painting canvas, a spinning progress
 * wheel and a worker thread. Most controls override Qt event handlers, offer the event to a
 * window-supplied std::function hook or signal first, and fall back to the base class when no hook
 * is set or the hook returns false. The list's delegate calls back into the list's paint hooks for
 * every cell. The thread runs the window's Run body under ErrorReporter and is joined on Kill and
 * on destruction.
 */
#include "editor/WatermarkEditorControls.h"

#include "core/ErrorReporter.h"
#include "platform/GuiDispatcher.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionTabWidgetFrame>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QUrl>

#include <cmath>

namespace WatermarkEditorControls {

// ---- EditField

EditField::EditField(QWidget *parent) : QTextEdit(parent)
{
    // Tab moves the focus instead of inserting a tab character.
    setTabChangesFocus(true);
    // Every edit first runs holdToLimit; the textChanged that its own setPlainText raises arrives
    // while mLimiting is true, so that nested pass neither trims again nor emits.
    connect(this, &QTextEdit::textChanged, this, [this] {
        holdToLimit();
        if (!mLimiting)
            Q_EMIT TextChange();
    });
    connect(this, &QTextEdit::selectionChanged, this, &EditField::SelChange);
    // Caret moves with no selection also report SelChange; moves that leave a selection are
    // already covered by selectionChanged.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!textCursor().hasSelection())
            Q_EMIT SelChange();
    });
}

// Single-line mode has no wrapping, no scroll bars, plain text only and a 1-pixel document margin,
// so one line fits; multi-line wraps at the widget width with a permanent vertical bar.
void EditField::setMultiLine(bool multiLine)
{
    mMultiLine = multiLine;
    setLineWrapMode(multiLine ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(multiLine ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(multiLine);
    if (!multiLine) {
        document()->setDocumentMargin(1);
        setWordWrapMode(QTextOption::NoWrap);
    }
}

int EditField::SelStart() const
{
    return textCursor().selectionStart();
}

// Positions are QTextCursor character positions; with no selection the length is 0.
int EditField::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void EditField::setSelection(int start, int length)
{
    QTextCursor c = textCursor();
    // characterCount includes the closing paragraph separator, so the last valid position is one
    // less; for "abc" it is 4 - 1 = 3, and setSelection(2, 10) selects positions 2 to 3.
    const int end = document()->characterCount() - 1;
    c.setPosition(std::clamp(start, 0, end));
    c.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

// Strips line breaks in single-line mode (for example from a paste) and truncates to LimitText;
// with LimitText 5, "abcdefg" and the caret at 7 becomes "abcde" with the caret at 5.
void EditField::holdToLimit()
{
    if (mLimiting)
        return;
    QString text = toPlainText();
    const bool tooLong = LimitText > 0 && text.size() > LimitText;
    const bool breaks = !mMultiLine && text.contains(QLatin1Char('\n'));
    if (!tooLong && !breaks)
        return;
    mLimiting = true;
    if (breaks)
        text.remove(QLatin1Char('\n'));
    if (LimitText > 0)
        text.truncate(LimitText);
    // The caret is read before setPlainText, which moves it to the start, and is capped to the new
    // length.
    const int position = std::min(int(text.size()), textCursor().position());
    setPlainText(text);
    QTextCursor c = textCursor();
    c.setPosition(position);
    setTextCursor(c);
    mLimiting = false;
    Q_EMIT TextChange();
}

void EditField::mousePressEvent(QMouseEvent *event)
{
    // The result is kept so that the context menu following a right-button press the window took
    // is swallowed; x and y are truncated to int.
    mPressHandled = MouseDown && MouseDown(int(event->position().x()), int(event->position().y()));
    if (mPressHandled) {
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void EditField::contextMenuEvent(QContextMenuEvent *event)
{
    // A contextual click the window handled in MouseDown shows no second menu.
    if (mPressHandled && event->reason() == QContextMenuEvent::Mouse) {
        // Clearing the flag lets a later keyboard-raised menu or the next click behave normally.
        mPressHandled = false;
        return;
    }
    QTextEdit::contextMenuEvent(event);
}

void EditField::keyPressEvent(QKeyEvent *event)
{
    // Ignored Return/Enter propagates to the parent, so the window can act on it and no newline is
    // typed.
    if (!mMultiLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void EditField::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    if (mMultiLine)
        return;
    // One line sits in the middle of the field's height.
    const int line = fontMetrics().height() + 2 * int(document()->documentMargin());
    const int spare = std::max(0, contentsRect().height() - line);
    setViewportMargins(0, spare / 2, 0, spare - spare / 2);
}

void EditField::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    Q_EMIT GotFocus();
}

void EditField::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    Q_EMIT LostFocus();
}

// ---- ComboBox

void ComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    Q_EMIT LostFocus();
}

// ---- Listbox

namespace {

// Hands each cell's painting to the list's hooks; a part a hook did not draw
// is drawn the standard way.
class ListboxDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the list, so the list deletes it.
    explicit ListboxDelegate(Listbox *list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect cell = option.rect;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The text is removed so the standard item drawing paints only background, selection,
        // check box and icon; the text is drawn afterwards.
        opt.text.clear();
        if (m_list->CellBackgroundPaint && inCell(painter, cell, [&] {
                return m_list->CellBackgroundPaint(painter, index.row(), index.column());
            })) {
            // When the background hook drew, the standard brush and the selected state are dropped
            // so they do not paint over it, and the text then uses the normal Text colour.
            opt.backgroundBrush = Qt::NoBrush;
            opt.state &= ~QStyle::State_Selected;
        }
        QStyle *style = m_list->style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_list);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, m_list);
        const QFontMetrics metrics(opt.font);
        // x and y are relative to the cell, matching the hook's translated painter; y is the
        // baseline that centres the text, e.g. (32 + 12 - 3) / 2 = 20 for a 32-pixel cell, ascent
        // 12, descent 3.
        const int x = textRect.x() - cell.x() + 2;
        const int y = (cell.height() + metrics.ascent() - metrics.descent()) / 2;
        painter->setFont(opt.font);
        if (m_list->CellTextPaint && inCell(painter, cell, [&] {
                return m_list->CellTextPaint(painter, index.row(), index.column(), x, y);
            }))
            return;
        // Fallback text sits 2 pixels in from each side, elided at the right to fit, in the
        // highlighted colour when selected.
        style->drawItemText(painter, textRect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, opt.palette,
                            true, metrics.elidedText(text, Qt::ElideRight, textRect.width() - 4),
                            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    }

private:
    // Runs a hook with the painter moved to the cell and clipped to it.
    template <class F>
    static bool inCell(QPainter *painter, const QRect &cell, F hook)
    {
        // save/restore keeps the translation and clip from leaking into the next cell's painting.
        painter->save();
        painter->translate(cell.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), cell.size()));
        const bool drawn = hook();
        painter->restore();
        return drawn;
    }

private:
    Listbox *m_list;
};

} // namespace

Listbox::Listbox(QWidget *parent) : QTableWidget(parent)
{
    setItemDelegate(new ListboxDelegate(this));
    // Whole rows are selected, nothing starts an edit by itself, and row heights stay fixed at the
    // default.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(true);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(mRowHeight);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    // Drag events reach the viewport, so it must accept drops as well.
    viewport()->setAcceptDrops(true);
    connect(this, &QTableWidget::itemSelectionChanged, this, &Listbox::Change);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (HeaderPressed)
            HeaderPressed(column);
    });
    // Finishing an in-place edit is the list's cell action.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        const QModelIndex at = currentIndex();
        if (at.isValid())
            Q_EMIT CellAction(at.row(), at.column());
    });
}

int Listbox::ListIndex() const
{
    // Scans rows in ascending order, so the lowest selected row wins.
    for (int r = 0; r < rowCount(); ++r)
        if (Selected(r))
            return r;
    return -1;
}

void Listbox::setListIndex(int row)
{
    // Any out-of-range row, including -1, clears the selection.
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    selectRow(row);
}

int Listbox::SelCount() const
{
    int n = 0;
    for (int r = 0; r < rowCount(); ++r)
        n += Selected(r) ? 1 : 0;
    return n;
}

bool Listbox::Selected(int row) const
{
    // isRowSelected is true only when every column of the row is selected.
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

void Listbox::setSelected(int row, bool selected)
{
    if (row < 0 || row >= rowCount())
        return;
    const QItemSelection rowRange(model()->index(row, 0), model()->index(row, columnCount() - 1));
    selectionModel()->select(rowRange, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QString Listbox::Cell(int row, int column) const
{
    const QTableWidgetItem *it = item(row, column);
    return it ? it->text() : QString();
}

// Out-of-range cells are silently ignored; new items are enabled and selectable but not editable.
void Listbox::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    QTableWidgetItem *it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, it);
    }
    it->setText(text);
}

bool Listbox::CellCheck(int row, int column) const
{
    const QTableWidgetItem *it = item(row, column);
    return it && it->checkState() == Qt::Checked;
}

void Listbox::setCellCheck(int row, int column, bool checked)
{
    // Creating an empty item first gives the check state a holder; the second lookup covers
    // setCell having refused an out-of-range cell.
    if (!item(row, column))
        setCell(row, column, QString());
    if (QTableWidgetItem *it = item(row, column))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Appends at the end with the current default height; with CheckBoxColumn set, column 0 starts
// unchecked.
void Listbox::AddRow(const QString &text)
{
    const int row = rowCount();
    insertRow(row);
    QTableWidget::setRowHeight(row, mRowHeight);
    setCell(row, 0, text);
    if (CheckBoxColumn)
        setCellCheck(row, 0, false);
}

void Listbox::RemoveRow(int row)
{
    if (row >= 0 && row < rowCount())
        removeRow(row);
}

void Listbox::DeleteAllRows()
{
    // Removes every row and its items; the columns stay.
    setRowCount(0);
}

// Only an existing item can be edited; it stays editable afterwards, and NoUpdate moves the
// current index without touching the selection.
void Listbox::EditCell(int row, int column)
{
    QTableWidgetItem *it = item(row, column);
    if (!it)
        return;
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    setCurrentItem(it, QItemSelectionModel::NoUpdate);
    editItem(it);
}

int Listbox::DefaultRowHeight() const
{
    return mRowHeight;
}

// Both the default for new rows and every existing row are updated.
void Listbox::setDefaultRowHeight(int height)
{
    mRowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
    for (int r = 0; r < rowCount(); ++r)
        QTableWidget::setRowHeight(r, height);
}

void Listbox::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (CellClick && index.isValid() && event->button() == Qt::LeftButton) {
        const QRect cell = visualRect(index);
        // Coordinates are relative to the cell: a press at (50, 70) in a cell whose rectangle
        // starts at (40, 64) gives (10, 6). Only left presses on a cell reach the hook.
        if (CellClick(index.row(), index.column(), at.x() - cell.x(), at.y() - cell.y())) {
            event->accept();
            return;
        }
    }
    QTableWidget::mousePressEvent(event);
}

void Listbox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base runs first so the selection is updated before DoubleClick, which fires only over a
    // cell.
    QTableWidget::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        Q_EMIT DoubleClick();
}

// Keys without text arrive as the framework's control characters.
struct KeyCode {
    int key;
    ushort code;
};
// A key found here always yields its code, even when the event also carries text, as Return does;
// Delete and Backspace share one code.
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Home, 1},   {Qt::Key_Enter, 3},   {Qt::Key_End, 4},     {Qt::Key_Backspace, 8}, {Qt::Key_Delete, 8},
    {Qt::Key_Tab, 9},    {Qt::Key_PageUp, 11}, {Qt::Key_PageDown, 12}, {Qt::Key_Return, 13}, {Qt::Key_Escape, 27},
    {Qt::Key_Left, 28},  {Qt::Key_Right, 29},  {Qt::Key_Up, 30},     {Qt::Key_Down, 31},
};

QString Listbox::keyText(const QKeyEvent *event)
{
    for (const KeyCode &k : kKeyCodes)
        if (event->key() == k.key)
            return QString(QChar(k.code));
    return event->text();
}

void Listbox::keyPressEvent(QKeyEvent *event)
{
    if (KeyDown) {
        const QString key = keyText(event);
        // Keys with no text and no table entry, such as bare modifiers, skip the hook.
        if (!key.isEmpty() && KeyDown(key)) {
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void Listbox::contextMenuEvent(QContextMenuEvent *event)
{
    // Without the hook, or when it declines or adds nothing, no menu appears at all.
    if (!ConstructContextualMenu)
        return;
    QMenu menu(this);
    if (!ConstructContextualMenu(&menu, event->pos().x(), event->pos().y()) || menu.isEmpty())
        return;
    // exec blocks until the menu closes; a dismissed menu returns null and nothing is forwarded.
    if (QAction *chosen = menu.exec(event->globalPos()))
        if (ContextualMenuAction)
            ContextualMenuAction(chosen);
}

// Keeps local files whose lower-cased suffix is listed: "Photo.JPG" matches "jpg", and "a.tar.gz"
// is tested as "gz". Non-local URLs are skipped.
QStringList Listbox::acceptedFiles(const QMimeData *mime) const
{
    QStringList files;
    if (!mime || AcceptFileDrop.isEmpty())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (AcceptFileDrop.contains(QFileInfo(path).suffix().toLower()))
            files << path;
    }
    return files;
}

void Listbox::dragEnterEvent(QDragEnterEvent *event)
{
    // Enter and move both check the data, so the refusal cursor shows over the whole list.
    if (acceptedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void Listbox::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void Listbox::dropEvent(QDropEvent *event)
{
    const QStringList files = acceptedFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop action is passed as its integer value.
    Q_EMIT DropObject(files, int(event->dropAction()));
}

// ---- TabPanel

TabPanel::TabPanel(const QStringList &tabs, QWidget *parent) : QWidget(parent), mBar(new QTabBar(this))
{
    mBar->setDrawBase(false);
    mBar->setExpanding(false);
    for (const QString &tab : tabs) {
        mBar->addTab(tab);
        auto *page = new QWidget(this);
        // Page names count from 1; only the first page starts visible.
        page->setObjectName(QStringLiteral("tPanelPage%1").arg(mPages.size() + 1));
        page->setVisible(mPages.isEmpty());
        mPages.append(page);
    }
    // The bar is kept above the pages, which are created after it.
    mBar->raise();
    connect(mBar, &QTabBar::currentChanged, this, [this](int n) {
        // Shows only the page matching the new tab, then reports the change.
        for (int p = 0; p < mPages.size(); ++p)
            mPages[p]->setVisible(p == n);
        Q_EMIT Change();
    });
}

int TabPanel::barHeight() const
{
    return mBar->sizeHint().height();
}

int TabPanel::Value() const
{
    return mBar->currentIndex();
}

void TabPanel::setValue(int page)
{
    mBar->setCurrentIndex(page);
}

void TabPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int bar = barHeight();
    const int barWidth = std::min(width(), mBar->sizeHint().width());
    // The bar is centred and capped to the panel width: a 400x300 panel with a 180x24 bar hint
    // puts the bar at x = 110 and a fresh page at (0, 24, 400, 276).
    mBar->setGeometry((width() - barWidth) / 2, 0, barWidth, bar);
    // Pages keep their own size; the window's edge locks stretch them.
    for (QWidget *page : mPages)
        if (page->size().isEmpty())
            page->setGeometry(0, bar, width(), height() - bar);
}

void TabPanel::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts half a bar height down, so the bar straddles the frame's top edge; its
    // rectangle lets the style leave a gap for it.
    frame.rect = QRect(0, barHeight() / 2, width(), height() - barHeight() / 2);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = mBar->size();
    frame.tabBarRect = mBar->geometry();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &g, this);
}

// ---- Canvas

Canvas::Canvas(QWidget *parent) : QWidget(parent)
{
    // Qt does not clear the background first, so the Paint handler has to cover the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    // The painter lives only for this call, so Paint handlers must be connected directly, not
    // queued.
    Q_EMIT Paint(&g);
}

// ---- ProgressWheel

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent) {}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    g.translate(width() / 2.0, height() / 2.0);
    constexpr int spokes = 12;
    for (int s = 0; s < spokes; ++s) {
        QColor c = palette().color(QPalette::WindowText);
        // Brightness trails behind the lit spoke: with mStep 0, spoke 0 has alpha 0.15 and spoke
        // 11 about 0.93; raising mStep moves the faintest spoke forward.
        c.setAlphaF(0.15 + 0.85 * double((s + spokes - mStep) % spokes) / spokes);
        // The pen width is an eighth of the shorter side but at least 1.5; each spoke runs from
        // 22% to 45% of that side out from the centre.
        g.setPen(QPen(c, std::max(1.5, side / 8), Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(0, side * 0.22), QPointF(0, side * 0.45));
        g.rotate(360.0 / spokes);
    }
}

void ProgressWheel::timerEvent(QTimerEvent *)
{
    // The 12 here must match the spoke count in paintEvent; the 80 ms timer from showEvent drives
    // each step.
    mStep = (mStep + 1) % 12;
    update();
}

void ProgressWheel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A non-zero id means a timer is already running, so repeated shows do not stack timers.
    if (!mTimer)
        mTimer = startTimer(80);
}

void ProgressWheel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (mTimer)
        killTimer(mTimer);
    // Resetting to 0 lets the next show start a fresh timer.
    mTimer = 0;
}

// ---- Thread

Thread::~Thread()
{
    // Joining here keeps the QThread from being destroyed while still running.
    Kill();
}

void Thread::Kill()
{
    // On a thread that is not running, the wait ends at once.
    requestInterruption();
    // A body that failed reports on the window thread and waits for it there.
    GuiDispatcher::waitUntil([this] { return !isRunning(); });
    // wait() then joins the finished thread.
    wait();
}

void Thread::run()
{
    // With no Run body the thread ends at once; otherwise the body runs under
    // ErrorReporter::RunGuarded.
    if (Run)
        ErrorReporter::RunGuarded(Run);
}

} // namespace WatermarkEditorControls
