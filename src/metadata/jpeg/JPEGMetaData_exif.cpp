#include "metadata/jpeg/JPEGMetaData.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "metadata/iptc/IimRecord.h"
#include "metadata/jpeg/JPEGSegments.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <span>

namespace {

struct TypeSize {
    const char *code;
    int size;
};

constexpr TypeSize kTypeSizes[] = {
    {"0001", 1}, // BYTE
    {"0002", 1}, // ASCII
    {"0003", 2}, // SHORT
    {"0004", 4}, // LONG
    {"0005", 8}, // RATIONAL
    {"0006", 1}, // SBYTE
    {"0007", 1}, // UNDEFINED
    {"0008", 2}, // SSHORT
    {"0009", 4}, // SLONG
    {"000a", 8}, // SRATIONAL
    {"000b", 4}, // FLOAT
    {"000c", 8}, // DOUBLE
};

// An IFD with more entries than this is taken for damage.
constexpr uint32_t kMaxEntries = 1001;

QString hex4(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// The pointers and thumbnail fields a directory may hold.
struct Links {
    uint32_t exifIFD = 0;
    uint32_t interoperabilityIFD = 0;
    uint32_t thumbnailOffset = 0;
    uint32_t thumbnailLength = 0;
    bool hasThumbnailOffset = false;
    bool hasThumbnailLength = false;
};

struct ValueText {
    const char *code;
    const char *text;
};

constexpr ValueText kOrientation[] = {
    {"1", "Normal (0 deg)"}, {"2", "Mirrored"}, {"3", "Upsidedown"}, {"4", "Upsidedown Mirrored"},
    {"5", "90 deg CW Mirrored"}, {"6", "90 deg CCW"}, {"7", "90 deg CCW Mirrored"}, {"8", "90 deg CW"},
};
constexpr ValueText kExposureProgram[] = {
    {"0", "Not defined"},
    {"1", "Manual"},
    {"2", "Normal"},
    {"3", "Aperture priority"},
    {"4", "Shutter priority"},
    {"5", "Creative program (biased toward depth of field)"},
    {"6", "Action program (biased toward fast shutter speed)"},
    {"7", "Portrait mode (for closeup photos with the background out of focus)"},
    {"8", "Landscape mode (for landscape photos with the background in focus)"},
};
constexpr ValueText kMeteringMode[] = {
    {"1", "Average"}, {"2", "Center Weighted Average"}, {"3", "Spot"},
    {"4", "MultiSpot"}, {"5", "Pattern"}, {"6", "Partial"},
};
constexpr ValueText kLightSource[] = {
    {"1", "Daylight"},
    {"2", "Fluorescent"},
    {"3", "Tungsten (incandescent light)"},
    {"4", "Flash"},
    {"9", "Fine weather"},
    {"10", "Cloudy weather"},
    {"11", "Shade"},
    {"12", "Daylight fluorescent (D 5700 - 7100K)"},
    {"13", "Day white fluorescent (N 4600 - 5400K)"},
    {"14", "Cool white fluorescent (W 3900 - 4500K)"},
    {"15", "White fluorescent (WW 3200 - 3700K)"},
    {"17", "Standard light A"},
    {"18", "Standard light B"},
    {"19", "Standard light C"},
    {"20", "D55"},
    {"21", "D65"},
    {"22", "D75"},
    {"23", "D50"},
    {"24", "ISO studio tungsten"},
    {"255", "Other light source"},
};
constexpr ValueText kFlash[] = {
    {"0", "Flash did not fire"},
    {"1", "Fired"},
    {"5", "Strobe return light not detected"},
    {"7", "Strobe return light detected"},
    {"9", "Flash fired, compulsory flash mode"},
    {"13", "Flash fired, compulsory flash mode, return light not detected"},
    {"15", "Flash fired, compulsory flash mode, return light detected"},
    {"16", "Flash did not fire, compulsory flash mode"},
    {"24", "Flash did not fire, auto mode"},
    {"25", "Flash fired, auto mode"},
    {"29", "Flash fired, auto mode, return light not detected"},
    {"31", "Flash fired, auto mode, return light detected"},
    {"32", "No flash function"},
    {"65", "Flash fired, red-eye reduction mode"},
    {"69", "Flash fired, red-eye reduction mode, return light not detected"},
    {"71", "Flash fired, red-eye reduction mode, return light detected"},
    {"73", "Flash fired, compulsory flash mode, red-eye reduction mode"},
    {"77", "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"},
    {"79", "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"},
    {"89", "Flash fired, auto mode, red-eye reduction mode"},
    {"93", "Flash fired, auto mode, return light not detected, red-eye reduction mode"},
    {"95", "Flash fired, auto mode, return light detected, red-eye reduction mode"},
};
constexpr ValueText kSensingMethod[] = {
    {"1", "Not defined"},
    {"2", "One-chip color area sensor"},
    {"3", "Two-chip color area sensor"},
    {"4", "Three-chip color area sensor"},
    {"5", "Color sequential area sensor"},
    {"7", "Trilinear sensor"},
    {"8", "Color sequential linear sensor"},
};
constexpr ValueText kSceneCapture[] = {{"0", "Standard"}, {"1", "Landscape"}, {"2", "Portrait"}, {"3", "Night Scene"}};
constexpr ValueText kGainControl[] = {
    {"0", "None"}, {"1", "Low Gain Up"}, {"2", "High Gain Up"}, {"3", "Low Gain Down"}, {"4", "High Gain Down"},
};
constexpr ValueText kExposureMode[] = {{"0", "Auto"}, {"1", "Manual"}, {"2", "Auto Bracket"}};
constexpr ValueText kContrastSharpness[] = {{"0", "Normal"}, {"1", "Soft"}, {"2", "Hard"}};
constexpr ValueText kSaturation[] = {{"0", "Normal"}, {"1", "Low"}, {"2", "High"}};
constexpr ValueText kDistanceRange[] = {{"0", "Unknown"}, {"1", "Macro"}, {"2", "Close View"}, {"3", "Distant View"}};
constexpr ValueText kCustomRendered[] = {{"0", "Normal"}};
constexpr ValueText kWhiteBalance[] = {{"0", "Auto"}};
constexpr ValueText kColourSpace[] = {{"1", "sRGB"}};

enum class Rule {
    Table,          // the table's text, or `fallback` (the result itself when null)
    Quotient,       // numerator / denominator with `decimals` places, then `suffix`
    Fraction,       // numerator "/" denominator as stored
    Suffix,         // the result, then `suffix`
    SceneType,
    DigitalZoom,
};

struct TagRule {
    const char *tag;
    Rule rule;
    std::span<const ValueText> table = {};
    const char *fallback = nullptr;
    int decimals = 0;
    const char *suffix = "";
};

constexpr TagRule kTagRules[] = {
    {"0112", Rule::Table, kOrientation},
    {"011A", Rule::Quotient, {}, nullptr, 0},
    {"011B", Rule::Quotient, {}, nullptr, 0},
    {"829A", Rule::Fraction},
    {"829D", Rule::Quotient, {}, nullptr, 1},
    {"8822", Rule::Table, kExposureProgram, "Unknown"},
    {"9102", Rule::Quotient, {}, nullptr, 2},
    {"9201", Rule::Quotient, {}, nullptr, 2},
    {"9202", Rule::Quotient, {}, nullptr, 2},
    {"9203", Rule::Quotient, {}, nullptr, 2},
    {"9204", Rule::Quotient, {}, nullptr, 2},
    {"9205", Rule::Quotient, {}, nullptr, 2},
    {"9206", Rule::Quotient, {}, nullptr, 2, " m"},
    {"9207", Rule::Table, kMeteringMode, "Unknown"},
    {"9208", Rule::Table, kLightSource, "Unknown"},
    {"9209", Rule::Table, kFlash, "Unknown"},
    {"920A", Rule::Quotient, {}, nullptr, 0, " mm"},
    {"A001", Rule::Table, kColourSpace, "Uncalibrated"},
    {"A217", Rule::Table, kSensingMethod, "Unknown"},
    {"A301", Rule::SceneType},
    {"A401", Rule::Table, kCustomRendered, "Custom"},
    {"A402", Rule::Table, kExposureMode},
    {"A403", Rule::Table, kWhiteBalance, "Manual"},
    {"A404", Rule::DigitalZoom},
    {"A405", Rule::Suffix, {}, nullptr, 0, " mm"},
    {"A406", Rule::Table, kSceneCapture, "Unknown"},
    {"A407", Rule::Table, kGainControl, "Unknown"},
    {"A408", Rule::Table, kContrastSharpness},
    {"A409", Rule::Table, kSaturation},
    {"A40A", Rule::Table, kContrastSharpness},
    {"A40C", Rule::Table, kDistanceRange},
};

const TagRule *ruleFor(const QString &tag)
{
    for (const TagRule &rule : kTagRules)
        if (tag.compare(QLatin1String(rule.tag), Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

QString numberText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (decimals == 0) {
        const double rounded = std::round(value);
        return locale.toString(rounded == 0 ? 0.0 : rounded, 'f', 0);
    }
    return locale.toString(value, 'f', decimals);
}

bool isHexText(const QByteArray &raw)
{
    return std::all_of(raw.begin(), raw.end(), [](char c) { return std::isxdigit(uchar(c)); });
}

// A signature sniff for the failure message of the thumbnail: what the bytes look like.
QString formatCode(const QByteArray &bytes)
{
    static const struct {
        QByteArray signature;
        const char *code;
    } kSignatures[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), "JPG"}, {QByteArray("\xFF\xD8\xFF\xE1", 4), "JPG"},
        {QByteArray("II*\0", 4), "TIF"},            {QByteArray("MM\0*", 4), "TIF"},
        {QByteArray("\x89PNG", 4), "PNG"},          {QByteArray("GIF8"), "GIF"},
        {QByteArray("BM"), "BMP"},                  {QByteArray("8BPS"), "PSD"},
        {QByteArray("%PDF"), "PDF"},                {QByteArray("<?xml"), "XML"},
    };
    for (const auto &s : kSignatures)
        if (bytes.startsWith(s.signature))
            return QString::fromLatin1(s.code);
    return QStringLiteral("jpg");
}

} // namespace

int JPEGMetaData::TypeAsInteger(const QString &type)
{
    for (const TypeSize &t : kTypeSizes)
        if (type.compare(QLatin1String(t.code), Qt::CaseInsensitive) == 0)
            return t.size;
    return 0;
}

QString JPEGMetaData::hxformat(const QByteArray &text)
{
    const int code = text.isEmpty() ? 0 : uchar(text[0]);
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

bool JPEGMetaData::ReadEXIF(const QString &file)
{
    DebugPoint dp("JPEGMetaData", "ReadEXIF");
    if (!file.isEmpty())
        File = file;
    EXIFData.clear();
    if (File.isEmpty())
        return true;
    AddMessage(QStringLiteral("beginging to process the file ") + QFileInfo(File).absoluteFilePath());
    QByteArray bytes;
    if (!readFileBytes(File, bytes))
        return true;
    const JPEGHeader header = walkJPEGHeader(bytes);
    if (!header.isJPEG)
        return true;

    // The Exif segment is the first APP1 that says so; an XMP APP1 may come first.
    static const QByteArray kExif("Exif\0\0", 6);
    const JPEGSegment *app1 = nullptr;
    for (const JPEGSegment &segment : header.segments) {
        if (segment.marker == 0xE1 && payloadStartsWith(bytes, segment, kExif)) {
            app1 = &segment;
            break;
        }
    }
    if (!app1) {
        AddMessage(QStringLiteral("no data"));
        return false;
    }
    const QByteArray tiffBytes = bytes.mid(app1->payloadOffset() + kExif.size(), app1->payloadSize() - kExif.size());
    ByteReader tiff(tiffBytes);

    // Reads one directory into EXIFData. False only for a directory too large to be
    // real; a directory cut short keeps the entries read before the cut.
    auto readIFD = [&](uint32_t offset, const QString &failure, Links &links, uint32_t *next) -> bool {
        try {
            tiff.seek(offset);
            const uint32_t count = tiff.u16();
            if (count > kMaxEntries) {
                AddMessage(failure);
                return false;
            }
            for (uint32_t i = 0; i < count; ++i) {
                const size_t entry = tiff.pos();
                const uint16_t tag = tiff.u16();
                const uint16_t type = tiff.u16();
                const uint32_t valueCount = tiff.u32();
                const size_t valueField = tiff.pos();
                const uint32_t field = tiff.u32();
                const QString tagKey = hex4(tag), typeKey = hex4(type);
                const uint64_t size = uint64_t(valueCount) * uint64_t(TypeAsInteger(typeKey));
                QByteArray raw;
                if (size > 4) {
                    // Values past the end of the data are cut to what is there.
                    const uint64_t available = tiff.contains(field, 0) ? tiff.size() - field : 0;
                    raw = tiffBytes.mid(qsizetype(field), qsizetype(std::min(size, available)));
                } else if (type == 2) {
                    raw = tiffBytes.mid(qsizetype(valueField), qsizetype(size));
                } else {
                    raw = QStringLiteral("%1").arg(field, 8, 16, QLatin1Char('0')).toUpper().toLatin1();
                }
                const QString text = FormatEXIFData(tagKey, typeKey, raw);
                AddLastTagToString(tagKey, typeKey, text);
                EXIFData.insert(tagKey, text);

                // Pointers are LONG (or SHORT) numbers in the value field.
                const uint32_t number = type == 3 ? tiff.u16At(valueField) : field;
                switch (tag) {
                case 0x8769: links.exifIFD = number; break;
                case 0xA005: links.interoperabilityIFD = number; break;
                case 0x0201: links.thumbnailOffset = number; links.hasThumbnailOffset = true; break;
                case 0x0202: links.thumbnailLength = number; links.hasThumbnailLength = true; break;
                default: break;
                }
                tiff.seek(entry + 12);
            }
            if (next)
                *next = tiff.u32();
        } catch (const ByteReaderError &) {
            if (next)
                *next = 0;
        }
        return true;
    };

    Links ifd0, exif, ifd1, interoperability;
    uint32_t nextIFD = 0;
    try {
        Intel = tiff.u16At(0) == 0x4949;
        tiff.setOrder(Intel ? ByteOrder::Little : ByteOrder::Big);
        const uint32_t first = tiff.u32At(4);
        if (!readIFD(first > 8 ? first : 8, QStringLiteral("error in IFD0"), ifd0, &nextIFD))
            return false;
    } catch (const ByteReaderError &) {
        AddMessage(QStringLiteral("no data"));
        return false;
    }
    AddMessage(QStringLiteral("*******************************End of IFD0*******************************"));
    if (ifd0.exifIFD > 0) {
        if (!readIFD(ifd0.exifIFD, QStringLiteral("error if SubIFD"), exif, nullptr))
            return false;
        AddMessage(QStringLiteral("*******************************End of SubIFD*******************************"));
    }
    if (nextIFD > 0) {
        if (!readIFD(nextIFD, QStringLiteral("error in IFD1"), ifd1, nullptr))
            return false;
        if (ifd1.hasThumbnailOffset && ifd1.hasThumbnailLength && tiff.contains(ifd1.thumbnailOffset, 0)) {
            const uint64_t available = tiff.size() - ifd1.thumbnailOffset;
            ThumbnailData = tiffBytes.mid(qsizetype(ifd1.thumbnailOffset),
                                          qsizetype(std::min<uint64_t>(ifd1.thumbnailLength, available)));
        }
        AddMessage(QStringLiteral("*******************************End of IFD1*******************************"));
    }
    if (exif.interoperabilityIFD > 0) {
        if (!readIFD(exif.interoperabilityIFD, QStringLiteral("error in Interoperability IFD"), interoperability,
                     nullptr))
            return false;
        AddMessage(
            QStringLiteral("*******************************End of interOperabilityIFD*******************************"));
    }
    return true;
}

QString JPEGMetaData::dateText(const QByteArray &text) const
{
    auto number = [&](int from, int length) { return text.mid(from, length).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    const QLocale locale;

    // Mac-style long time: with seconds, without the time zone.
    static const QRegularExpression zone(QStringLiteral("\\s*(?<![A-Za-z'])t+(?![A-Za-z'])"));
    const QString timeText = locale.toString(time, locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed());
    QString dateFormat;
    switch (DateFormat) {
    case 0: {
        // Abbreviated: the long form without the weekday and with the month's short name.
        static const QRegularExpression weekday(QStringLiteral("[,.\\s]*dddd[,.\\s]*"));
        dateFormat = locale.dateFormat(QLocale::LongFormat);
        dateFormat.replace(weekday, QStringLiteral(" ")).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
        dateFormat = dateFormat.trimmed();
        break;
    }
    case 1: dateFormat = locale.dateFormat(QLocale::ShortFormat); break;
    case 2: dateFormat = locale.dateFormat(QLocale::LongFormat); break;
    default: return QString();
    }
    return locale.toString(date, dateFormat) + QLatin1Char(' ') + timeText;
}

QString JPEGMetaData::FormatEXIFData(const QString &tag, const QString &type, const QByteArray &raw) const
{
    // `raw` is the value field as eight hex digits, or the value bytes.
    const bool valueField = raw.size() == 8 && isHexText(raw);
    const ByteOrder order = Intel ? ByteOrder::Little : ByteOrder::Big;
    auto fileBytes = [&]() {
        if (!valueField)
            return raw;
        QByteArray bytes = QByteArray::fromHex(raw);
        if (Intel)
            std::reverse(bytes.begin(), bytes.end());
        return bytes;
    };

    QString result;
    double numerator = 0, denominator = 0;
    const int typeCode = type.toInt(nullptr, 16);
    try {
        switch (typeCode) {
        case 2: { // ASCII
            QByteArray text = raw;
            text.replace('\0', QByteArray());
            const bool date = text.size() >= 17 && text[4] == ':' && text[7] == ':' && text[10] == ' '
                           && text[13] == ':' && text[16] == ':';
            result = date ? dateText(text) : Iim::decodeText(text, false);
            break;
        }
        case 3: // SHORT: the first value
            if (valueField)
                result = numberText(raw.mid(Intel ? 4 : 0, 4).toUInt(nullptr, 16), 0);
            else
                result = numberText(ByteReader(raw, order).u16(), 0);
            break;
        case 4: // LONG: the first value
            result = numberText(valueField ? raw.toUInt(nullptr, 16) : ByteReader(raw, order).u32(), 0);
            break;
        case 5:
        case 10: { // RATIONAL, SRATIONAL: the first value
            ByteReader in(raw, order);
            const uint32_t n = in.u32();
            numerator = typeCode == 10 ? double(int32_t(n)) : double(n);
            denominator = in.u32();
            result = numberText(numerator, 0) + QLatin1Char('/') + numberText(denominator, 0);
            break;
        }
        case 7: // UNDEFINED: as it stands
            result = QString::fromLatin1(raw);
            break;
        // The first value of the remaining numeric types.
        case 1: result = numberText(ByteReader(fileBytes(), order).u8(), 0); break;
        case 6: result = numberText(ByteReader(fileBytes(), order).i8(), 0); break;
        case 8: result = numberText(ByteReader(fileBytes(), order).i16(), 0); break;
        case 9: result = numberText(ByteReader(fileBytes(), order).i32(), 0); break;
        case 11: result = QString::number(ByteReader(fileBytes(), order).f32()); break;
        case 12: result = QString::number(ByteReader(fileBytes(), order).f64()); break;
        default: result = QString::fromLatin1(raw); break;
        }
    } catch (const ByteReaderError &) {
        // Too few bytes for the type: what was read stands.
    }

    const TagRule *rule = ruleFor(tag);
    if (!rule)
        return result;
    const double quotient = numerator / denominator;
    switch (rule->rule) {
    case Rule::Table: {
        // Orientation is read as a number; the other tables compare texts.
        const QString code = rule->table.data() == kOrientation ? QString::number(result.toInt()) : result;
        for (const ValueText &v : rule->table)
            if (code == QLatin1String(v.code))
                return QString::fromLatin1(v.text);
        return rule->fallback ? QString::fromLatin1(rule->fallback) : result;
    }
    case Rule::Quotient:
        return numberText(quotient, rule->decimals) + QLatin1String(rule->suffix);
    case Rule::Fraction:
        return numberText(numerator, 0) + QLatin1Char('/') + numberText(denominator, 0);
    case Rule::Suffix:
        return result + QLatin1String(rule->suffix);
    case Rule::SceneType:
        return result.mid(Intel ? result.size() - 2 : 0, 2).toUInt(nullptr, 16) == 1
                   ? QStringLiteral("Directly photographed image")
                   : QStringLiteral("Unknown");
    case Rule::DigitalZoom:
        return numerator == 0 || numerator == 100 ? QStringLiteral("Not Used") : numberText(quotient, 2);
    }
    return result;
}

Picture JPEGMetaData::EXIFThumbnail()
{
    if (ThumbnailCache)
        return *ThumbnailCache;
    if (ThumbnailData.isEmpty()) {
        AddMessage(QStringLiteral("No Thumbnail Data"));
        return {};
    }
    const QImage image = QImage::fromData(ThumbnailData);
    if (image.isNull()) {
        AddMessage(QStringLiteral("Unable to open the thumbnail, I think it is a ") + formatCode(ThumbnailData));
        return {};
    }
    ThumbnailCache = Picture(image);
    return *ThumbnailCache;
}
