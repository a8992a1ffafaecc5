#include "mainwindow/MainWindowLayout.h"

#include <algorithm>
#include <cmath>

namespace MainWindowLayout {
namespace {

using K = Kind;
constexpr int Main = 0, Thumbs = 1, Resize = 2, Advanced = 3, Saving = 4, Filter = 5, Iptc = 6, None = -1;

// clang-format off
constexpr ControlRow kRows[] = {
    {"PagePanel1", -1, K::PagePanel, None, 0, 0, 500, 500, 0, nullptr, 0, 0, nullptr},
    {"edtext", 3, K::EditField, Saving, 232, 134, 199, 23, 0, "wtmk", 0, 0, nullptr},
    {"sttext", 8, K::StaticText, Saving, 69, 134, 150, 23, 1, "Filename Suffix:", AlignRight, 0, nullptr},
    {"sttext", 10, K::StaticText, Thumbs, 128, 45, 150, 20, 2, "Thumbnail Width:", AlignRight, 0, nullptr},
    {"edtext", 4, K::EditField, Thumbs, 290, 44, 50, 22, 3, "100", Digits5, 0, nullptr},
    {"sttext", 11, K::StaticText, Thumbs, 128, 79, 150, 20, 4, "Thumbnail Height:", AlignRight, 0, nullptr},
    {"edtext", 5, K::EditField, Thumbs, 290, 78, 50, 22, 5, "100", Digits5, 0, nullptr},
    {"sttext", 12, K::StaticText, Thumbs, 69, 112, 150, 20, 6, "Thumbnail Extension:", AlignRight, 0, nullptr},
    {"edtext", 6, K::EditField, Thumbs, 231, 111, 200, 22, 7, "thmb.jpg", 0, 0, nullptr},
    {"cBox", 3, K::CheckBox, Thumbs, 100, 227, 300, 22, 8, "Use separate folder for thumbnails", 0, 0, nullptr},
    {"dfw", 1, K::DropFolderWell, Thumbs, 140, 261, 220, 128, 9, nullptr, Erase, 2, nullptr},
    {"sttext", 9, K::StaticText, Thumbs, 69, 144, 150, 20, 10, "Thumbnail Format:", AlignRight, 0, nullptr},
    {"pMenu", 1, K::PopupMenu, Thumbs, 231, 144, 200, 20, 11, "JPEG", 0, 0, nullptr},
    {"cBox", 6, K::CheckBox, Advanced, 40, 12, 300, 20, 12, "Disable Meta-Data preservation.", 0, 0, nullptr},
    {"sttext", 16, K::StaticText, Advanced, 60, 32, 400, 70, 13,
     "Disabling Meta-Data preservation will improve the speed of watermarking. However no meta data will be "
     "preserved, Glimmerlay will ignore the orientation of the image and will not be able to embed any IPTC data "
     "nor use any EXIF or IPTC data in the watermark.", Multiline | Small, 0, nullptr},
    {"sttext", 3, K::StaticText, Resize, 111, 78, 150, 20, 15, "Resize within width:", AlignRight, 0, nullptr},
    {"edtext", 1, K::EditField, Resize, 273, 77, 60, 22, 16, "100", Digits5, 0, nullptr},
    {"sttext", 4, K::StaticText, Resize, 111, 110, 150, 20, 17, "Resize within height:", AlignRight, 0, nullptr},
    {"edtext", 2, K::EditField, Resize, 273, 111, 60, 22, 18, "100", Digits5, 0, nullptr},
    {"sttext", 22, K::StaticText, Resize, 13, 245, 467, 55, 19,
     "Resizing and/or Resampling of the images occurs before watermarking or thumbnail creation takes place. "
     "Resampling can be used to reduce/increase the resolution of the images. If 'Resample the images.' is "
     "unchecked then the watermarked images will be the same resolution as the input images.", Multiline | Small, 0, nullptr},
    {"sttext", 24, K::StaticText, Saving, 70, 169, 150, 20, 20, "Image Format:", AlignRight, 0, nullptr},
    {"pMenu", 5, K::PopupMenu, Saving, 232, 169, 200, 20, 21, "JPEG", 0, 0, nullptr},
    {"cBox", 8, K::CheckBox, Advanced, 40, 393, 400, 20, 22, "Create Custom Mac OS X Icon", Hidden, 0, nullptr},
    {"pMenu", 6, K::PopupMenu, Resize, 125, 44, 250, 20, 23, "Click to choose a size\r-", 0, 0, nullptr},
    {"sttext", 2, K::StaticText, Resize, 366, 212, 45, 20, 24, "dpi", 0, 0, nullptr},
    {"cBox", 7, K::CheckBox, Advanced, 40, 114, 400, 20, 25, "Auto process images added to the folder in \"Input\" area.", 0, 0, nullptr},
    {"sttext", 20, K::StaticText, Advanced, 60, 134, 400, 48, 26,
     "Glimmerlay will then auto watermark any images that are added to the  folder specified in the \"Input:\" "
     "area. This feature can only work when both the input and output folder have been set. ", Multiline | Small, 0, nullptr},
    {"sttext", 0, K::StaticText, Thumbs, 352, 45, 20, 20, 27, "px", 0, 0, nullptr},
    {"sttext", 1, K::StaticText, Thumbs, 352, 79, 20, 20, 28, "px", 0, 0, nullptr},
    {"Sep", 1, K::Separator, Thumbs, 220, 417, 63, 4, 29, nullptr, 0, 0, nullptr},
    {"sttext", 5, K::StaticText, Resize, 345, 78, 45, 20, 30, "px", 0, 0, nullptr},
    {"sttext", 6, K::StaticText, Resize, 345, 110, 45, 20, 31, "px", 0, 0, nullptr},
    {"sttext", 7, K::StaticText, Resize, 111, 212, 150, 20, 32, "Resampled Resolution:", AlignRight, 0, nullptr},
    {"Sep", 2, K::Separator, Saving, 0, 320, 63, 4, 33, nullptr, 0, 0, nullptr},
    {"sep", 4, K::Separator, Saving, 219, 446, 63, 34, 34, nullptr, 0, 0, nullptr},
    {"FiltercBox", 0, K::CheckBox, Filter, 41, 80, 180, 20, 35, "Files that are larger than", Disabled, 0, nullptr},
    {"FiltercBox", 1, K::CheckBox, Filter, 41, 114, 190, 20, 36, "Files that are smaller than", Disabled, 0, nullptr},
    {"FiltercBox", 2, K::CheckBox, Filter, 41, 148, 150, 20, 37, "JPEG Files", Disabled, 0, nullptr},
    {"FiltercBox", 3, K::CheckBox, Filter, 237, 148, 150, 20, 38, "PNG files", Disabled, 0, nullptr},
    {"FiltercBox", 4, K::CheckBox, Filter, 41, 182, 150, 20, 39, "TIFF files", Disabled, 0, nullptr},
    {"FiltercBox", 5, K::CheckBox, Filter, 41, 46, 180, 20, 40, "File names that contain", Disabled, 0, nullptr},
    {"FiltercBox", 6, K::CheckBox, Filter, 237, 182, 150, 20, 41, "GIF files", Disabled, 0, nullptr},
    {"FiltercBox", 7, K::CheckBox, Filter, 41, 216, 150, 20, 42, "PICT files", Disabled, 0, nullptr},
    {"cBox", 5, K::CheckBox, Filter, 41, 12, 300, 20, 43, "Filter files before processing", 0, 0, nullptr},
    {"cBox", 1, K::CheckBox, Thumbs, 100, 13, 300, 20, 44, "Create thumbnails of processed pictures", 0, 0, nullptr},
    {"cBox", 2, K::CheckBox, Resize, 99, 12, 300, 20, 45, "Resize processed pictures", 0, 0, nullptr},
    {"cBox", 0, K::CheckBox, Resize, 100, 180, 300, 20, 46, "Resample processed pictures", 0, 0, nullptr},
    {"FiltercBox", 8, K::CheckBox, Filter, 237, 216, 150, 20, 47, "PSD files", Disabled, 0, nullptr},
    {"cBox", 4, K::CheckBox, Advanced, 40, 194, 400, 20, 48, "Quick Process", 0, 0, nullptr},
    {"sttext", 18, K::StaticText, Advanced, 60, 214, 400, 48, 49,
     "With Quick Process enabled, Glimmerlay will watermark any images that you add to the 'Input' folderwell as "
     "soon as you add them. Once completed it will reset the 'Input' folderwell ready for the next images.",
     Multiline | Small, 0, nullptr},
    {"filterpMenu", 0, K::PopupMenu, Filter, 359, 80, 60, 20, 50, "B\rKB\rMB", Disabled, 2, nullptr},
    {"filterpmenu", 1, K::PopupMenu, Filter, 359, 114, 60, 20, 51, "B\rKB\rMB", Disabled, 2, nullptr},
    {"filterpMenu", 2, K::PopupMenu, Filter, 359, 42, 100, 20, 52, "At Start\rAnywhere\rAt End", Disabled, 1, nullptr},
    {"sttext", 15, K::StaticText, Iptc, 20, 12, 460, 60, 53,
     "Embedding IPTC information into the image, allows you to store certain information inside the image. This "
     "information can be read by most image editing programs such as Adobe\u00ae Photoshop\u00ae.", Multiline, 0, nullptr},
    {"lBox", 0, K::Listbox, Iptc, 20, 104, 460, 330, 64, nullptr, Disabled, 0, nullptr},
    {"Sep", 6, K::Separator, Saving, 0, 446, 63, 4, 65, nullptr, 0, 0, nullptr},
    {"cBox", 10, K::CheckBox, Iptc, 125, 74, 250, 20, 66, "Embed the below IPTC information", 0, 0, nullptr},
    {"FiltercBox", 9, K::CheckBox, Filter, 41, 292, 150, 20, 67, "In Keywords", Disabled, 0, nullptr},
    {"FiltercBox", 10, K::CheckBox, Filter, 41, 358, 150, 20, 68, "In Comments", Disabled, 0, nullptr},
    {"FilterSep", -1, K::Separator, Filter, 41, 248, 418, 4, 69, nullptr, Shown, 0, nullptr},
    {"sttext", 26, K::StaticText, Filter, 41, 264, 418, 20, 70, "Meta Data Searching", Disabled, 0, nullptr},
    {"sttext", 27, K::StaticText, Filter, 41, 318, 418, 28, 71,
     "Searches the Keyword fields from the IPTC, EXIF and Spotlight Data (Mac users only).", Multiline | Disabled | Small, 0, nullptr},
    {"sttext", 28, K::StaticText, Filter, 41, 384, 418, 28, 72,
     "Searches the Comments field from the IPTC, EXIF, JPEG Comment (Finder, Spotlight and iPhoto on the Mac).",
     Multiline | Disabled | Small, 0, nullptr},
    {"Sep", 5, K::Separator, Filter, 158, 424, 63, 4, 73, nullptr, 0, 0, nullptr},
    {"sep", 3, K::Separator, Advanced, 219, 426, 63, 1, 74, nullptr, 0, 0, nullptr},
    {"sep", 0, K::Separator, Main, 219, 423, 63, 4, 75, nullptr, 0, 0, nullptr},
    {"sttext", 29, K::StaticText, Saving, 20, 414, 460, 20, 76, "Image File Size Information...", AlignCenter | Small, 0, nullptr},
    {"cBox", 9, K::CheckBox, Saving, 99, 12, 300, 20, 77, "Rename the files numerically", 0, 0, nullptr},
    {"gBox", 0, K::GroupBox, Main, 26, 208, 449, 166, 78, "Common Tasks", 0, 0, nullptr},
    {"maincBox", 0, K::CheckBox, Main, 54, 242, 300, 20, 0, "Watermark the images", InGroup, 0,
     "Applies a watermark to the images being processed"},
    {"mainpButt", 0, K::PushButton, Main, 366, 241, 80, 20, 1, "kEdit", InGroup | Caption, 0,
     "Configure the watermarks and set which one will be used"},
    {"pMenu", 0, K::PopupMenu, Main, 219, 271, 227, 20, 2, nullptr, InGroup | Disabled, 0, nullptr},
    {"sttext", 13, K::StaticText, Saving, 75, 44, 144, 20, 79, "Pattern:", AlignRight | Disabled, 0, nullptr},
    {"edtext", 0, K::EditField, Saving, 231, 44, 200, 22, 80, "Image####", Disabled, 0, nullptr},
    {"sttext", 30, K::StaticText, Saving, 20, 70, 460, 20, 81, "Untitled", AlignCenter | Disabled | Small, 0, nullptr},
    {"dfw", 0, K::DropFolderWell, Main, 26, 35, 220, 128, 83, nullptr, Multiple | AcceptFiles, 0, nullptr},
    {"dfw", 2, K::DropFolderWell, Main, 255, 35, 220, 128, 84, nullptr, 0, 2, nullptr},
    {"sttext", 31, K::StaticText, Main, 26, 10, 150, 20, 85, "Input:", 0, 0, nullptr},
    {"sttext", 32, K::StaticText, Main, 257, 10, 100, 20, 86, "Output:", 0, 0, nullptr},
    {"sttext", 33, K::StaticText, Main, 26, 175, 220, 20, 87, "Glimmerlay Rocks", 0, 0, nullptr},
    {"pBar", -1, K::ProgressBar, Main, 255, 175, 220, 20, 88, nullptr, 0, 100, nullptr},
    {"pBUtt", 3, K::PushButton, Main, 315, 389, 160, 20, 89, "kStartProcessing", Caption, 0, nullptr},
    {"sttext", 34, K::StaticText, Main, 26, 171, 449, 27, 90, "Untitled", Multiline | Small, 0, nullptr},
    {"dt", -1, K::DisclosureTriangle, Main, 7, 208, 18, 18, 91, nullptr, 0, 1, nullptr},
    {"sttext", 36, K::StaticText, Resize, 100, 142, 298, 32, 92, "Resize within height:", AlignCenter | Multiline | Small, 0, nullptr},
    {"sttext", 37, K::StaticText, Saving, 69, 201, 150, 20, 93, "Quality", AlignRight | Disabled, 0, nullptr},
    {"edtext", 7, K::EditField, Saving, 394, 199, 37, 22, 94, nullptr, Digits3 | Disabled, 0, nullptr},
    {"sttext", 38, K::StaticText, Thumbs, 69, 176, 150, 20, 95, "Quality:", AlignRight, 0, nullptr},
    {"edtext", 8, K::EditField, Thumbs, 391, 176, 40, 22, 96, nullptr, Digits3, 0, nullptr},
    {"slid", 0, K::Slider, Saving, 232, 200, 150, 30, 97, nullptr, Disabled, 0, nullptr},
    {"slid", 1, K::Slider, Thumbs, 231, 176, 150, 30, 98, nullptr, 0, 0, nullptr},
    {"iWell", 0, K::PictureWell, Saving, 58, 242, 384, 160, 99, nullptr, 0, 0, nullptr},
    {"edtext", 9, K::EditField, Saving, 232, 99, 199, 23, 100, nullptr, 0, 0, nullptr},
    {"sttext", 39, K::StaticText, Saving, 69, 99, 150, 23, 101, "Filename Prefix:", AlignRight, 0, nullptr},
    {"reimport", -1, K::PushButton, Advanced, 40, 274, 222, 20, 102, "Re-import pre 3.1 watermarks", 0, 0, nullptr},
    {"sttext", 40, K::StaticText, Advanced, 60, 305, 400, 48, 103,
     "If you find that once you have upgraded to 3.1 that something went wrong and your watermarks are either "
     "missing or incorrect then re-importing your watermarks before the 3.1 upgrade may help.", Multiline | Small, 0, nullptr},
    {"Canvas1", -1, K::Canvas, Main, 7, 175, 16, 16, 104, nullptr, Hidden, 0, nullptr},
    {"cBox", 11, K::CheckBox, Advanced, 40, 361, 400, 20, 105, "Enable debug Logging", 0, 0,
     "This option will enable the debug logging, it will create a text fiel on your desktop which may be helpful "
     "for support purposes. Enabling this feature will slow Glimmerlay's operation speed."},
    {"sttext", 35, K::StaticText, Main, 54, 272, 150, 20, 1, "Watermark:", AlignRight, 0, nullptr},
    {"maincBox", 3, K::CheckBox, Main, 54, 334, 300, 20, 1, "Create thumbnails of the images", 0, 0,
     "Creates smaller images of the images being processed"},
    {"mainpbutt", 1, K::PushButton, Main, 366, 303, 80, 20, 1, "kEdit", Caption, 0, nullptr},
    {"mainpButt", 3, K::PushButton, Main, 366, 334, 80, 20, 1, "kEdit", Caption, 0, "Configure the thumbnail settings"},
    {"filtercText", 4, K::ComboBox, Filter, 237, 356, 182, 22, 1, nullptr, Disabled, 0, nullptr},
    {"filtercText", 3, K::ComboBox, Filter, 237, 291, 182, 22, 1, nullptr, Disabled, 0, nullptr},
    {"filtercText", 2, K::ComboBox, Filter, 237, 45, 110, 22, 1, nullptr, Disabled, 0, nullptr},
    {"filtercText", 0, K::ComboBox, Filter, 237, 79, 110, 22, 1, "1\r2\r5\r1024\r2048", Disabled, 0, nullptr},
    {"filterctext", 1, K::ComboBox, Filter, 237, 113, 110, 22, 1, "1\r2\r5\r1024\r2048", Disabled, 0, nullptr},
    {"cField", 2, K::ComboBox, Resize, 273, 211, 77, 22, 1, "72\r96\r144\r360", 0, -1, nullptr},
    {"maincBox", 6, K::CheckBox, Main, 54, 303, 300, 20, 1, "Just convert the images file format", 0, 0,
     "When enabled can be used to batch convert images from one format to another."},
};

constexpr Panel kPanels[] = {
    {0, "Main", 0, 0}, {1, "Thumbnails", 5, 1}, {2, "Resizing", 4, 2}, {3, "Advanced", 6, 3},
    {4, "Saving", 3, 4}, {5, "Filter", 2, 5}, {6, "IPTC", 7, 6},
};
// clang-format on

} // namespace

std::span<const ControlRow> rows()
{
    return kRows;
}

std::span<const Panel> panels()
{
    return kPanels;
}

QString progressText(int current, int total)
{
    total = std::max(total, 0);
    const int shown = std::clamp(current + 1, std::min(1, total), total);
    QString text = QStringLiteral("Processing %1 of %2").arg(shown).arg(total);
    if (total > 0) {
        const double fraction = double(std::clamp(current, 0, total)) / total;
        text += QStringLiteral(" (%1%)").arg(int(std::lround(fraction * 100)));
    }
    return text;
}

} // namespace MainWindowLayout
