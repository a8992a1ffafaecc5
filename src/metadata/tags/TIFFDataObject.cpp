#include "metadata/tags/TIFFDataObject.h"

#include "metadata/tags/NumberFormat.h"
#include "metadata/tags/TagTable.h"

namespace {

// Names and types of the tags a TIFF directory may hold; type 0 for the
// TIFF/EP and private tags that the block names but does not type.
constexpr TagRow kTiffTags[] = {
    {"013B", "Artist", 2},
    {"0102", "Bits Per Sample", 3},
    {"0109", "Cell Length", 3},
    {"0108", "Cell Width", 3},
    {"0140", "Color Map", 3},
    {"0103", "Compression", 3},
    {"8298", "Copyright", 2},
    {"0132", "Date & Time", 2},
    {"0152", "Extra Samples", 3},
    {"010A", "Fill Order", 3},
    {"0121", "Free Byte Counts", 4},
    {"0120", "Free Offsets", 4},
    {"0123", "Gray Response Curve", 3},
    {"0122", "Gray Response Unit", 3},
    {"013C", "Host Computer", 2},
    {"010E", "Description", 2},
    {"0101", "Image Height", 4},
    {"0100", "Image Width", 4},
    {"010F", "Device Make", 2},
    {"0119", "Max Sample Value", 3},
    {"0118", "Min Sample Value", 3},
    {"0110", "Device Model", 2},
    {"00FE", "New Subfile Type", 4},
    {"0112", "Orientation", 3},
    {"0106", "Photometric Interpretation", 3},
    {"011C", "Planar Configuration", 3},
    {"0128", "Resolution Unit", 3},
    {"0116", "Rows Per Strip", 4},
    {"0115", "Samples Per Pixel", 3},
    {"0131", "Software", 2},
    {"0117", "Strip Byte Counts", 4},
    {"0111", "Strip OffSets", 4},
    {"00FF", "Sub File Type", 3},
    {"0107", "Threshholding", 3},
    {"011A", "X Resolution", 5},
    {"011B", "Y Resolution", 5},
    {"010D", "Document Name", 2},
    {"011D", "Page Name", 2},
    {"0129", "Page Number", 3},
    {"011E", "X Position", 5},
    {"011F", "Y Position", 5},
    {"013D", "Predictor", 3},
    {"0142", "Tile Width", 4},
    {"0143", "Tile Length", 4},
    {"0144", "Tile Offsets", 4},
    {"0145", "Tile Byte Counts", 4},
    {"014C", "Ink Set", 3},
    {"014E", "Number Of Inks", 3},
    {"014D", "Ink Names", 2},
    {"0150", "Dot Range", 3},
    {"0151", "Target Printer", 2},
    {"0141", "Halftone Hints", 3},
    {"0153", "Sample Format", 3},
    {"0154", "SMin Sample Value", 2},
    {"0155", "SMax Sample Value", 2},
    {"013E", "White Point", 5},
    {"013F", "Primary Chromaticities", 5},
    {"012D", "Transfer Function", 3},
    {"0156", "Transfer Range", 3},
    {"0214", "Reference Black White", 4},
    {"0211", "YCBCR Coefficients", 5},
    {"0212", "YCBCR SubSampling", 3},
    {"0213", "YCBCR Positioning", 3},
    {"0200", "JPEG Proc", 3},
    {"0201", "JPEG Interchange Format", 4},
    {"0202", "JPEG Interchange Format Length", 4},
    {"0203", "JPEG Restat Interval", 3},
    {"0205", "JPEG Lossless Predictors", 3},
    {"0206", "JPEG Point Transforms", 3},
    {"0207", "JPEG Q Tables", 4},
    {"0208", "JPEG DC Tables", 4},
    {"0209", "JPEG AC Tables", 4},
    {"02BC", "XMP", 7},
    {"8769", "Exif IFD Pointer", 4},
    {"8825", "GPS IFD Pointer", 4},
    {"800D", "Image ID", 0},
    {"80B9", "Ref Pts", 0},
    {"80BA", "Region Track Point", 0},
    {"80BB", "Region Warp Corners", 0},
    {"80BC", "Region Affine", 0},
    {"80E3", "Matteing", 0},
    {"80E4", "Data Type", 0},
    {"80E5", "Image Depth", 0},
    {"80E6", "Tile Depth", 0},
    {"8214", "Image Full Width", 0},
    {"8215", "Image Full Length", 0},
    {"8217", "Wrap Modes", 0},
    {"8218", "FovCot", 0},
    {"8219", "Matrix World To Screen", 0},
    {"821A", "Matrix World To Camera", 0},
    {"827A", "Writer Serial Number", 0},
    {"828D", "CFA Repeat Pattern Dim", 0},
    {"828E", "CFA Pattern", 0},
    {"828F", "Battery Level", 0},
    {"830E", "Model Pixel Scale Tag", 0},
    {"83BB", "IPTC/NAA", 1},
    {"8480", "Intergraph Matrix Tag", 0},
    {"8482", "Model Tiepoint Tag", 0},
    {"84E0", "Site", 0},
    {"84E1", "Color Sequence", 0},
    {"84E2", "IT8 Header", 0},
    {"84E3", "Raster Padding", 0},
    {"84E4", "Bits Per Run length", 0},
    {"84E5", "Bits Per Extended Run Length", 0},
    {"84E6", "Color Table", 0},
    {"84E7", "Image Color Indicator", 0},
    {"84E8", "Background Color Indicator", 0},
    {"84E9", "Image Color Value", 0},
    {"84EA", "Background Color Value", 0},
    {"84EB", "Pixel Intensity Range", 0},
    {"84EC", "Transparency Indicator", 0},
    {"84ED", "Color Characterization", 0},
    {"84EE", "HC Usage", 0},
    {"84EF", "Trap Indicator", 0},
    {"84F0", "CMYK Equivalent", 0},
    {"84F1", "Reserved_TIFF_IT_1", 0},
    {"84F2", "Reserved_TIFF_IT_2", 0},
    {"84F3", "Reserved_TIFF_IT_3", 0},
    {"85B8", "Frame Count", 0},
    {"85D8", "Model Transformation Tag", 0},
    {"8649", "Photoshop Image Resources", 0},
    {"8773", "ICC Profile", 7},
    {"87AF", "Geo Key Directory Tag", 0},
    {"87B0", "Geo Double Params Tag", 0},
    {"87B1", "Geo ASCII Params Tag", 0},
    {"87BE", "JBIG Options", 0},
    {"8829", "Interlace", 0},
    {"882A", "Time Zone Offset", 0},
    {"882B", "Self Timer Mode", 0},
    {"885C", "Fax Rec Params", 0},
    {"885D", "Fax Sub Address", 0},
    {"885E", "Fax Recv Time", 0},
    {"8871", "FedEx EDR", 0},
    {"920B", "Flash Energy", 0},
    {"920C", "Spatial Frequency Response", 0},
    {"920D", "Noise", 0},
    {"920E", "Focal Plane X Resolution", 0},
    {"920F", "Focal Plane Y Resolution", 0},
    {"9210", "Focal Plane Resolution Unit", 0},
    {"9211", "Image Number", 0},
    {"9212", "Security Classification", 0},
    {"9213", "Image History", 0},
    {"9215", "Exposure Index", 0},
    {"9216", "TIFF/EPS Standard ID", 0},
    {"9217", "Sensing Method", 0},
    {"923F", "StoNits", 0},
    {"935C", "Image Source Data", 0},
    {"C4A5", "Print IM Data", 0},
    {"C44F", "Photoshop Annotations", 0},
    {"EDED", "Originating URL", 0},
    {"FFFF", "DCS Hue Shift Values", 0},
    {"C612", "DNGVersion", 1},
    {"C613", "DNGBackwardVersion", 1},
    {"C614", "UniqueCameraModel", 2},
    {"C615", "LocalizedCameraModel", 2},
    {"C616", "CFAPlaneColor", 1},
    {"C617", "CFALayout", 3},
    {"C618", "LinerizationTable", 3},
    {"C619", "BlackLevelRepeatDim", 3},
    {"C61A", "BlackLevel", 3},
    {"C61B", "BlackLevelDeltaH", 10},
    {"C61C", "BlackLevelDeltaV", 10},
    {"C61D", "WhiteLevel", 3},
    {"C61E", "DefaultScale", 5},
    {"C65C", "BestQualityScale", 5},
    {"C61F", "DefaultCropOrigin", 3},
    {"C620", "DefaultCropSize", 3},
    {"C65A", "CalibrationIlluminant1", 3},
    {"C65B", "CalibrationIlluminant2", 3},
    {"C621", "ColorMatrix1", 10},
    {"C622", "ColorMatrix2", 10},
    {"C623", "CameraCalibration1", 10},
    {"C624", "CameraCalibration2", 10},
    {"C625", "ReductionMatrix1", 10},
    {"C626", "ReductionMatrix2", 10},
    {"C627", "AnalogBalance", 5},
    {"C628", "AsShotNeutral", 3},
    {"C629", "AsShotWhiteXY", 5},
    {"C62A", "BaselineExposure", 10},
    {"C62B", "BaselineNoise", 5},
    {"C62C", "BaselineSharpness", 5},
    {"C62D", "BayerGreenSplit", 4},
    {"C62E", "LinearResponseLimit", 5},
    {"C62F", "CameraSerialNumber", 2},
    {"C630", "lensInfo", 5},
    {"C631", "ChromaBlurRadius", 5},
    {"C632", "AntiAliasStrength", 5},
    {"C634", "DNGPrivateData", 1},
    {"C635", "MakerNoteSafety", 3},
    {"C633", "ShadowScale", 5},
    {"C65D", "RawDataUniqueID", 1},
    {"C68B", "OriginalRawFileName", 2},
    {"C68C", "OriginalRawFileData", 7},
    {"C68D", "ActiveArea", 3},
    {"C68E", "MaskedAreas", 3},
    {"C68F", "AsShotICCProfile", 7},
    {"C690", "AsShotPreProfileMatrix", 10},
    {"C691", "CurrentICCProfile", 7},
    {"C692", "CurrentPreProfileMatrix", 10},
    {"4746", "Windows\u00AE Rating", 1},
    {"4747", "Microsoft\u00AE Digital Image Pro Tags", 1},
    {"9C9B", "Windows\u00AE Title", 1},
    {"9C9C", "Windows\u00AE Comment", 1},
    {"9C9D", "Windows\u00AE Author", 1},
    {"9C9E", "Windows\u00AE Keywords", 1},
    {"9C9F", "Windows\u00AE Subject", 1},
    {"014A", "SubIFDs", 0},
};

// Meanings of the enumerated tags, by the value's number.
constexpr ValueTextRow kTiffValueTexts[] = {
    {"0103", 1, "No compression"},
    {"0103", 2, "CCITT Group 3 1-Dimensional Modified Huffman run length encoding."},
    {"0103", 3, "T4-encoding: CCITT T.4 bi-level encoding."},
    {"0103", 4, "T6-encoding: CCITT T.6 bi-level encoding."},
    {"0103", 5, "LZW"},
    {"0103", 6, "JPEG"},
    {"0103", 7, "JPEG"},
    {"0103", 32773, "PackBits compression, a simple byte-oriented run length scheme."},
    {"0112", 1, "Normal (0 deg)"},
    {"0112", 2, "Mirrored"},
    {"0112", 3, "Upsidedown"},
    {"0112", 4, "Upsidedown Mirrored"},
    {"0112", 5, "90 deg CW Mirrored"},
    {"0112", 6, "90 deg CCW"},
    {"0112", 7, "90 deg CCW Mirrored"},
    {"0112", 8, "90 deg CW"},
    {"0152", 0, "Unspecified Data"},
    {"0152", 1, "Associated alpha data (with pre-multiplied color)"},
    {"0152", 2, "Unassociated alpha data"},
    {"010A", 1, "High-order"},
    {"010A", 2, "Low-order"},
    {"0106", 0, "White is Zero"},
    {"0106", 1, "Black is Zero"},
    {"0106", 2, "RGB"},
    {"0106", 3, "RGB Palette Color"},
    {"0106", 4, "Transparency Mask"},
    {"0106", 5, "CMYK"},
    {"0106", 6, "YCbCr"},
    {"0106", 8, "1976 CIE L*a*b*"},
    {"0106", 32803, "CFA (Color Filter Array)."},
    {"0106", 34892, "LinearRaw"},
    {"0122", 1, "Number represents tenths of a unit"},
    {"0122", 2, "Number represents hundreths of a unit"},
    {"0122", 3, "Number represents thousandths of a unit"},
    {"0122", 4, "Number represents ten-thousandths of a unit"},
    {"0122", 5, "Number represents hundred-thousandths of a unit"},
    {"0128", 1, "No absolute unit"},
    {"0128", 2, "Inch"},
    {"0128", 3, "Centimeter"},
    {"00FF", 1, "Full-Resolution Image"},
    {"00FF", 2, "Reduced-resolution Image"},
    {"00FF", 3, "A single page of a multi-page image"},
    {"0107", 1, "No dithering"},
    {"0107", 2, "An Ordered dither or halftone"},
    {"0107", 3, "A randomized process"},
    {"014C", 1, "CMYK"},
    {"014C", 2, "not CMYK"},
    {"0153", 1, "unsigned integer data"},
    {"0153", 2, "two's complement signed integer data"},
    {"0153", 3, "IEEE floating point data (IEEE)"},
    {"0153", 4, "undefined data format"},
    {"0213", 1, "centered"},
    {"0213", 2, "cosited"},
    {"0200", 1, "Baseline sequential process"},
    {"0200", 14, "Lossless process with Huffman coding"},
    {"C617", 1, "Rectangular (or square) layout"},
    {"C617", 2, "Staggered layout A"},
    {"C617", 3, "Staggered layout B"},
    {"C617", 4, "Staggered layout C"},
    {"C617", 5, "Staggered layout D"},
    {"C619", 0, "BlackLevelRepeatRows"},
    {"C619", 1, "BlackLevelRepeatCols"},
    {"C635", 0, "Unsafe"},
    {"C635", 1, "Safe"},
    {"00FE", 0, "High Resolution Version"},
    {"00FE", 1, "Low Resolution Version"},
};

bool isWindowsTextKey(const QString &key)
{
    for (const char *k : {"4747", "9C9B", "9C9C", "9C9D", "9C9E", "9C9F"})
        if (sameKey(key, k))
            return true;
    return false;
}

QString cfaPatternText(const QByteArray &bytes)
{
    static constexpr const char *kColours[] = {"R", "G", "B"};
    QString text;
    for (const char b : bytes)
        if (uint8_t(b) < 3)
            text += QLatin1String(kColours[uint8_t(b)]);
    return text;
}

} // namespace

TIFFDataObject::TIFFDataObject()
{
    TagType(QString());
}

QString TIFFDataObject::tableName(const QString &key)
{
    const TagRow *row = findTagRow(kTiffTags, key);
    return row ? QString::fromUtf8(row->name) : QString();
}

int TIFFDataObject::tableType(const QString &key)
{
    const TagRow *row = findTagRow(kTiffTags, key);
    return row ? row->type : 0;
}

QString TIFFDataObject::Event_ReturnTagName(const QString &key)
{
    return tableName(key);
}

int TIFFDataObject::Event_ReturnTagType(const QString &key)
{
    return tableType(key);
}

QString TIFFDataObject::Event_handleStringValue(const QString &key, const TagValue &value)
{
    QString result;
    if (hasValueRows(kTiffValueTexts, key)) {
        const int32_t number = value.toInt32();
        if (const char *text = findValueText(kTiffValueTexts, key, number))
            result = QString::fromUtf8(text);
        else if (sameKey(key, "0103"))
            result = QStringLiteral("Unknown compression (") + formatNumber(number, QStringLiteral("0"))
                     + QLatin1Char(')');
    } else if (sameKey(key, "828E")) {
        result = cfaPatternText(value.toBytes());
    } else if (sameKey(key, "02BC")) {
        result = QStringLiteral("True");
    } else if (isWindowsTextKey(key)) {
        result = fromUtf16LE(value.toBytes());
    } else {
        const int type = TagType(key);
        if (type == 7 || type == 1)
            result = AsHex(value.toBytes().left(30));
        else if (value.isRational())
            result = value.rational()->StringValue();
        else
            result = value.toText();
    }
    if (result.isEmpty())
        result = QStringLiteral("Unknown ") + AsHex(value.toBytes());
    return result;
}
