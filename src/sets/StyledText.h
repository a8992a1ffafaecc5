#pragma once

#include <QColor>
#include <QString>
#include <vector>

// One piece of a styled text with a single look. A new run has empty text, the
// default font (empty name: the system font), size 12, black, plain.
struct StyleRun {
    QString Text;
    QString Font;
    int Size = 12;
    QColor TextColor = QColor(0, 0, 0);
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const StyleRun &o) const
    {
        return Text == o.Text && Font == o.Font && Size == o.Size && TextColor.rgb() == o.TextColor.rgb()
            && Bold == o.Bold && Italic == o.Italic && Underline == o.Underline;
    }
};

// Paragraph alignment values as stored: 1 left, 2 centre, 3 right; 0 is the
// default and, like any other value, is drawn at the left edge.
enum ParagraphAlignment { kAlignDefault = 0, kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 3 };

// A paragraph's place in the whole text, counted from 0. EndPos is the position
// of the carriage return that ends it (the text's length for the last one), so a
// position at a paragraph's end still belongs to it.
struct Paragraph {
    int StartPos = 0;
    int EndPos = 0;
    int Alignment = kAlignDefault;
    int Length() const { return EndPos - StartPos; }
};

struct RunRange {
    int StartPos = 0;
    int Length = 0;
};

// A text in style runs whose paragraphs follow the carriage returns (13) inside
// it; a line feed does not end a paragraph. A text without runs has no
// paragraphs; otherwise it has one more paragraph than carriage returns. Empty
// runs are kept: the next run of the markup reader takes its look from them.
class StyledText {
public:
    int StyleRunCount() const { return int(m_runs.size()); }
    const StyleRun &styleRun(int index) const { return m_runs[size_t(index)]; }
    StyleRun &styleRun(int index) { return m_runs[size_t(index)]; }
    RunRange StyleRunRange(int index) const;
    void AppendStyleRun(const StyleRun &run);

    int ParagraphCount() const;
    Paragraph paragraph(int index) const;
    // The alignment of every paragraph, without finding their texts.
    std::vector<int> paragraphAlignments() const;
    // Sets the alignment of an existing paragraph; an index the text does not have is ignored.
    void setParagraphAlignment(int index, int alignment);
    // The alignments of the first paragraphs in one pass; those beyond the text's paragraphs are ignored.
    void setParagraphAlignments(const std::vector<int> &alignments);

    // The whole text, all runs joined.
    QString Text() const;

    bool operator==(const StyledText &o) const;

private:
    std::vector<StyleRun> m_runs;
    // Alignment by paragraph index; paragraphs beyond the list have the default.
    std::vector<int> m_alignments;
};
