#pragma once

#include "platform/FolderItem.h"

#include <QImage>
#include <QList>
#include <QWidget>
#include <array>
#include <functional>

template <typename T>
class QFutureWatcher;

// The well on which the user drops files and folders, or clicks to have the
// owner open a chooser. It keeps the items, shows them in a group box with
// their icons, names and an info line, and carries three small buttons:
// remove the items, reveal the item, show information about it. While a batch
// runs the owner can show a preview picture in place of the items.
//
// Plain events are signals; the events that answer (take a dropped item?, can
// the owner show information?, a picture instead of the icon?) are handlers in
// `Hooks`. An unset handler answers false (or no picture), so a well whose
// owner sets no ValidateFolderitem takes nothing from a drop.
class DropFolderWell : public QWidget {
    Q_OBJECT
public:
    explicit DropFolderWell(QWidget *parent = nullptr);
    ~DropFolderWell() override;

    // Settings, fixed when the owner builds the well.
    int includeiteminfo = 0;          // 0 none; 1 "Single File" or the folder count; 2 "On " and the volume
    bool allowmultipleitems = false;  // a drop looks at every dragged item, else only at the first
    bool AcceptFiles = false;
    bool AcceptFolders = false;
    bool IncludeInvisibles = false;   // the folder count includes hidden entries
    QString Caption;                  // kept, not drawn
    bool RoundCorners = false;        // kept, not drawn

    struct Handlers {
        std::function<bool(const FolderItem &)> ValidateFolderitem;
        std::function<bool(const FolderItem &)> CanShowFileInfo;
        std::function<QImage(const FolderItem &)> OverrideIcon;
    } Hooks;

    // The items, in the order they were added. Reading hands out a copy, so a
    // batch that walks it is not changed by later drops or removals.
    QList<FolderItem> MyFiles() const { return m_items; }
    // Makes a copy of the list (none entries left out) the well's items.
    void setMyFiles(const QList<FolderItem> &items);
    // The only item while there is exactly one; none otherwise.
    FolderItem MyFile() const;
    // A real item becomes the only one; none is ignored and raises nothing.
    void setMyFile(const FolderItem &item);
    void RemoveFolderItems();

    bool RevealAvailable() const;
    bool GetInfoAvailable() const;

    QImage displayPreview() const { return m_preview; }
    // Shows the picture in place of the items (a null picture: the items again);
    // the redraw is deferred.
    void setDisplayPreview(const QImage &picture);

    // The texts of the well as the next drawing shows them.
    struct Lines {
        QString promptFirst, promptSecond;   // the two halves of the prompt
        QString name, info;                  // empty while the well is empty or shows a preview
    };
    Lines lines() const;

    // The small buttons laid out by the last drawing (none while empty or previewing).
    int ButtonX[3] = {0, 0, 0};
    int ButtonY[3] = {0, 0, 0};
    int ButtonW[3] = {0, 0, 0};
    int ButtonH[3] = {0, 0, 0};
    // The first laid-out button under (x, y), or -1.
    int buttonAt(int x, int y) const;

    // Localisable texts.
    static QString DragFileFolderHere();
    static QString Dragfolderhere();
    static QString DragFileHere();
    static QString orClicktoChoose();
    static QString NotCorrectlySetUp();
    static QString NotFound();
    static QString SingleFile();
    static QString ContainsItems();
    static QString items();

    // The shared button pictures are loaded from the resources folder by the
    // first well that opens.
    static void resetButtonPictures();

Q_SIGNALS:
    void ShowFileInfo(const FolderItem &item);
    void ShowInOS(const FolderItem &item);
    void SelectFiles();
    void Changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    void updatecanvas(QPainter &p);
    void DrawIcon(QPainter &p, const FolderItem &item, int x, int y, int size);

private:
    void ensurenoNils();
    void itemsChanged();
    void drop(const QList<FolderItem> &dragged, bool appendKeyDown);
    bool acceptsKind(const FolderItem &item) const;
    QString folderCountLine(const FolderItem &folder) const;
    void countFolder(const QString &path);
    void drawButtonPicture(QPainter &p, int i);

    QList<FolderItem> m_items;
    QImage m_preview;
    QImage m_previewScaled;       // the preview at its drawn size, made once per size
    std::array<bool, 3> m_buttonLaidOut{};
    bool m_pressTaken = false;

    // The folder count runs off the GUI thread: the last answer is shown, and a
    // new count is asked for at each drawing, so changes on disk show up.
    struct FolderCount {
        QString path;
        int entries = -1;         // -1: not counted yet
        int InvisibleCount = 0;
        bool invisibleCounted = false;
    };
    FolderCount m_count;
    QString invisibleitemcache;   // the folder whose hidden entries m_count holds
    QFutureWatcher<FolderCount> *m_counter = nullptr;
};
