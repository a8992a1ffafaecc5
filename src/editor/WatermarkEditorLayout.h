#pragma once

#include <span>

// The editor's controls as data: one row per member in creation order, with
// the values that differ from the kind's defaults. The window is built from
// this table in one loop; the code beside it holds only behaviour.
namespace WatermarkEditorLayout {

enum class Kind {
    SegmentView, TabPanel, EditField, StaticText, ComboBox, PopupMenu, DropFolderWell, CheckBox, Listbox,
    PushButton, RadioButton, Slider, ColorWell, ProgressWheel, Button, Splitter, Thread, Canvas,
};

// Where a member lies: the window, a page of tPanel (1-based), or the status strip sttext(17).
enum Parent { Window = 0, Page1, Page2, Page3, Page4, Page5, Strip };

enum Lock : unsigned { L = 1u << 0, T = 1u << 1, R = 1u << 2, B = 1u << 3 };

enum Flag : unsigned {
    Disabled = 1u << 0,
    Hidden = 1u << 1,
    Small = 1u << 2,        // the small system font
    AlignLeft = 1u << 3,
    AlignCenter = 1u << 4,
    Multiline = 1u << 5,
    NoFocus = 1u << 6,
    Checked = 1u << 7,
    DefaultButton = 1u << 8,
    HelpConstant = 1u << 9, // the help tag is the window constant textAreaHelptag
    TextConstant = 1u << 10, // the text is the "Updating..." constant
};

struct ControlRow {
    const char *name;       // as the window adds it (one in another letter case)
    int index;              // -1: a single member
    Kind kind;
    Parent parent;
    int left, top, width, height;   // window coordinates
    unsigned locks;
    int tabIndex;
    const char *text;       // text, caption, or rows separated by "\r"
    unsigned flags;
    int value;              // list index, slider value, splitter direction; 0 when unused
    const char *helpTag;
};

std::span<const ControlRow> rows();

// The window's design values.
constexpr int kWidth = 690;
constexpr int kHeight = 630;
constexpr int kMinWidth = 690;
constexpr int kMinHeight = 300;
constexpr int kMaxSize = 32000;

} // namespace WatermarkEditorLayout
