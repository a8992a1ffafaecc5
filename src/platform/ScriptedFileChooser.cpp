#include "platform/ScriptedFileChooser.h"

void ScriptedFileChooser::queue(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_answers.push_back(path);
}

QString ScriptedFileChooser::choose(const FileChooserRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
    if (m_answers.empty())
        return QString();
    QString path = m_answers.front();
    m_answers.pop_front();
    return path;
}

QList<FileChooserRequest> ScriptedFileChooser::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}
