/*
 * Tests LayoutCaptionAndIcon against fixed, made-up font metrics, so every position can be worked
 * out by hand. It covers ampersand handling, shortening with an ellipsis, placement of the text
 * and icon block for several alignments, and the case where there is no room at all. A last test
 * draws each text and icon style in two states onto one sheet and checks which icon styles give an
 * image.
 */
#include "KitTestSupport.h"

#include "controls/kit/PaneloomSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace PaneloomSupport;

namespace {

// Twelve pixels a character, lines 16 high with a 12 ascent.
CaptionMetrics fixedWidth()
{
    CaptionMetrics m;
    // Width grows linearly with the character count. For example "abc" measures 36, which is the
    // figure the placement cases rely on.
    m.width = [](const QString &text) { return int(text.size()) * 12; };
    m.height = 16;
    m.ascent = 12;
    return m;
}

} // namespace

TEST(CaptionLayout, AmpersandsAndShortening)
{
    struct Case { const char *caption; int width; const char *shown; };
    const Case cases[] = {
        {"Save && Close", 400, "Save & Close"},
        {"&Open", 400, "Open"},
        {"&", 400, ""},
        {"abcdefghijklmnopqrst", 100, "abcdefg\u2026"},   // room 96, 12 a character: 7 kept
    };
    for (const Case &c : cases) {
        // A doubled ampersand shows as one, and a single ampersand is dropped as a mnemonic
        // marker.
        const CaptionLayout l = LayoutCaptionAndIcon(fixedWidth(), QString::fromUtf8(c.caption), 0, 0, c.width, 20, 0,
                                                     QSize(), pnlIconPlacement::IconLeft);
        EXPECT_EQ(l.text, QString::fromUtf8(c.shown)) << c.caption;
    }
    // No room at all: only the ellipsis, never a negative count.
    const CaptionLayout tiny = LayoutCaptionAndIcon(fixedWidth(), QStringLiteral("abc"), 0, 0, 2, 20, 0, QSize(), 0);
    EXPECT_EQ(tiny.text, QString(QChar(0x2026)));
}

TEST(CaptionLayout, BlockPlacement)
{
    struct Case {
        const char *name; const char *caption; int x, width, height, alignment; QSize icon; int placement;
        int blockWidth, textX, textTop, iconX, iconY;
    };
    const Case cases[] = {
        // "abc" is 36 wide, 16 high.
        {"left, top", "abc", 0, 100, 40, 4, {}, 0, 36, 8, 2, 0, 0},
        {"right, bottom", "abc", 0, 100, 40, 8, {}, 0, 36, 100 - 8 - 36, 40 - 16 - 2, 0, 0},
        {"outside the grid", "abc", 5, 100, 40, 9, {}, 0, 36, 5, 0, 0, 0},
        {"icon left, centred", "abc", 0, 100, 40, 0, {16, 16}, 0, 56, 42, 12, 22, 12},
        {"icon above", "abc", 50, 100, 60, 0, {20, 20}, 1, 36, 82, 10 + 24, 90, 10},
        {"icon alone", "", 0, 100, 40, 0, {16, 16}, 0, 16, 42 + 16 + 4, 20, 42, 12},
    };
    for (const Case &c : cases) {
        const CaptionLayout l = LayoutCaptionAndIcon(fixedWidth(), QString::fromUtf8(c.caption), c.x, 0, c.width,
                                                     c.height, c.alignment, c.icon, c.placement);
        EXPECT_EQ(l.blockWidth, c.blockWidth) << c.name;
        EXPECT_EQ(l.textX, c.textX) << c.name;
        EXPECT_EQ(l.textTop, c.textTop) << c.name;
        // The baseline is always the text top plus the 12-pixel ascent.
        EXPECT_EQ(l.baseline, c.textTop + 12) << c.name;
        if (l.hasIcon) {
            EXPECT_EQ(l.iconAt, QPoint(c.iconX, c.iconY)) << c.name;
        }
    }
}

TEST(CaptionLayout, TheWorkedBlockOfIconAndCaption)
{
    CaptionMetrics m = fixedWidth();
    m.width = [](const QString &) { return 40; };
    // Text 40 wide plus a 16 icon and a 4 gap makes a 60-wide block. Centred in 100, the icon goes
    // at (100 - 60) / 2 = 20 and the text at 20 + 16 + 4 = 40.
    const CaptionLayout l = LayoutCaptionAndIcon(m, QStringLiteral("x"), 0, 0, 100, 30, 0, QSize(16, 16), 0);
    EXPECT_EQ(l.blockWidth, 60);
    EXPECT_EQ(l.iconAt.x(), 20);
    EXPECT_EQ(l.textX, 40);
}

TEST(CaptionLayout, TextStylesAndIconStylesDraw)
{
    QImage sheet(5 * 110, 2 * 30, QImage::Format_RGB32);
    sheet.fill(Qt::lightGray);
    QPainter g(&sheet);
    const Picture icon = buttonIcon(pnlButtonIconID::Gear);
    for (int style = 0; style < 5; ++style)
        for (int state = 0; state < 2; ++state)
            DrawCaptionAndIcon(g, QStringLiteral("&Style"), style * 110, state * 30, 110, 30, 0, style, &icon, 0,
                               style, state);
    g.end();
    sheet.save(testOutputPath(QStringLiteral("kit-caption-styles.png")));
    // Icon style 7 keeps the room but draws nothing.
    EXPECT_TRUE(iconForStyle(icon, 7).isNull());
    EXPECT_FALSE(iconForStyle(icon, pnlIconStyle::EngravedInversed).isNull());
}
