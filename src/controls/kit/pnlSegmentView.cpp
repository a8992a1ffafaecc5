/*
 * A segmented control: a row of shared SegmentViewPiece records that mouse and keys press, select
 * and report through Action. Pointer handlers hit-test by x with selectSeg, keep the pressed piece
 * in previouslySelected during a drag, and on release pass the piece under the pointer to click,
 * which applies Mode before emitting. mValue is the keyboard index, moved by the arrows and Tab
 * and pressed with Space; mouseOverSeg is the hovered segment, kept only in Style 4. A paint runs
 * layoutSegments for the automatic width, then paintRecords for one SegmentPaint per non-null
 * segment, then drawSegments for the theme parts and the captions. selectSeg reads the automatic
 * width left by the last paint, so hit tests follow the layout that was last drawn.
 */
#include "controls/kit/pnlSegmentView.h"

#include "controls/kit/KitStoredPictures.h"
#include "controls/kit/PaneloomSupport.h"
#include "core/ByteReader.h"
#include "platform/NamedFunctions.h"
#include "platform/SystemLog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// Rows of the Style 3 palette strip, and the caption band height of Styles 3 and 4.
constexpr int kPaletteBand = 25;

// The palette strip of Style 3, row by row: plain body, separator, selected
// body, selected body in the graphite appearance.
constexpr QRgb kPalette[kPaletteBand][4] = {
    {0x8C8C8C, 0x8C8C8C, 0x8C8C8C, 0x8C8C8C}, {0xEBEBEB, 0xC9C9C9, 0x84B1EB, 0x9CA7B4},
    {0xEBEBEB, 0xC9C9C9, 0x84B1EB, 0x9CA9B6}, {0xEBEBEB, 0xC9C9C9, 0x87B4EC, 0xA0ABB8},
    {0xECECEC, 0xCACACA, 0x89B6EC, 0xA3ADBA}, {0xEDEDED, 0xCCCCCC, 0x8AB8ED, 0xA7B1BD},
    {0xEEEEEE, 0xCDCDCD, 0x8CBAEE, 0xA9B4C0}, {0xEFEFEF, 0xCECECE, 0x8FBDF0, 0xADB7C3},
    {0xEFEFEF, 0xCECECE, 0x90C1F0, 0xB0BAC6}, {0xF0F0F0, 0xCFCFCF, 0x92C4F2, 0xB4BEC9},
    {0xF2F2F2, 0xD0D0D0, 0x94C8F2, 0xB7C1CC}, {0xF3F3F3, 0xD2D2D2, 0x97CCF3, 0xBBC3CE},
    {0xF3F3F3, 0xD2D2D2, 0x97CCF3, 0xBDC5D0}, {0xD3D3D3, 0x9F9F9F, 0x52ACED, 0x95A8B9},
    {0xD9D9D9, 0x9F9F9F, 0x52ACED, 0x98ABBC}, {0xDCDCDC, 0xA3A3A3, 0x57B2EF, 0x9DAFC0},
    {0xE0E0E0, 0xA5A5A5, 0x5AB7F2, 0xA1B4C5}, {0xE4E4E4, 0xA9A9A9, 0x5FBEF3, 0xA7BACA},
    {0xE7E7E7, 0xACACAC, 0x63C4F4, 0xAEC0CF}, {0xE9E9E9, 0xADADAD, 0x66CBF7, 0xB4C7D5},
    {0xECECEC, 0xB1B1B1, 0x6ACEF9, 0xBBCDDB}, {0xEFEFEF, 0xB3B3B3, 0x70D3FB, 0xC2D3E0},
    {0xF2F2F2, 0xB5B5B5, 0x75D9FD, 0xC6D8E5}, {0xF2F2F2, 0xB5B5B5, 0x77DDFD, 0xCBDBE9},
    {0x808080, 0x808080, 0x808080, 0x808080},
};

// The caption band's theme metric and the theme segment size by Size.
struct SizeRow {
    int metric;        // 0: the control's height
    int themeSize;
};
// Indexed by mSize 0 to 3; any other size is read as metric 0 and theme size 0. Example: Size 2
// gives FixedSize(15) and theme size 1.
constexpr SizeRow kSizes[] = {{0, 0}, {10, 0}, {15, 1}, {103, 3}};

// A raw band of three bytes a pixel (red, green, blue) after the 12-byte head.
QImage decodeBand(const QByteArray &bytes)
{
    try {
        // The head is width and height as 32-bit little-endian values, then four skipped bytes.
        ByteReader r(bytes, ByteOrder::Little);
        const uint32_t width = r.u32(), height = r.u32();
        r.skip(4);
        // The byte count is worked out in 64 bits, so a huge width times height cannot wrap; short
        // data gives a null image.
        if (width == 0 || height == 0 || !r.has(uint64_t(width) * height * 3))
            return QImage();
        QImage image(int(width), int(height), QImage::Format_RGB32);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t red = r.u8(), green = r.u8(), blue = r.u8();
                image.setPixel(int(x), int(y), qRgb(red, green, blue));
            }
        return image;
    } catch (const ByteReaderError &) {
        // Any read failure also gives a null image, which buildfakePalletGraphics does not store.
        return QImage();
    }
}

bool sameTag(const QVariant &a, const QVariant &b)
{
    // Texts compare without regard to case, as everywhere in the program.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    // Values other than two strings compare by QVariant equality.
    return a == b;
}

} // namespace

pnlSegmentView::pnlSegmentView(QWidget *parent) : QWidget(parent)
{
    // StrongFocus lets the arrow, Tab and Space keys reach the control.
    setFocusPolicy(Qt::StrongFocus);
    // Tracking sends moves with no button down, so moveTo can update the tooltip.
    setMouseTracking(true);
    // With the default style 0 this builds nothing; the picture stays empty until setStyle picks 3
    // or 4.
    buildfakePalletGraphics();
}

void pnlSegmentView::update(bool)
{
    // The flag is ignored: both forms only schedule a repaint.
    QWidget::update();
}

void pnlSegmentView::setSize(int size)
{
    mSize = size;
    update(true);
}

void pnlSegmentView::setStyle(int style)
{
    mStyle = style;
    buildfakePalletGraphics();
}

void pnlSegmentView::AddSegment(const QString &caption, const Picture &icon, const QVariant &tag)
{
    // Held by shared_ptr so previouslySelected can keep the pressed piece; a new segment has
    // automatic width and starts enabled and unselected.
    auto piece = std::make_shared<SegmentViewPiece>();
    piece->Caption = caption;
    piece->icon = icon;
    piece->Tag = tag;
    Segment.append(piece);
}

SegmentViewPiece *pnlSegmentView::SelectedSegment() const
{
    // The first selected segment in order; in Mode 1 several may be selected.
    for (const auto &piece : Segment)
        if (piece && piece->Selected)
            return piece.get();
    return nullptr;
}

SegmentViewPiece *pnlSegmentView::SegmentByTag(const QVariant &tag) const
{
    for (const auto &piece : Segment)
        if (piece && sameTag(piece->Tag, tag))
            return piece.get();
    return nullptr;
}

double pnlSegmentView::oldsegWidth() const
{
    // Width divided evenly, ignoring fixed widths: 300 pixels over 4 segments gives 75.
    return Segment.isEmpty() ? 0.0 : double(width()) / double(Segment.size());
}

int pnlSegmentView::segmentWidth(const SegmentViewPiece &piece) const
{
    // int() truncates the automatic width: 119.6 becomes 119.
    return piece.Width == -1 ? int(autoSegWidth) : piece.Width;
}

SegmentViewPiece *pnlSegmentView::selectSeg(int x)
{
    // Hover is cleared on every hit test and set again only when Style 4 finds a segment.
    mouseOverSeg = -1;
    int left = 0;
    // Count() is the last index, so <= covers every segment; a null entry ends the search with a
    // log line.
    for (int i = 0; i <= Count(); ++i) {
        SegmentViewPiece *piece = Segment[i].get();
        if (!piece) {
            SystemLog::write(QStringLiteral("SegmentView Nil Segment ") + QString::number(i));
            return nullptr;
        }
        const int w = segmentWidth(*piece);
        // Both bounds are strict: with two 50-pixel segments, x = 50 hits nothing and x = 51 hits
        // the second. Disabled and unclickable segments are never hit.
        if (left < x && x < left + w && !piece->Unclickable && piece->Enabled) {
            if (mStyle == 4) {
                mouseOverSeg = i;
                update(false);
            }
            return piece;
        }
        left += w;
    }
    return nullptr;
}

void pnlSegmentView::click(SegmentViewPiece &piece)
{
    // Mode 0 clears every selection and then selects the piece; Mode 1 toggles it; Mode 2 keeps
    // all selections; any other Mode returns without emitting Action.
    switch (Mode) {
    case 0:
        for (const auto &other : Segment)
            if (other)
                other->Selected = false;
        piece.Selected = true;
        break;
    case 1: piece.Selected = !piece.Selected; break;
    case 2: break;
    default: return;
    }
    Q_EMIT Action(&piece);
}

// ---- pointer and keys

void pnlSegmentView::pressAt(int x, int y)
{
    SegmentViewPiece *s = selectSeg(x);
    if (!s)
        return;
    // A true answer from the host ends the press with no pressed look.
    if (MouseDown && MouseDown(x, y, s))
        return;
    showPressed(s);
}

void pnlSegmentView::showPressed(SegmentViewPiece *s)
{
    // Keeps the owning pointer of s so a later drag or release can clear its Pressed flag.
    for (const auto &piece : Segment)
        if (piece.get() == s)
            previouslySelected = piece;
    s->Pressed = true;
    update(false);
}

void pnlSegmentView::dragTo(int x, int)
{
    SegmentViewPiece *s = selectSeg(x);
    // Moves within one segment, or over no segment, change nothing; the earlier segment stays
    // pressed.
    if (!s || s == previouslySelected.get())
        return;
    if (previouslySelected)
        previouslySelected->Pressed = false;
    showPressed(s);
}

void pnlSegmentView::releaseAt(int x, int)
{
    SegmentViewPiece *s = selectSeg(x);
    // Releasing over another segment clears the first one's pressed look; releasing over no
    // segment clears it and emits no Action.
    if (previouslySelected && previouslySelected.get() != s)
        previouslySelected->Pressed = false;
    if (s) {
        s->Pressed = false;
        click(*s);
    }
    update(false);
}

void pnlSegmentView::moveTo(int x, int)
{
    SegmentViewPiece *s = selectSeg(x);
    // Off every segment the tooltip is cleared.
    setToolTip(s ? s->ToolTip : QString());
}

void pnlSegmentView::keyDown(int key)
{
    // Nothing to act on: no segments, or the host removed the one the keyboard was on.
    if (Segment.isEmpty())
        return;
    // The host may have removed segments since the index was set; clamping keeps Segment[mValue]
    // in range.
    mValue = std::clamp(mValue, 0, Count());
    switch (key) {
    case Qt::Key_Left:
        mValue = std::max(mValue - 1, 0);
        break;
    case Qt::Key_Right:
        // Right walks past unclickable segments and stops at the last index, returning at once,
        // with no repaint, when that last segment is unclickable.
        do {
            mValue = std::min(mValue + 1, Count());
            if (Segment[mValue] && Segment[mValue]->Unclickable && mValue == Count())
                return;
        } while (Segment[mValue] && Segment[mValue]->Unclickable);
        break;
    case Qt::Key_Tab:
        // Tab stops at the last segment; it does not wrap to the first.
        if (mValue == Count())
            return;
        ++mValue;
        break;
    case Qt::Key_Space: {
        const std::shared_ptr<SegmentViewPiece> s = Segment[mValue];
        // A segment the mouse cannot press is not pressed by a key either.
        if (!s || !s->Enabled || s->Unclickable)
            return;
        s->Pressed = true;
        // Painted at once so the pressed look shows while Action's handlers run; the flag is
        // cleared after, and the update below redraws the segment unpressed.
        repaint();
        click(*s);
        s->Pressed = false;
        break;
    }
    default:
        break;
    }
    update(false);
}

bool pnlSegmentView::event(QEvent *event)
{
    // Tab steps the keyboard index and still moves the focus on, as before.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only plain Tab steps the index; the event still reaches QWidget::event, so the focus
        // moves on too.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier)
            keyDown(Qt::Key_Tab);
    }
    return QWidget::event(event);
}

void pnlSegmentView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressAt(event->position().toPoint().x(), event->position().toPoint().y());
}

void pnlSegmentView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton)
        dragTo(p.x(), p.y());
    else
        moveTo(p.x(), p.y());
}

void pnlSegmentView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        releaseAt(event->position().toPoint().x(), event->position().toPoint().y());
}

void pnlSegmentView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Space:
        // Auto-repeat is ignored, so holding a key steps once; with modifiers the key goes to
        // QWidget.
        if (event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
            keyDown(event->key());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void pnlSegmentView::focusInEvent(QFocusEvent *)
{
    // The focus ring is drawn only on the segment at the keyboard index.
    hasFocus = true;
    update(false);
}

void pnlSegmentView::focusOutEvent(QFocusEvent *)
{
    hasFocus = false;
    update(false);
}

void pnlSegmentView::leaveEvent(QEvent *)
{
    // Hover ends when the pointer leaves the control.
    mouseOverSeg = -1;
    update(false);
}

// ---- drawing

void pnlSegmentView::buildfakePalletGraphics()
{
    if (mStyle == 3) {
        // One pixel per table cell: 4 columns by 25 rows; paintRecords picks column 0, 2 or 3 for
        // a body, and column 1 is the separator.
        QImage palette(4, kPaletteBand, QImage::Format_RGB32);
        for (int y = 0; y < kPaletteBand; ++y)
            for (int x = 0; x < 4; ++x)
                palette.setPixel(x, y, kPalette[y][x]);
        fakePalletGraphics = palette;
    } else if (mStyle == 4) {
        // When the stored band fails to decode, the earlier picture is kept.
        const QImage band = decodeBand(QByteArray::fromBase64(KitStoredPictures::kGradientBand));
        if (!band.isNull())
            fakePalletGraphics = band;
    }
}

int pnlSegmentView::bandHeight() const
{
    // Styles 3 and 4 have a fixed 25-pixel band.
    if (mStyle == 3 || mStyle == 4)
        return kPaletteBand;
    const int metric = mSize >= 0 && mSize <= 3 ? kSizes[mSize].metric : 0;
    const int h = metric ? PaneloomSupport::FixedSize(metric) : 0;
    // Metric 0, or a FixedSize of 0, falls back to the control's height.
    return h ? h : height();
}

void pnlSegmentView::layoutSegments()
{
    // Example: width 300, one fixed 60-pixel segment and two automatic ones give ceil((300 - 60 -
    // 2) / 2) = 119; at width 301 it is ceil(119.5) = 120.
    int fixed = 0, automatic = 0;
    for (const auto &piece : Segment) {
        if (!piece)
            continue;
        if (piece->Width == -1)
            ++automatic;
        else
            fixed += piece->Width;
    }
    // With no automatic segments the earlier automatic width is kept.
    if (automatic > 0)
        autoSegWidth = std::ceil((double(width()) - fixed - 2.0) / automatic);
}

QList<SegmentPaint> pnlSegmentView::paintRecords() const
{
    QList<SegmentPaint> out;
    const int last = Count();
    const int h = bandHeight();
    const int controlState = PaneloomSupport::EnabledStatus(this);
    // The graphite appearance matters only in Style 3, where a selected body then takes column 3
    // instead of 2.
    const bool graphite = mStyle == 3
        && PaneloomSupport::CurrentVisualTheme(false).compare(QStringLiteral("com.apple.theme.appearance.aqua.graphite"),
                                                              Qt::CaseInsensitive) == 0;
    const bool leopard = PaneloomSupport::isLeopardOrHigher();
    const bool buttons = mStyle == 2 || mStyle == 4;
    double x = 0;
    int captionX = 0;
    // Null entries are skipped, so a record's index can differ from its segment's; drawSegments
    // walks the list the same way to pair them.
    for (int i = 0; i <= last; ++i) {
        const SegmentViewPiece *piece = Segment[i].get();
        if (!piece)
            continue;
        SegmentPaint p;
        const double w = piece->Width == -1 ? autoSegWidth : piece->Width;
        p.asButton = buttons;
        if (mStyle == 3) {
            // Style 3 rounds an automatic width up, so each body's palette column is drawn over
            // whole pixels.
            p.body = QRectF(x, 0, piece->Width == -1 ? std::ceil(autoSegWidth) : piece->Width, kPaletteBand);
            p.paletteColumn = piece->Selected || piece->Pressed ? (graphite ? 3 : 2) : 0;
        } else {
            p.body = QRectF(x, mStyle == 4 ? 5 : 0, w, buttons ? h : height());
            // Precedence: pressed, then hover (Style 4 only), then disabled, then selected (only
            // before Leopard), else active.
            int state = ThemeState::Active;
            if (piece->Pressed)
                state = ThemeState::Pressed;
            else if (i == mouseOverSeg && mStyle == 4)
                state = ThemeState::Rollover;
            else if (!piece->Enabled)
                state = ThemeState::Inactive;
            else if (!leopard && piece->Selected)
                state = ThemeState::PressedDown;
            // The focus adornment goes only on the keyboard segment, and only while the control is
            // active and focused.
            const bool focus = controlState == pnlThemeState::Active && hasFocus && i == mValue;
            const int value = piece->Selected ? 1 : 0;
            if (buttons) {
                p.button = {state, mStyle == 2 ? 31 : 36, value, focus ? 4 : 0};
            } else {
                int position = 1, adornment = 16;
                // Segment position: a single segment is 3, the first 0, the last 2, any middle one
                // 1; the last and a single one drop the 16 adornment. With three segments the
                // positions run 0, 1, 2.
                if (last == 0) {
                    position = 3;
                    adornment = 0;
                } else if (i == 0) {
                    position = 0;
                } else if (i == last) {
                    position = 2;
                    adornment = 0;
                }
                const int size = mSize >= 0 && mSize <= 3 ? kSizes[mSize].themeSize : 0;
                p.segment = {state, value, size, mStyle, position, adornment + (focus ? 4 : 0)};
            }
        }
        // Bodies abut at fractional x; captions advance separately by the truncated width, so the
        // two can drift apart by under a pixel per segment.
        x += p.body.width();

        // Disabled segments, or a control drawn inactive, give a disabled icon; otherwise pressed
        // beats normal.
        p.iconStyle = !piece->Enabled || controlState == pnlThemeState::Inactive ? pnlIconStyle::Disabled
                      : piece->Pressed                                          ? pnlIconStyle::Pressed
                                                                                : pnlIconStyle::Normal;
        p.textStyle = pnlTextStyle::Plain;
        if (mStyle == 1 || mStyle == 2 || mStyle == 4) {
            // In Style 4 a pressed segment is also drawn inverted, as a selected one is.
            const bool on = piece->Selected || (mStyle == 4 && piece->Pressed);
            p.textStyle = on ? pnlTextStyle::EngravedInversed : pnlTextStyle::Engraved;
            p.iconStyle = on ? pnlIconStyle::EngravedInversed : pnlIconStyle::Engraved;
        }
        p.captionX = captionX;
        p.captionWidth = segmentWidth(*piece);
        captionX += p.captionWidth;
        // A disabled segment draws inactive whatever the control's state.
        p.themeState = piece->Enabled ? controlState : pnlThemeState::Inactive;
        out.append(p);
    }
    return out;
}

void pnlSegmentView::drawSegments(QPainter &g)
{
    // Without graphics or while not displayable, neither the segments nor the captions are drawn.
    if (!PaneloomSupport::getGraphics(this) || !PaneloomSupport::Displayable(this))
        return;
    const int h = bandHeight();
    // The Style 4 band is stretched across the full width under the segments.
    if (mStyle == 4 && !fakePalletGraphics.isNull())
        g.drawImage(QRect(0, 0, width(), kPaletteBand), fakePalletGraphics);
    // Must run before paintRecords, which reads the automatic width; it also sets the width that
    // the next hit tests use.
    layoutSegments();
    const QList<SegmentPaint> records = paintRecords();

    // Theme parts are drawn only when this named function is available; the captions below are
    // drawn either way.
    if (NamedFunctions::isAvailable(QStringLiteral("Carbon"), QStringLiteral("HIThemeDrawSegment"))) {
        if (mStyle == 3) {
            for (qsizetype i = 0; i < records.size(); ++i) {
                const QRectF &b = records[i].body;
                // Each body stretches its one-pixel palette column across its width.
                g.drawImage(QRect(int(b.x()), 0, int(b.width()), kPaletteBand), fakePalletGraphics,
                            QRect(records[i].paletteColumn, 0, 1, kPaletteBand));
                // From the second segment on, a separator column is drawn at the body's left edge.
                if (i != 0)
                    g.drawImage(QRect(int(b.x()), 0, 1, kPaletteBand), fakePalletGraphics, QRect(1, 0, 1, kPaletteBand));
            }
        } else if (const qintptr context = PaneloomSupport::CreateCGContext(&g, true)) {
            for (const SegmentPaint &p : records) {
                // Buttons are drawn one pixel wider than their body.
                if (p.asButton)
                    ThemeDraw::button(g, this, p.body.adjusted(0, 0, 1, 0), p.button);
                else
                    ThemeDraw::segment(g, this, p.body, p.segment);
            }
            // The context is released only after every part is drawn.
            PaneloomSupport::ReleaseQDCGRef(context);
        } else {
            SystemLog::write(QStringLiteral("pnlSegmentView Request for CGContext failed."));
        }
    }

    QFont font = this->font();
    // Empty or "System" keeps the widget's font; "SmallSystem" is two points smaller; any other
    // name is taken as a family.
    if (!TextFont.isEmpty() && TextFont.compare(QStringLiteral("System"), Qt::CaseInsensitive) != 0) {
        if (TextFont.compare(QStringLiteral("SmallSystem"), Qt::CaseInsensitive) == 0)
            font.setPointSizeF(font.pointSizeF() - 2);
        else
            font.setFamily(TextFont);
    }
    // A positive TextSize overrides every size set above.
    if (TextSize > 0)
        font.setPointSize(TextSize);
    qsizetype r = 0;
    for (int i = 0; i <= Count(); ++i) {
        const SegmentViewPiece *piece = Segment[i].get();
        if (!piece)
            continue;
        // r advances only on non-null segments, matching the records paintRecords built.
        const SegmentPaint &p = records[r++];
        QFont segmentFont = font;
        // A segment's styles are added to the font's; they never turn one off.
        segmentFont.setBold(font.bold() || piece->Bold);
        segmentFont.setItalic(font.italic() || piece->Italic);
        segmentFont.setUnderline(font.underline() || piece->Underline);
        g.setFont(segmentFont);
        PaneloomSupport::DrawCaptionAndIcon(g, piece->Caption, p.captionX, 0, p.captionWidth, h, 0, p.textStyle,
                                            &piece->icon, pnlIconPlacement::IconLeft, p.iconStyle, p.themeState);
    }
    // Leaves the painter on the shared font, not on the last segment's.
    g.setFont(font);
}

void pnlSegmentView::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    drawSegments(g);
}
