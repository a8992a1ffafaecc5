#include "engine/UnprocessedFiles.h"

#include <QMutexLocker>

void UnprocessedFilesList::Add(const UnprocessedFile &file)
{
    QMutexLocker lock(&m_mutex);
    m_rows.append(file);
}

void UnprocessedFilesList::Show()
{
    QMutexLocker lock(&m_mutex);
    ++m_shown;
}

QList<UnprocessedFile> UnprocessedFilesList::rows() const
{
    QMutexLocker lock(&m_mutex);
    return m_rows;
}

int UnprocessedFilesList::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_rows.size());
}

int UnprocessedFilesList::showRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_shown;
}

QString UnprocessedFilesList::CountText() const
{
    const int n = count();
    return QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}
