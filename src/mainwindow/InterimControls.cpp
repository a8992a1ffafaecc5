#include "mainwindow/InterimControls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QStyle>

InterimDropWell::InterimDropWell(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void InterimDropWell::MyFiles(const std::shared_ptr<QStringList> &items)
{
    m_items = items ? items : std::make_shared<QStringList>();
    m_items->removeAll(QString());
    update();
    Q_EMIT Changed();
}

QString InterimDropWell::MyFile() const
{
    return m_items->size() == 1 ? m_items->first() : QString();
}

void InterimDropWell::MyFile(const QString &path)
{
    if (path.isEmpty())
        return;
    *m_items = {path};
    update();
    Q_EMIT Changed();
}

void InterimDropWell::RemoveFolderItems()
{
    m_items->clear();
    update();
    Q_EMIT Changed();
}

bool InterimDropWell::GetInfoAvailable() const
{
    return m_items->size() == 1 && CanShowFileInfo && CanShowFileInfo(FolderItem(m_items->first()));
}

void InterimDropWell::displayPreview(const QImage &picture)
{
    m_preview = picture;
    update();
}

void InterimDropWell::dropPaths(const QStringList &paths, bool optionKey)
{
    bool first = true;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const bool accepted = info.isDir() ? AcceptFolders : AcceptFiles;
        if (!accepted)
            continue;
        if (!ValidateFolderitem || !ValidateFolderitem(FolderItem(info.absoluteFilePath())))
            continue;
        if (first && !optionKey)
            m_items->clear();
        first = false;
        m_items->append(info.absoluteFilePath());
        if (!allowmultipleitems)
            break;
    }
    update();
    Q_EMIT Changed();
}

void InterimDropWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(isEnabled() ? palette().base() : palette().window());
    p.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 6, 6);
    if (!m_preview.isNull()) {
        const QImage scaled = m_preview.scaled(size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        return;
    }
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    QString text;
    if (m_items->isEmpty()) {
        const char *hint = AcceptFiles && AcceptFolders ? "Drag a file/folder here"
                           : AcceptFiles                ? "Drag a file here"
                           : AcceptFolders              ? "Drag a folder here"
                                                        : "Not correctly set-up";
        text = QString::fromLatin1(hint) + QStringLiteral("\nor Click to choose");
    } else if (m_items->size() == 1) {
        const QFileInfo info(m_items->first());
        text = info.fileName().isEmpty() ? info.absoluteFilePath() : info.fileName();
        if (includeiteminfo == 1)
            text += info.isDir() ? QStringLiteral("\nFolder") : QStringLiteral("\nSingle File");
    } else {
        text = QStringLiteral("%1 items").arg(m_items->size());
    }
    p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void InterimDropWell::mouseReleaseEvent(QMouseEvent *)
{
    if (isEnabled() && m_preview.isNull())
        Q_EMIT SelectFiles();
}

void InterimDropWell::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void InterimDropWell::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    dropPaths(paths, event->modifiers() & Qt::AltModifier);
}

InterimSlider::InterimSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 100);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(10);
    connect(this, &QSlider::valueChanged, this, &InterimSlider::ValueChanged);
}

void InterimPictureWell::image(const QImage &picture)
{
    m_image = picture;
    update();
}

void InterimPictureWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_image.isNull())
        return;
    const QImage shown = autoScale ? m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : m_image;
    p.drawImage((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown);
}
