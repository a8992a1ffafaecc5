/*
 * Draws a button from a ButtonDrawRecord that drawRecord builds from the pointer state, focus,
 * value, Style and Size. kButtonStyles maps each Style and Size to a theme button kind and to a
 * height metric. Pointer input runs through pressAt, dragTo and releaseAt, which share
 * m_mouseStatus and customControl. A press claimed by the MouseDown hook sends its drag and
 * release to the host instead of toggling or raising Action. When Menu is set, a press opens the
 * menu and ends tracking, so no release follows. The Space key reaches the same paths through
 * showPressedAndAct or pressAt.
 */
#include "controls/kit/pnlButton.h"

#include "controls/kit/PaneloomSupport.h"
#include "controls/kit/pnlColors.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>

namespace {

// The theme look of each Style: the button kind by Size (0..3), the metric of
// the drawing height by Size (1..3; 0 none: the control's height), and the
// metric for a Size outside 0..3 (0: the control's height).
struct ButtonStyle {
    // kinds is indexed by Size 0..3, heightMetrics by Size-1 for Sizes 1..3.
    int kinds[4];
    int heightMetrics[3];
    int otherSizeMetric;
};
// Rows are indexed by Style. A height metric of 0, as in both bevel rows, means the control's own
// height is used.
constexpr ButtonStyle kButtonStyles[] = {
    {{0, 25, 26, 27}, {19, 35, 98}, 0},      // 0 push button
    {{1, 1, 13, 19}, {2, 21, 88}, 0},        // 1 check box
    {{2, 2, 14, 20}, {3, 36, 99}, 0},        // 2 radio button
    {{3, 3, 3, 3}, {0, 0, 0}, 0},            // 3 bevel button
    {{5, 28, 29, 30}, {30, 31, 96}, 0},      // 4 pop-up button
    {{4, 4, 23, 24}, {17, 23, 90}, 0},       // 5 arrow button
    {{6, 6, 6, 6}, {25, 25, 25}, 25},        // 6 disclosure button
    {{7, 7, 21, 22}, {27, 86, 86}, 0},       // 7 increment and decrement arrows
    {{10, 10, 10, 10}, {20, 20, 20}, 20},    // 8 list header button
    {{12, 12, 11, 11}, {40, 18, 18}, 18},    // 9 round button
    {{15, 15, 15, 15}, {0, 0, 0}, 0},        // 10 rounded bevel button
    {{16, 16, 17, 18}, {30, 31, 96}, 0},     // 11 combo box button
    {{31, 31, 31, 31}, {19, 19, 19}, 19},    // 12
    {{32, 32, 33, 32}, {139, 140, 140}, 140},// 13
    {{34, 34, 34, 34}, {18, 18, 18}, 18},    // 14
    {{35, 35, 35, 35}, {136, 136, 136}, 136},// 15
    {{0, 0, 0, 0}, {0, 0, 0}, 0},            // 16 selection highlight, no theme call
    {{36, 36, 36, 36}, {136, 136, 136}, 136},// 17 with a rollover look
};
constexpr int kHighlightStyle = 16;

const ButtonStyle *styleRow(int style)
{
    // Returns null for a Style outside the table. Callers then keep their defaults.
    return style >= 0 && style < int(std::size(kButtonStyles)) ? &kButtonStyles[style] : nullptr;
}

// Check boxes and radio buttons put the caption after the box.
int captionInsetMetric(int style, int size)
{
    // Style 1 at Size 2 gives 51 and at Size 3 gives 89. Any other Size, 0 and 1 included, gives
    // 50. Styles other than 1 and 2 get no inset.
    if (style == 1)
        return size == 2 ? 51 : size == 3 ? 89 : 50;
    if (style == 2)
        return size == 2 ? 53 : size == 3 ? 100 : 52;
    return 0;
}

} // namespace

pnlButton::pnlButton(QWidget *parent) : QWidget(parent)
{
    // The control paints all of itself; focus shows through the theme's adornment.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void pnlButton::update(bool)
{
    // The flag is ignored. This only schedules a normal repaint.
    QWidget::update();
}

void pnlButton::setIntegerValue(int value)
{
    // A negative value is dropped, but the control still repaints.
    if (value >= 0)
        mValue = value;
    update(true);
}

void pnlButton::setCaption(const QString &caption)
{
    mCaption = caption;
    setAccessibleName(PaneloomSupport::StripAmpersands(caption));
    update(true);
}

void pnlButton::setTextFont(const QString &font)
{
    mTextFont = font;
    update(true);
}

void pnlButton::setTextSize(int size)
{
    mTextSize = size;
    update(true);
}

void pnlButton::setTextAlignment(int alignment)
{
    mTextAlignment = alignment;
    update(true);
}

void pnlButton::setType(int type)
{
    mType = type;
    update(true);
}

void pnlButton::setIcon(const Picture &icon)
{
    micon = icon;
    update(true);
}

void pnlButton::setStyle(int style)
{
    mStyle = style;
    update(true);
}

void pnlButton::setSize(int size)
{
    mSize = size;
    // Size changes the drawing height, so Resized is raised before the repaint.
    Q_EMIT Resized();
    update(true);
}

// ---- pointer, keys and focus

bool pnlButton::pressAt(int x, int y)
{
    // When the host claims the press, this returns true so the tracked drag and release reach the
    // host. Without a menu it also returns true and tracking goes on. After a menu's modal exec,
    // the state goes back to Idle and it returns false, so no release, toggle or Action follows.
    if (MouseDown && MouseDown(x, y)) {
        customControl = true;
        return true;
    }
    customControl = false;
    m_mouseStatus = PressedState;
    update(true);
    if (!Menu)
        return true;
    popUpMenu();
    m_mouseStatus = Idle;
    update(true);
    return false;
}

void pnlButton::popUpMenu()
{
    // Without a MenuAction handler nobody would hear the choice: no menu.
    if (!isSignalConnected(QMetaMethod::fromSignal(&pnlButton::MenuAction)))
        return;
    const QPointF at = PaneloomSupport::getScreenXY(this);
    QAction *chosen = Menu->exec(QPoint(int(at.x()), int(at.y())));
    // exec returns null when the menu is dismissed, and MenuAction is raised with it all the same.
    Q_EMIT MenuAction(chosen);
}

void pnlButton::dragTo(int x, int y)
{
    if (customControl) {
        Q_EMIT MouseDrag(x, y);
        return;
    }
    // inside uses strict bounds. With width 80, x=0 and x=80 both count as outside and drop the
    // pressed look.
    const int status = inside(x, y) ? PressedState : Idle;
    if (status != m_mouseStatus) {
        m_mouseStatus = status;
        update(true);
    }
}

void pnlButton::releaseAt(int x, int y)
{
    if (customControl) {
        Q_EMIT MouseUP(x, y);
        return;
    }
    if (inside(x, y)) {
        // Type 1 flips the value, Type 2 only sets it on, and other types leave it alone. Action
        // is raised on every release inside. The state becomes Hovered because the pointer is
        // still over the button.
        if (mType == 1)
            setValue(!Value());
        else if (mType == 2)
            setValue(true);
        Q_EMIT Action();
        m_mouseStatus = Hovered;
    } else {
        m_mouseStatus = Idle;
    }
    update(true);
}

void pnlButton::contextClickAt(int x, int y)
{
    if (MouseDown && MouseDown(x, y)) {
        customControl = true;
        return;
    }
    customControl = false;
    // ContextPressed counts as pressed in drawRecord, but it raises no Action.
    m_mouseStatus = ContextPressed;
    update(true);
}

void pnlButton::pointerEntered()
{
    m_mouseStatus = Hovered;
    update(true);
    Q_EMIT MouseEnter();
}

void pnlButton::pointerLeft()
{
    m_mouseStatus = Idle;
    update(true);
    Q_EMIT MouseExit();
}

void pnlButton::showPressedAndAct()
{
    m_mouseStatus = PressedState;
    // repaint is synchronous, so the pressed look is on screen before the Action handlers run.
    repaint();
    Q_EMIT Action();
    m_mouseStatus = Idle;
    update(true);
}

void pnlButton::Push()
{
    showPressedAndAct();
}

void pnlButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Ignoring buttons other than the left one lets the parent handle them.
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    m_tracking = pressAt(p.x(), p.y());
}

void pnlButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    const QPoint p = event->position().toPoint();
    dragTo(p.x(), p.y());
}

void pnlButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release closes a tracked press. Other releases leave tracking on.
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    const QPoint p = event->position().toPoint();
    releaseAt(p.x(), p.y());
}

void pnlButton::contextMenuEvent(QContextMenuEvent *event)
{
    contextClickAt(event->pos().x(), event->pos().y());
}

void pnlButton::keyPressEvent(QKeyEvent *event)
{
    // Only a plain space presses, and only a button a person can see.
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier || event->isAutoRepeat()
        || !isVisible() || !isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (Menu) {
        // The drop-down menu is the button's whole purpose: open it as a click does.
        pressAt(0, 0);
        return;
    }
    showPressedAndAct();
}

void pnlButton::focusInEvent(QFocusEvent *)
{
    hasFocus = true;
    Q_EMIT GotFocus();
    update(true);
}

void pnlButton::focusOutEvent(QFocusEvent *)
{
    hasFocus = false;
    Q_EMIT lostFocus();
    update(true);
}

void pnlButton::enterEvent(QEnterEvent *)
{
    pointerEntered();
}

void pnlButton::leaveEvent(QEvent *)
{
    pointerLeft();
}

// ---- drawing

int pnlButton::getDrawHeight() const
{
    const ButtonStyle *row = styleRow(mStyle);
    int metric = 0;
    if (mSize == 0 || !row)
        metric = 0;
    else if (mSize >= 1 && mSize <= 3)
        metric = row->heightMetrics[mSize - 1];
    else
        metric = row->otherSizeMetric;
    // Style 0 at Size 2 takes metric 35. Style 6 at Size 5 takes its other-size metric, 25. Size
    // 0, a Style outside the table or a 0 metric falls back to the control's height.
    return metric ? PaneloomSupport::FixedSize(metric) : height();
}

ButtonDrawRecord pnlButton::drawRecord()
{
    ButtonDrawRecord r;
    r.drawHeight = getDrawHeight();
    // Covers FixedSize giving 0 for a metric.
    if (r.drawHeight == 0)
        r.drawHeight = height();
    r.bounds = QRectF(0, 0, width(), height());
    const int enabled = PaneloomSupport::EnabledStatus(this);
    const bool pressed = m_mouseStatus == PressedState || m_mouseStatus == ContextPressed;

    if (mStyle == kHighlightStyle) {
        r.themeBody = false;
        // The highlight fills when the value is on or the button is held.
        r.highlight = Value() || pressed;
    } else {
        // Inactive wins over rollover, and rollover over pressed. Rollover only applies to Style
        // 17 under the pointer.
        int state = ThemeState::Active;
        if (enabled == pnlThemeState::Inactive)
            state = ThemeState::Inactive;
        else if (m_mouseStatus == Hovered && mStyle == 17)
            state = ThemeState::Rollover;
        else if (pressed)
            state = ThemeState::Pressed;
        // The adornment bits add up: a default button with focus and value 1 gets 1+4+512 = 517.
        int adornment = 0;
        if (Default)
            adornment += 1;
        if (hasFocus)
            adornment += 4;
        if (mValue == 1)
            adornment += 512;
        if (mValue == 2)
            adornment += 256;
        if (const ButtonStyle *row = styleRow(mStyle))
            mKind = row->kinds[mSize >= 0 && mSize <= 3 ? mSize : 0];
        if (const int inset = captionInsetMetric(mStyle, mSize))
            r.captionInset = PaneloomSupport::FixedSize(inset);
        r.body = {state, mKind, mValue & 0xFFFF, adornment & 0xFFFF};
        r.bounds.setHeight(r.drawHeight);
        // Kinds 32, 11 and 12 draw 2 pixels higher.
        if (mKind == 32 || mKind == 11 || mKind == 12)
            r.bounds.translate(0, -2);
    }

    if (mStyle == kHighlightStyle && r.highlight) {
        r.textStyle = pnlTextStyle::Shadowed;
        r.forceBold = true;
    } else if (mStyle == 13) {
        // Style 13 shows EngravedInversed when on, Plain when off and inactive, and Engraved
        // otherwise.
        r.textStyle = Value() ? pnlTextStyle::EngravedInversed
                              : enabled == pnlThemeState::Inactive ? pnlTextStyle::Plain : pnlTextStyle::Engraved;
    } else if (mStyle == 17) {
        r.textStyle = m_mouseStatus == Idle ? pnlTextStyle::Engraved : pnlTextStyle::EngravedInversed;
    }
    if (enabled == pnlThemeState::Inactive)
        r.iconStyle = pnlIconStyle::Disabled;
    else if (pressed || mStyle == kHighlightStyle)
        r.iconStyle = pnlIconStyle::Pressed;
    // A placement other than 0 or 1 falls back to 0.
    r.iconPlacement = iconPlacement == 0 || iconPlacement == 1 ? iconPlacement : 0;
    r.themeState = enabled;
    return r;
}

void pnlButton::drawButton(QPainter &g)
{
    if (!PaneloomSupport::getGraphics(this) || !PaneloomSupport::Displayable(this))
        return;
    const ButtonDrawRecord r = drawRecord();
    // Style 16 makes no theme call: it fills a rounded rectangle of radius 4 only when
    // highlighted.
    if (!r.themeBody) {
        if (r.highlight) {
            g.save();
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(Qt::NoPen);
            g.setBrush(pnlColors::IconLabelBackgroundSelected());
            g.drawRoundedRect(r.bounds.toRect(), 4, 4);
            g.restore();
        }
    } else if (const qintptr context = PaneloomSupport::CreateCGContext(&g, true)) {
        ThemeDraw::button(g, this, r.bounds, r.body);
        PaneloomSupport::ReleaseQDCGRef(context);
    }

    QFont font = this->font();
    // A font name of "System", in any case, keeps the widget's own family. Only a positive
    // TextSize replaces the point size.
    if (!mTextFont.isEmpty() && mTextFont.compare(QStringLiteral("System"), Qt::CaseInsensitive) != 0)
        font.setFamily(mTextFont);
    if (mTextSize > 0)
        font.setPointSize(mTextSize);
    font.setBold(Bold || r.forceBold);
    font.setUnderline(UnderLine);
    font.setItalic(Italic);
    g.setFont(font);
    // The caption area starts after the inset, loses that much width and is drawDrawHeight tall
    // rather than the widget's height.
    PaneloomSupport::DrawCaptionAndIcon(g, mCaption, r.captionInset, 0, width() - r.captionInset, r.drawHeight,
                                        mTextAlignment, r.textStyle, &micon, r.iconPlacement, r.iconStyle,
                                        r.themeState);
    // Paint is raised after the button's own drawing, so whatever the host draws lands on top.
    Q_EMIT Paint(&g);
}

void pnlButton::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    drawButton(g);
}
