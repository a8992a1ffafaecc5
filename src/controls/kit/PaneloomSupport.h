#pragma once

#include "platform/Picture.h"

#include <QFontMetrics>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

// The kit's theme draw state: inactive when the control is disabled or its
// window is not the active one.
namespace pnlThemeState {
enum : int { Inactive = 0, Active = 1 };
}

// The built-in glyphs.
namespace pnlButtonIconID {
enum : int {
    TriangleLeft = 0, TriangleRight, AlignLeft, AlignCenter, AlignRight, FullScreen, IconView, ListView,
    ColumnView, Plus, Minus, Gear, Home, GearLarge, Clear
};
}

// How a caption is drawn; any other value draws Plain.
namespace pnlTextStyle {
enum : int { Plain = 0, Shadowed = 1, Engraved = 2, EngravedInversed = 3 };
}

namespace pnlIconPlacement {
enum : int { IconLeft = 0, IconAbove = 1 };
}

// Which form of a control's icon is drawn; any other value leaves its room empty.
namespace pnlIconStyle {
enum : int { Normal = 0, Disabled = 1, Pressed = 2, Engraved = 3, EngravedInversed = 4 };
}

// Text measuring for the caption layout; made from a font, or by hand in tests.
struct CaptionMetrics {
    std::function<int(const QString &)> width;
    int height = 0;
    int ascent = 0;
    static CaptionMetrics fromFont(const QFontMetrics &fm);
};

// Where the caption and its icon land inside a control's box.
struct CaptionLayout {
    QString text;          // ampersands removed, shortened when it does not fit
    int blockWidth = 0;
    int blockHeight = 0;
    bool hasIcon = false;
    QPoint iconAt;         // top-left corner of the icon
    int textX = 0;
    int textTop = 0;       // top of the text line
    int baseline = 0;      // textTop + ascent
};

// The shared operations of the theme-drawn control kit: whether and how a
// control draws, the bridge to the theme drawing, theme metrics, icon effects,
// the built-in glyphs and the caption layout.
namespace PaneloomSupport {

// ---- whether and how to draw
bool Displayable(const QWidget *control);
int EnabledStatus(const QWidget *control);
QString CurrentVisualTheme(bool unused = false);
bool isUsingVisualTheme();
bool isLeopardOrHigher();
// The system version as the version query gives it (0x1050 style); 0 until read.
int SystemVersion();
// The version query; answers false when it fails. Tests replace it; nullptr
// restores the default. Installing a query forgets the version read so far.
using VersionQuery = std::function<bool(int &version)>;
void setVersionQuery(VersionQuery query);

// ---- drawing contexts: a painter's state saved and set up for theme drawing,
// known by a number from begin to release.
qintptr CreateCGContext(QPainter *g, bool flip);
void ReleaseQDCGRef(qintptr context);
QPainter *contextPainter(qintptr context);
// Contexts begun and not yet released; -1 before the first context was begun.
int openContextCount();

// ---- where the control is
QWidget *getGraphics(const QWidget *control);
QRectF getBounds(const QWidget *control);
QPointF getScreenXY(const QWidget *control);
int FixedSize(int metric, QWidget *window = nullptr, const QString &text = QString(), int size = 0);
void DockTileReset();
QString kThemeVisualStyleError();

// ---- icon effects: new pictures, the source stays as it was
Picture AsDisabledIcon(const Picture &icon);
Picture AsPressedIcon(const Picture &icon);
Picture AsEngraved(const Picture &icon);
Picture AsEngravedInversed(const Picture &icon);
// A new picture of the glyph; a null picture for a value outside 0..14.
Picture buttonIcon(int glyph);
// Decodes a raw glyph bitmap: little-endian width and height, the pixel size
// byte, then four bytes a pixel (mask level, red, green, blue). Null when the
// bytes do not hold the pixels they announce.
Picture decodeRawGlyph(const QByteArray &bytes);

// ---- caption and icon
QString StripAmpersands(const QString &caption);
CaptionLayout LayoutCaptionAndIcon(const CaptionMetrics &metrics, const QString &caption, int x, int y, int width,
                                   int height, int alignment, QSize iconSize, int iconPlacement);
void DrawCaptionAndIcon(QPainter &g, const QString &caption, int x, int y, int width, int height, int alignment,
                        int textStyle, const Picture *icon, int iconPlacement, int iconStyle, int state);
// The icon as the icon style wants it; null for a style that draws nothing.
Picture iconForStyle(const Picture &icon, int iconStyle);
void drawPicture(QPainter &g, const Picture &picture, int x, int y);

} // namespace PaneloomSupport
