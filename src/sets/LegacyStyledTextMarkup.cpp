#include "sets/LegacyStyledTextMarkup.h"

#include "core/PartsOfQRX.h"
#include "sets/DictValue.h"

namespace {

enum class TagAction { Bold, NotBold, Italic, NotItalic, Underline, NotUnderline, Align };
struct StyleTag {
    const char *tag;
    TagAction action;
    int alignment;
};
// Compared as whole tags, without regard to case, in this order.
constexpr StyleTag kStyleTags[] = {
    {"u", TagAction::Underline, 0},  {"/u", TagAction::NotUnderline, 0},
    {"b", TagAction::Bold, 0},       {"/b", TagAction::NotBold, 0},
    {"i", TagAction::Italic, 0},     {"/i", TagAction::NotItalic, 0},
    {"c", TagAction::Align, kAlignCenter}, {"l", TagAction::Align, kAlignLeft}, {"r", TagAction::Align, kAlignRight},
};

struct LineEndTag {
    const char *tag;
    const char *lineEnd;
};
// "mnl" is listed among these by older writers but never added a line end.
constexpr LineEndTag kLineEndTags[] = {
    {"nl", "\r"},
    {"unl", "\n"},
    {"wnl", "\r\n"},
};

void applyAttributes(const QString &tag, StyleRun &run)
{
    const QStringList pieces = tag.split(u'\'');
    for (qsizetype i = 0; i < pieces.size(); i += 2) {
        const QString &key = pieces[i];
        const QString value = i + 1 < pieces.size() ? pieces[i + 1] : QString();
        if (key.compare(u"ff:", Qt::CaseInsensitive) == 0)
            run.Font = value;
        else if (key.compare(u"fs:", Qt::CaseInsensitive) == 0)
            run.Size = int(std::clamp(textToNumber(value), -2147483648.0, 2147483647.0));
        else if (key.compare(u"fc:", Qt::CaseInsensitive) == 0)
            run.TextColor = PartsOfQRX::AsColor(value);
    }
}

} // namespace

StyledTextPtr LegacyStyledTextMarkup::convertStyledTextBFtoStyledText(const QString &markup)
{
    auto text = std::make_shared<StyledText>();
    std::vector<int> alignments;
    const QStringList fields = markup.split(u'<');
    for (qsizetype f = 1; f < fields.size(); ++f) {
        const QStringList parts = fields[f].split(u'>');
        const QString tag = parts[0];
        QString content = parts.size() > 1 ? parts[1] : QString();

        StyleRun run;
        if (text->StyleRunCount() > 0) {
            run = text->styleRun(text->StyleRunCount() - 1);
            run.Text.clear();
        }
        bool handled = false;
        for (const auto &st : kStyleTags) {
            if (tag.compare(QLatin1String(st.tag), Qt::CaseInsensitive) != 0) continue;
            switch (st.action) {
            case TagAction::Bold: run.Bold = true; break;
            case TagAction::NotBold: run.Bold = false; break;
            case TagAction::Italic: run.Italic = true; break;
            case TagAction::NotItalic: run.Italic = false; break;
            case TagAction::Underline: run.Underline = true; break;
            case TagAction::NotUnderline: run.Underline = false; break;
            case TagAction::Align: alignments.push_back(st.alignment); break;
            }
            handled = true;
            break;
        }
        if (!handled) {
            for (const auto &le : kLineEndTags)
                if (tag.compare(QLatin1String(le.tag), Qt::CaseInsensitive) == 0) run.Text = QString::fromLatin1(le.lineEnd);
            applyAttributes(tag, run);
        }
        content.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        content.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        run.Text += content;
        text->AppendStyleRun(run);
    }
    // Alignments beyond the paragraphs the text has are ignored.
    text->setParagraphAlignments(alignments);
    return text;
}
