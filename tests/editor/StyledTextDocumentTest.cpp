#include "editor/StyledTextDocument.h"
#include "sets/StyledTextExtensions.h"
#include "sets/fontBox.h"
#include "FontAlias.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Defaults are Arial, 48, black and plain, so each case only spells out what it changes.
StyleRun run(const QString &text, const QString &font = QStringLiteral("Arial"), int size = 48,
             QColor colour = QColor(0, 0, 0), bool bold = false, bool italic = false, bool underline = false)
{
    return StyleRun{text, font, size, colour, bold, italic, underline};
}

StyledText styled(const std::vector<StyleRun> &runs, const std::vector<int> &alignments = {})
{
    StyledText t;
    for (const auto &r : runs) t.AppendStyleRun(r);
    // Alignments are set by paragraph index in order; paragraphs beyond the list are left as they
    // are.
    for (size_t p = 0; p < alignments.size(); ++p) t.setParagraphAlignment(int(p), alignments[p]);
    return t;
}

StyledText throughDocument(const StyledText &text)
{
    // A new document per call, so nothing carries over between cases.
    QTextDocument doc;
    StyledTextDocument::toDocument(text, doc);
    return StyledTextDocument::fromDocument(doc);
}

QString describe(const StyledText &t)
{
    QString out;
    for (int i = 0; i < t.StyleRunCount(); ++i) {
        const StyleRun &r = t.styleRun(i);
        // One bracket per run with its text, font, size, colour name and three style flags, then "
        // a" plus each paragraph's alignment, so a mismatch shows which field differs.
        out += QStringLiteral("[%1|%2|%3|%4|%5%6%7]").arg(r.Text, r.Font).arg(r.Size).arg(r.TextColor.name())
                   .arg(r.Bold).arg(r.Italic).arg(r.Underline);
    }
    for (int p = 0; p < t.ParagraphCount(); ++p) out += QStringLiteral(" a%1").arg(t.paragraph(p).Alignment);
    return out;
}

} // namespace

// Every kind of run and paragraph a set can hold comes back from the field as
// it went in, down to the bytes the set file stores.
TEST(StyledTextDocument, RoundTripKeepsEveryRunAndAlignment)
{
    // A carriage return ends a paragraph in StyledText, while a line feed stays as text inside
    // one, as the cases below check.
    const QString cr(QChar(13));
    const QString lf(QChar(10));
    struct Case {
        const char *name;
        StyledText text;
    };
    // Sizes 0 and 60000 and an unknown font must survive even though the field cannot show them,
    // and neighbouring runs with the same style must not merge.
    const std::vector<Case> cases = {
        {"one run", styled({run(QStringLiteral("© 2026 Studio"))})},
        {"neighbouring runs of one look stay apart", styled({run(QStringLiteral("ab")), run(QStringLiteral("cd"))})},
        {"every look",
         styled({run(QStringLiteral("Bold "), QStringLiteral("DejaVu Sans"), 24, QColor(255, 0, 0), true),
                 run(QStringLiteral("italic "), QStringLiteral("DejaVu Serif"), 10, QColor(0, 128, 255), false, true),
                 run(QStringLiteral("under"), QStringLiteral("Arial"), 288, QColor(1, 2, 3), true, true, true),
                 run(QStringLiteral(" default font"), QString(), 12)})},
        {"paragraphs inside and across runs",
         styled({run(QStringLiteral("left") + cr + QStringLiteral("centre")),
                 run(cr + QStringLiteral("right") + cr, QStringLiteral("Arial"), 20), run(QStringLiteral("odd"))},
                {1, 2, 3, 7})},
        {"line feeds stay inside their paragraph",
         styled({run(QStringLiteral("a") + lf + QStringLiteral("b") + cr + lf + QStringLiteral("c"))}, {2, 3})},
        {"a text ending in an empty paragraph", styled({run(QStringLiteral("end") + cr)}, {0, 3})},
        {"only paragraph ends", styled({run(cr + cr, QStringLiteral("Arial"), 30)}, {2, 0, 1})},
        {"fonts and sizes the field cannot show keep their values",
         styled({run(QStringLiteral("gone"), QStringLiteral("No Such Font Pro")),
                 run(QStringLiteral("tiny"), QStringLiteral("Arial"), 0),
                 run(QStringLiteral("huge"), QStringLiteral("Arial"), 60000)})},
        {"empty text", StyledText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StyledText back = throughDocument(c.text);
        // describe gives a readable difference when the equality or byte checks fail.
        EXPECT_EQ(describe(back), describe(c.text));
        EXPECT_TRUE(back == c.text);
        EXPECT_EQ(StyledTextExtensions::rawStyleData(back), StyledTextExtensions::rawStyleData(c.text));
    }
}

// What the field shows is what the runs say, with stand-ins for what it cannot draw.
TEST(StyledTextDocument, DocumentShowsTheRuns)
{
    const QString cr(QChar(13));
    QTextDocument doc;
    StyledTextDocument::toDocument(
        styled({run(QStringLiteral("Big") + cr, QStringLiteral("DejaVu Sans"), 72, QColor(255, 0, 0), true),
                run(QStringLiteral("zero"), QStringLiteral("Arial"), 0)},
               {2, 3}),
        doc);
    // The \r in the first run becomes a block break, giving two blocks and "Big\nzero" as plain
    // text.
    ASSERT_EQ(doc.blockCount(), 2);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Big\nzero"));
    // Alignment 2 shows as centred and 3 as right-aligned; only the horizontal bits are compared.
    EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const QTextCharFormat big = doc.firstBlock().begin().fragment().charFormat();
    EXPECT_EQ(big.fontPointSize(), 72);
    EXPECT_EQ(big.fontWeight(), QFont::Bold);
    EXPECT_EQ(big.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(big.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Sans")});
    // Size 0 shows as 1 point in the field, while the round trip keeps 0 in the runs.
    EXPECT_EQ(doc.lastBlock().begin().fragment().charFormat().fontPointSize(), 1);
    // Filling the document leaves no undo step behind.
    EXPECT_FALSE(doc.isUndoAvailable());
}

// Edits made in the field reach the runs: typed text joins the run it is typed
// in, a size or alignment applied replaces the stored one, and text that never
// came from a set takes the field's default size.
TEST(StyledTextDocument, EditsInTheFieldReachTheRuns)
{
    QTextDocument doc;
    // The default font's 48 points is the size that unstyled text takes on the way back.
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 48));
    StyledTextDocument::toDocument(
        styled({run(QStringLiteral("ab")), run(QStringLiteral("cd"), QStringLiteral("Arial"), 0)}), doc);

    QTextCursor c(&doc);
    c.setPosition(1);
    // Position 1 lies between a and b, so the first run becomes "aXb".
    c.insertText(QStringLiteral("X"));          // inside the first run
    c.setPosition(3);
    // After the insertion, "cd" sits at positions 3 to 5 of "aXbcd".
    c.setPosition(5, QTextCursor::KeepAnchor);   // "cd"
    c.mergeCharFormat(StyledTextDocument::sizeFormat(20));
    // The block format goes to the paragraph holding the selection, paragraph 0.
    c.mergeBlockFormat(StyledTextDocument::alignmentFormat(kAlignRight));
    StyledText t = StyledTextDocument::fromDocument(doc);
    ASSERT_EQ(t.StyleRunCount(), 2);
    EXPECT_EQ(t.styleRun(0).Text, QStringLiteral("aXb"));
    EXPECT_EQ(t.styleRun(1).Text, QStringLiteral("cd"));
    EXPECT_EQ(t.styleRun(1).Size, 20);
    EXPECT_EQ(t.paragraph(0).Alignment, kAlignRight);

    // Unstyled text (pasted as plain text) and an Enter typed by the user.
    QTextDocument plain;
    plain.setDefaultFont(QFont(QStringLiteral("Arial"), 48));
    QTextCursor p(&plain);
    p.insertText(QStringLiteral("one"));
    // insertBlock comes back as a \r inside the single run and as a second paragraph with the
    // default alignment.
    p.insertBlock();
    p.insertText(QStringLiteral("two"));
    t = StyledTextDocument::fromDocument(plain);
    ASSERT_EQ(t.StyleRunCount(), 1);
    EXPECT_EQ(t.styleRun(0).Text, QStringLiteral("one") + QChar(13) + QStringLiteral("two"));
    EXPECT_EQ(t.styleRun(0).Size, 48);
    // Unstyled text gets an empty font name, the same as a run in the default font.
    EXPECT_EQ(t.styleRun(0).Font, QString());
    EXPECT_EQ(t.ParagraphCount(), 2);
    EXPECT_EQ(t.paragraph(1).Alignment, kAlignDefault);
}

TEST(StyledTextDocument, MissingFontsAreNamedOnce)
{
    // The font system's declared equivalent of a name counts as the font; a mere fallback does not.
    ScopedFontAlias alias(QStringLiteral("Glimmer Test Equivalent"), QStringLiteral("Glimmer Test Fallback"));
    ASSERT_TRUE(alias.ok());
    QTextDocument field;
    // The field offers DejaVu Sans and Arial.
    const fontBox fonts(&field, {QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
    const StyledText t = styled({run(QStringLiteral("a"), QStringLiteral("Gone Sans")),
                                 run(QStringLiteral("b"), QStringLiteral("arial")),
                                 run(QStringLiteral("c"), QStringLiteral("gone sans")),
                                 run(QStringLiteral("d"), QString()),
                                 run(QStringLiteral("e"), QStringLiteral("Glimmer Test Equivalent")),
                                 run(QStringLiteral("f"), QStringLiteral("Glimmer Test Fallback")),
                                 run(QStringLiteral("g"), QStringLiteral("Other"))});
    // Names match ignoring case, so "arial" is found and "gone sans" folds into its first
    // spelling, "Gone Sans". The empty default name is not reported, and the result keeps the
    // order in which names first appear.
    EXPECT_EQ(StyledTextDocument::missingFonts(t, fonts),
              (QStringList{QStringLiteral("Gone Sans"), QStringLiteral("Glimmer Test Fallback"), QStringLiteral("Other")}));
}
