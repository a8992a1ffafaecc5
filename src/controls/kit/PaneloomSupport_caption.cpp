/*
 * Works out where a control's caption and optional icon go inside its box, then paints them.
 * LayoutCaptionAndIcon is plain arithmetic over a CaptionMetrics, so it can run on hand-made
 * widths. DrawCaptionAndIcon builds the metrics from the painter's font and asks for the layout.
 * It then draws the icon in the form the icon style picks, and draws the text once or twice with
 * pens chosen by the text style and the theme state. Alignment 0..8 is read as a three by three
 * grid; any other value puts the block at the box's top-left corner.
 */
#include "controls/kit/PaneloomSupport.h"

#include "controls/kit/pnlColors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace {

constexpr int kGap = 4;   // between icon and caption

// The column is alignment % 3: 0 centres the block, 1 keeps it 8 pixels from the left edge, 2
// keeps it 8 pixels from the right; for width 100 and block 40, 0 gives 30 and 2 gives 52.
int horizontalOffset(int alignment, int width, int block)
{
    switch (alignment % 3) {
    case 0: return (width - block) / 2;
    case 1: return 8;
    default: return width - 8 - block;
    }
}

// The row is alignment / 3: 0 centres, 1 sits 2 pixels below the top, 2 sits 2 pixels above the
// bottom, so alignment 4 is left column, top row.
int verticalOffset(int alignment, int height, int block)
{
    switch (alignment / 3) {
    case 0: return (height - block) / 2;
    case 1: return 2;
    default: return height - block - 2;
    }
}

QColor lightBevelColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Light);
}

} // namespace

namespace PaneloomSupport {

QString StripAmpersands(const QString &caption)
{
    // A doubled ampersand shows as one; a single one marks a shortcut and goes.
    const QString placeholder = QStringLiteral("@\u20AC");
    QString text = caption;
    // Doubled pairs are parked in the placeholder first so the single-ampersand removal cannot
    // touch them: "a&&b&c" becomes "a&bc".
    text.replace(QStringLiteral("&&"), placeholder);
    text.remove(QLatin1Char('&'));
    text.replace(placeholder, QStringLiteral("&"));
    return text;
}

CaptionLayout LayoutCaptionAndIcon(const CaptionMetrics &metrics, const QString &caption, int x, int y, int width,
                                   int height, int alignment, QSize iconSize, int iconPlacement)
{
    CaptionLayout out;
    // An invalid or empty icon size means no icon, and the placement is then ignored.
    out.hasIcon = iconSize.isValid() && !iconSize.isEmpty();
    const bool above = out.hasIcon && iconPlacement == pnlIconPlacement::IconAbove;
    const bool left = out.hasIcon && !above;

    int tw = 0;
    if (!caption.isEmpty()) {
        out.text = StripAmpersands(caption);
        tw = metrics.width(out.text);
        // The text may use the box width, less the icon width when the icon sits beside it, less
        // the gap.
        const int room = width - (left ? iconSize.width() : 0) - kGap;
        // One step from the average character width, not a measuring loop.
        if (room < tw && !out.text.isEmpty() && tw > 0) {
            const double average = double(tw) / double(out.text.size());
            // For room 80 and a 20-character text 160 wide: the average is 8, and keep is 80/8 - 1
            // = 9 characters plus the ellipsis, the one held back making space for it; the clamp
            // stops a negative room giving a negative count.
            const int keep = std::clamp(int(room / average) - 1, 0, int(out.text.size()));
            out.text = out.text.left(keep) + QChar(0x2026);
        }
        // Measured again so the block width fits the shortened text.
        tw = out.text.isEmpty() ? 0 : metrics.width(out.text);
    }

    // The text line has height only when there is text, so an icon alone is not pushed down by an
    // empty line.
    int th = tw > 0 ? metrics.height : 0;
    // Beside the text the icon widens the block, above it the icon deepens it; the gap is added
    // only when there is text to separate.
    if (left) {
        if (tw != 0)
            tw += kGap;
        tw += iconSize.width();
    } else if (above) {
        if (th != 0)
            th += kGap;
        th += iconSize.height();
    }
    out.blockWidth = tw;
    out.blockHeight = th;

    const bool inGrid = alignment >= 0 && alignment <= 8;
    out.textX = x + (inGrid ? horizontalOffset(alignment, width, tw) : 0);
    out.textTop = y + (inGrid ? verticalOffset(alignment, height, th) : 0);
    if (left) {
        // An icon beside the text is centred on the whole box height, not on the aligned block.
        out.iconAt = QPoint(out.textX, (height - iconSize.height()) / 2 + y);
        // textX began at the block's left edge, so the text moves past the icon and the gap.
        out.textX += iconSize.width() + kGap;
    } else if (above) {
        // An icon above is centred across the whole box and takes the block's top; the text line
        // starts below it.
        out.iconAt = QPoint(x + (width - iconSize.width()) / 2, out.textTop);
        out.textTop += iconSize.height() + kGap;
    }
    out.baseline = out.textTop + metrics.ascent;
    return out;
}

Picture iconForStyle(const Picture &icon, int iconStyle)
{
    switch (iconStyle) {
    case pnlIconStyle::Normal: return icon;
    case pnlIconStyle::Disabled: return AsDisabledIcon(icon);
    case pnlIconStyle::Pressed: return AsPressedIcon(icon);
    case pnlIconStyle::Engraved: return AsEngraved(icon);
    case pnlIconStyle::EngravedInversed: return AsEngravedInversed(icon);
    // A null picture is skipped by drawPicture, so the icon's room stays laid out but empty.
    default: return Picture();
    }
}

void drawPicture(QPainter &g, const Picture &picture, int x, int y)
{
    if (!picture.isNull())
        g.drawImage(QPoint(x, y), picture.hasMask() ? picture.toARGB() : picture.image());
}

void DrawCaptionAndIcon(QPainter &g, const QString &caption, int x, int y, int width, int height, int alignment,
                        int textStyle, const Picture *icon, int iconPlacement, int iconStyle, int state)
{
    const bool withIcon = icon && !icon->isNull();
    const CaptionLayout layout = LayoutCaptionAndIcon(CaptionMetrics::fromFont(g.fontMetrics()), caption, x, y, width,
                                                      height, alignment, withIcon ? icon->size() : QSize(),
                                                      iconPlacement);
    if (withIcon)
        drawPicture(g, iconForStyle(*icon, iconStyle), layout.iconAt.x(), layout.iconAt.y());

    // QPainter::drawText(x, y, text) takes y as the baseline, which is why the baseline is used
    // and not textTop.
    const int tx = layout.textX, ty = layout.baseline;
    auto draw = [&](int dx, int dy) {
        if (!layout.text.isEmpty())
            g.drawText(tx + dx, ty + dy, layout.text);
    };
    // Shadowed and Engraved draw a copy one pixel lower and then fall through to the
    // state-coloured text over it; EngravedInversed draws white text over its copy and returns, so
    // the theme state has no effect on it.
    switch (textStyle) {
    case pnlTextStyle::Shadowed:
        g.setPen(QColor(64, 64, 64));
        draw(0, 1);
        break;
    case pnlTextStyle::Engraved:
        g.setPen(lightBevelColor());
        draw(0, 1);
        break;
    case pnlTextStyle::EngravedInversed:
        g.setPen(pnlColors::TextActive());
        draw(0, 1);
        g.setPen(QColor(255, 255, 255));
        draw(0, 0);
        return;
    default: break;
    }
    // Inactive text without the visual theme gets a light copy one pixel down and right under the
    // disabled colour, an etched look.
    if (state == pnlThemeState::Inactive) {
        if (!isUsingVisualTheme()) {
            g.setPen(lightBevelColor());
            draw(1, 1);
        }
        g.setPen(pnlColors::TextDisabled());
    } else {
        g.setPen(pnlColors::TextActive());
    }
    draw(0, 0);
}

} // namespace PaneloomSupport
