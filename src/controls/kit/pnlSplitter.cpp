#include "controls/kit/pnlSplitter.h"

#include "controls/kit/PaneloomSupport.h"
#include "controls/kit/ThemeDraw.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

pnlSplitter::pnlSplitter(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

int pnlSplitter::Position() const
{
    return Direction == 0 ? x() : Direction == 1 ? y() : 0;
}

void pnlSplitter::placeBar(int p)
{
    if (Direction == 0)
        move(p, y());
    else if (Direction == 1)
        move(x(), p);
}

void pnlSplitter::setPosition(int p)
{
    lastPosition = Position();
    if (p < Minimum)
        p = Minimum;
    // Placed by code, the position itself stops at Maximum.
    if (Maximum != 0 && p > Maximum)
        p = Maximum;
    placeBar(p);
    AdjustControls(Position() - lastPosition);
    Q_EMIT Dragging();
    Q_EMIT Dragged();
}

void pnlSplitter::AddControl(QObject *control, int mode)
{
    auto *widget = qobject_cast<QWidget *>(control);
    if (!widget)
        return;
    for (auto &entry : myControls)
        if (entry.first == widget) {
            entry.second = mode;
            return;
        }
    myControls.append({widget, mode});
}

void pnlSplitter::RemoveControl(QObject *control)
{
    for (qsizetype i = 0; i < myControls.size(); ++i)
        if (myControls[i].first == control) {
            myControls.removeAt(i);
            return;
        }
}

int pnlSplitter::modeOf(const QWidget *control) const
{
    for (const auto &entry : myControls)
        if (entry.first == control)
            return entry.second;
    return -1;
}

void pnlSplitter::AdjustControls(int d)
{
    if (d == 0)
        return;
    for (const auto &[control, mode] : myControls) {
        if (!control)
            continue;
        QRect g = control->geometry();
        switch (mode) {
        case Travel: g.translate(Direction == 0 ? d : 0, Direction == 0 ? 0 : d); break;
        case LeftEdge: g.setLeft(g.left() + d); break;
        case TopEdge: g.setTop(g.top() + d); break;
        case RightEdge: g.setWidth(g.width() + d); break;
        case BottomEdge: g.setHeight(g.height() + d); break;
        default: continue;
        }
        control->setGeometry(g);
    }
}

// ---- pointer and keys

void pnlSplitter::pressAt(QPoint local, QPoint global)
{
    // The grab offset inside the bar plus where the bar's coordinates start on the screen.
    const QPoint origin = parentWidget() ? parentWidget()->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    lastX = local.x() + origin.x();
    lastY = local.y() + origin.y();
    lastPosition = Position();
    m_pressed = true;
    (void)global;
}

int pnlSplitter::clampForDrag(int p) const
{
    if (p < Minimum)
        p = Minimum;
    // Dragged, the bar's far edge stops at Maximum.
    const int far = Maximum - (Direction == 0 ? width() : height());
    if (Maximum > 0 && p > far)
        p = far;
    return p;
}

int pnlSplitter::dragPosition(QPoint global) const
{
    return clampForDrag(Direction == 0 ? global.x() - lastX : global.y() - lastY);
}

void pnlSplitter::bringControlsIntoLine()
{
    if (Position() != lastPosition) {
        AdjustControls(Position() - lastPosition);
        lastPosition = Position();
    }
}

void pnlSplitter::dragTo(QPoint global)
{
    if (Direction == 0 || Direction == 1) {
        const int p = dragPosition(global);
        if (p != Position()) {
            QWidget::update();
            placeBar(p);
        }
    }
    bringControlsIntoLine();
    Q_EMIT Dragging();
}

void pnlSplitter::releaseAt(QPoint global)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (Direction == 0 || Direction == 1)
        placeBar(dragPosition(global));
    // The attached controls end where the bar ends.
    bringControlsIntoLine();
    Q_EMIT Dragged();
}

void pnlSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressAt(event->position().toPoint(), event->globalPosition().toPoint());
}

void pnlSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton))
        dragTo(event->globalPosition().toPoint());
}

void pnlSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        releaseAt(event->globalPosition().toPoint());
}

void pnlSplitter::keyPressEvent(QKeyEvent *event)
{
    // The keyboard moves the bar as a drag would: a pixel a press, ten with Shift.
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    int d = 0;
    if (Direction == 0 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right))
        d = event->key() == Qt::Key_Left ? -step : step;
    else if (Direction == 1 && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))
        d = event->key() == Qt::Key_Up ? -step : step;
    if (d == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    lastPosition = Position();
    const int p = clampForDrag(Position() + d);
    if (p != Position()) {
        QWidget::update();
        placeBar(p);
    }
    bringControlsIntoLine();
    Q_EMIT Dragging();
    Q_EMIT Dragged();
}

void pnlSplitter::focusInEvent(QFocusEvent *)
{
    QWidget::update();
}

void pnlSplitter::focusOutEvent(QFocusEvent *)
{
    QWidget::update();
}

void pnlSplitter::enterEvent(QEnterEvent *)
{
    setCursor(Direction == 0 ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void pnlSplitter::paintEvent(QPaintEvent *)
{
    if (!PaneloomSupport::getGraphics(this) || !PaneloomSupport::Displayable(this))
        return;
    QPainter g(this);
    if (Style == 0) {
        if (const qintptr context = PaneloomSupport::CreateCGContext(&g, true)) {
            ThemeDraw::paneSplitter(g, this, QRectF(rect()), PaneloomSupport::EnabledStatus(this));
            PaneloomSupport::ReleaseQDCGRef(context);
        }
    }
    // Reached with the keyboard, even an undrawn bar shows where the focus is.
    if (hasFocus())
        ThemeDraw::focusRing(g, this, QRectF(rect()));
}
