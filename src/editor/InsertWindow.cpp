/*
 * Builds the floating Insert Items window: a list model over the InsertItems rows, a delegate that
 * paints section headers and plain rows, and the widget that hosts both. Open keeps at most one
 * window through the guarded s_current pointer. It restores the frame saved in the engine, shows
 * the window and moves it onto a screen. The constructor fills the model before the first layout,
 * resizeEvent lays the two controls out again from their design offsets, and closeEvent writes the
 * frame back to the engine's preferences.
 */
#include "editor/InsertWindow.h"

#include "controls/LabelTextFit.h"
#include "engine/WatermarkingClass.h"
#include "platform/ScreenPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Controls: name, left, top, width, height; both follow the window's width,
// the list also its height (40 pixels above it, 10 below).
struct ControlRow {
    const char *name;
    int left, top, width, height;
    bool followsHeight;
};
// Offsets against the 256×300 design size: layoutControls adds the window's growth in width to
// every width, and its growth in height only to rows with followsHeight. For example, a 300×400
// window gives the list 301×350 and the label 301×30.
constexpr ControlRow kControls[] = {
    {"lBox", -1, 40, 257, 250, true},
    {"sttext", -1, 8, 257, 30, false},
};
constexpr int kDesignWidth = 256;
constexpr int kDesignHeight = 300;
constexpr qreal kSmallestHeaderPointSize = 8;

const QColor kHeaderFill(0x70, 0x9F, 0xE8);
const QColor kSeparator(0xF4, 0xF5, 0xF6);

// Headers are painted as a filled band with bold white 13-point text 4 pixels in. Other rows get
// the style's item panel, separator lines and text 8 pixels in.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool header = index.data(InsertItemsModel::HeaderRole).toBool();
        const QRect r = option.rect;
        painter->save();
        if (header) {
            painter->fillRect(r, kHeaderFill);
        } else {
            // The list's own background (the selection among it); the text is drawn below.
            QStyleOptionViewItem plain(option);
            initStyleOption(&plain, index);
            const QWidget *view = option.widget;
            QStyle *style = view ? view->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, view);
            painter->setPen(kSeparator);
            painter->drawLine(r.left() - 1, r.top(), r.right(), r.top());
            painter->drawLine(r.left() - 1, r.bottom(), r.right(), r.bottom());
        }
        QFont font = option.font;
        // Selected rows take the highlighted-text colour so the text stays readable on the
        // selection panel; a header overrides it with white.
        QColor colour = option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text);
        int x = 8;
        if (header) {
            font.setBold(true);
            font.setPointSize(13);
            colour = Qt::white;
            x = 4;
        }
        painter->setFont(font);
        painter->setPen(colour);
        painter->drawText(r.adjusted(x, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A fixed 20-pixel height, which fits setUniformItemSizes in the constructor: the view can
        // measure one row and use it for all.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 20};
    }
};

} // namespace

// ---- the model

InsertItemsModel::InsertItemsModel(QObject *parent) : QAbstractListModel(parent) {}

void InsertItemsModel::setRows(QList<InsertItems::Row> rows)
{
    // The reset pair makes attached views drop their indexes and read rowCount and data again;
    // without it the view would keep showing the old rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int InsertItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InsertItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const InsertItems::Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return row.description;
    case InsertTextRole: return row.insertText;
    case HeaderRole: return row.header;
    default: return {};
    }
}

Qt::ItemFlags InsertItemsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid row can be dragged, headers included; a header's drag carries its empty insert
    // text.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList InsertItemsModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

// The drag takes ownership of the returned object. Only the first index is used, which under the
// list's single selection is the dragged row; no index gives empty text.
QMimeData *InsertItemsModel::mimeData(const QModelIndexList &indexes) const
{
    auto *mime = new QMimeData;
    mime->setText(indexes.isEmpty() ? QString() : indexes.first().data(InsertTextRole).toString());
    return mime;
}

Qt::DropActions InsertItemsModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

// ---- the window

QPointer<InsertWindow> InsertWindow::s_current;

// A function-local static holding the card source; an empty function gives the list without a My
// Details section.
std::function<std::optional<InsertItems::AddressCard>()> &InsertWindow::AddressBook()
{
    static std::function<std::optional<InsertItems::AddressCard>()> source = &InsertItems::CurrentUserCard;
    return source;
}

InsertWindow *InsertWindow::Current()
{
    return s_current.data();
}

InsertWindow *InsertWindow::Open(WatermarkingClass &engine)
{
    // An open window is reused rather than built twice: it is shown, raised and given focus.
    if (s_current) {
        s_current->show();
        s_current->raise();
        s_current->activateWindow();
        return s_current;
    }
    auto *window = new InsertWindow(engine);
    // Set before showing, so Current already returns the new window; the QPointer clears itself
    // when WA_DeleteOnClose deletes the window.
    s_current = window;
    window->restoreGeometry();
    // The window is shown before its frameGeometry is read. When MakeWindowOnScreen returns a
    // corner, the window is moved there, onto the listed screens.
    window->show();
    if (const auto corner = ScreenPlacement::MakeWindowOnScreen(window->frameGeometry(), ScreenPlacement::Screens()))
        window->move(*corner);
    // Emitted only for a newly built window; reusing an open one emits nothing.
    Q_EMIT window->openChanged(true);
    return window;
}

InsertWindow::InsertWindow(WatermarkingClass &engine) : QWidget(nullptr, Qt::Tool), m_engine(engine)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("InsertWindow"));
    setWindowTitle(tr("Insert Items"));
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(InsertItems::kMinimumWidth, InsertItems::kMinimumHeight);
    setMaximumSize(32000, 32000);

    QFont small = font();
    small.setPointSize(11);

    m_list = new QListView(this);
    m_list->setObjectName(QString::fromLatin1(kControls[0].name));
    m_list->setFont(small);
    m_list->setModel(&m_model);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::CopyAction);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setUniformItemSizes(true);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);

    m_text = new QLabel(this);
    m_text->setObjectName(QString::fromLatin1(kControls[1].name));
    m_text->setFont(small);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    setTabOrder(m_list, m_text);

    const auto &source = AddressBook();
    m_model.setRows(InsertItems::Rows(source ? source() : std::nullopt));
    layoutControls();
}

void InsertWindow::layoutControls()
{
    // Growth over the design size; at the minimum size both are 0, since the minimum equals the
    // design size.
    const int dw = width() - kDesignWidth;
    const int dh = height() - kDesignHeight;
    QWidget *widgets[] = {m_list, m_text};
    for (int i = 0; i < 2; ++i) {
        const ControlRow &c = kControls[i];
        widgets[i]->setGeometry(c.left, c.top, c.width + dw, c.height + (c.followsHeight ? dh : 0));
    }
    // Two lines of the small font need more than the header's 30 pixels in some fonts.
    LabelTextFit::setFittedText(m_text, tr("Drag the items from below into the\n'Text' field of the watermark editor."),
                                kSmallestHeaderPointSize);
}

void InsertWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void InsertWindow::restoreGeometry()
{
    // An empty stored text gives no frame, and the window keeps its design size; ParseGeometry has
    // already raised a small size to the minimum.
    const std::optional<QRect> frame = InsertItems::ParseGeometry(m_engine.InsertWindowDimensions);
    if (!frame)
        return;
    move(frame->topLeft());
    resize(frame->size());
}

void InsertWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT openChanged(false);
    // Saved on every close and written to the preferences at once, so the next Open restores it.
    m_engine.InsertWindowDimensions = InsertItems::GeometryText(QRect(pos(), size()));
    m_engine.SavePreferences();
    QWidget::closeEvent(event);
}
