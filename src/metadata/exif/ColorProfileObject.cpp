#include "metadata/exif/ColorProfileObject.h"

#include "core/ByteReader.h"
#include "core/ErrorReporter.h"
#include "metadata/exif/ExifTexts.h"
#include "metadata/tags/NumberFormat.h"
#include "metadata/tags/TagTable.h"

namespace {

struct SignatureText {
    const char *signature;
    const char *text;
};

constexpr TagRow kIccTagNames[] = {
    {"A2B0", "AToB0", 0},
    {"A2B1", "AToB1", 0},
    {"A2B2", "AToB2", 0},
    {"bXYZ", "blueMatrixColumn", 0},
    {"bTRC", "blueTRC", 0},
    {"B2A0", "BToA0", 0},
    {"B2A1", "BToA1", 0},
    {"B2A2", "BToA2", 0},
    {"calt", "calibrationDateTime", 0},
    {"targ", "charTarget", 0},
    {"chad", "chromaticAdaptation", 0},
    {"chrm", "chromaticity", 0},
    {"clro", "colorantOrderTag", 0},
    {"clrt", "colorantTable", 0},
    {"clot", "colorantTableOut", 0},
    {"cprt", "copyright", 0},
    {"dmnd", "deviceMfgDesc", 0},
    {"dmdd", "deviceModelDesc", 0},
    {"gamt", "gamut", 0},
    {"gXYZ", "greenMatrixColumn", 0},
    {"gTRC", "greenTRC", 0},
    {"lumi", "luminance", 0},
    {"meas", "measurement", 0},
    {"bkpt", "mediaBlackPoint", 0},
    {"wtpt", "mediaWhitePoint", 0},
    {"ncl2", "namedColor2", 0},
    {"resp", "outputResponse", 0},
    {"pre0", "preview0", 0},
    {"pre1", "preview1", 0},
    {"pre2", "preview2", 0},
    {"desc", "profileDescription", 0},
    {"pseq", "profileSequenceDesc", 0},
    {"rXYZ", "redmatrixColumn", 0},
    {"rTRC", "redTRC", 0},
    {"tech", "technology", 0},
    {"vued", "viewingCondDesc", 0},
    {"view", "ViewingConditions", 0},
    {"kTRC", "grayTRC", 0},
};

constexpr SignatureText kTechnologies[] = {
    {"fscn", "Film Scanner"},
    {"dcam", "Digital Camera"},
    {"rscn", "Reflective Scanner"},
    {"ijet", "Ink Jet Printer"},
    {"twax", "Thermal Wax Printer"},
    {"epho", "Electrophotographic Printer"},
    {"esta", "Electrostatic Printer"},
    {"dsub", "Dye Sublimation Printer"},
    {"rpho", "Photographic Paper Printer"},
    {"fprn", "Film Writer"},
    {"vidm", "Video Monitor"},
    {"vidc", "Video Camera"},
    {"pjtv", "Projection Television"},
    {"CRT ", "Cathode Ray Tube Television"},
    {"PMD ", "Passive Matrix Display"},
    {"AMD ", "Active Matrix Display"},
    {"KPCD", "Photo CD"},
    {"imgs", "Phot Image Setter"},
    {"grav", "Gravure"},
    {"offs", "Offset Lithography"},
    {"silk", "Silkscreen"},
    {"flex", "Flexography"},
};

constexpr SignatureText kDeviceClasses[] = {
    {"scnr", "Input Device profile"},
    {"mntr", "Display Device profile"},
    {"prtr", "Output Device profile"},
    {"link", "DeviceLink profile"},
    {"spac", "ColorSpace Conversion profile"},
    {"abst", "Abstract profile"},
    {"nmci", "Named color profile"},
};

constexpr SignatureText kPlatforms[] = {
    {"APPL", "Apple Computer, Inc."},
    {"MSFT", "Microsoft Corporation"},
    {"SGI ", "Silicon Graphics, Inc."},
    {"SUNW", "Sun Microsystems, Inc."},
};

// Signatures compare without regard to letter case.
const char *lookUp(std::span<const SignatureText> rows, const QByteArray &signature)
{
    for (const SignatureText &row : rows)
        if (signature.compare(row.signature, Qt::CaseInsensitive) == 0)
            return row.text;
    return nullptr;
}

// The text of an ICC value by its type signature: "text", "desc" and the first
// record of "mluc". Every count and offset is checked against the value (plus
// the one zero byte the reads may end on); a reach past it gives the empty text.
QString typedValueText(const QByteArray &value)
{
    const QByteArray type = value.left(4);
    if (type.compare("text", Qt::CaseInsensitive) == 0)
        return value.size() > 9 ? QString::fromLatin1(value.mid(8, value.size() - 9)) : QString();

    const QByteArray padded = value + QByteArray(1, '\0');
    ByteReader reader(padded, ByteOrder::Big);
    try {
        if (type.compare("desc", Qt::CaseInsensitive) == 0) {
            const int64_t count = int32_t(reader.u32At(8));
            if (count <= 1 || !reader.contains(12, uint64_t(count - 1)))
                return QString();
            return QString::fromLatin1(padded.mid(12, qsizetype(count - 1)));
        }
        if (type.compare("mluc", Qt::CaseInsensitive) == 0) {
            const int64_t length = int32_t(reader.u32At(20));
            const int64_t offset = int32_t(reader.u32At(24));
            if (length <= 0 || offset < 0 || !reader.contains(uint64_t(offset), uint64_t(length)))
                return QString();
            // Kept as stored (UTF-16 big-endian), one character per byte.
            return QString::fromLatin1(padded.mid(qsizetype(offset), qsizetype(length)));
        }
    } catch (const ByteReaderError &) {
        return QString();
    }
    return QString::fromLatin1(value.left(30));
}

} // namespace

ColorProfileObject::ColorProfileObject()
{
    TagType(QString());
}

void ColorProfileObject::Event_CreateTagNameCache()
{
    fillTagNameCache(kIccTagNames);
}

QString ColorProfileObject::Event_handleStringValue(const QString &key, const TagValue &value)
{
    const QByteArray bytes = value.toBytes();
    if (key.compare(QLatin1String("0000"), Qt::CaseInsensitive) == 0) {
        return dottedBytes(bytes);
    }
    if (key.compare(QLatin1String("tech"), Qt::CaseInsensitive) == 0) {
        const char *text = bytes.size() >= 12 ? lookUp(kTechnologies, bytes.mid(8, 4)) : nullptr;
        return text ? QString::fromLatin1(text) : QString();
    }
    if (TagType(key) == 7)
        return AsHex(bytes);
    if (value.isRational())
        return value.rational()->StringValue();
    return typedValueText(bytes);
}

QStringList ColorProfileObject::headerLines() const
{
    const QString created = CreatedDate.isValid() ? CreatedDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                  : QString();
    return {
        QStringLiteral("ICC Color Profile"),
        QStringLiteral("    Color Space: ") + QString::fromLatin1(ColorSpace),
        QStringLiteral("    Created Date: ") + created,
        QStringLiteral("    Max Parts: ") + QString::number(MaxParts),
        QStringLiteral("    Part Count: ") + QString::number(PartCount),
        QStringLiteral("    PCS: ") + QString::fromLatin1(PCS),
        QStringLiteral("    Preferred CMM Type: ") + QString::fromLatin1(PreferredCMMType),
        QStringLiteral("    Primary Platform: ") + PrimaryPlatform,
        QStringLiteral("    Profile Device: ") + ProfileDevice,
        QStringLiteral("    Profile Version: ") + formatNumber(ProfileVersion, QStringLiteral("0.0")),
    };
}

void ColorProfileObject::ProcessColorProfile()
{
    if (RawData.size() <= 128)
        return;
    DebugPoint dp("ColorProfileObject", "ProcessColorProfile");
    // The profile and one zero byte: a tag may end on that byte, never past it.
    const QByteArray work = RawData + QByteArray(1, '\0');
    const ByteReader header(work, ByteOrder::Big);
    auto bytesAt = [&](size_t offset) { return work.mid(qsizetype(offset), 4); };

    PreferredCMMType = bytesAt(4);
    ProfileVersion = header.u8At(8) + (header.u8At(9) >> 4) / 10.0;
    if (const char *device = lookUp(kDeviceClasses, bytesAt(12)))
        ProfileDevice = QString::fromLatin1(device);
    ColorSpace = bytesAt(16);
    PCS = bytesAt(20);
    // Taken as stored, no time zone; parts out of range roll over like a calendar date.
    const int year = int16_t(header.u16At(24)), month = int16_t(header.u16At(26)), day = int16_t(header.u16At(28));
    const int hours = int16_t(header.u16At(30)), minutes = int16_t(header.u16At(32)),
              seconds = int16_t(header.u16At(34));
    CreatedDate = QDateTime(QDate(qMax(year, 1), 1, 1).addMonths(month - 1).addDays(day - 1), QTime(0, 0))
                      .addSecs(qint64(hours) * 3600 + qint64(minutes) * 60 + seconds);
    AddData(QStringLiteral("dmnd"), 2, bytesAt(48));
    AddData(QStringLiteral("dmdd"), 2, bytesAt(52));
    if (const char *platform = lookUp(kPlatforms, bytesAt(40)))
        PrimaryPlatform = QString::fromLatin1(platform);

    if (parent)
        for (const QString &line : headerLines())
            parent->AppendToStringResult(line);

    // A profile of 129 to 131 bytes has no whole tag count: no tags.
    if (!header.contains(128, 4))
        return;
    const int32_t count = int32_t(header.u32At(128));
    const uint64_t length = uint64_t(work.size());
    uint64_t p = 132;
    for (int32_t i = 0; i < count; ++i) {
        if (p + 12 > length)
            break;
        const QByteArray signature = work.mid(qsizetype(p), 4);
        const uint64_t offset = header.u32At(size_t(p + 4));
        const uint64_t size = header.u32At(size_t(p + 8));
        if (!header.contains(offset, size))
            break;
        const QByteArray data = work.mid(qsizetype(offset), qsizetype(size));
        const QString key = QString::fromLatin1(signature);
        if (parent)
            parent->AppendToStringResult(QStringLiteral("    ") + TagName(key) + QStringLiteral(" = ")
                                         + Event_handleStringValue(key, TagValue(data)));
        AddData(key, 2, data);
        p += 12;
    }
}
