/*
 * Fits a label's text by shrinking its font in half-point steps from a remembered design size. If
 * that is not enough, it shows the longest beginning that fits, followed by an ellipsis. The
 * design size is stored as a dynamic property on the label the first time it is seen, so each call
 * starts again from it. Every fit test measures with QFontMetrics::boundingRect inside the label's
 * contents rectangle less its margin, using the label's alignment and word-wrap flags.
 */
#include "controls/LabelTextFit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVariant>

namespace {
const char *const kDesignSize = "labelTextFitPointSize";
const QChar kEllipsis(0x2026);

// The rectangle and flags a plain-text label draws its text with.
QRect textRect(const QLabel *label)
{
    const int m = label->margin();
    return label->contentsRect().adjusted(m, m, -m, -m);
}

int drawFlags(const QLabel *label)
{
    return int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
}

bool fitsIn(const QLabel *label, const QString &text, const QFont &font)
{
    const QRect room = textRect(label);
    const QRect needed = QFontMetrics(font).boundingRect(room, drawFlags(label), text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}
} // namespace

namespace LabelTextFit {

void setFittedText(QLabel *label, const QString &text, qreal smallestPointSize)
{
    QVariant design = label->property(kDesignSize);
    if (!design.isValid()) {
        design = label->font().pointSizeF();
        label->setProperty(kDesignSize, design);
    }
    QFont font = label->font();
    qreal size = design.toReal();
    if (size > 0) // a font sized in pixels keeps its size
        font.setPointSizeF(size);
    // The loop stops before passing smallestPointSize: design 12 and smallest 10 tries 11.5, 11,
    // 10.5 and 10, never lower.
    while (size > 0 && !fitsIn(label, text, font) && size - 0.5 >= smallestPointSize) {
        size -= 0.5;
        font.setPointSizeF(size);
    }
    label->setFont(font);
    if (fitsIn(label, text, font)) {
        label->setToolTip(QString());
        label->setText(text);
        return;
    }
    // The longest beginning that fits with the ellipsis after it.
    int low = 0;
    int high = int(text.size());
    auto shortened = [&](int length) { return text.left(length).trimmed() + kEllipsis; };
    while (low < high) {
        // Rounding mid up lets low advance when high is low + 1; a final low of 0 shows only the
        // ellipsis.
        const int mid = (low + high + 1) / 2;
        if (fitsIn(label, shortened(mid), font))
            low = mid;
        else
            high = mid - 1;
    }
    label->setToolTip(text);
    label->setText(shortened(low));
}

} // namespace LabelTextFit
