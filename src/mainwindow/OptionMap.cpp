/*
 * Holds the table that ties each main-window control, by name and index, to an engine property and
 * a way of showing it, and looks rows up by control. rows() hands out the whole table in its fixed
 * order so the controls can be filled. writtenBy() finds the one row that a control's change
 * handler writes through, and it searches only rows marked Handler. Where two rows name the same
 * property, such as a slider and its text box, or the same control, such as filtercText 2, only
 * the Handler row is returned, so each property has a single writer.
 */
#include "mainwindow/OptionMap.h"

#include <QLatin1String>

namespace OptionMap {

namespace {

using S = Shown;
// Short aliases keep each row on one line: H marks rows whose control writes its own value back,
// and E marks rows written by some other path.
constexpr Back H = Back::Handler;
constexpr Back E = Back::Elsewhere;

// In the order the window fills them: later rows rely on the enabled states
// that earlier rows' handlers set.
// clang-format off
constexpr Row kRows[] = {
    {"maincBox", 0, &W::WatermarkUse, S::Check, H},
    {"cBox", 2, &W::ResizeUse, S::Check, H},
    {"edtext", 1, &W::ResizeWidth, S::IntegerText, H},
    {"edtext", 2, &W::ResizeHeight, S::IntegerText, H},
    {"edtext", 3, &W::OutPutFileSuffix, S::Text, H},
    {"edtext", 9, &W::OutputFilePrefix, S::Text, H},
    {"pMenu", 1, &W::ThumbnailFileFormat, S::Row, E},          // the format menu's own handler
    {"slid", 1, &W::ThumbnailJPEGQuality, S::Slider, H},
    {"edtext", 8, &W::ThumbnailJPEGQuality, S::IntegerText, E}, // through its slider
    {"cBox", 1, &W::ThumbnailUse, S::Check, H},
    {"edtext", 4, &W::ThumbnailWidth, S::IntegerText, H},
    {"edtext", 5, &W::ThumbnailHeight, S::IntegerText, H},
    {"edtext", 6, &W::ThumbnailExtension, S::Text, H},
    {"cBox", 3, &W::thumbnailOwnOutputFolderUse, S::Check, H},
    {"dfw", 1, std::monostate{}, S::ThumbnailWell, E},
    {"cBox", 6, &W::disableIPTCcoping, S::Check, H},
    {"cBox", 8, &W::CreateMacOSIcon, S::Check, H},
    {"cBox", 0, &W::ReSampleUse, S::Check, H},
    {"cField", 2, &W::ReSampleResolution, S::IntegerText, H},
    {"cBox", 7, &W::WatchInputFolder, S::Check, H},
    {"cBox", 4, &W::AutoProcess, S::Check, H},
    {"cBox", 5, &W::FilterUse, S::Check, H},
    {"FiltercBox", 5, &W::FilterNameContains, S::Check, H},
    {"filtercText", 2, &W::FilterNameContainsString, S::Text, H},
    {"filterpMenu", 2, &W::FilterNameContainsPattern, S::Row, H},
    {"FiltercBox", 0, &W::FilterSizeLargerThan, S::Check, H},
    {"filtercText", 0, &W::FilterSizeLargerThanSize, S::SizeText, H},
    {"filterpMenu", 0, &W::FilterSizeLargerThanPattern, S::Row, H},
    {"FiltercBox", 1, &W::FilterSizeSmallerThan, S::Check, H},
    {"filtercText", 1, &W::FilterSizeSmallerThanSize, S::SizeText, H},
    {"filterpMenu", 1, &W::FilterSizeSmallerThanPattern, S::Row, H},
    {"FiltercBox", 2, &W::FilterJPEGs, S::Check, H},
    {"FiltercBox", 3, &W::FilterPNGs, S::Check, H},
    {"FiltercBox", 4, &W::FilterTIFFs, S::Check, H},
    {"FiltercBox", 6, &W::FilterGIFs, S::Check, H},
    {"FiltercBox", 7, &W::FilterPICTs, S::Check, H},
    {"FiltercBox", 8, &W::FilterPSDs, S::Check, H},
    {"FiltercBox", 9, &W::FilterKeyWordUse, S::Check, H},
    {"FiltercBox", 10, &W::FilterCommentUse, S::Check, H},
    {"filtercText", 3, &W::FilterKeyWord, S::Text, H},
    {"filtercText", 4, &W::FilterComment, S::Text, H},
    {"filtercText", 2, &W::recentsearchstrings, S::RecentRows, E},   // the safety check
    {"cBox", 10, &W::IPTCEmbed, S::Check, E},                        // the safety check
    {"maincBox", 6, &W::SimplyConvert, S::Check, H},
    {"cBox", 9, &W::FileNamesNumerateUse, S::Check, H},
    {"edtext", 0, &W::FileNamesNumeratePattern, S::Text, H},
    {"pMenu", 5, &W::OutPutFileFormat, S::Row, E},             // the format menu's own handler
    {"slid", 0, &W::OutputJPEGQuality, S::Slider, H},
    {"edtext", 7, &W::OutputJPEGQuality, S::IntegerText, E},   // through its slider
    {"lBox", 0, std::monostate{}, S::IptcCells, E},            // the safety check
    {"dfw", 0, std::monostate{}, S::InputWell, E},
    {"dfw", 2, std::monostate{}, S::OutputWell, E},
    {"dt", -1, &W::ControlsHidden, S::Triangle, E},            // the fold's own handler
};
// clang-format on

} // namespace

std::span<const Row> rows()
{
    // The array converts to a span over all rows, and its static storage outlives every caller.
    return kRows;
}

const Row *writtenBy(const char *control, int index)
{
    // A linear scan where the first match wins. The name compare ignores letter case because the
    // window adds some controls in another case. The index must match exactly, so a single control
    // is looked up with -1, as the dt row has.
    for (const Row &r : kRows)
        if (r.back == Back::Handler && r.index == index && QLatin1String(r.control).compare(QLatin1String(control), Qt::CaseInsensitive) == 0)
            return &r;
    // Also the result for a control whose rows are all Elsewhere, such as the wells or the format
    // menus.
    return nullptr;
}

} // namespace OptionMap
