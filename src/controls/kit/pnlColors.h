#pragma once

#include <QColor>

// Colours of the current theme for the kit's controls and wells. The theme is
// asked afresh on every call, so a theme change shows at the next drawing.
namespace pnlColors {

// The theme's 16-bit-per-channel colour as an 8-bit one: each component
// divided by 255, at most 255.
QColor fromThemeComponents(quint16 red, quint16 green, quint16 blue);

// A theme brush by its number; black when the theme has no such brush.
QColor rawThemeColor(int brush);
// A theme text colour by its number; black when the theme has none.
QColor TextColor(int textColor);
// Sets `colour` and answers true, or answers false leaving it as it was.
bool GetTextColor(int textColor, QColor &colour);

QColor FrameInactive();
QColor DocumentWindowBackground();
QColor IconLabelBackgroundSelected();
QColor TextActive();
QColor TextDisabled();

} // namespace pnlColors
