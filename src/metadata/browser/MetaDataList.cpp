#include "metadata/browser/MetaDataList.h"

#include "metadata/browser/MetaDataBrowser.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/tags/ThumbnailHolder.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class RowPainter : public QStyledItemDelegate {
public:
    RowPainter(MetaDataBrowser *model, QTreeView *view) : QStyledItemDelegate(view), m_model(model), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), MetaDataBrowser::kRowHeight);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        paintRow(p, option, index);
        p->restore();
    }

private:
    void paintRow(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const int row = index.row();
        const QString kind = m_model->cell(row, 3);
        const QRect r = option.rect;
        const QPalette &pal = option.palette;
        if (kind == QLatin1String("1")) {
            p->fillRect(r, pal.window());
            p->setPen(pal.color(QPalette::Mid));
            p->drawLine(r.left(), r.top(), r.right(), r.top());
            p->setPen(pal.color(QPalette::WindowText));
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            const QString arrow = m_model->isExpanded(row) ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ");
            p->drawText(r.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, arrow + m_model->cell(row, 0));
            if (option.state & QStyle::State_HasFocus) {
                p->setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
                p->drawRect(r.adjusted(0, 0, -1, -1));
            }
            return;
        }
        if (kind == QLatin1String("2")) {
            p->fillRect(r, pal.base());
            const QImage picture = m_model->IMD() && m_model->IMD()->Thumbnail ? m_model->IMD()->Thumbnail->PIcture() : QImage();
            if (picture.isNull())
                return;
            const int y = m_model->cell(row, 4).toInt();
            const int offset = index.column() == 1 ? m_view->columnWidth(0) : 0;
            const int x = (m_view->viewport()->width() - picture.width()) / 2 - offset;
            p->save();
            p->setClipRect(r);
            p->drawImage(QPoint(r.left() + x, r.top()), picture, QRect(0, y, picture.width(), r.height()));
            p->restore();
            return;
        }
        if (kind == QLatin1String("4") && index.column() == 1) {
            p->fillRect(r, Qt::white);
            p->setPen(pal.color(QPalette::Dark));
            p->drawLine(r.topLeft(), r.topRight());
            p->drawLine(r.topLeft(), r.bottomLeft());
            p->drawLine(r.topRight(), r.bottomRight());
            p->setPen(pal.color(QPalette::Light));
            p->drawLine(r.bottomLeft(), r.bottomRight());
            p->setPen(Qt::black);
            p->setFont(option.font);
            p->drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                        option.fontMetrics.elidedText(m_model->cell(row, 1), Qt::ElideRight, r.width() - 6));
            if (option.state & QStyle::State_HasFocus) {
                p->setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
                p->drawRect(r.adjusted(1, 1, -2, -2));
            }
            return;
        }
        QStyledItemDelegate::paint(p, option, index);
    }

    MetaDataBrowser *m_model;
    QTreeView *m_view;
};

} // namespace

MetaDataList::MetaDataList(MetaDataBrowser *model, QWidget *parent) : QTreeView(parent), m_model(model)
{
    setModel(model);
    setItemDelegate(new RowPainter(model, this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setHeaderHidden(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setTextElideMode(Qt::ElideRight);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    // The window is only 300 pixels wide: a small font lets the long tag names fit.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    for (int c = 2; c < 5; ++c)
        setColumnHidden(c, true);
    connect(this, &QTreeView::clicked, this, &MetaDataList::onClicked);
    connect(this, &QWidget::customContextMenuRequested, this, &MetaDataList::showItemsMenu);
    connect(model, &QAbstractItemModel::modelReset, this, &MetaDataList::refreshSpans);
    connect(model, &QAbstractItemModel::rowsInserted, this, &MetaDataList::refreshSpans);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MetaDataList::refreshSpans);
    fitColumns();
}

void MetaDataList::refreshSpans()
{
    for (int r = 0; r < m_model->count(); ++r)
        setFirstColumnSpanned(r, QModelIndex(), m_model->isGroup(r));
    for (int c = 2; c < 5; ++c)
        setColumnHidden(c, true);
    fitColumns();
}

void MetaDataList::fitColumns()
{
    const int w = viewport()->width();
    setColumnWidth(0, w * 40 / 100);
    setColumnWidth(1, w - w * 40 / 100);
}

void MetaDataList::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    fitColumns();
}

void MetaDataList::onClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (m_model->isGroup(index.row()))
        m_model->setExpanded(index.row(), !m_model->isExpanded(index.row()));
    else if (index.column() == 1 && (m_model->flags(index) & Qt::ItemIsEditable))
        edit(index);
    else if (index.column() == 1)
        m_model->explainReadOnly(index.row());
}

void MetaDataList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const int row = current.row();
    if (current.isValid() && m_model->isGroup(row)) {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: m_model->setExpanded(row, !m_model->isExpanded(row)); return;
        case Qt::Key_Right: m_model->setExpanded(row, true); return;
        case Qt::Key_Left: m_model->setExpanded(row, false); return;
        default: break;
        }
    }
    if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && state() != EditingState) {
        const QModelIndex value = m_model->index(row, 1);
        if (m_model->flags(value) & Qt::ItemIsEditable) {
            setCurrentIndex(value);
            edit(value);
            return;
        }
        if (m_model->explainReadOnly(row))
            return;
    }
    if (event->key() == Qt::Key_Menu) {
        showItemsMenu(visualRect(current).center());
        return;
    }
    QTreeView::keyPressEvent(event);
}

void MetaDataList::showItemsMenu(const QPoint &pos)
{
    if (!m_model->IMD())
        return;
    QMenu menu(this);
    for (const MetaDataBrowser::MenuEntry &e : m_model->CreateItemsMenu()) {
        if (e.caption == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        QAction *a = menu.addAction(e.caption);
        a->setEnabled(e.enabled);
        a->setData(e.tag);
    }
    if (QAction *chosen = menu.exec(viewport()->mapToGlobal(pos)))
        chooseMenuEntry(chosen->data().toString());
}

void MetaDataList::chooseMenuEntry(const QString &tag)
{
    const int row = m_model->handleItemsMenu(tag);
    if (row < 0)
        return;
    const QModelIndex value = m_model->index(row, 1);
    scrollTo(value, QAbstractItemView::PositionAtTop);
    setCurrentIndex(value);
    edit(value);
}
