#pragma once

#include "platform/Picture.h"
#include "sets/StyledText.h"

#include <QByteArray>
#include <QString>
#include <memory>

class fontBox;
using StyledTextPtr = std::shared_ptr<StyledText>;

// Operations on styled text: the stored style data ("styt"), copying and
// placeholder replacement, and measuring and drawing a text watermark.
class StyledTextExtensions {
public:
    // The style data of a text: a little-endian header ("styt" and the total
    // length), then big-endian run records and one alignment byte per paragraph.
    // With a font table, each run's font is stored under the name the system lists
    // it by. A text too large for the format's 16-bit lengths is cut to fit.
    static QByteArray rawStyleData(const StyledText &text, const fontBox *fonts = nullptr);
    // Decodes style data and appends its runs and alignments to text. Data that is
    // short, of another kind, of another length or a newer version changes nothing;
    // a damaged run ends the reading, keeping the runs before it.
    static void setRawStyleData(StyledText &text, const QByteArray &data);

    // A copy made through the style data.
    static StyledTextPtr Clone(const StyledText &text);
    // A copy in which findText (any letter case) is replaced inside each run: the
    // first occurrence only, or every one with replaceAll. Runs keep their look and
    // paragraphs their alignment by number.
    static StyledTextPtr Replace(const StyledText &text, const QString &findText, const QString &replacementText,
                                 bool replaceAll);

    // The size the text needs when laid out within boxWidth: 4 bytes, big-endian,
    // the widest line + 10 and the sum of the line heights + 10. Empty when no
    // measuring picture of boxWidth x boxHeight can be made.
    static QByteArray Dimensions(const StyledText &text, int boxWidth, int boxHeight, double scaleFactor,
                                 int textTransparency, int verticalPlacement);
    // The text drawn into a boxWidth x boxHeight picture: the colour plane holds a
    // block of each run's colour behind every word, the mask the letter shapes in
    // the grey Int(textTransparency x 2.55) on white. verticalPlacement: 0 top,
    // 1 middle, 2 bottom. Null when the picture cannot be made.
    static Picture asPicture(const StyledText &text, int boxWidth, int boxHeight, double scaleFactor,
                             int textTransparency, int verticalPlacement);
    // The alignment of the paragraph that holds the run's start + runOffset; 0 when none does.
    static int textAlignment(const StyledText &text, int runIndex, int runOffset);

    static constexpr char kStyleTag[] = "styt";
    // Pictures larger than this on a side are refused rather than allocated.
    static constexpr int kMaxPictureSide = 16384;
};
