/*
 * Maps theme brush and text-colour numbers to roles of the application's QPalette through two
 * small tables, and converts the palette's 16-bit channels to 8-bit QColors. Lookups by an unknown
 * number fall back to black, except TextDisabled, which falls back to the palette's disabled Text
 * colour. The named accessors are fixed numbers passed to these lookups.
 */
#include "controls/kit/pnlColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace {

// The theme's brushes and text colours by number, as roles of the palette.
struct ThemeColour {
    int number;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
constexpr ThemeColour kBrushes[] = {
    {15, QPalette::Active, QPalette::Window},      // document window background
    {24, QPalette::Active, QPalette::Highlight},   // icon label background, selected
    {28, QPalette::Inactive, QPalette::Mid},       // button frame, inactive
};
constexpr ThemeColour kTextColours[] = {
    {34, QPalette::Active, QPalette::WindowText},  // menu item, active
    {36, QPalette::Disabled, QPalette::WindowText},// menu item, disabled
};

template <size_t N>
bool themeColour(const ThemeColour (&table)[N], int number, QColor &out)
{
    // A linear scan that stops at the first matching number; when nothing matches, out is not
    // written.
    for (const ThemeColour &c : table) {
        if (c.number != number)
            continue;
        // Read through rgba64 so the full 16-bit channels reach fromThemeComponents.
        const QRgba64 rgb = QGuiApplication::palette().color(c.group, c.role).rgba64();
        out = pnlColors::fromThemeComponents(rgb.red(), rgb.green(), rgb.blue());
        return true;
    }
    return false;
}

} // namespace

namespace pnlColors {

QColor fromThemeComponents(quint16 red, quint16 green, quint16 blue)
{
    // Integer division: 65535 / 255 = 257, held to 255; 32768 / 255 = 128.
    auto eight = [](quint16 c) { return std::min(c / 255, 255); };
    return QColor(eight(red), eight(green), eight(blue));
}

QColor rawThemeColor(int brush)
{
    // Starts black, so a number missing from the table returns black.
    QColor c(0, 0, 0);
    themeColour(kBrushes, brush, c);
    return c;
}

QColor TextColor(int textColor)
{
    QColor c(0, 0, 0);
    themeColour(kTextColours, textColor, c);
    return c;
}

bool GetTextColor(int textColor, QColor &colour)
{
    return themeColour(kTextColours, textColor, colour);
}

// Each accessor is a fixed number in kBrushes or kTextColours.
QColor FrameInactive() { return rawThemeColor(28); }
QColor DocumentWindowBackground() { return rawThemeColor(15); }
QColor IconLabelBackgroundSelected() { return rawThemeColor(24); }
QColor TextActive() { return TextColor(34); }

QColor TextDisabled()
{
    QColor c;
    if (GetTextColor(36, c))
        return c;
    // Reached only when 36 is missing from kTextColours.
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

} // namespace pnlColors
