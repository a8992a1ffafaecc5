#include "metadata/exif/GPSDataObject.h"

#include "metadata/exif/ExifTexts.h"
#include "metadata/tags/TagTable.h"

namespace {

constexpr TagRow kGpsTags[] = {
    {"0000", "GPS Tag Version", 1},
    {"0001", "North or South Latitude", 2},
    {"0002", "Latitude", 5},
    {"0003", "East or West Longitude", 2},
    {"0004", "Longitude", 5},
    {"0005", "Altitude Reference", 1},
    {"0006", "Altitude", 5},
    {"0007", "GPS time (atomic clock)", 5},
    {"0008", "GPS satelites used for measurement", 2},
    {"0009", "GPS receiver status", 2},
    {"000A", "GPS measurement mode", 2},
    {"000B", "Measurement precision", 5},
    {"000C", "Speed Unit", 2},
    {"000D", "Speed of GPS receiver", 5},
    {"000E", "Reference for direction of movement", 2},
    {"000F", "Direction of movement", 5},
    {"0010", "Reference for direction of image", 2},
    {"0011", "Direction of Image", 5},
    {"0012", "Geodetic survey data used", 2},
    {"0013", "Reference for latitude of destination", 2},
    {"0014", "Latitude of destination", 5},
    {"0015", "Reference for longitude of destination", 2},
    {"0016", "Longitude of destination", 5},
    {"0017", "Reference for bearing to destination", 2},
    {"0018", "Bearing of destination", 5},
    {"0019", "Reference for distance to destination", 2},
    {"001A", "Distance to destination", 5},
    {"001B", "Name of GPS processing method", 7},
    {"001C", "Name of GPS area", 7},
    {"001D", "GPS Date", 2},
    {"001E", "GPS differential correction", 3},
};

// Texts of the reference and mode tags, chosen by the value's trimmed text
// (letters in either case).
struct LetterRow {
    const char *key;
    const char *letter;
    const char *text;
};
constexpr LetterRow kLetterTexts[] = {
    {"0009", "A", "Measurement in progress"},
    {"0009", "V", "Measurement Interoperability"},
    {"000C", "K", "Kilometers per hour"},
    {"000C", "M", "Miles per hour"},
    {"000C", "N", "Knots"},
    {"000E", "T", "True direction"},
    {"000E", "M", "Magnetic direction"},
    {"0010", "T", "True direction"},
    {"0010", "M", "Magnetic direction"},
    {"0017", "T", "True Direction"},
    {"0017", "M", "Magnetic Direction"},
    {"0019", "K", "Kilometers"},
    {"0019", "M", "Miles"},
    {"0019", "N", "Knots"},
};

// Texts chosen by a number: the altitude reference by its first byte, the
// measurement mode by its text read as a number, the differential correction
// by the value as an integer.
constexpr ValueTextRow kNumberTexts[] = {
    {"0005", 1, "Sea level reference (negative value)"},
    {"0005", 0, "Sea level"},
    {"000A", 2, "2-dimensional measurement"},
    {"000A", 3, "3-dimensional measurement"},
    {"001E", 0, "Measurement without differential correction"},
    {"001E", 1, "Differential correction applied"},
};

bool isLetterKey(const QString &key)
{
    for (const LetterRow &row : kLetterTexts)
        if (sameKey(key, row.key))
            return true;
    return false;
}

QString letterText(const QString &key, const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const LetterRow &row : kLetterTexts)
        if (sameKey(key, row.key) && trimmed.compare(QLatin1String(row.letter), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(row.text);
    return QString();
}

QString numberText(const QString &key, double number)
{
    // A number with a fraction matches no row.
    if (number != double(int64_t(number)) || number < INT32_MIN || number > INT32_MAX)
        return QString();
    const char *text = findValueText(kNumberTexts, key, int(number));
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

GPSDataObject::GPSDataObject()
{
    TagType(QString());
}

void GPSDataObject::Event_CreateTagNameCache()
{
    fillTagNameCache(kGpsTags);
}

void GPSDataObject::Event_CreateTagTypeCache()
{
    fillTagTypeCache(kGpsTags);
}

QString GPSDataObject::Event_handleStringValue(const QString &key, const TagValue &value)
{
    if (sameKey(key, "0000")) {
        // A short version shows the bytes it has.
        return dottedBytes(value.toBytes());
    }
    if (sameKey(key, "0005")) {
        const QByteArray b = value.toBytes();
        return b.isEmpty() ? QString() : numberText(key, uint8_t(b.at(0)));
    }
    if (sameKey(key, "000A"))
        return numberText(key, TagValue(value.toText().trimmed()).toDouble());
    if (sameKey(key, "001E"))
        return numberText(key, double(value.toInt32()));
    if (isLetterKey(key))
        return letterText(key, value.toText());
    if (TagType(key) == 7)
        return AsHex(value.toBytes());
    if (value.isRational())
        return value.rational()->StringValue();
    return value.toText();
}
