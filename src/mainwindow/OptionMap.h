#pragma once

#include "engine/WatermarkingClass.h"

#include <span>
#include <variant>

// Which control of the main window shows which engine preference, and how. The
// window fills its controls from this table in its order at start-up, and each
// control's change handler writes its value back through the same row.
namespace OptionMap {

using W = WatermarkingClass;

enum class Shown {
    Check,          // ticked exactly when True
    IntegerText,    // plain digits
    SizeText,       // grouped digits ("2,048")
    Text,           // character for character
    Row,            // the pop-up's row index is the code
    Slider,         // the slider's value (clamped by the slider)
    ThumbnailWell,  // the thumbnail folder well's single item
    InputWell,      // the input well's items
    OutputWell,     // the output folder well's single item
    RecentRows,     // the recent name texts as rows of the combo box
    IptcCells,      // the IPTC list's value column
    Triangle,       // the Common Tasks fold: open exactly when False
};

using Property = std::variant<std::monostate, bool W::*, int W::*, double W::*, QString W::*>;

// Who writes the control's value back into the engine.
enum class Back {
    Handler,        // the control's own change handler, through this row
    Elsewhere,      // another path (a slider, the safety check, the wells, the menus)
};

struct Row {
    const char *control;
    int index;
    Property property;
    Shown shown;
    Back back;
};

std::span<const Row> rows();

// The row through which a control's change handler writes the engine; none
// when the control writes nothing itself.
const Row *writtenBy(const char *control, int index);

} // namespace OptionMap
