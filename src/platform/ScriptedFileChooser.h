#pragma once

#include "platform/FileChooser.h"

#include <QList>
#include <QMutex>
#include <deque>

// A chooser for tests: answers with scripted paths (empty = cancel) and records
// every request. An unscripted chooser is cancelled.
class ScriptedFileChooser : public FileChooserService {
public:
    void queue(const QString &path);
    QString choose(const FileChooserRequest &request) override;
    QList<FileChooserRequest> requests() const;

private:
    mutable QMutex m_mutex;
    std::deque<QString> m_answers;
    QList<FileChooserRequest> m_requests;
};
