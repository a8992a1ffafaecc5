/*
 * Paints the kit's theme elements: buttons, tracks (progress, relevance, slider and scroll bar),
 * tick marks, pane splitters, segments and focus rings. It uses Qt's QStyle where a matching
 * primitive exists and QPainter shapes where not. Each entry point turns a record's kind, state,
 * value and adornment bits into QStyle state flags or colours, and prepare fills a style option
 * from the widget before overriding its rectangle and state. Colours and style come from the
 * widget, or from the application when the widget is null. button, track, segment and tickMarks
 * save the painter first and restore it before returning.
 */
#include "controls/kit/ThemeDraw.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

QStyle *styleOf(const QWidget *widget)
{
    // With a null widget the application style is used, so every drawer here also works without a
    // widget.
    return widget ? widget->style() : QApplication::style();
}

enum class ButtonShape { Push, Bevel, CheckBox, Radio, Disclosure, Header, Round, Arrow, Increment, PopUp };

struct KindShape {
    int kind;
    ButtonShape shape;
};
// Looked up linearly by shapeOf; a kind missing from this table draws as an ordinary push button.
constexpr KindShape kKindShapes[] = {
    {1, ButtonShape::CheckBox},  {13, ButtonShape::CheckBox}, {19, ButtonShape::CheckBox},
    {2, ButtonShape::Radio},     {14, ButtonShape::Radio},    {20, ButtonShape::Radio},
    {3, ButtonShape::Bevel},     {15, ButtonShape::Bevel},    {6, ButtonShape::Disclosure},
    {10, ButtonShape::Header},   {11, ButtonShape::Round},    {12, ButtonShape::Round},
    {4, ButtonShape::Arrow},     {23, ButtonShape::Arrow},    {24, ButtonShape::Arrow},
    {7, ButtonShape::Increment}, {21, ButtonShape::Increment}, {22, ButtonShape::Increment},
    {5, ButtonShape::PopUp},     {28, ButtonShape::PopUp},    {29, ButtonShape::PopUp},
    {30, ButtonShape::PopUp},    {16, ButtonShape::PopUp},    {17, ButtonShape::PopUp},
    {18, ButtonShape::PopUp},
};

ButtonShape shapeOf(int kind)
{
    for (const KindShape &k : kKindShapes)
        if (k.kind == kind)
            return k.shape;
    return ButtonShape::Push;
}

QStyle::State styleState(const QWidget *widget, int state, int value)
{
    // A Pressed record with value 2 gets Enabled, Active, Sunken and NoChange; an Inactive one
    // with value 0 gets only Raised and Off.
    QStyle::State s = QStyle::State_None;
    if (state != ThemeState::Inactive)
        s |= QStyle::State_Enabled | QStyle::State_Active;
    if (state == ThemeState::Pressed || state == ThemeState::PressedDown)
        s |= QStyle::State_Sunken;
    else
        s |= QStyle::State_Raised;
    if (state == ThemeState::Rollover)
        s |= QStyle::State_MouseOver;
    if (value == 1)
        s |= QStyle::State_On;
    else if (value == 2)
        s |= QStyle::State_NoChange;
    else
        s |= QStyle::State_Off;
    return s;
}

void prepare(QStyleOption &option, const QWidget *widget, const QRectF &bounds, QStyle::State state)
{
    if (widget)
        option.initFrom(widget);
    option.rect = bounds.toRect();
    // initFrom took the state from the widget; only its focus flag survives, so a disabled widget
    // is still drawn enabled when the record says so.
    option.state = state | (option.state & QStyle::State_HasFocus);
    // Without Enabled the palette switches to its disabled group, so styles reading the current
    // group draw greyed.
    if (!(state & QStyle::State_Enabled))
        option.palette.setCurrentColorGroup(QPalette::Disabled);
}

// The theme's focus ring: a soft ring in the highlight colour.
void focusFrame(QPainter &g, const QWidget *widget, const QRectF &bounds)
{
    const QPalette pal = widget ? widget->palette() : QApplication::palette();
    QColor ring = pal.color(QPalette::Active, QPalette::Highlight);
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(Qt::NoBrush);
    ring.setAlpha(200);
    g.setPen(QPen(ring, 2));
    // The 2-pixel pen is centred on a rectangle inset by 1, so the ring's outer edge meets the
    // given bounds instead of spilling past them.
    g.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 3, 3);
    g.restore();
}

void panel(QPainter &g, const QWidget *widget, const QRectF &bounds, QStyle::State state, bool isDefault, bool bevel)
{
    QStyleOptionButton option;
    prepare(option, widget, bounds, state);
    if (isDefault)
        option.features |= QStyleOptionButton::DefaultButton;
    styleOf(widget)->drawPrimitive(bevel ? QStyle::PE_PanelButtonBevel : QStyle::PE_PanelButtonCommand, &option, &g,
                                   widget);
}

void arrow(QPainter &g, const QWidget *widget, const QRectF &box, QStyle::PrimitiveElement which, QStyle::State state)
{
    QStyleOption option;
    prepare(option, widget, box, state);
    styleOf(widget)->drawPrimitive(which, &option, &g, widget);
}

// The theme's textured and inset looks show "on" as a dark body, so that the
// white captions drawn over them stay readable.
bool darkWhenOn(int kind)
{
    return kind == 31 || kind == 36;
}

void darkBody(QPainter &g, const QRectF &bounds)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0, QColor(0x6A, 0x6A, 0x6A));
    fill.setColorAt(1, QColor(0x4A, 0x4A, 0x4A));
    g.setBrush(fill);
    g.setPen(QColor(0x30, 0x30, 0x30));
    // The half-pixel inset puts the 1-pixel antialiased outline on whole pixels.
    g.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    g.restore();
}

} // namespace

namespace ThemeDraw {

void button(QPainter &g, const QWidget *widget, const QRectF &bounds, const ThemeButtonRecord &record)
{
    const QStyle::State state = styleState(widget, record.state, record.value);
    // Adornment bits read in this function: 1 marks the default button, 4 asks for the focus ring.
    const bool isDefault = record.adornment & 1;
    QStyle *style = styleOf(widget);
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    switch (shapeOf(record.kind)) {
    case ButtonShape::CheckBox:
    case ButtonShape::Radio: {
        const bool check = shapeOf(record.kind) == ButtonShape::CheckBox;
        // The indicator is at most 16 pixels square, 1 pixel in from the left and centred
        // vertically: bounds 20 high give a 16-pixel box 2 pixels down, bounds 12 high a 12-pixel
        // box.
        const int side = int(std::min(bounds.height(), 16.0));
        const QRectF box(bounds.x() + 1, bounds.y() + (bounds.height() - side) / 2, side, side);
        QStyleOptionButton option;
        prepare(option, widget, box, state);
        style->drawPrimitive(check ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, &option, &g,
                             widget);
        // This shape restores and returns early so its focus ring goes round the indicator grown
        // by 2, not round the whole bounds with the caption room.
        if (record.adornment & 4)
            focusFrame(g, widget, box.adjusted(-2, -2, 2, 2));
        g.restore();
        return;
    }
    case ButtonShape::Disclosure: {
        // A square of the smaller side at the top-left; value 1 points the arrow down, any other
        // value right.
        const int side = int(std::min(bounds.height(), bounds.width()));
        arrow(g, widget, QRectF(bounds.topLeft(), QSizeF(side, side)),
              record.value == 1 ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, state);
        break;
    }
    case ButtonShape::Header: {
        QStyleOptionHeader option;
        prepare(option, widget, bounds, state);
        style->drawControl(QStyle::CE_HeaderSection, &option, &g, widget);
        break;
    }
    case ButtonShape::Round: {
        // One pixel less than the smaller side, centred both ways, so the outline fits inside the
        // bounds.
        const double side = std::min(bounds.width(), bounds.height()) - 1;
        const QRectF circle(bounds.x() + (bounds.width() - side) / 2, bounds.y() + (bounds.height() - side) / 2, side,
                            side);
        const QPalette pal = widget ? widget->palette() : QApplication::palette();
        const bool pressed = state & QStyle::State_Sunken;
        QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
        // The disabled colour group follows record.state alone, in step with the Enabled flag
        // styleState sets.
        const QColor base = pal.color(record.state == ThemeState::Inactive ? QPalette::Disabled : QPalette::Active,
                                      QPalette::Button);
        // A raised body goes from lighter at the top to darker at the bottom; a pressed one is
        // darker at both ends.
        fill.setColorAt(0, pressed ? base.darker(130) : base.lighter(112));
        fill.setColorAt(1, pressed ? base.darker(115) : base.darker(108));
        g.setBrush(fill);
        g.setPen(QPen(pal.color(QPalette::Dark), 1));
        g.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    }
    case ButtonShape::Bevel:
        panel(g, widget, bounds, state, isDefault, true);
        break;
    case ButtonShape::Increment: {
        // A narrow stepper at the left: up above, down below.
        const QRectF stepper(bounds.x(), bounds.y(), std::min(13.0, bounds.width()), bounds.height());
        panel(g, widget, stepper, state, isDefault, false);
        // For height 22 the up arrow covers y+2 to y+11 and the translated down arrow y+11 to
        // y+20, both 9 high and 4 narrower than the stepper.
        const QRectF up(stepper.x() + 2, stepper.y() + 2, stepper.width() - 4, stepper.height() / 2 - 2);
        arrow(g, widget, up, QStyle::PE_IndicatorArrowUp, state);
        arrow(g, widget, up.translated(0, stepper.height() / 2 - 2), QStyle::PE_IndicatorArrowDown, state);
        break;
    }
    case ButtonShape::Arrow:
    case ButtonShape::PopUp: {
        panel(g, widget, bounds, state, isDefault, false);
        // The arrow box is at most 12 wide and never more than half the button, sitting 4 pixels
        // in from the right edge at full height.
        const double w = std::min(12.0, bounds.width() / 2);
        arrow(g, widget, QRectF(bounds.right() - w - 4, bounds.y(), w, bounds.height()), QStyle::PE_IndicatorArrowDown,
              state);
        break;
    }
    case ButtonShape::Push:
        // Only the kinds darkWhenOn names, and only with value 1, swap the style panel for
        // darkBody.
        if (record.value == 1 && darkWhenOn(record.kind))
            darkBody(g, bounds);
        else
            panel(g, widget, bounds, state, isDefault, false);
        break;
    }
    // Reached by every shape but CheckBox and Radio, which return earlier.
    if (record.adornment & 4)
        focusFrame(g, widget, bounds);
    g.restore();
}

void track(QPainter &g, const QWidget *widget, const ThemeTrackRecord &r, const QRectF &ghost)
{
    const QPalette pal = widget ? widget->palette() : QApplication::palette();
    // enableState 0 is the enabled case; any other value draws with the disabled group.
    const QPalette::ColorGroup group = r.enableState == 0 ? QPalette::Active : QPalette::Disabled;
    const bool horizontal = r.attributes & ThemeTrackAttribute::Horizontal;
    // b starts at 0,0, so the painter is expected to have its origin at r.bounds' top-left; that
    // is why the ghost below is shifted by r.bounds.
    const QRectF b(0, 0, r.bounds.width(), r.bounds.height());
    const double range = double(r.max) - double(r.min);
    // Clamped into 0..1, and an empty or reversed range gives 0: min 0, max 200 and value 50 give
    // 0.25.
    const double fraction = range > 0 ? std::clamp((double(r.value) - r.min) / range, 0.0, 1.0) : 0.0;
    QStyle *style = styleOf(widget);
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    switch (r.kind) {
    case 3: case 7: case 11: case 4: case 8: case 12: {   // progress bars, determinate or not
        QStyleOptionProgressBar option;
        if (widget)
            option.initFrom(widget);
        option.rect = b.toRect();
        option.minimum = r.min;
        // Kinds 4, 8 and 12 get a maximum equal to the minimum, which Qt styles draw as a busy bar
        // rather than a filled one.
        option.maximum = (r.kind == 4 || r.kind == 8 || r.kind == 12) ? r.min : r.max;
        option.progress = r.value;
        option.state = r.enableState == 0 ? QStyle::State_Enabled : QStyle::State_None;
        option.state |= horizontal ? QStyle::State_Horizontal : QStyle::State_None;
        style->drawControl(QStyle::CE_ProgressBar, &option, &g, widget);
        break;
    }
    case 5: {   // relevance bar
        g.setPen(pal.color(group, QPalette::Dark));
        g.setBrush(pal.color(group, QPalette::Base));
        g.drawRect(b.adjusted(0.5, 0.5, -0.5, -0.5));
        g.setBrush(pal.color(group, QPalette::Highlight));
        g.setPen(Qt::NoPen);
        // The fill grows from the left when horizontal and from the top when vertical, one pixel
        // inside the outline.
        g.drawRect(horizontal ? QRectF(1, 1, (b.width() - 2) * fraction, b.height() - 2)
                              : QRectF(1, 1, b.width() - 2, (b.height() - 2) * fraction));
        break;
    }
    case 2: case 6: case 10: {   // sliders
        const double t = std::max(r.thumbLength, 6);
        const double length = horizontal ? b.width() : b.height();
        const double across = horizontal ? b.height() : b.width();
        const double groove = 4;
        // The thumb's start travels over length - t so it stays inside at both ends: length 106,
        // thumb 6 and fraction 0.5 give 50, a thumb over 50..56.
        const double offset = (length - t) > 0 ? (length - t) * fraction : 0;
        // Direction 2 moves the groove line to 38% across, 1 to 62%, any other value keeps it in
        // the middle.
        const double centre = r.thumbDirection == 2 ? across * 0.38 : r.thumbDirection == 1 ? across * 0.62 : across / 2;
        auto along = [&](double pos, double cross, double len, double wid) {
            return horizontal ? QRectF(pos, cross, len, wid) : QRectF(cross, pos, wid, len);
        };
        g.setPen(QPen(pal.color(group, QPalette::Dark), 1));
        g.setBrush(pal.color(group, QPalette::Mid));
        // The groove runs from t/2 to length - t/2, the thumb centres at the two ends, and the
        // highlighted part stops at the present thumb centre.
        g.drawRoundedRect(along(t / 2, centre - groove / 2, length - t, groove), 2, 2);
        g.setBrush(pal.color(group, QPalette::Highlight));
        g.drawRoundedRect(along(t / 2, centre - groove / 2, offset, groove), 2, 2);
        auto thumb = [&](double pos, double opacity) {
            // Thickness is 90% of the thumb length but leaves at least a pixel on each side across
            // the track.
            const double thick = std::min(across - 2, t * 0.9);
            const QRectF box = along(pos, centre - thick / 2, t, thick);
            QPainterPath path;
            // Only horizontal sliders with direction 1 or 2 get a pointed thumb: 2 points down, 1
            // up, with the point taking 30% of the box height.
            if (r.thumbDirection == 0 || !horizontal) {
                path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), t / 2.5, t / 2.5);
            } else {
                const bool down = r.thumbDirection == 2;
                const double tip = box.height() * 0.3;
                const double flat = down ? box.top() + 0.5 : box.bottom() - 0.5;
                const double shoulder = down ? box.bottom() - tip : box.top() + tip;
                const double point = down ? box.bottom() : box.top();
                path.moveTo(box.left() + 0.5, flat);
                path.lineTo(box.right() - 0.5, flat);
                path.lineTo(box.right() - 0.5, shoulder);
                path.lineTo(box.center().x(), point);
                path.lineTo(box.left() + 0.5, shoulder);
                path.closeSubpath();
            }
            g.setOpacity(opacity);
            QLinearGradient fill(box.topLeft(), box.bottomLeft());
            fill.setColorAt(0, pal.color(group, QPalette::Light));
            fill.setColorAt(1, pal.color(group, QPalette::Button));
            g.setBrush(fill);
            g.setPen(QPen(pal.color(group, QPalette::Shadow), 1));
            g.drawPath(path);
            // Opacity goes back to 1 so the ghost call and later drawing are not faded by a
            // previous thumb.
            g.setOpacity(1);
        };
        if (r.attributes & ThemeTrackAttribute::ShowThumb)
            thumb(offset, 1.0);
        // The ghost is a second thumb at 45% opacity, shown unless ThumbIsNotGhost is set and only
        // when it has width; its rectangle is in r.bounds' coordinates, so the bounds' origin is
        // subtracted.
        if (!(r.attributes & ThemeTrackAttribute::ThumbIsNotGhost) && ghost.width() > 0)
            thumb(horizontal ? ghost.x() - r.bounds.x() : ghost.y() - r.bounds.y(), 0.45);
        break;
    }
    // Any kind not named above draws as a scroll bar.
    default: {   // scroll bars
        QStyleOptionSlider option;
        if (widget)
            option.initFrom(widget);
        option.rect = b.toRect();
        option.minimum = r.min;
        option.maximum = r.max;
        option.sliderPosition = option.sliderValue = r.value;
        option.orientation = horizontal ? Qt::Horizontal : Qt::Vertical;
        option.state = (r.enableState == 0 ? QStyle::State_Enabled : QStyle::State_None)
                       | (horizontal ? QStyle::State_Horizontal : QStyle::State_None);
        // A page step of a tenth of the range, at least 1: 0..100 gives 10 and 0..5 gives 1.
        option.pageStep = std::max(1, (r.max - r.min) / 10);
        style->drawComplexControl(QStyle::CC_ScrollBar, &option, &g, widget);
        break;
    }
    }
    if (r.attributes & ThemeTrackAttribute::HasFocus)
        focusFrame(g, widget, b);
    g.restore();
}

void tickMarks(QPainter &g, const QWidget *widget, const ThemeTrackRecord &r, int count)
{
    if (count <= 0)
        return;
    const QPalette pal = widget ? widget->palette() : QApplication::palette();
    const bool horizontal = r.attributes & ThemeTrackAttribute::Horizontal;
    const double length = horizontal ? r.bounds.width() : r.bounds.height();
    const double across = horizontal ? r.bounds.height() : r.bounds.width();
    const double t = std::max(r.thumbLength, 6);
    // Direction 2 puts the 4-pixel marks at the far side, ending one pixel inside the edge;
    // otherwise they start one pixel in from the near side.
    const double from = r.thumbDirection == 2 ? across - 5 : 1;
    g.save();
    g.setPen(QPen(pal.color(r.enableState == 0 ? QPalette::Active : QPalette::Disabled, QPalette::Dark), 1));
    // One mark at each end and evenly between, as the theme spaces them.
    for (int i = 0; i < count; ++i) {
        // Marks fall on the thumb centres from t/2 to length - t/2, and a single mark on the
        // middle: length 106, t 6 and count 3 give 3, 53 and 103.
        const double pos = t / 2 + (count > 1 ? (length - t) * i / (count - 1) : (length - t) / 2);
        // Floor plus half a pixel puts each 1-pixel line on a whole pixel: 53 becomes 53.5.
        const double x = std::floor(pos) + 0.5;
        if (horizontal)
            g.drawLine(QPointF(x, from), QPointF(x, from + 4));
        else
            g.drawLine(QPointF(from, x), QPointF(from + 4, x));
    }
    g.restore();
}

void paneSplitter(QPainter &g, const QWidget *widget, const QRectF &bounds, int state)
{
    QStyleOption option;
    // State 0 draws disabled; any other value enabled.
    prepare(option, widget, bounds, state == 0 ? QStyle::State_None : QStyle::State_Enabled);
    // With the flip below, the flag the style gets is the opposite of the bar's own shape: a bar
    // 200 wide and 6 high reaches the style without State_Horizontal.
    if (bounds.width() > bounds.height())
        option.state |= QStyle::State_Horizontal;
    else
        option.state &= ~QStyle::State_Horizontal;
    // The handle is drawn across the bar; the style calls horizontal the bar between columns.
    option.state ^= QStyle::State_Horizontal;
    styleOf(widget)->drawControl(QStyle::CE_Splitter, &option, &g, widget);
}

void segment(QPainter &g, const QWidget *widget, const QRectF &bounds, const ThemeSegmentRecord &r)
{
    const QStyle::State state = styleState(widget, r.state, r.value);
    g.save();
    // The segments touch: each body reaches over its neighbour's border, so the
    // row reads as one control with a separator line between segments.
    const bool first = r.position == 0 || r.position == 3;
    const bool last = r.position == 2 || r.position == 3;
    QRectF body = bounds.adjusted(first ? 0 : -4, 0, last ? 0 : 4, 0);
    // The clip cuts the widened ends away, so only the bounds' part of the body shows.
    g.setClipRect(bounds);
    QStyleOptionButton option;
    prepare(option, widget, body, state);
    // Value 1 adds Sunken on top of the On that styleState gave it.
    if (r.value == 1)
        option.state |= QStyle::State_Sunken;
    if (r.value == 1 && r.kind == 1)
        darkBody(g, body);
    else
        styleOf(widget)->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &g, widget);
    // Adornment 16 draws a separator on the right edge, 3 pixels short of top and bottom, half a
    // pixel in so the line falls on the last pixel column.
    if (r.adornment & 16) {
        const QPalette pal = widget ? widget->palette() : QApplication::palette();
        g.setPen(pal.color(QPalette::Dark));
        g.drawLine(QPointF(bounds.right() - 0.5, bounds.top() + 3), QPointF(bounds.right() - 0.5, bounds.bottom() - 3));
    }
    // Inset by 1 here, so the ring stays inside the clip set above.
    if (r.adornment & 4)
        focusFrame(g, widget, bounds.adjusted(1, 1, -1, -1));
    g.restore();
}

void focusRing(QPainter &g, const QWidget *widget, const QRectF &bounds)
{
    // The same ring that buttons, tracks and segments draw for their focus bit; focusFrame saves
    // and restores the painter itself.
    focusFrame(g, widget, bounds);
}

} // namespace ThemeDraw
