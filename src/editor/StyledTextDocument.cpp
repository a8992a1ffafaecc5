#include "editor/StyledTextDocument.h"

#include "platform/SystemFonts.h"
#include "sets/fontBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Properties the document carries for the stored values. The run number keeps
// neighbouring runs of the same look apart, as the set has them.
constexpr int kRunIndex = QTextFormat::UserProperty + 0x4701;
constexpr int kStoredSize = QTextFormat::UserProperty + 0x4702;
constexpr int kStoredAlignment = QTextFormat::UserProperty + 0x4703;

// Carriage return ends a paragraph in run text; line feed breaks a line within one and is shown as
// Qt's line separator.
constexpr QChar kParagraphEnd(13);
constexpr QChar kLineFeed(10);

Qt::Alignment shownAlignment(int alignment)
{
    switch (alignment) {
    case kAlignCenter: return Qt::AlignHCenter;
    case kAlignRight: return Qt::AlignRight;
    // So left, default and unknown codes all show at the left.
    default: return Qt::AlignLeft;   // every other code is drawn at the left edge
    }
}

int storedSize(const QTextCharFormat &format, int defaultSize)
{
    // With no point size the caller's default is used.
    if (!format.hasProperty(QTextFormat::FontPointSize)) return defaultSize;
    const double shown = format.fontPointSize();
    // The stored number holds while the field still shows what it made of it.
    if (format.hasProperty(kStoredSize)) {
        const int stored = format.intProperty(kStoredSize);
        if (StyledTextDocument::shownSize(stored) == qRound(shown)) return stored;
    }
    // A fractional size the user typed is truncated, 10.5 to 10.
    return int(shown);
}

bool sameLook(const StyleRun &a, const StyleRun &b)
{
    // Colours are compared through rgb(), which ignores alpha.
    return a.Font == b.Font && a.Size == b.Size && a.TextColor.rgb() == b.TextColor.rgb() && a.Bold == b.Bold
        && a.Italic == b.Italic && a.Underline == b.Underline;
}

} // namespace

int StyledTextDocument::shownSize(int size)
{
    // Stored sizes below 1 or above kLargestShownSize are shown clamped; a stored 0 shows as 1
    // and, while it does, reads back as 0.
    return std::clamp(size, 1, kLargestShownSize);
}

QTextCharFormat StyledTextDocument::charFormat(const StyleRun &run)
{
    QTextCharFormat format;
    // An empty font name sets no family, so the document's default font applies.
    if (!run.Font.isEmpty()) format.merge(fontFormat(run.Font));
    format.merge(sizeFormat(run.Size));
    format.setForeground(QColor(run.TextColor.rgb()));
    format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.Italic);
    format.setFontUnderline(run.Underline);
    return format;
}

StyleRun StyledTextDocument::runLook(const QTextCharFormat &format)
{
    StyleRun run;
    const QStringList families = format.fontFamilies().toStringList();
    run.Font = families.isEmpty() ? QString() : families.first();
    run.Size = storedSize(format, run.Size);
    // With no brush set, the run's default colour stays.
    if (format.foreground().style() != Qt::NoBrush) run.TextColor = QColor(format.foreground().color().rgb());
    // DemiBold or heavier counts as bold and is written back as Bold.
    run.Bold = format.fontWeight() >= QFont::DemiBold;
    run.Italic = format.fontItalic();
    run.Underline = format.fontUnderline();
    return run;
}

QTextCharFormat StyledTextDocument::sizeFormat(int size)
{
    QTextCharFormat format;
    format.setFontPointSize(shownSize(size));
    // The unclamped size rides along, so clamping never loses the set's number.
    format.setProperty(kStoredSize, size);
    return format;
}

QTextCharFormat StyledTextDocument::fontFormat(const QString &name)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{name});
    return format;
}

QTextBlockFormat StyledTextDocument::alignmentFormat(int alignment)
{
    QTextBlockFormat format;
    // The default code sets no Qt alignment, so the block follows the document; the code is still
    // recorded.
    if (alignment != kAlignDefault) format.setAlignment(shownAlignment(alignment));
    format.setProperty(kStoredAlignment, alignment);
    return format;
}

int StyledTextDocument::alignmentOf(const QTextBlockFormat &format)
{
    const bool aligned = format.hasProperty(QTextFormat::BlockAlignment);
    const Qt::Alignment shown = format.alignment() & Qt::AlignHorizontal_Mask;
    if (format.hasProperty(kStoredAlignment)) {
        const int stored = format.intProperty(kStoredAlignment);
        // A stored right alignment that the user has changed to centred no longer matches, so the
        // shown alignment is used instead; an unknown code, shown at the left, survives while the
        // block stays left.
        if (stored == kAlignDefault ? !aligned : (aligned && shownAlignment(stored) == shown)) return stored;
    }
    if (!aligned) return kAlignDefault;
    if (shown & Qt::AlignHCenter) return kAlignCenter;
    if (shown & Qt::AlignRight) return kAlignRight;
    // Justified text and anything else not centred or right reads back as left.
    return kAlignLeft;
}

void StyledTextDocument::toDocument(const StyledText &text, QTextDocument &document)
{
    // Showing a set is no edit the user could undo.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    int paragraph = 0;
    const std::vector<int> alignments = text.paragraphAlignments();
    // The document already has its first block, so that block takes the first paragraph's
    // alignment and the first run's look here; an empty first paragraph thus keeps the run's look.
    if (text.StyleRunCount() > 0) {
        cursor.setBlockFormat(alignmentFormat(text.paragraph(0).Alignment));
        QTextCharFormat first = charFormat(text.styleRun(0));
        first.setProperty(kRunIndex, 0);
        cursor.setBlockCharFormat(first);
    }
    for (int i = 0; i < text.StyleRunCount(); ++i) {
        const StyleRun &run = text.styleRun(i);
        QTextCharFormat format = charFormat(run);
        format.setProperty(kRunIndex, i);
        const QStringList parts = run.Text.split(kParagraphEnd);
        for (qsizetype p = 0; p < parts.size(); ++p) {
            // The paragraph count runs across runs: runs "a\rb" and "c\rd" open blocks with
            // alignments 1 and 2. paragraphAlignments needs an entry for every paragraph, since
            // at() throws std::out_of_range otherwise.
            if (p > 0) cursor.insertBlock(alignmentFormat(alignments.at(size_t(++paragraph))), format);
            QString part = parts[p];
            part.replace(kLineFeed, QChar(QChar::LineSeparator));
            // An empty part inserts nothing, so a run of just "\r" gives an empty block.
            if (!part.isEmpty()) cursor.insertText(part, format);
        }
    }
    document.setUndoRedoEnabled(undo);
    // Loading counts as no change to the document.
    document.setModified(false);
}

StyledText StyledTextDocument::fromDocument(const QTextDocument &document)
{
    StyledText text;
    if (document.isEmpty()) return text;
    // A font sized in pixels reports a point size of -1, so 12 is used then.
    const int defaultSize = document.defaultFont().pointSize() > 0 ? document.defaultFont().pointSize() : 12;

    // -2 matches no index (-1 stands for none), so the first piece always starts a run.
    int lastIndex = -2;
    auto add = [&](QString chars, const QTextCharFormat &format) {
        StyleRun look = runLook(format);
        if (!format.hasProperty(QTextFormat::FontPointSize)) look.Size = defaultSize;
        const int index = format.hasProperty(kRunIndex) ? format.intProperty(kRunIndex) : -1;
        chars.replace(QChar(QChar::LineSeparator), kLineFeed);
        const int last = text.StyleRunCount() - 1;
        // Pieces join only when they share both run number and look, so two neighbouring runs of
        // one look stay apart, while fragments that Qt split within one run are joined again.
        if (last >= 0 && index == lastIndex && sameLook(text.styleRun(last), look)) {
            text.styleRun(last).Text += chars;
            return;
        }
        look.Text = chars;
        text.AppendStyleRun(look);
        lastIndex = index;
    };

    std::vector<int> alignments;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block's character format is that of the paragraph end before it.
        if (block != document.begin()) add(QString(kParagraphEnd), block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Images carry no text for a run.
            if (!fragment.isValid() || fragment.charFormat().isImageFormat()) continue;
            add(fragment.text(), fragment.charFormat());
        }
        alignments.push_back(alignmentOf(block.blockFormat()));
    }
    text.setParagraphAlignments(alignments);
    return text;
}

QStringList StyledTextDocument::missingFonts(const StyledText &text, const fontBox &fonts)
{
    QStringList missing;
    for (int i = 0; i < text.StyleRunCount(); ++i) {
        const QString &name = text.styleRun(i).Font;
        // Empty names are skipped, and a name already listed in any letter case is not listed
        // twice.
        if (name.isEmpty() || fonts.Find(name, 0) || missing.contains(name, Qt::CaseInsensitive)) continue;
        // The font system's own equivalent (Helvetica drawn as Nimbus Sans) counts as the font.
        if (SystemFonts::hasFamily(name)) continue;
        missing.append(name);
    }
    return missing;
}
