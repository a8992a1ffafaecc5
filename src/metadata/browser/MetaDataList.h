#pragma once

#include <QTreeView>

class MetaDataBrowser;

// The view of a MetaDataBrowser: group titles run across both visible columns,
// preview rows draw their strip of the thumbnail, editable values look like
// fields. A click or Space/Return on a group row opens or closes it; a click on
// an editable value edits it; the context menu adds blocks and tags.
class MetaDataList : public QTreeView {
    Q_OBJECT
public:
    explicit MetaDataList(MetaDataBrowser *model, QWidget *parent = nullptr);

    // Shows the add-block and tag menu at `pos` (viewport coordinates).
    void showItemsMenu(const QPoint &pos);
    // Carries out a menu entry and opens a new TIFF tag's value for editing.
    void chooseMenuEntry(const QString &tag);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshSpans();
    void fitColumns();
    void onClicked(const QModelIndex &index);

    MetaDataBrowser *m_model;
};
