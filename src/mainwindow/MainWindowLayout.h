#pragma once

#include <QString>

#include <span>

// The main window's controls as data: one row per control in creation order,
// with the values that differ from the kind's defaults. The window is built
// from this table in one loop; the code beside it holds only behaviour.
namespace MainWindowLayout {

enum class Kind {
    PagePanel, EditField, StaticText, CheckBox, PopupMenu, ComboBox, PushButton, Separator, GroupBox,
    Listbox, ProgressBar, DisclosureTriangle, Canvas, DropFolderWell, Slider, PictureWell,
};

enum Flag : unsigned {
    Disabled = 1u << 0,
    Hidden = 1u << 1,
    Multiline = 1u << 2,
    Small = 1u << 3,        // the small system font
    AlignRight = 1u << 4,
    AlignCenter = 1u << 5,
    InGroup = 1u << 6,      // child of gBox(0); position still in window coordinates
    Digits5 = 1u << 7,      // mask "99999"
    Digits3 = 1u << 8,      // mask "###", at most three characters
    AcceptFiles = 1u << 9,  // wells: files as well as folders
    Multiple = 1u << 10,    // wells: several items per drop
    Erase = 1u << 11,       // wells: erase the background
    Shown = 1u << 12,       // separators that are visible
    Caption = 1u << 13,     // the caption comes from a window constant (text is its name)
};

struct ControlRow {
    const char *name;       // as the window adds it (some in another letter case)
    int index;              // -1: a single control
    Kind kind;
    int page;               // page of PagePanel1; -1 none
    int left, top, width, height;
    int tabIndex;
    const char *text;       // text, caption, or rows separated by "\r"
    unsigned flags;
    int value;              // ListIndex, includeiteminfo or a check value; 0 when unused
    const char *helpTag;
};

std::span<const ControlRow> rows();

// Panels by page value, with their toolbar caption.
struct Panel {
    int page;
    const char *caption;
    int toolbarPosition;
    int sepIndex;
};
std::span<const Panel> panels();

// "Processing N of M (P%)" with N never above M; no percentage for an empty run.
QString progressText(int current, int total);

} // namespace MainWindowLayout
