#pragma once

#include <QString>

class QLabel;

// Keeps a label's text inside the rectangle the window gives it, without moving
// the label: the text wraps where the label wraps, the font steps down in half
// points from the label's own size to `smallestPointSize`, and a text that still
// does not fit is shortened with an ellipsis, the whole text then being the
// label's tool tip.
namespace LabelTextFit {


// Shows `text` in the label, fitted as above. The label's size when first fitted
// is the size it goes back to for later texts.
void setFittedText(QLabel *label, const QString &text, qreal smallestPointSize);

} // namespace LabelTextFit
