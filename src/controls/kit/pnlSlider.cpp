/*
 * A track control drawn as a slider, progress bar or scroll bar, whose value is kept within
 * Minimum and Maximum, reported by ValueChanged and mirrored into a connected line edit. Presses
 * run through pressAt, dragTo and releaseAt: with LiveScroll the value follows the pointer,
 * otherwise a ghost value follows it and the release commits it. m_accepted ties a drag and
 * release to a press the slider took. A paint builds a ThemeTrackRecord and a ghost rectangle and
 * hands both to ThemeDraw inside a CG context.
 */
#include "controls/kit/pnlSlider.h"

#include "controls/kit/PaneloomSupport.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A ValueChanged handler that assigns a new value is answered with one more
// report after it returns, not from inside it; a handler that never settles is
// cut off after this many reports of one assignment.
constexpr int kMaxReportRounds = 64;

// For each Kind, the theme track kind at Size 2 (small), Size 3 (mini) and any other size.
struct TrackKind {
    int kind;
    int small, mini, other;
};
constexpr TrackKind kTrackKinds[] = {
    {0, 6, 10, 2},     // slider
    {1, 3, 11, 7},     // progress bar
    {-1, 4, 12, 8},    // progress bar without a maximum: indeterminate
    {2, 5, 5, 5},      // relevance bar
    {3, 1, 9, 0},      // scroll bar
};

} // namespace

pnlSlider::pnlSlider(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Starting equal means assigning the current value reports nothing.
    prevValue = mValue;
}

void pnlSlider::update(bool)
{
    QWidget::update();
}

void pnlSlider::setValue(int v)
{
    mValue = v;
    // Minimum is applied first, so when Minimum exceeds Maximum the value ends at Maximum.
    if (mValue < Minimum)
        mValue = Minimum;
    if (Maximum < mValue)
        mValue = Maximum;
    if (mValue == prevValue)
        return;
    if (m_reporting) {
        // Reported when the handler that assigned it has returned.
        updateConnectedControl();
        update(true);
        return;
    }
    // The guard clears the flag on every exit, including an exception from a handler.
    struct Reporting {
        bool &flag;
        ~Reporting() { flag = false; }
    } reporting{m_reporting};
    m_reporting = true;
    // Trace: setValue(5) reports 5; a handler assigns 7, whose inner call only updates the edit;
    // round two then reports 7, and the loop ends once a round leaves the value alone.
    for (int round = 0; round < kMaxReportRounds && mValue != prevValue; ++round) {
        prevValue = mValue;
        updateConnectedControl();
        Q_EMIT ValueChanged();
        update(true);
    }
    // After the cut-off the last value counts as reported, so the next assignment compares against
    // it.
    prevValue = mValue;
}

void pnlSlider::setSize(int size)
{
    mSize = size;
    update(true);
}

void pnlSlider::setKind(int kind)
{
    mKind = kind;
    update(true);
}

void pnlSlider::updateConnectedControl()
{
    // Without a connected control the value is only held here.
    if (connectedControl)
        connectedControl->setText(QString::number(mValue));
}

int pnlSlider::GetThumbWidth() const
{
    return PaneloomSupport::FixedSize(mSize == 2 ? 43 : mSize == 3 ? 93 : 131);
}

int pnlSlider::GetValueFromCoords(int x, int y) const
{
    const double t = GetThumbWidth();
    const double length = isHorizontal() ? width() : height();
    const double pos = isHorizontal() ? x : y;
    // A control no longer than its thumb has no room to slide in.
    if (length - t <= 0)
        return 0;
    // The value runs from 0 to Maximum, and setValue then raises it to Minimum. Example: width
    // 200, thumb 20, Maximum 100, x = 110: 100 / 180 × 100 = 55.5, truncated to 55.
    double v = (double(Maximum) / (length - t)) * (pos - t / 2);
    v = std::max(v, 0.0);
    v = std::min(v, double(Maximum));
    return int(std::trunc(v));
}

// ---- pointer and keys

void pnlSlider::pressAt(int x, int y)
{
    // Cleared first so a press the host claims, or one on a disabled control, leaves drag and
    // release inert.
    m_accepted = false;
    if (MouseDown && MouseDown(x, y))
        return;
    if (!isEnabled())
        return;
    m_accepted = true;
    Q_EMIT DraggingStarted();
    // Taken afresh so the press's own value change is measured from here.
    prevValue = mValue;
    if (LiveScroll)
        setValue(GetValueFromCoords(x, y));
    else
        ghostValue = GetValueFromCoords(x, y);
    ThumbPressed = true;
    update(true);
}

void pnlSlider::dragTo(int x, int y)
{
    if (!m_accepted || !isEnabled())
        return;
    const int v = GetValueFromCoords(x, y);
    if (LiveScroll) {
        if (v != mValue)
            setValue(v);
    } else if (v != ghostValue) {
        ghostValue = v;
        update(true);
    }
}

void pnlSlider::releaseAt(int x, int y)
{
    // A press the slider did not take (claimed by the host, or on a disabled
    // control) ends without any of the slider's own steps.
    if (!m_accepted)
        return;
    m_accepted = false;
    Q_EMIT MouseUp(x, y);
    ThumbPressed = false;
    // Without LiveScroll the release position is what commits the value.
    if (!LiveScroll)
        setValue(GetValueFromCoords(x, y));
    Q_EMIT DraggingStopped();
    update(true);
}

void pnlSlider::keyDown(int key, bool shift)
{
    // The arrow step: a tenth-mark's worth of the range, 10 when that is below 1
    // or there are no tick marks to divide by.
    const double quotient = NumTickMarks != 0 ? (double(Maximum) - double(Minimum)) / NumTickMarks : 0.0;
    // Example: range 0 to 100 with 10 tick marks steps 10, with 3 marks 33; range 0 to 5 with 10
    // marks gives 0.5, truncated to 0, so the step is 10.
    long long step = std::isfinite(quotient) ? (long long)std::trunc(quotient) : 0;
    if (step < 1)
        step = 10;
    // Worked in long long so mValue plus the step cannot overflow int before being clamped.
    auto assign = [this](long long v) { setValue(int(std::clamp<long long>(v, INT_MIN, INT_MAX))); };
    switch (key) {
    // Up and Down jump straight to Maximum and Minimum.
    case Qt::Key_Up: setValue(Maximum); break;
    case Qt::Key_Down: setValue(Minimum); break;
    case Qt::Key_Left: assign((long long)mValue - (shift ? 1 : step)); break;
    case Qt::Key_Right: assign((long long)mValue + (shift ? 1 : step)); break;
    default: break;
    }
}

void pnlSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    pressAt(p.x(), p.y());
}

void pnlSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = event->position().toPoint();
    dragTo(p.x(), p.y());
}

void pnlSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    releaseAt(p.x(), p.y());
}

void pnlSlider::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Shift turns the arrow step into 1.
        keyDown(event->key(), event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void pnlSlider::focusInEvent(QFocusEvent *)
{
    hasFocus = true;
    update(true);
}

void pnlSlider::focusOutEvent(QFocusEvent *)
{
    hasFocus = false;
    update(true);
}

void pnlSlider::enterEvent(QEnterEvent *)
{
    mouseOver = true;
    update(true);
}

void pnlSlider::leaveEvent(QEvent *)
{
    mouseOver = false;
    update(true);
}

// ---- drawing

ThemeTrackRecord pnlSlider::trackRecord() const
{
    ThemeTrackRecord r;
    // A progress bar with Maximum 0 uses the indeterminate row: at Size 3 that gives kind 12.
    const int kindKey = mKind == 1 && Maximum == 0 ? -1 : mKind;
    r.kind = 0;   // any other Kind: the scroll bar
    for (const TrackKind &k : kTrackKinds)
        if (k.kind == kindKey)
            r.kind = mSize == 2 ? k.small : mSize == 3 ? k.mini : k.other;
    r.bounds = PaneloomSupport::getBounds(this);
    // Kind 2 at any Size but 0 takes a fixed theme height.
    if (mKind == 2 && mSize != 0)
        r.bounds.setHeight(PaneloomSupport::FixedSize(37));
    r.min = Minimum;
    r.max = Maximum;
    r.value = mValue;
    r.attributes = ThemeTrackAttribute::ShowThumb;
    if (isHorizontal())
        r.attributes |= ThemeTrackAttribute::Horizontal;
    // Only a non-live drag draws the thumb as a ghost.
    if (!(!LiveScroll && ThumbPressed))
        r.attributes |= ThemeTrackAttribute::ThumbIsNotGhost;
    if (hasFocus)
        r.attributes |= ThemeTrackAttribute::HasFocus;
    // 1 when the control is drawn inactive, else 0.
    r.enableState = PaneloomSupport::EnabledStatus(this) == pnlThemeState::Inactive ? 1 : 0;
    // 0 with no tick marks; otherwise TickDirection 1 gives 2 and any other direction 1.
    r.thumbDirection = NumTickMarks == 0 ? 0 : TickDirection == 1 ? 2 : 1;
    r.thumbLength = GetThumbWidth();
    return r;
}

QRectF pnlSlider::ghostRect() const
{
    if (LiveScroll || !ThumbPressed)
        return QRectF(0, 0, 0, 0);
    const QRectF bounds = PaneloomSupport::getBounds(this);
    const double t = GetThumbWidth();
    // Example: length 200, thumb 20, Maximum 100, ghost 50: trunc(50 × 1.8) = 90 pixels from the
    // start.
    const double length = isHorizontal() ? bounds.width() : bounds.height();
    // No maximum: the ghost stays at the start rather than dividing by zero.
    const double offset = Maximum != 0 ? std::trunc(ghostValue * ((length - t) / Maximum)) : 0.0;
    if (isHorizontal())
        return QRectF(bounds.x() + offset, bounds.y(), 12, 12);
    return QRectF(bounds.x(), bounds.y() + offset, 12, 12);
}

void pnlSlider::drawSlider(QPainter &g)
{
    if (!PaneloomSupport::getGraphics(this) || !PaneloomSupport::Displayable(this))
        return;
    const ThemeTrackRecord record = trackRecord();
    const QRectF ghost = ghostRect();
    const qintptr context = PaneloomSupport::CreateCGContext(&g, true);
    // Without a context nothing is drawn.
    if (!context)
        return;
    ThemeDraw::track(g, this, record, ghost);
    // Tick marks are drawn only for a positive count.
    if (NumTickMarks > 0)
        ThemeDraw::tickMarks(g, this, record, NumTickMarks);
    PaneloomSupport::ReleaseQDCGRef(context);
}

void pnlSlider::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    drawSlider(g);
}
