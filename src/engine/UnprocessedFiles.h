#pragma once

#include <QList>
#include <QMutex>
#include <QString>

// One image a run could not process, and why.
struct UnprocessedFile {
    QString name;      // the file's name; empty for an empty list entry
    QString reason;
    QString path;      // the file's absolute path; empty for an empty list entry
};

// Where a run records the images it could not process. The window that lists
// them implements this; without one the engine keeps its own list.
class UnprocessedFilesSink {
public:
    virtual ~UnprocessedFilesSink() = default;
    // Called on the engine's thread.
    virtual void Add(const UnprocessedFile &file) = 0;
    // The run asks for the list to be shown at its end (not in watch mode).
    virtual void Show() {}
};

// The engine's own list: rows are only ever added. Safe to read from any thread.
class UnprocessedFilesList : public UnprocessedFilesSink {
public:
    void Add(const UnprocessedFile &file) override;
    void Show() override;

    QList<UnprocessedFile> rows() const;
    int count() const;
    int showRequests() const;
    // "1 item", "3 items"
    QString CountText() const;

private:
    mutable QMutex m_mutex;
    QList<UnprocessedFile> m_rows;
    int m_shown = 0;
};
