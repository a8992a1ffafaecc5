#include "sets/StyledText.h"

#include <algorithm>

RunRange StyledText::StyleRunRange(int index) const
{
    int start = 0;
    for (int i = 0; i < index && i < StyleRunCount(); ++i) start += int(m_runs[size_t(i)].Text.size());
    return {start, index < StyleRunCount() ? int(m_runs[size_t(index)].Text.size()) : 0};
}

void StyledText::AppendStyleRun(const StyleRun &run)
{
    m_runs.push_back(run);
}

int StyledText::ParagraphCount() const
{
    if (m_runs.empty()) return 0;
    int count = 1;
    for (const auto &run : m_runs) count += int(run.Text.count(QChar(13)));
    return count;
}

Paragraph StyledText::paragraph(int index) const
{
    Paragraph p;
    const QString text = Text();
    int start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype cr = text.indexOf(QChar(13), start);
        if (cr < 0) return Paragraph{int(text.size()), int(text.size()), kAlignDefault};
        start = int(cr) + 1;
    }
    const qsizetype cr = text.indexOf(QChar(13), start);
    p.StartPos = start;
    p.EndPos = cr < 0 ? int(text.size()) : int(cr);
    p.Alignment = size_t(index) < m_alignments.size() ? m_alignments[size_t(index)] : kAlignDefault;
    return p;
}

std::vector<int> StyledText::paragraphAlignments() const
{
    std::vector<int> all(size_t(ParagraphCount()), kAlignDefault);
    std::copy_n(m_alignments.begin(), std::min(all.size(), m_alignments.size()), all.begin());
    return all;
}

void StyledText::setParagraphAlignment(int index, int alignment)
{
    if (index < 0 || index >= ParagraphCount()) return;
    if (m_alignments.size() <= size_t(index)) m_alignments.resize(size_t(index) + 1, kAlignDefault);
    m_alignments[size_t(index)] = alignment;
}

void StyledText::setParagraphAlignments(const std::vector<int> &alignments)
{
    const size_t count = std::min(alignments.size(), size_t(ParagraphCount()));
    if (m_alignments.size() < count) m_alignments.resize(count, kAlignDefault);
    std::copy_n(alignments.begin(), count, m_alignments.begin());
}

QString StyledText::Text() const
{
    QString all;
    for (const auto &run : m_runs) all += run.Text;
    return all;
}

bool StyledText::operator==(const StyledText &o) const
{
    if (m_runs != o.m_runs) return false;
    for (int i = 0; i < ParagraphCount(); ++i)
        if (paragraph(i).Alignment != o.paragraph(i).Alignment) return false;
    return true;
}
