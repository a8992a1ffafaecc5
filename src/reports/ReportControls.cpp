#include "reports/ReportControls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOption>
#include <QUrl>

sttext::sttext(int index, QWidget *parent) : QLabel(parent), Index(index)
{
    setObjectName(QStringLiteral("sttext%1").arg(index));
    // Texts are shown as they stand, never read as markup.
    setTextFormat(Qt::PlainText);
}

edtext::edtext(int index, bool multiline, QWidget *parent) : QWidget(parent), Index(index)
{
    setObjectName(QStringLiteral("edtext%1").arg(index));
    QWidget *inner;
    if (multiline) {
        m_area = new QPlainTextEdit(this);
        m_area->setTabChangesFocus(true);
        inner = m_area;
    } else {
        m_line = new QLineEdit(this);
        inner = m_line;
    }
    inner->setObjectName(objectName() + QStringLiteral("Editor"));
    setFocusProxy(inner);
    setFocusPolicy(inner->focusPolicy());
}

QWidget *edtext::editor() const
{
    return m_area ? static_cast<QWidget *>(m_area) : static_cast<QWidget *>(m_line);
}

QString edtext::Text() const
{
    return m_area ? m_area->toPlainText() : m_line->text();
}

void edtext::setText(const QString &text)
{
    if (m_area)
        m_area->setPlainText(text);
    else
        m_line->setText(text);
}

void edtext::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    editor()->setGeometry(rect());
}

void edtext::setReadOnly(bool readOnly)
{
    if (m_area)
        m_area->setReadOnly(readOnly);
    else
        m_line->setReadOnly(readOnly);
}

Timer1::Timer1(QObject *owner) : QTimer(owner)
{
    setObjectName(QStringLiteral("Timer1"));
    setInterval(10);
}

// ------------------------------------------------------------ DividerCanvas

DividerCanvas::DividerCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Divider"));
    setCursor(Qt::SplitVCursor);
    setFocusPolicy(Qt::NoFocus);
}

void DividerCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    option.rect = rect();
    option.state &= ~QStyle::State_Horizontal;
    if (!isEnabled() || !window()->isActiveWindow())
        option.state &= ~QStyle::State_Active;
    style()->drawControl(QStyle::CE_Splitter, &option, &p, this);
    // A grip in the middle shows that the bar can be dragged.
    p.setPen(palette().color(isEnabled() ? QPalette::Mid : QPalette::Midlight));
    const int cx = width() / 2, cy = height() / 2;
    for (int dx = -8; dx <= 8; dx += 4)
        p.drawPoint(cx + dx, cy);
}

void DividerCanvas::mousePressEvent(QMouseEvent *event)
{
    if (MouseDown)
        MouseDown(int(event->position().x()), int(event->position().y()));
    event->accept();
}

void DividerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (MouseDrag)
        MouseDrag(mapTo(window(), event->position().toPoint()).y());
    event->accept();
}

// ------------------------------------------------------------ FileDropLabel

FileDropLabel::FileDropLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("fileName"));
    setTextFormat(Qt::PlainText);
    setAcceptDrops(true);
}

void FileDropLabel::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void FileDropLabel::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dragged item counts.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    if (DropObject)
        DropObject(urls.first().toLocalFile());
}
