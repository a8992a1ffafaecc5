#include "sets/LegacyStyledTextMarkup.h"
#include "sets/StyledTextExtensions.h"
#include "sets/fontBox.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

StyleRun run(const QString &text, const QString &font = "Nimbus Sans", int size = 12, QColor colour = Qt::black,
             bool bold = false, bool italic = false, bool underline = false)
{
    StyleRun r;
    r.Text = text;
    r.Font = font;
    r.Size = size;
    r.TextColor = colour;
    r.Bold = bold;
    r.Italic = italic;
    r.Underline = underline;
    return r;
}

StyledText decoded(const QByteArray &data)
{
    StyledText t;
    StyledTextExtensions::setRawStyleData(t, data);
    return t;
}

} // namespace

TEST(StyleData, WorkedExamples)
{
    StyledText hi;
    hi.AppendStyleRun(run("Hi", "Arial", 24, QColor(255, 0, 0), true));
    hi.setParagraphAlignment(0, kAlignCenter);
    const QByteArray expected = hex("737479741E00 01000001 00110005") + "Arial" + hex("0018FF000001") + "Hi" + hex("000002");
    EXPECT_EQ(expected.size(), 30);
    EXPECT_EQ(StyledTextExtensions::rawStyleData(hi), expected);
    EXPECT_EQ(decoded(expected), hi);

    const QByteArray empty = StyledTextExtensions::rawStyleData(StyledText());
    EXPECT_EQ(empty, hex("737479740C00 01000000 FFFF"));
    EXPECT_EQ(decoded(empty).StyleRunCount(), 0);
}

TEST(StyleData, RoundTripKeepsRunsAndAlignments)
{
    StyledText t;
    t.AppendStyleRun(run("First line\rsecond ", "DejaVu Serif", 30, QColor(128, 200, 255), true, true, true));
    t.AppendStyleRun(run("line\r", "Nimbus Sans", 9, QColor(1, 2, 3)));
    t.AppendStyleRun(run("ünïcode ✓ third", "", 0, QColor(0, 0, 0), false, false, true));
    t.setParagraphAlignment(0, kAlignRight);
    t.setParagraphAlignment(1, kAlignCenter);
    t.setParagraphAlignment(2, kAlignLeft);
    ASSERT_EQ(t.ParagraphCount(), 3);
    EXPECT_EQ(decoded(StyledTextExtensions::rawStyleData(t)), t);
    EXPECT_EQ(*StyledTextExtensions::Clone(t), t);
}

TEST(StyleData, DecoderToleratesAndRefuses)
{
    StyledText two;
    two.AppendStyleRun(run("ab", "F"));
    two.AppendStyleRun(run("cd", "G", 12, Qt::black, true));
    const QByteArray good = StyledTextExtensions::rawStyleData(two);
    auto withLength = [](QByteArray d) {
        d[4] = char(d.size() & 0xFF);
        d[5] = char(d.size() >> 8);
        return d;
    };
    auto setByte = [](QByteArray d, int at, char v) { d[at] = v; return d; };
    const int secondRun = 10 + 13;   // after the header and the first run record
    struct Case {
        const char *what;
        QByteArray data;
        int runs;   // runs decoded; -1 means the same as the source
    };
    const Case cases[] = {
        {"tag in capitals", "STYT" + good.mid(4), -1},
        {"version 0", setByte(good, 6, 0), -1},
        {"version 2", setByte(good, 6, 2), 0},
        {"length field one more", setByte(good, 4, char(good.size() + 1)), 0},
        {"length field one less", setByte(good, 4, char(good.size() - 1)), 0},
        {"other tag", "abcd" + good.mid(4), 0},
        {"six bytes, valid header", hex("737479740600"), 0},
        {"five bytes", good.left(5), 0},
        {"second run passes the end", withLength(setByte(good, secondRun + 1, 40)), 1},
        {"run shorter than its font name", withLength(setByte(good, secondRun + 3, 30)), 1},
        {"truncated before the alignments", withLength(good.left(good.size() - 3)), 1},
    };
    for (const auto &c : cases) {
        const StyledText t = decoded(c.data);
        EXPECT_EQ(t.StyleRunCount(), c.runs < 0 ? two.StyleRunCount() : c.runs) << c.what;
    }
    // Style bits: 7 is all three, 8 is none.
    QByteArray seven = good, eight = good;
    seven[10 + 2 + 2 + 1 + 5] = 7;
    eight[10 + 2 + 2 + 1 + 5] = 8;
    const StyleRun a = decoded(seven).styleRun(0), b = decoded(eight).styleRun(0);
    EXPECT_TRUE(a.Bold && a.Italic && a.Underline);
    EXPECT_FALSE(b.Bold || b.Italic || b.Underline);
}

TEST(StyleData, OversizedTextIsCutToFit)
{
    StyledText big;
    big.AppendStyleRun(run(QString(40000, u'a')));
    big.AppendStyleRun(run(QString(40000, u'b')));
    const QByteArray data = StyledTextExtensions::rawStyleData(big);
    EXPECT_LE(data.size(), 0xFFFF);
    const StyledText back = decoded(data);
    ASSERT_EQ(back.StyleRunCount(), 2);
    EXPECT_EQ(back.styleRun(0).Text, big.styleRun(0).Text);
    EXPECT_TRUE(big.styleRun(1).Text.startsWith(back.styleRun(1).Text));
}

TEST(StyleData, FontTableStoresListedNames)
{
    QTextDocument field;
    const fontBox fonts(&field, {"Futura Medium", "Futura Condensed Medium", "Helvetica", "Gill Sans Light"});
    EXPECT_EQ(field.toPlainText(), "T");
    EXPECT_EQ(fonts.Count, 3);   // the two Futuras share a short name
    EXPECT_EQ(fonts.item[0]->LongName, "Futura Medium");
    EXPECT_EQ(fonts.Find("Futura", 3)->LongName, "Futura Medium");
    EXPECT_EQ(fonts.Find("Futura Condensed Medium", 2)->LongName, "Futura Condensed Medium");
    EXPECT_EQ(fonts.Find("helvetica", 2)->LongName, "Helvetica");
    EXPECT_EQ(fonts.Find("Gill Sans", 0)->LongName, "Gill Sans Light");
    EXPECT_EQ(fonts.Find("Helvetica", 4), nullptr);
    EXPECT_EQ(fonts.Find("Nope", 0), nullptr);

    StyledText t;
    t.AppendStyleRun(run("x", "HELVETICA"));
    t.AppendStyleRun(run("y", "Unknown Face"));
    const StyledText back = decoded(StyledTextExtensions::rawStyleData(t, &fonts));
    EXPECT_EQ(back.styleRun(0).Font, "Helvetica");
    EXPECT_EQ(back.styleRun(1).Font, "Unknown Face");

    const struct {
        const char *in, *out;
    } trims[] = {{"Arial Bold Italic", "Arial"}, {"Gill Sans Light", "Gill Sans"}, {"Optima", "Optima"},
                 {"Bold", ""}, {"Futura Condensed Medium", "Futura"}, {"Times Boldface", "Times Boldface"}};
    for (const auto &c : trims) EXPECT_EQ(fontBox::trimName(c.in), c.out) << c.in;
}

TEST(StyledTextReplace, RunByRun)
{
    StyledText t;
    t.AppendStyleRun(run("no token here "));
    t.AppendStyleRun(run("<DATE> and <date>\r", "Nimbus Sans", 20, Qt::red, true));
    t.AppendStyleRun(run("<date> <date>"));
    t.AppendStyleRun(run("<da"));
    t.AppendStyleRun(run("te>", "Nimbus Sans", 12, Qt::black, true));
    t.setParagraphAlignment(0, kAlignCenter);
    t.setParagraphAlignment(1, kAlignRight);

    const auto once = StyledTextExtensions::Replace(t, "<date>", "X", false);
    EXPECT_EQ(once->styleRun(1).Text, "X and <date>\r");
    EXPECT_EQ(once->styleRun(2).Text, "<date> <date>");
    EXPECT_TRUE(once->styleRun(1).Bold);
    EXPECT_EQ(once->styleRun(1).TextColor, QColor(Qt::red));
    EXPECT_EQ(once->paragraph(1).Alignment, kAlignRight);

    const auto all = StyledTextExtensions::Replace(t, "<date>", "X", true);
    EXPECT_EQ(all->Text(), "no token here X and X\rX X<date>");   // split across runs: left alone

    // A replacement holding a carriage return adds a paragraph; alignments follow by number.
    const auto split = StyledTextExtensions::Replace(t, "token", "a\rb", false);
    EXPECT_EQ(split->ParagraphCount(), 3);
    EXPECT_EQ(split->paragraph(0).Alignment, kAlignCenter);
    EXPECT_EQ(split->paragraph(1).Alignment, kAlignRight);
    EXPECT_EQ(split->paragraph(2).Alignment, kAlignDefault);

    EXPECT_EQ(*StyledTextExtensions::Replace(t, "", "X", true), t);
}

TEST(LegacyMarkup, Reader)
{
    auto read = [](const char *m) { return *LegacyStyledTextMarkup::convertStyledTextBFtoStyledText(QString::fromUtf8(m)); };
    EXPECT_EQ(read("").StyleRunCount(), 0);
    EXPECT_EQ(read("no tags").StyleRunCount(), 0);

    const StyledText hello = read("Hello<b>World");
    ASSERT_EQ(hello.StyleRunCount(), 1);
    EXPECT_EQ(hello.styleRun(0).Text, "World");
    EXPECT_TRUE(hello.styleRun(0).Bold);

    const StyledText three = read("<b>bold<i>both</b>italic");
    ASSERT_EQ(three.StyleRunCount(), 3);
    EXPECT_TRUE(three.styleRun(0).Bold && !three.styleRun(0).Italic);
    EXPECT_TRUE(three.styleRun(1).Bold && three.styleRun(1).Italic);
    EXPECT_TRUE(!three.styleRun(2).Bold && three.styleRun(2).Italic);

    const StyledText empty = read("<b><i>x");
    ASSERT_EQ(empty.StyleRunCount(), 2);
    EXPECT_TRUE(empty.styleRun(1).Bold && empty.styleRun(1).Italic);

    const StyledText paras = read("<c>Title<nl><l>Body");
    ASSERT_EQ(paras.ParagraphCount(), 2);
    EXPECT_EQ(paras.styleRun(1).Text, "\r");
    EXPECT_EQ(paras.paragraph(0).Alignment, kAlignCenter);
    EXPECT_EQ(paras.paragraph(1).Alignment, kAlignLeft);

    const StyledText ends = read("<unl>a<wnl>b<mnl>c");
    EXPECT_EQ(ends.Text(), "\na\r\nbc");

    const StyledText entities = read("<b>&lt;x&gt; &amp;");
    EXPECT_EQ(entities.styleRun(0).Text, "<x> &amp;");

    const StyledText attrs = read("<ff:'Times'fs:'18'fc:'#0000FF'>blue<b>still");
    ASSERT_EQ(attrs.StyleRunCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(attrs.styleRun(i).Font, "Times");
        EXPECT_EQ(attrs.styleRun(i).Size, 18);
        EXPECT_EQ(attrs.styleRun(i).TextColor, QColor(0, 0, 255));
    }
    EXPECT_EQ(read("<b>a>b").styleRun(0).Text, "a");
    EXPECT_EQ(read("<fs:'x'>a").styleRun(0).Size, 0);
    EXPECT_EQ(read("<c><r><l>one").paragraph(0).Alignment, kAlignCenter);
    // Alignment tags go to the paragraphs in order; those beyond the last are ignored.
    const StyledText aligned = read("<c>a<nl><r>b<nl>c<l><l><c>");
    ASSERT_EQ(aligned.ParagraphCount(), 3);
    EXPECT_EQ(aligned.paragraph(0).Alignment, kAlignCenter);
    EXPECT_EQ(aligned.paragraph(1).Alignment, kAlignRight);
    EXPECT_EQ(aligned.paragraph(2).Alignment, kAlignLeft);
}
