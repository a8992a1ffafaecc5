#pragma once

#include "platform/FolderItem.h"

#include <QImage>
#include <QSlider>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// Interim forms of the shared custom controls, with the interface the main
// window uses of them. They give way to the shared classes
// of the controls library as those arrive.

// A well for files and folders: shows its items, takes drops, and asks its
// owner about each dropped item.
class InterimDropWell : public QWidget {
    Q_OBJECT
public:
    explicit InterimDropWell(QWidget *parent = nullptr);

    bool AcceptFiles = true;
    bool AcceptFolders = true;
    bool allowmultipleitems = false;
    int includeiteminfo = 0;
    bool IncludeInvisibles = false;

    // The well's own list; the main window hands this very object to the engine.
    std::shared_ptr<QStringList> folderitems() const { return m_items; }
    QStringList MyFiles() const { return *m_items; }
    void MyFiles(const std::shared_ptr<QStringList> &items);
    // The item when the well holds exactly one, else empty.
    QString MyFile() const;
    void MyFile(const QString &path);
    void RemoveFolderItems();
    bool RevealAvailable() const { return m_items->size() == 1; }
    bool GetInfoAvailable() const;
    // Shown instead of the items while set.
    void displayPreview(const QImage &picture);
    QImage displayPreview() const { return m_preview; }

    // The owner's answers; without one nothing is taken / no info.
    std::function<bool(const FolderItem &)> ValidateFolderitem;
    std::function<bool(const FolderItem &)> CanShowFileInfo;

    // What a drop of these paths does (also used by the drop event).
    void dropPaths(const QStringList &paths, bool optionKey);

Q_SIGNALS:
    void Changed();
    void SelectFiles();
    void ShowInOS(const FolderItem &item);
    void ShowFileInfo(const FolderItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::shared_ptr<QStringList> m_items = std::make_shared<QStringList>();
    QImage m_preview;
};

// The theme slider of the quality settings.
class InterimSlider : public QSlider {
    Q_OBJECT
public:
    explicit InterimSlider(QWidget *parent = nullptr);
    int value() const { return QSlider::value(); }
    void value(int v) { setValue(v); }

Q_SIGNALS:
    void ValueChanged();
};

// A well that shows one picture.
class InterimPictureWell : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool autoScale = false;
    void image(const QImage &picture);
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
