#pragma once

#include "editor/InsertItems.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QListView;
class WatermarkingClass;

// The Insert Items list as a model: one column shown (the description), a
// drag of any row carries its insert text as plain text (empty for a header).
class InsertItemsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles { InsertTextRole = Qt::UserRole + 1, HeaderRole };

    explicit InsertItemsModel(QObject *parent = nullptr);
    void setRows(QList<InsertItems::Row> rows);
    const QList<InsertItems::Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    QList<InsertItems::Row> m_rows;
};

// The floating window that offers the rows to drag into the watermark's text.
// One at a time; it keeps its place and size in the engine's preferences.
class InsertWindow : public QWidget {
    Q_OBJECT

public:
    // The open window, or a new one (filled, placed and shown) when none is open.
    static InsertWindow *Open(WatermarkingClass &engine);
    // The open window, or none.
    static InsertWindow *Current();

    // Where the user's own card comes from; tests set it before opening.
    static std::function<std::optional<InsertItems::AddressCard>()> &AddressBook();

    InsertItemsModel &model() { return m_model; }
    QListView *list() const { return m_list; }

Q_SIGNALS:
    // True once the list is filled, false when the window closes.
    void openChanged(bool open);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit InsertWindow(WatermarkingClass &engine);
    void layoutControls();
    void restoreGeometry();

    WatermarkingClass &m_engine;
    InsertItemsModel m_model;
    QLabel *m_text = nullptr;
    QListView *m_list = nullptr;
    static QPointer<InsertWindow> s_current;
};
