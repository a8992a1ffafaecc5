#pragma once

#include "engine/UnprocessedFiles.h"
#include "platform/FolderItem.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

// The window that lists the images a run could not process: name, reason and
// path per row, a count under the list. At most one is open; closing it drops
// its rows, and the next failure starts a new, empty window.
class UnprocessedFiles : public QWidget {
    Q_OBJECT

public:
    // The open window, or a new hidden one when none is open. Never null.
    static UnprocessedFiles *instance();
    // Whether a window is open now (without making one).
    static bool isOpen();

    void Add(const FolderItem &file, const QString &reason);
    void Add(const UnprocessedFile &file);

    QWidget *Canvas1;
    QLabel *stText[3];
    QTreeWidget *Listbox1;

    static constexpr int kWidth = 500;
    static constexpr int kHeight = 300;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    UnprocessedFiles();
    void updateCount();
};

// Hands the engine's failures to the window on the GUI thread, in order. Lives
// as long as the engine uses it; the window it feeds may come and go.
class UnprocessedFilesWindowSink : public QObject, public UnprocessedFilesSink {
    Q_OBJECT

public:
    explicit UnprocessedFilesWindowSink(QObject *parent = nullptr);
    void Add(const UnprocessedFile &file) override;
    void Show() override;
};
