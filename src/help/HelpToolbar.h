#pragma once

#include <QList>

class HelpBook;

// The toolbar's geometry and clicks, apart from its drawing: button i covers
// the columns from the right edge of button i - 1 (0 for the first) up to its
// own right edge, the trailing space included.
namespace HelpToolbar {
constexpr int kHeight = 30;
constexpr int kLeftMargin = 4;
constexpr int kIconGap = 4;
constexpr int kCaptionSpace = 10;

// Right edges of the buttons, from each caption's drawn width and the width
// of its icon (0 or less where a button has none).
QList<int> buttonEdges(const QList<int> &captionWidths, const QList<int> &iconWidths);
// The button under column x, or -1.
int buttonAt(int x, const QList<int> &edges);
// Whether button i would act: back needs a history, home another page shown,
// and every button an action of its own.
bool buttonActive(const HelpBook &book, int i);
// Acts on a click at column x, given the edges of the last drawing.
void click(HelpBook &book, int x, const QList<int> &edges);
// Acts as a click on the first button whose action is the given one; false
// when the book has no such button or it would do nothing now.
bool press(HelpBook &book, const QString &action);
} // namespace HelpToolbar
