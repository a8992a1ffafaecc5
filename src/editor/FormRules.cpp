#include "editor/FormRules.h"

#include "core/Localized.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace FormRules {

bool ControlId::operator==(const ControlId &o) const
{
    return index == o.index && std::strcmp(name, o.name) == 0;
}

namespace {

bool enabledFor(Trigger trigger, int value)
{
    switch (trigger) {
    case Trigger::LocationRow: return value != 4;   // "Center Center" has no edge to keep off
    case Trigger::RepeatTicked: return value == 0;  // tiles cover the image: no place, no offset
    case Trigger::WellHoldsFile: return value != 0;
    case Trigger::ModeChosen: return value == 2;    // the picture's place only matters beside text
    }
    return true;
}

} // namespace

std::vector<ControlState> enablingFor(Trigger trigger, int value)
{
    std::vector<ControlState> states;
    for (const EnablingRow &row : kEnabling)
        if (row.trigger == trigger) states.push_back({row.control, enabledFor(trigger, value)});
    return states;
}

int clampToControl(Field field, int value)
{
    for (const FieldRange &range : kFieldRanges)
        if (range.field == field) return std::clamp(value, range.minimum, range.maximum);
    return value;
}

std::optional<int> leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    if (i >= t.size() || !t[i].isDigit()) return std::nullopt;
    long long n = 0;
    for (; i < t.size() && t[i].isDigit(); ++i) n = std::min<long long>(n * 10 + t[i].digitValue(), 1000000000);
    return int(negative ? -n : n);
}

int rotationFromText(const QString &text)
{
    return clampToControl(Field::Rotation, leadingNumber(text).value_or(0));
}

QString rotationText(int rotation)
{
    return QString::number(clampToControl(Field::Rotation, rotation));
}

int scaleValueFromRow(const QString &rowText)
{
    return std::max(0, leadingNumber(rowText).value_or(0));
}

int scaleRowFor(bool scale, int scaleValue, const QStringList &rows)
{
    if (!scale) return 0;
    const QString shown = QString::number(scaleValue) + u'%';
    const qsizetype row = rows.indexOf(shown);
    return row < 0 ? 0 : int(row);
}

int effectFromRow(int row)
{
    return row < 0 ? 0 : row + 1;
}

int effectRowFor(int effect)
{
    const int row = effect - 1;
    return row < 0 || row > 9 ? 0 : row;
}

std::optional<int> textSizeFromText(const QString &text)
{
    const std::optional<int> size = leadingNumber(text);
    if (!size) return std::nullopt;
    return clampToControl(Field::TextSize, *size);
}

QColor fieldBackgroundFor(const StyledText &text)
{
    int f = 0;
    for (int i = 0; i < text.StyleRunCount(); ++i) {
        const double b = text.styleRun(i).TextColor.valueF();
        if (i == 0) {
            f = int(b);
        } else if (b != f) {
            f = int(b);
            break;
        }
    }
    return f == 1 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

Picture createStyleColorIcon(const QColor &colour, int size)
{
    const int side = size - 4;
    if (side < 1 || !Picture::withinCap(side, side)) return Picture();
    Picture swatch(side, side);
    swatch.image().fill(colour.rgb());
    const QColor hsv = colour.toHsv();
    // A value below 0 is taken as black.
    const QColor outline = QColor::fromHsvF(hsv.hueF(), hsv.saturationF(), std::max(0.0f, hsv.valueF() - 0.33f));
    QPainter p(&swatch.image());
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, side - 1, side - 1));
    p.drawRect(QRect(1, 1, size - 6 - 1, size - 5 - 1));
    return swatch;
}

int alignmentSegment(int alignment)
{
    return alignment >= kAlignLeft && alignment <= kAlignRight ? alignment + 3 : -1;
}

QString missingFontsMessage()
{
    return Localized("WatermarkEditor.kMissingFonts", QStringLiteral("Some fonts of this watermark are not installed"));
}

QString missingFontsExplanation(const QStringList &fonts)
{
    QStringList quoted;
    for (const QString &f : fonts) quoted.append(u'"' + f + u'"');
    return Localized("WatermarkEditor.kMissingFontsExplanation",
                     QStringLiteral("The text uses %1, which this computer does not have. The editor and the "
                                    "preview show a substitute font; the set keeps the font names unless you "
                                    "choose another font."))
        .arg(quoted.join(QStringLiteral(", ")));
}

} // namespace FormRules
