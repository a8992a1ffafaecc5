#include "sets/StyledTextExtensions.h"

#include "core/ByteReader.h"
#include "sets/fontBox.h"

#include <algorithm>

namespace {

constexpr int kRunHeader = 10;          // run length, name length, size, r, g, b, style
constexpr int kMaxStyleData = 0xFFFF;   // the header's 16-bit total length

enum StyleBits : uint8_t { kBold = 1, kItalic = 2, kUnderline = 4 };

// The runs of text that fit the format's 16-bit lengths: whole runs while they
// fit, then as much of the next run's text as fits, cut at a character.
StyledText fittingText(const StyledText &text, const fontBox *fonts, std::vector<QByteArray> &names)
{
    StyledText fit;
    qsizetype total = 6 + 4 + 2;   // header, version/reserved/count, last paragraph index
    int paragraphs = 0;
    for (int i = 0; i < text.StyleRunCount() && i < 0xFFFF; ++i) {
        StyleRun run = text.styleRun(i);
        QString font = run.Font;
        if (fonts)
            if (auto found = fonts->Find(font, 1)) font = found->LongName;
        const QByteArray name = font.toUtf8().left(1000);
        const qsizetype alignments = (paragraphs == 0 ? 1 : 0) + run.Text.count(QChar(13));
        const qsizetype need = kRunHeader + name.size() + run.Text.toUtf8().size() + alignments;
        if (total + need > kMaxStyleData) {
            qsizetype room = kMaxStyleData - total - kRunHeader - name.size() - (paragraphs == 0 ? 1 : 0);
            QString cut;
            for (qsizetype c = 0; c < run.Text.size() && room > 0; ++c) {
                const QString ch = run.Text.mid(c, run.Text.at(c).isHighSurrogate() ? 2 : 1);
                const qsizetype cost = ch.toUtf8().size() + (ch == QChar(13) ? 1 : 0);
                if (cost > room) break;
                cut += ch;
                room -= cost;
                c += ch.size() - 1;
            }
            if (room < 0) break;
            run.Text = cut;
            fit.AppendStyleRun(run);
            names.push_back(name);
            break;
        }
        total += need;
        paragraphs += int(alignments);
        fit.AppendStyleRun(run);
        names.push_back(name);
    }
    fit.setParagraphAlignments(text.paragraphAlignments());
    return fit;
}

} // namespace

QByteArray StyledTextExtensions::rawStyleData(const StyledText &source, const fontBox *fonts)
{
    std::vector<QByteArray> names;
    const StyledText text = fittingText(source, fonts, names);

    ByteWriter body(ByteOrder::Big);
    body.u8(1);   // version
    body.u8(0);
    body.u16(uint16_t(text.StyleRunCount()));
    for (int i = 0; i < text.StyleRunCount(); ++i) {
        const StyleRun &run = text.styleRun(i);
        const QByteArray &name = names[size_t(i)];
        const QByteArray chars = run.Text.toUtf8();
        body.u16(uint16_t(name.size() + chars.size() + kRunHeader));
        body.u16(uint16_t(name.size()));
        body.append(name);
        body.u16(uint16_t(std::clamp(run.Size, 0, 0xFFFF)));
        body.u8(uint8_t(run.TextColor.red()));
        body.u8(uint8_t(run.TextColor.green()));
        body.u8(uint8_t(run.TextColor.blue()));
        body.u8(uint8_t((run.Bold ? kBold : 0) | (run.Italic ? kItalic : 0) | (run.Underline ? kUnderline : 0)));
        body.append(chars);
    }
    body.u16(uint16_t(text.ParagraphCount() - 1));   // 0xFFFF for a text without paragraphs
    for (int a : text.paragraphAlignments()) body.u8(uint8_t(a));

    ByteWriter header(ByteOrder::Little);
    header.append(kStyleTag, 4);
    header.u16(uint16_t(body.size() + 6));
    return header.bytes() + body.bytes();
}

void StyledTextExtensions::setRawStyleData(StyledText &text, const QByteArray &data)
{
    if (data.size() < 6 || data.left(4).toLower() != QByteArray(kStyleTag)) return;
    ByteReader in(data, ByteOrder::Little);
    in.skip(4);
    if (in.u16() != data.size()) return;
    in.setOrder(ByteOrder::Big);
    try {
        if (in.u8() > 1) return;
        in.skip(1);
        const int runs = in.u16();
        for (int i = 0; i < runs; ++i) {
            const uint16_t runLength = in.u16();
            // A record must leave room for what follows it; one that does not, or
            // whose fields do not add up, ends the runs and the alignments with them.
            if (in.pos() + runLength > in.size()) return;
            const uint16_t nameLength = in.u16();
            if (runLength < kRunHeader + nameLength) return;
            StyleRun run;
            run.Font = QString::fromUtf8(in.bytes(nameLength));
            run.Size = in.u16();
            const int r = in.u8(), g = in.u8(), b = in.u8();
            run.TextColor = QColor(r, g, b);
            const uint8_t style = in.u8();
            run.Bold = style & kBold;
            run.Italic = style & kItalic;
            run.Underline = style & kUnderline;
            run.Text = QString::fromUtf8(in.bytes(size_t(runLength - kRunHeader - nameLength)));
            text.AppendStyleRun(run);
        }
        const uint16_t last = in.u16();
        if (last == 0xFFFF) return;
        std::vector<int> alignments;
        for (int p = 0; p <= last && !in.atEnd(); ++p) alignments.push_back(in.u8());
        text.setParagraphAlignments(alignments);
    } catch (const ByteReaderError &) {
        // Whatever was read before the end of the data stays.
    }
}

StyledTextPtr StyledTextExtensions::Clone(const StyledText &text)
{
    auto copy = std::make_shared<StyledText>();
    setRawStyleData(*copy, rawStyleData(text));
    return copy;
}

StyledTextPtr StyledTextExtensions::Replace(const StyledText &text, const QString &findText,
                                            const QString &replacementText, bool replaceAll)
{
    auto result = std::make_shared<StyledText>();
    bool done = false;
    for (int i = 0; i < text.StyleRunCount(); ++i) {
        StyleRun run = text.styleRun(i);
        // An empty find text matches nowhere; it would otherwise insert everywhere.
        const qsizetype at = findText.isEmpty() ? -1 : run.Text.indexOf(findText, 0, Qt::CaseInsensitive);
        if (at >= 0 && !done) {
            if (replaceAll) {
                run.Text.replace(findText, replacementText, Qt::CaseInsensitive);
            } else {
                run.Text.replace(at, findText.size(), replacementText);
                done = true;
            }
        }
        result->AppendStyleRun(run);
    }
    result->setParagraphAlignments(text.paragraphAlignments());
    return result;
}
