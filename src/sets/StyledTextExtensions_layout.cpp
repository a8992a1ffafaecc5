#include "sets/StyledTextExtensions.h"

#include "core/AppLog.h"
#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "platform/SystemFonts.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <cmath>

// Layout is word by word: a run's text is cut at spaces and carriage returns,
// words go left to right, a line ends at a carriage return or where the next
// word would pass the box width. Both operations build the same line table; the
// picture is then drawn line by line, each placed by its paragraph's alignment.

namespace {

struct Line {
    int width = 0, height = 0, ascent = 0;
};

// The metrics of one run's font, in whole pixels (1 point = 1 pixel).
class TextContext {
public:
    void setRun(const StyleRun &run, double scaleFactor)
    {
        m_font = QFont();
        if (!run.Font.isEmpty()) m_font.setFamilies(QStringList{run.Font});
        const int size = run.Size > 0 ? std::max(1, int(run.Size * scaleFactor)) : int(12 * scaleFactor);
        m_font.setPixelSize(std::max(1, size));
        m_font.setBold(run.Bold);
        m_font.setItalic(run.Italic);
        m_font.setUnderline(run.Underline);
        const QFontMetricsF metrics(m_font);
        m_height = int(std::ceil(metrics.height()));
        m_ascent = int(std::ceil(metrics.ascent()));
        m_metrics = std::make_unique<QFontMetricsF>(m_font);
        spaceWidth = width(QStringLiteral(" "));
    }
    int width(const QString &s) const { return int(m_metrics->horizontalAdvance(s)); }
    int height() const { return m_height; }
    int ascent() const { return m_ascent; }
    const QFont &font() const { return m_font; }
    // The family the font system actually took for the run.
    QString familyTaken() const { return QFontInfo(m_font).family(); }

    int spaceWidth = 0;

private:
    QFont m_font;
    std::unique_ptr<QFontMetricsF> m_metrics;
    int m_height = 0, m_ascent = 0;
};

// One word of a run. Characters are numbered from 1; p is the next to read.
struct Word {
    QString text;
    int start = 1;          // number of its first character
    bool lineBreak = false; // a carriage return follows it
    bool spaceFollows = false; // a space lies somewhere at or after the scan position
};

Word nextWord(const QString &t, int &p)
{
    const int n = int(t.size());
    const int from = std::max(p, 1);
    const int s = int(t.indexOf(QChar(32), from - 1)) + 1;   // 0 when none
    const int c = int(t.indexOf(QChar(13), from - 1)) + 1;
    Word w;
    w.start = from;
    w.spaceFollows = s != 0;
    if (s == 0 && c == 0) {
        w.text = t.mid(from - 1);
        p = n + 1;
    } else if (c != 0 && (s == 0 || c < s)) {
        w.text = t.mid(from - 1, c - from);
        w.lineBreak = true;
        p = c + 1;
    } else {
        w.text = t.mid(from - 1, s - from);
        p = s + 1;
    }
    return w;
}

enum class Pass { Dimensions, Picture };

// A run's font that the font system replaces by an unrelated face is noted in
// the log, once per font name for the whole run of the program: drawing never
// waits for a person (a batch may be unattended), and the editor tells the user.
void checkRunFont(const QString &font, const TextContext &ctx)
{
    if (font.isEmpty())
        return;
    const QString taken = ctx.familyTaken();
    if (taken.compare(font, Qt::CaseInsensitive) == 0)
        return;
    static QMutex mutex;
    static QSet<QString> checked;
    {
        QMutexLocker lock(&mutex);
        if (checked.contains(font.toCaseFolded()))
            return;
        checked.insert(font.toCaseFolded());
    }
    if (!SystemFonts::hasFamily(font))
        AppLog::log(QStringLiteral("The font \"") + font + QStringLiteral("\" is not installed; text set in it is drawn in \"")
                    + taken + QStringLiteral("\"."));
}

// A word wider than the box is cut. The picture keeps one character less than
// the rounded share and wraps; measuring keeps the truncated share and breaks.
// At least one character is always kept, so a box narrower than one character
// still makes progress.
bool cutWord(Pass pass, Word &word, int &w, int &p, int boxWidth, const TextContext &ctx)
{
    const int L = int(word.text.size());
    const double share = double(L) * boxWidth / w;
    int k = pass == Pass::Picture ? int(std::lround(share)) - 1 : int(share);
    k = std::max(k, 1);
    if (k >= L) return false;
    word.text.truncate(k);
    p = word.start + k;
    w = ctx.width(word.text);
    return true;
}

std::vector<Line> measure(const StyledText &text, int boxWidth, double scaleFactor, Pass pass)
{
    std::vector<Line> lines;
    int W0 = 0, H0 = 0, A0 = 0;
    TextContext ctx;
    for (int r = 0; r < text.StyleRunCount(); ++r) {
        const StyleRun &run = text.styleRun(r);
        ctx.setRun(run, scaleFactor);
        if (pass == Pass::Picture)
            checkRunFont(run.Font, ctx);
        int p = 0;
        const int n = int(run.Text.size());
        while (p <= n) {
            Word word = nextWord(run.Text, p);
            int w = ctx.width(word.text);
            H0 = std::max(H0, ctx.height());
            A0 = std::max(A0, ctx.ascent());
            bool brk = word.lineBreak, wrap = false;
            if (W0 + w > boxWidth) {
                if (w > boxWidth) {
                    const bool cut = cutWord(pass, word, w, p, boxWidth, ctx);
                    if (pass == Pass::Dimensions) brk = true;
                    else if (cut) brk = false;
                    wrap = pass == Pass::Picture;
                } else {
                    wrap = true;
                }
            }
            if (brk || wrap) {
                if (!wrap) W0 += w;
                lines.push_back({W0, H0, A0});
                W0 = 0;
                if (wrap) W0 = w + (word.spaceFollows ? ctx.spaceWidth : 0);
                if (wrap && brk) {
                    lines.push_back({W0, H0, A0});
                    W0 = 0;
                }
                if (brk) H0 = A0 = 0;
            } else {
                W0 += w + (word.spaceFollows ? ctx.spaceWidth : 0);
            }
        }
    }
    lines.push_back({W0, H0, A0});
    return lines;
}

bool pictureSizeOk(int width, int height)
{
    return width > 0 && height > 0 && width <= StyledTextExtensions::kMaxPictureSide
        && height <= StyledTextExtensions::kMaxPictureSide;
}

} // namespace

QByteArray StyledTextExtensions::Dimensions(const StyledText &text, int boxWidth, int boxHeight, double scaleFactor,
                                            int textTransparency, int verticalPlacement)
{
    DebugPoint dp("StyledTextExtensions", "Dimensions");
    // Only the wrap width matters to the size; the box must still be a picture that could be made.
    if (!pictureSizeOk(boxWidth, boxHeight)) return QByteArray();
    int widest = 0, total = 0;
    for (const Line &line : measure(text, boxWidth, scaleFactor, Pass::Dimensions)) {
        widest = std::max(widest, line.width);
        total += line.height;
    }
    ByteWriter out(ByteOrder::Big);
    out.u16(uint16_t(widest + 10));
    out.u16(uint16_t(total + 10));
    return out.bytes();
}

int StyledTextExtensions::textAlignment(const StyledText &text, int runIndex, int runOffset)
{
    const int pos = text.StyleRunRange(runIndex).StartPos + runOffset;
    for (int i = 0; i < text.ParagraphCount(); ++i) {
        const Paragraph para = text.paragraph(i);
        if (para.StartPos <= pos && pos <= para.EndPos) return para.Alignment;
    }
    return 0;
}

Picture StyledTextExtensions::asPicture(const StyledText &text, int boxWidth, int boxHeight, double scaleFactor,
                                        int textTransparency, int verticalPlacement)
{
    DebugPoint dp("StyledTextExtensions", "asPicture");
    if (!pictureSizeOk(boxWidth, boxHeight)) return Picture();
    Picture picture(boxWidth, boxHeight);
    if (picture.isNull()) return Picture();
    // The mask is painted as RGB, then kept as grey levels.
    QImage mask(boxWidth, boxHeight, QImage::Format_RGB32);
    if (mask.isNull()) return Picture();
    mask.fill(Qt::white);
    const int grey = std::clamp(int(textTransparency * 2.55), 0, 255);

    const std::vector<Line> lines = measure(text, boxWidth, scaleFactor, Pass::Picture);
    auto line = [&](int l) { return size_t(l) < lines.size() ? lines[size_t(l)] : Line{}; };
    int T = 0;
    for (const Line &l : lines) T += l.height;
    int y = 0;
    switch (verticalPlacement) {
    case 0: y = line(0).ascent; break;
    case 1: y = int((boxHeight - T) / 2.0 + line(0).ascent); break;
    case 2: y = boxHeight - T + line(0).ascent; break;
    default: y = 0; break;
    }

    QPainter colour(&picture.image());
    QPainter letters(&mask);
    letters.setRenderHint(QPainter::TextAntialiasing);
    letters.setPen(QColor(grey, grey, grey));

    int l = 0, x = 0, D = 0;
    auto place = [&](int alignment) {
        if (alignment == kAlignCenter) return int((boxWidth - line(l).width) / 2.0);
        if (alignment == kAlignRight) return boxWidth - line(l).width;
        return 0;
    };
    auto nextLine = [&] {
        y += line(l).height - line(l).ascent;
        ++l;
        y += line(l).ascent;
    };
    QColor runColour;
    auto draw = [&](const QString &s, int w) {
        colour.fillRect(x, y - line(l).ascent, w, line(l).height, runColour);
        letters.drawText(QPoint(x, y), s);
        x += w;
    };

    TextContext ctx;
    for (int r = 0; r < text.StyleRunCount(); ++r) {
        const StyleRun &run = text.styleRun(r);
        ctx.setRun(run, scaleFactor);
        letters.setFont(ctx.font());
        runColour = run.TextColor;
        int p = 0;
        if (r == 0) x = place(textAlignment(text, 0, 0));
        const int n = int(run.Text.size());
        while (p <= n) {
            Word word = nextWord(run.Text, p);
            int w = ctx.width(word.text);
            bool brk = word.lineBreak, wrap = false;
            if (D + w > boxWidth) {
                if (w > boxWidth && cutWord(Pass::Picture, word, w, p, boxWidth, ctx)) brk = false;
                wrap = true;
            }
            const auto space = [&] {
                if (word.spaceFollows) {
                    draw(QStringLiteral(" "), ctx.spaceWidth);
                    D += ctx.spaceWidth;
                }
            };
            if (wrap) {
                nextLine();
                x = place(textAlignment(text, r, word.start - 1 + int(word.text.size()) / 2));
                D = w;
                draw(word.text, w);
                space();
            } else if (brk) {
                D += w;
                draw(word.text, w);
            }
            if (brk) {
                nextLine();
                x = place(textAlignment(text, r, p - 1));
                D = 0;
            }
            if (!wrap && !brk) {
                draw(word.text, w);
                D += w;
                space();
            }
        }
    }
    colour.end();
    letters.end();
    picture.setMask(mask);
    return picture;
}
