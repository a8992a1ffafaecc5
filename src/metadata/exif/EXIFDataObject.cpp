#include "metadata/exif/EXIFDataObject.h"

#include "metadata/exif/ExifTexts.h"
#include "metadata/tags/NumberFormat.h"
#include "metadata/tags/TagTable.h"

#include <QStringDecoder>

namespace {

// The tags of the Exif IFD of EXIF 2.2, with the block's own display names.
constexpr TagRow kExifTags[] = {
    {"9000", "Exif Version", 7},
    {"A000", "Flashpix Version", 7},
    {"A001", "Color Space", 3},
    {"A002", "Width", 4},
    {"A003", "Height", 4},
    {"9101", "Components Confirguration", 7},
    {"9102", "Compressed Bits Per Pixel", 5},
    {"927C", "Maker Note", 7},
    {"9286", "User Comment", 7},
    {"A004", "Related Sound File", 2},
    {"9003", "Original Date", 2},
    {"9004", "Digitized Date", 2},
    {"9290", "Sub Seconds of Time", 2},
    {"9291", "Original Sub Seconds of Time", 2},
    {"9292", "Digitized Sub Seconds of Time", 2},
    {"829A", "Exposure Time", 5},
    {"829D", "F Number", 5},
    {"8822", "Exposure Program", 3},
    {"8824", "Spectral Sensitivity", 2},
    {"8827", "ISO Speed Ratings", 3},
    {"8828", "OECF", 7},
    {"9201", "Shutter Speed", 10},
    {"9202", "Aperture", 5},
    {"9203", "Brightness", 10},
    {"9204", "Exposure Bias", 10},
    {"9205", "Max Aperture", 5},
    {"9206", "Subject Distance", 5},
    {"9207", "Metering Mode", 3},
    {"9208", "Light Source", 3},
    {"9209", "Flash", 3},
    {"9214", "Subject Area", 3},
    {"920A", "Focal Length", 5},
    {"A20B", "Flash Energy", 5},
    {"A20C", "Spatial Frequency Response", 7},
    {"A20E", "Focal Plane X Resolution", 5},
    {"A20F", "Focal Plane Y Resolution", 5},
    {"A210", "Focal Plane Resolution Unit", 3},
    {"A214", "Subject Location", 3},
    {"A215", "Exposure Index", 5},
    {"A217", "Sensing Method", 3},
    {"A300", "File Source", 7},
    {"A301", "Scene Type", 7},
    {"A302", "CFA Pattern", 7},
    {"A401", "Rendered", 3},
    {"A402", "Exposure Mode", 3},
    {"A403", "White Balance", 3},
    {"A404", "Digital Zoom Ratio", 5},
    {"A405", "35mm Focal Length", 3},
    {"A406", "Scene Capture Type", 3},
    {"A407", "Gain Control", 3},
    {"A408", "Contrast", 3},
    {"A409", "Saturation", 3},
    {"A40A", "Sharpness", 3},
    {"A40B", "Device Setting Description", 7},
    {"A40C", "Subject Distance Range", 3},
    {"A420", "Image Unique ID", 2},
    {"A005", "Interoperability Offset", 4},
};

// Enumerated tags shown by a table of meanings.
constexpr ValueTextRow kExifValueTexts[] = {
    {"8822", 0, "Not Defined"},
    {"8822", 1, "Manual"},
    {"8822", 2, "Normal Program"},
    {"8822", 3, "Aperture priority"},
    {"8822", 4, "Shutter priority"},
    {"8822", 5, "Creative program (biased toward depth of field)"},
    {"8822", 6, "Action program (biased toward fast shutter speed)"},
    {"8822", 7, "Portrait mode (for closeup photos with the background out of focus)"},
    {"8822", 8, "Landscape mode (for landscape photos with the background in focus)"},
    {"9207", 0, "Unknown"},
    {"9207", 1, "Average"},
    {"9207", 2, "Center Weighted Average"},
    {"9207", 3, "Spot"},
    {"9207", 4, "Multi Spot"},
    {"9207", 5, "Pattern"},
    {"9207", 6, "Partial"},
    {"9207", 255, "Other"},
    {"9208", 0, "Unknown"},
    {"9208", 1, "Daylight"},
    {"9208", 2, "Fluorescent"},
    {"9208", 3, "Tungsten (incandescent light)"},
    {"9208", 4, "Flash"},
    {"9208", 9, "Fine Weather"},
    {"9208", 10, "Cloudy Weather"},
    {"9208", 11, "Shade"},
    {"9208", 12, "Daylight Fluorescent (D 5700 - 7100K)"},
    {"9208", 13, "Day white fluorescent (N 4600 - 5400K)"},
    {"9208", 14, "Cool white fluorescent (W 3900 - 4500K)"},
    {"9208", 15, "White fluorescent (WW 3200 \u2013 3700K)"},
    {"9208", 17, "Standard Light A"},
    {"9208", 18, "Standard Light B"},
    {"9208", 19, "Standard Light C"},
    {"9208", 20, "D55"},
    {"9208", 21, "D65"},
    {"9208", 22, "D75"},
    {"9208", 23, "D50"},
    {"9208", 24, "ISO studio tungsten"},
    {"9208", 255, "other light source"},
    {"A217", 1, "Not Defined"},
    {"A217", 2, "One-chip color area sensor"},
    {"A217", 3, "Two-chip color area sensor"},
    {"A217", 4, "Three-chip color area sensor"},
    {"A217", 5, "Color sequential area sensor"},
    {"A217", 7, "Trilinear Sensor"},
    {"A217", 8, "Color sequential linear sensor"},
    {"A401", 1, "Custom process"},
    {"A401", 0, "Normal Process"},
    {"A402", 0, "Auto Exposure"},
    {"A402", 1, "Manual Exposure"},
    {"A402", 2, "Auto bracket"},
    {"A403", 0, "Auto white balance"},
    {"A403", 1, "Manual white balance"},
    {"A406", 0, "Standard"},
    {"A406", 1, "Landscape"},
    {"A406", 2, "Portrait"},
    {"A406", 3, "Night Scene"},
    {"A407", 0, "none"},
    {"A407", 1, "Low gain up"},
    {"A407", 2, "High gain up"},
    {"A407", 3, "Low gain down"},
    {"A407", 4, "High gain down"},
    {"A408", 0, "Normal"},
    {"A408", 1, "Soft"},
    {"A408", 2, "Hard"},
    {"A409", 0, "Normal"},
    {"A409", 1, "Low saturation"},
    {"A409", 2, "High saturation"},
    {"A40A", 0, "Normal"},
    {"A40A", 1, "Soft"},
    {"A40A", 2, "Hard"},
    {"A40C", 0, "unknown"},
    {"A40C", 1, "Macro"},
    {"A40C", 2, "Close View"},
    {"A40C", 3, "Distant View"},
};

// Bytes of the components configuration, 1 to 6.
constexpr const char *kComponents[] = {"Y", "Cb", "Cr", "R", "G", "B"};

// The character codes that open a user comment, and how the rest is read.
enum class CommentCode { Ascii, Jis, Unicode, Undefined };
struct CommentCodeRow {
    const char *hex;
    CommentCode code;
};
constexpr CommentCodeRow kCommentCodes[] = {
    {"4153434949000000", CommentCode::Ascii},
    {"4A49530000000000", CommentCode::Jis},
    {"554E49434F444500", CommentCode::Unicode},
    {"0000000000000000", CommentCode::Undefined},
};

// Conditions of the flash bit field, tested in order on the eight binary digits
// (character 1 is bit 7).
struct FlashRow {
    int from, length; // 1-based characters
    const char *bits;
    const char *text;
};
constexpr FlashRow kFlashRows[] = {
    {8, 1, "1", "Flash Fired"},
    {6, 2, "10", "Strobe return light not detected"},
    {6, 2, "11", "Strobe return light detected"},
    {4, 2, "01", "Compulsory flash firing"},
    {4, 2, "10", "Compulsory flash suppression"},
    {4, 2, "11", "Auto Mode"},
    {3, 1, "1", "No flash function"},
    {2, 1, "1", "Red-eye reduction supported"},
};

QString userCommentText(const QByteArray &bytes)
{
    const QString code = TiffDataCoreClass::AsHex(bytes.left(8));
    for (const CommentCodeRow &row : kCommentCodes) {
        if (code.compare(QLatin1String(row.hex), Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray rest = bytes.mid(8);
        switch (row.code) {
        case CommentCode::Ascii:
        case CommentCode::Undefined:
            return QString::fromLatin1(rest);
        case CommentCode::Jis: {
            QStringDecoder decode("Shift_JIS");
            return decode.isValid() ? QString(decode(rest)) : QString::fromLatin1(rest);
        }
        case CommentCode::Unicode:
            return QString::fromUtf8(rest);
        }
    }
    return code;
}

QString flashText(int32_t number)
{
    // Only the low eight bits count.
    const QString bits = QStringLiteral("%1").arg(uint32_t(number) & 0xFF, 8, 2, QLatin1Char('0'));
    QString result;
    // Rows sharing characters are alternatives: the first that matches wins.
    int lastFrom = 0;
    bool matchedGroup = false;
    for (const FlashRow &row : kFlashRows) {
        if (row.from != lastFrom) {
            lastFrom = row.from;
            matchedGroup = false;
        }
        if (matchedGroup || bits.mid(row.from - 1, row.length) != QLatin1String(row.bits))
            continue;
        matchedGroup = true;
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result += QLatin1String(row.text);
    }
    return result;
}

QString componentsText(const QByteArray &bytes)
{
    QString result;
    for (const char b : bytes)
        if (uint8_t(b) >= 1 && uint8_t(b) <= 6)
            result += QLatin1String(kComponents[uint8_t(b) - 1]);
    return result;
}

QString withUnit(const TagValue &value, const char *unit)
{
    return value.isRational() ? value.rational()->StringValue() + QLatin1String(unit) : QString();
}

uint8_t firstByte(const TagValue &value)
{
    const QByteArray b = value.toBytes();
    return b.isEmpty() ? 0 : uint8_t(b.at(0));
}

} // namespace

EXIFDataObject::EXIFDataObject()
{
    // Builds the type table before any AddData can create an empty one.
    TagType(QString());
}

void EXIFDataObject::Event_CreateTagNameCache()
{
    fillTagNameCache(kExifTags);
}

void EXIFDataObject::Event_CreateTagTypeCache()
{
    fillTagTypeCache(kExifTags);
}

QString EXIFDataObject::Event_handleStringValue(const QString &key, const TagValue &value)
{
    QString result;
    if (sameKey(key, "829A")) {
        result = exposureTimeText(value);
    } else if (sameKey(key, "9000") || sameKey(key, "A000")) {
        result = versionText(value.toText(), QStringLiteral("-#.##"));
    } else if (sameKey(key, "A001")) {
        const int32_t n = value.toInt32();
        result = n == 1 ? QStringLiteral("sRGB")
                 : n == 65535 ? QStringLiteral("Uncalibrated")
                              : QStringLiteral("Other (%1)").arg(n);
    } else if (sameKey(key, "9101")) {
        result = componentsText(value.toBytes());
    } else if (sameKey(key, "9286")) {
        result = userCommentText(value.toBytes());
    } else if (sameKey(key, "9206")) {
        result = withUnit(value, " meters");
    } else if (sameKey(key, "9209")) {
        result = flashText(value.toInt32());
    } else if (sameKey(key, "920A")) {
        result = withUnit(value, " mm");
    } else if (sameKey(key, "A210")) {
        result = value.toInt32() == 2 ? QStringLiteral("Inch") : QStringLiteral("cm");
    } else if (sameKey(key, "A300")) {
        result = firstByte(value) == 3 ? QStringLiteral("DSC") : QString();
    } else if (sameKey(key, "A301")) {
        result = firstByte(value) == 1 ? QStringLiteral("Directly photographed image") : QString();
    } else if (hasValueRows(kExifValueTexts, key)) {
        if (const char *text = findValueText(kExifValueTexts, key, value.toInt32()))
            result = QString::fromUtf8(text);
        else if (sameKey(key, "8822"))
            result = QStringLiteral("reserved");
    } else if (TagType(key) == 7) {
        result = AsHex(value.toBytes().left(30));
    } else if (value.isRational()) {
        result = value.rational()->StringValue();
    } else {
        result = value.toText();
    }
    if (result.isEmpty())
        result = QStringLiteral("Unknown ") + AsHex(value.toBytes());
    return result;
}
