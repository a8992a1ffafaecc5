#pragma once

#include "platform/Picture.h"
#include "sets/StyledText.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The property form's rules that need no window: which controls a change
// enables, the range each control can show, and how a control's text or row
// becomes a set's value and back. The window applies them to its controls.
namespace FormRules {

// A control of the editor by its array name and index.
struct ControlId {
    const char *name;
    int index;
    bool operator==(const ControlId &o) const;
};

// What a change is that decides some controls' enabled state.
enum class Trigger {
    LocationRow,     // value: the location pop-up's row
    RepeatTicked,    // value: 1 ticked
    WellHoldsFile,   // value: 1 the picture well holds a file
    ModeChosen,      // value: the index of the chosen mode button
};

struct EnablingRow {
    Trigger trigger;
    ControlId control;
};

// One row per control a trigger switches, in the order they are applied.
inline constexpr EnablingRow kEnabling[] = {
    {Trigger::LocationRow, {"slid", 1}},       {Trigger::LocationRow, {"sttext", 7}},
    {Trigger::RepeatTicked, {"pmenu", 0}},     {Trigger::RepeatTicked, {"sttext", 5}},
    {Trigger::RepeatTicked, {"slid", 1}},      {Trigger::RepeatTicked, {"sttext", 7}},
    {Trigger::WellHoldsFile, {"wmSelector", 0}}, {Trigger::WellHoldsFile, {"wmSelector", 1}},
    {Trigger::WellHoldsFile, {"wmSelector", 2}}, {Trigger::ModeChosen, {"pmenu", 7}},
};

struct ControlState {
    ControlId control;
    bool enabled;
};
// The controls the trigger switches and whether each is enabled for the value.
std::vector<ControlState> enablingFor(Trigger trigger, int value);

// The fields whose controls hold a bounded number.
enum class Field { Location, OffSetX, Translucency, Rotation, ImageRealtiveLocation, Mode,
                   backgroundTransluncy, EffectRow, TextSize };

struct FieldRange {
    Field field;
    int minimum;
    int maximum;
};

inline constexpr FieldRange kFieldRanges[] = {
    {Field::Location, 0, 8},
    {Field::OffSetX, 0, 255},
    {Field::Translucency, 0, 255},
    {Field::Rotation, -99, 999},             // three characters
    {Field::ImageRealtiveLocation, 0, 3},
    {Field::Mode, 0, 2},
    {Field::backgroundTransluncy, 0, 255},
    {Field::EffectRow, 0, 9},
    {Field::TextSize, 1, 288},
};

// The value as the field's control can show it.
int clampToControl(Field field, int value);

// The whole number a text begins with (sign allowed, fraction dropped), none
// when it begins with no digit.
std::optional<int> leadingNumber(const QString &text);

// The rotation typed: its leading number, 0 when there is none.
int rotationFromText(const QString &text);
// The rotation as the field shows it.
QString rotationText(int rotation);

// The scale a row of the scale pop-up stands for (its leading number, 0 for
// "None" and the separator), and the row that shows a set's scale (0 when the
// set does not scale or no row shows its value).
int scaleValueFromRow(const QString &rowText);
int scaleRowFor(bool scale, int scaleValue, const QStringList &rows);

// The effects list: row n is effect n + 1; no row stores 0, and an effect no
// row shows selects the first row.
int effectFromRow(int row);
int effectRowFor(int effect);

// A size typed or chosen in the size box, as applied: at most 288 and at least
// 1; none when the text is no number (the selection keeps its size).
std::optional<int> textSizeFromText(const QString &text);

// The text field's background for the text's colours: black when the colours
// start bright (an HSV value of 1) and stay so, white otherwise or without runs.
QColor fieldBackgroundFor(const StyledText &text);

// The style buttons' colour swatch: (size - 4) square, filled with the colour,
// outlined twice in the colour darkened by 0.33 of HSV value.
Picture createStyleColorIcon(const QColor &colour, int size);
// The alignment segment (4 left, 5 centre, 6 right) an alignment selects, -1 for none.
int alignmentSegment(int alignment);

// The note shown once for fonts of a set that are not installed here.
QString missingFontsMessage();
QString missingFontsExplanation(const QStringList &fonts);

} // namespace FormRules
