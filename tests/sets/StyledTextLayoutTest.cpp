#include "sets/StyledTextExtensions.h"

#include "core/AppLog.h"
#include "platform/ScriptedDialogs.h"
#include "FontAlias.h"
#include "TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

StyleRun run(const QString &text, const QString &font = "DejaVu Sans", int size = 20, QColor colour = Qt::black)
{
    StyleRun r;
    r.Text = text;
    r.Font = font;
    r.Size = size;
    r.TextColor = colour;
    return r;
}

StyledText oneRun(const QString &text, int alignment = kAlignLeft)
{
    StyledText t;
    t.AppendStyleRun(run(text));
    for (int p = 0; p < t.ParagraphCount(); ++p) t.setParagraphAlignment(p, alignment);
    return t;
}

QSize dims(const StyledText &t, int box = 4096, double scale = 1.0)
{
    const QByteArray d = StyledTextExtensions::Dimensions(t, box, 4096, scale, 0, 1);
    if (d.size() != 4) return QSize();
    return QSize((uchar(d[0]) << 8) | uchar(d[1]), (uchar(d[2]) << 8) | uchar(d[3]));
}

int darkestMaskLevel(const Picture &p)
{
    int darkest = 255;
    const QImage *m = p.maskIfAny();
    for (int y = 0; y < m->height(); ++y)
        for (int x = 0; x < m->width(); ++x) darkest = std::min(darkest, qGray(m->pixel(x, y)));
    return darkest;
}

// Columns of the colour plane that hold a word's block on row y.
int firstColouredColumn(const Picture &p, int y)
{
    for (int x = 0; x < p.width(); ++x)
        if (p.image().pixel(x, y) != qRgb(255, 255, 255)) return x;
    return -1;
}

} // namespace

TEST(StyledTextLayout, Measures)
{
    EXPECT_EQ(dims(StyledText()), QSize(10, 10));
    const QSize word = dims(oneRun("Word"));
    const QSize ab = dims(oneRun("ab")), cd = dims(oneRun("cd")), abSpace = dims(oneRun("ab "));
    const int space = abSpace.width() - ab.width();
    EXPECT_GT(space, 0);
    EXPECT_GT(word.height(), 10);
    // Words and the spaces after them add up; a trailing space counts too.
    EXPECT_EQ(dims(oneRun("ab cd")).width() - 10, (ab.width() - 10) + space + (cd.width() - 10));
    EXPECT_EQ(dims(oneRun("ab cd ")).width() - 10, (ab.width() - 10) + space + (cd.width() - 10) + space);
    const int lineHeight = word.height() - 10;
    // Carriage returns break lines; one at the very end adds a line of no height; a line feed breaks nothing.
    EXPECT_EQ(dims(oneRun("ab\rcd")).height() - 10, 2 * lineHeight);
    EXPECT_EQ(dims(oneRun("ab\r\rcd")).height() - 10, 3 * lineHeight);
    EXPECT_EQ(dims(oneRun("ab\r")).height() - 10, lineHeight);
    EXPECT_EQ(dims(oneRun("ab\ncd")).height() - 10, lineHeight);
    // Words wrap where the next would pass the box.
    const QSize wrapped = dims(oneRun("ab cd ab cd"), ab.width() - 10 + space + cd.width() - 10 + 2);
    EXPECT_GT(wrapped.height() - 10, lineHeight);
    // A scale factor scales the sizes.
    const QSize doubled = dims(oneRun("Word"), 4096, 2.0);
    EXPECT_NEAR(doubled.width() - 10, 2 * (word.width() - 10), 4);
    EXPECT_NEAR(doubled.height() - 10, 2 * lineHeight, 4);
    // No picture of that box could be made.
    EXPECT_TRUE(StyledTextExtensions::Dimensions(oneRun("x"), 0, 10, 1.0, 0, 1).isEmpty());
    EXPECT_TRUE(StyledTextExtensions::asPicture(oneRun("x"), 10, -1, 1.0, 0, 1).isNull());
}

TEST(StyledTextLayout, BoxNarrowerThanALetterStillEnds)
{
    const StyledText t = oneRun("Supercalifragilistic expialidocious\rW");
    for (int box : {1, 3, 15}) {
        const QSize d = dims(t, box);
        EXPECT_TRUE(d.isValid()) << box;
        const Picture p = StyledTextExtensions::asPicture(t, box, 400, 1.0, 0, 0);
        EXPECT_EQ(p.size(), QSize(box, 400));
    }
}

TEST(StyledTextLayout, PlacementAndMask)
{
    StyledText t = oneRun("Word", kAlignCenter);
    t.styleRun(0).TextColor = QColor(200, 0, 0);
    const QSize d = dims(t);
    const Picture p = StyledTextExtensions::asPicture(t, d.width(), d.height(), 1.0, 0, 1);
    ASSERT_EQ(p.size(), d);
    ASSERT_TRUE(p.hasMask());
    // Centred: the word's block starts 5 pixels in, from the top of the 5-pixel margin.
    EXPECT_EQ(firstColouredColumn(p, 5), 5);
    EXPECT_EQ(p.image().pixel(5, 5), qRgb(200, 0, 0));
    EXPECT_EQ(p.image().pixel(5, 4), qRgb(255, 255, 255));
    EXPECT_EQ(darkestMaskLevel(p), 0);   // opaque letters

    // Translucent letters: the mask's darkest grey is Int(percent x 2.55).
    for (const auto &[percent, grey] : {std::pair{50, 127}, std::pair{20, 51}})
        EXPECT_EQ(darkestMaskLevel(StyledTextExtensions::asPicture(t, d.width(), d.height(), 1.0, percent, 1)), grey);

    // Bottom placement in a box 10 pixels taller leaves the 10 pixels above.
    const Picture bottom = StyledTextExtensions::asPicture(t, d.width(), d.height() - 10 + 10, 1.0, 0, 2);
    EXPECT_EQ(bottom.image().pixel(5, 9), qRgb(255, 255, 255));
    EXPECT_EQ(bottom.image().pixel(5, 10), qRgb(200, 0, 0));

    // Right alignment puts the block against the right edge; left at x = 0.
    const Picture right = StyledTextExtensions::asPicture(oneRun("Word", kAlignRight), d.width(), d.height(), 1.0, 0, 1);
    EXPECT_EQ(firstColouredColumn(right, 5), 10);
    const Picture left = StyledTextExtensions::asPicture(oneRun("Word", kAlignDefault), d.width(), d.height(), 1.0, 0, 1);
    EXPECT_EQ(firstColouredColumn(left, 5), 0);

    // The empty text: a white mask.
    const Picture empty = StyledTextExtensions::asPicture(StyledText(), 10, 10, 1.0, 0, 1);
    EXPECT_EQ(darkestMaskLevel(empty), 255);
}

TEST(StyledTextLayout, ParagraphOfAPosition)
{
    StyledText t;
    t.AppendStyleRun(run("ab\rc"));
    t.AppendStyleRun(run("d\r"));
    t.setParagraphAlignment(0, kAlignRight);
    t.setParagraphAlignment(1, kAlignCenter);
    t.setParagraphAlignment(2, kAlignLeft);
    EXPECT_EQ(StyledTextExtensions::textAlignment(t, 0, 0), kAlignRight);
    EXPECT_EQ(StyledTextExtensions::textAlignment(t, 0, 2), kAlignRight);   // its carriage return
    EXPECT_EQ(StyledTextExtensions::textAlignment(t, 0, 3), kAlignCenter);
    EXPECT_EQ(StyledTextExtensions::textAlignment(t, 1, 0), kAlignCenter);
    EXPECT_EQ(StyledTextExtensions::textAlignment(t, 1, 2), kAlignLeft);    // the empty last paragraph
    EXPECT_EQ(StyledTextExtensions::textAlignment(t, 1, 9), 0);
}

TEST(StyledTextLayout, TwoParagraphsTwoFontsCentred)
{
    StyledText t;
    t.AppendStyleRun(run("Glimmerlay ", "DejaVu Serif", 48, QColor(20, 60, 160)));
    t.AppendStyleRun(run("Studio\r", "DejaVu Sans", 48, QColor(200, 30, 30)));
    StyleRun small = run("© 2026 all rights reserved", "Nimbus Sans", 24, QColor(30, 120, 30));
    small.Italic = true;
    small.Underline = true;
    t.AppendStyleRun(small);
    t.setParagraphAlignment(0, kAlignCenter);
    t.setParagraphAlignment(1, kAlignCenter);

    const QSize d = dims(t);
    const Picture p = StyledTextExtensions::asPicture(t, d.width(), d.height(), 1.0, 0, 1);
    ASSERT_EQ(p.size(), d);
    ASSERT_TRUE(p.hasMask());
    EXPECT_EQ(p.maskIfAny()->size(), d);
    EXPECT_EQ(darkestMaskLevel(p), 0);
    // The second, narrower line is centred: its block starts further in than the first.
    const int firstRow = d.height() / 4, secondRow = d.height() * 3 / 4;
    EXPECT_LT(firstColouredColumn(p, firstRow), firstColouredColumn(p, secondRow));

    // For a person to look at: the letters over a grey ground, and the colour plane beside them.
    QImage sheet(d.width() * 2 + 10, d.height(), QImage::Format_RGB32);
    sheet.fill(QColor(170, 170, 170));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, p.toARGB());
    painter.drawImage(d.width() + 10, 0, p.image());
    painter.end();
    EXPECT_TRUE(sheet.save(testOutputPath("styled-text-two-paragraphs.png")));
}

TEST(StyledTextLayout, AFontThatIsNotHereIsDrawnAndLoggedOnceWithoutAQuestion)
{
    TempHome home;
    const QString log = home.file("Glimmerlay.log");
    AppLog::setLogFile(log);
    ScriptedDialogs dialogs;
    ScopedDialogService scoped{&dialogs};
    ScopedFontAlias alias("Glimmer Layout Equivalent", "Glimmer Layout Fallback");
    ASSERT_TRUE(alias.ok());

    StyledText t;
    t.AppendStyleRun(run("Gone ", "Glimmer Layout Gone"));
    t.AppendStyleRun(run("Same ", "Glimmer Layout Equivalent"));
    t.AppendStyleRun(run("Fallback ", "Glimmer Layout Fallback"));
    t.AppendStyleRun(run("again", "glimmer layout gone"));
    for (int pass = 0; pass < 2; ++pass) {
        const Picture p = StyledTextExtensions::asPicture(t, 600, 60, 1.0, 0, 1);
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(darkestMaskLevel(p), 0);   // the letters are there, in a substitute font
    }
    EXPECT_EQ(dialogs.count(), 0);
    const QStringList lines = QString::fromUtf8(readFileBytes(log)).split('\n', Qt::SkipEmptyParts);
    AppLog::setLogFile(QString());
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].contains("The font \"Glimmer Layout Gone\" is not installed; text set in it is drawn in \""));
    EXPECT_TRUE(lines[1].contains("The font \"Glimmer Layout Fallback\" is not installed"));
}
