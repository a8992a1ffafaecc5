/*
 * Holds the editor's control layout as one constant table, one row per control. Each row gives the
 * control's name and array index, its kind, the page or strip it sits on, its rectangle in window
 * coordinates, the edges it is locked to, its tab order, its text, its flag bits, a starting value
 * and a help tag. Multi-row text packs its rows into one string separated by "\r". For example,
 * the Location popup lists nine positions and its value 8 selects "Bottom Right". rows() hands the
 * whole array out read-only and in declaration order, so a consumer that walks it meets the
 * controls in that order.
 */
#include "editor/WatermarkEditorLayout.h"

namespace WatermarkEditorLayout {
namespace {

using K = Kind;
// These name the Lock bit combinations the rows use. With L=1, T=2, R=4 and B=8, LR is 5, LRB is
// 13, TB is 10 and LTRB is 15. A control locked to two opposite edges stretches along that axis,
// so cVas with LTRB grows both ways. The lBox and DH rows with TB grow only in height.
constexpr unsigned LR = L | R, LRB = L | R | B, TB = T | B, LTRB = L | T | R | B;

// clang-format off
constexpr ControlRow kRows[] = {
    {"listTools", -1, K::SegmentView, Window, -1, 607, 180, 24, B, 0, nullptr, Small, 0, nullptr},
    {"tPanel", -1, K::TabPanel, Window, 194, 426, 484, 184, LRB, 1, "General\rText\rImage\rBackground\rEffects", 0, 0, nullptr},
    {"edtext", 0, K::EditField, Page2, 202, 492, 468, 105, LTRB, 0, "", Multiline | HelpConstant, 0, nullptr},
    {"sttext", 0, K::StaticText, Page2, 194, 464, 40, 22, 0, 1, "Font:", Small, 0, nullptr},
    {"cField", 0, K::ComboBox, Page2, 237, 464, 114, 22, 0, 3, nullptr, Small, 0,
     "The Font to use for the text, you can manaully enter the font name in this combo box."},
    {"cField", 1, K::ComboBox, Page2, 363, 464, 50, 22, 0, 4, "10\r12\r14\r18\r20\r24\r36\r48\r60\r72\r144\r288", Small, -1,
     "Text Size, You can manually enter the size in this box."},
    {"pmenu", 0, K::PopupMenu, Page1, 305, 468, 128, 23, 0, 5,
     "Top Left\rTop Center\rTop Right\rCenter Left\rCenter Center\rCenter Right\rBottom Left\rBottom Center\rBottom Right",
     Small, 8, "Choose the location of the watermark"},
    {"sttext", 5, K::StaticText, Page1, 213, 465, 80, 23, 0, 6, "Location:", Small, 0, nullptr},
    {"sttext", 6, K::StaticText, Page1, 446, 495, 80, 23, 0, 7, "Transparency:", Small, 0, nullptr},
    {"sttext", 7, K::StaticText, Page1, 214, 495, 80, 23, 0, 8, "Offset:", Small, 0, nullptr},
    {"dfw", 0, K::DropFolderWell, Page3, 253, 459, 192, 128, 0, 9, nullptr, 0, 0,
     "Drag an image here or click to choose the image for the watermark"},
    {"sttext", 21, K::StaticText, Page1, 214, 522, 80, 23, 0, 10, "Rotation:", Small, 0, nullptr},
    {"cBox", 5, K::CheckBox, Page1, 445, 462, 221, 30, 0, 11, "Repeat watermark to cover image.", Small, 0,
     "makes the watermark repeat to cover the image"},
    {"pMenu", 7, K::PopupMenu, Page3, 479, 557, 151, 20, 0, 13,
     "Picture above text\rPicture right of text\rPicture below text\rPicture left of text", Small | Disabled, 1,
     "The relative location of the image when used with text for the watermark"},
    {"cBox", 7, K::CheckBox, Page3, 457, 459, 175, 20, 0, 14, "Make White Transparent", Small, 0,
     "When enabled will make pure white transparent"},
    {"pmenu", 8, K::PopupMenu, Page1, 538, 526, 128, 23, 0, 22, "None\r-\r5%\r10%\r20%\r25%\r33%\r50%\r75%\r90%\r100%", Small, 0,
     "Use to constrain the watermark to a a size based upon the percentage of the image"},
    {"sttext", 18, K::StaticText, Page1, 446, 524, 80, 23, 0, 23, "Scale:", Small, 0, nullptr},
    {"sttext", 23, K::StaticText, Page4, 379, 498, 60, 22, 0, 24, "Color:", Small, 0, nullptr},
    {"sttext", 25, K::StaticText, Page4, 332, 526, 80, 23, 0, 25, "Transparency:", Small, 0, nullptr},
    {"cBox", 10, K::CheckBox, Page4, 332, 470, 220, 20, 0, 26, "Use a background on the watermark", Small, 0,
     "When enabled a background will be drawn behind the watermark"},
    {"lBox", 1, K::Listbox, Page5, 206, 466, 464, 130, LTRB, 27,
     "None-No effect used\r"
     "Engraved-Provides an engraved look to the watermark\r"
     "Shadow-Adds a drop shadow to the watermark\r"
     "Outline-Adds a white outline around the watermark\r"
     "Inverse-Inverses the colors of the background image where the watermark overlaps\r"
     "Emboss-Adds an embossed effect to the watermark\r"
     "Brass Plaque-Makes your watermark look like its on a plaque\r"
     "Silver Plaque-Makes your watermark look like its on a plaque\r"
     "Gold Plaque-Makes your watermark look like its on a plaque\r"
     "Burn-Burns out the area that your watermark sits on", 0, 0, "Effects List, select an effect for your watermark"},
    {"edtext", 1, K::EditField, Page1, 305, 524, 56, 20, 0, 28, "0", Small, 3,
     "Enter in the rotation here and then click 'Apply' to set the rotation of the watermark"},
    {"pButt", 4, K::PushButton, Page1, 373, 525, 60, 18, 0, 29, "Apply", Small | Disabled | DefaultButton, 0,
     "Applies the changed to the text and refreshes the preview"},
    {"wmSelector", 2, K::RadioButton, Page3, 457, 535, 175, 20, 0, 30, "Picture and Text", Small | Disabled, 0, nullptr},
    {"wmSelector", 1, K::RadioButton, Page3, 457, 513, 175, 20, 0, 31, "Just Picture", Small | Disabled, 0, nullptr},
    {"wmSelector", 0, K::RadioButton, Page3, 457, 491, 175, 20, 0, 32, "Just Text (no Picture)", Small | Disabled | Checked, 0, nullptr},
    {"slid", 0, K::Slider, Page1, 538, 495, 129, 23, 0, 24, nullptr, 0, 64, nullptr},
    {"slid", 1, K::Slider, Page1, 305, 495, 129, 23, 0, 25, nullptr, 0, 0, nullptr},
    {"slid", 3, K::Slider, Page4, 424, 532, 128, 23, 0, 26, nullptr, 0, 64, nullptr},
    {"cButtons", 1, K::ColorWell, Page4, 451, 498, 60, 22, 0, 27, "Untitled", 0, 0, nullptr},
    {"styleButtons", -1, K::SegmentView, Page2, 428, 464, 242, 22, 0, 28, nullptr, 0, 1, nullptr},
    {"sttext", 17, K::StaticText, Window, 187, 401, 491, 22, LRB, 2, "", AlignCenter | Small, 0, nullptr},
    {"sttext", 2, K::StaticText, Strip, 222, 401, 370, 20, LR, 1, nullptr, AlignLeft | TextConstant, 0, nullptr},
    {"ca", -1, K::ProgressWheel, Strip, 196, 401, 16, 22, 0, 1, nullptr, Hidden, 0, nullptr},
    {"nButt", 2, K::Button, Strip, 656, 401, 22, 22, R, 2, "Untitled", 0, 0, nullptr},
    {"nButt", 1, K::Button, Strip, 630, 401, 22, 22, R, 3, "Untitled", Disabled, 0, nullptr},
    {"nButt", 0, K::Button, Strip, 604, 401, 22, 22, R, 4, "Untitled", 0, 0, nullptr},
    {"lBox", 0, K::Listbox, Window, -1, -1, 180, 610, TB, 3, "Watermarks", Disabled, 0, nullptr},
    {"DH", 0, K::Splitter, Window, 173, -1, 11, 632, TB, 4, nullptr, NoFocus, 0, nullptr},
    {"DH", 1, K::Splitter, Window, 178, 383, 513, 10, LRB, 5, nullptr, NoFocus, 1, nullptr},
    {"OpenThread", -1, K::Thread, Window, 0, 0, 0, 0, 0, 0, nullptr, 0, 10, nullptr},
    {"UpdateThread", -1, K::Thread, Window, 0, 0, 0, 0, 0, 0, nullptr, 0, 10, nullptr},
    {"cVas", -1, K::Canvas, Window, 178, -1, 513, 384, LTRB, 12, nullptr, NoFocus, 0, nullptr},
};
// clang-format on

} // namespace

// Returns a view over the whole static table rather than a copy. Because kRows has static storage,
// the span stays valid for the life of the program.
std::span<const ControlRow> rows()
{
    // The array converts to the span implicitly, and the span takes its extent from the array, so
    // a row added to kRows is returned without any other change.
    return kRows;
}

} // namespace WatermarkEditorLayout
