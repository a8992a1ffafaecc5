#include "metadata/iptc/PhotoshopDataObject.h"

#include "core/ByteReader.h"

#include <iterator>

namespace {

struct ResourceName {
    uint16_t id;
    const char *name;
};

constexpr ResourceName kResourceNames[] = {
    {0x03E8, "Picture Information"},
    {0x03E9, "Macintosh print manager"},
    {0x03EA, "Page format print ticket"},
    {0x03EB, "Indexed color table"},
    {0x03ED, "Resolution Info"},
    {0x03EE, "Alpha Channel Names"},
    {0x03EF, "Display Info"},
    {0x03F0, "Caption"},
    {0x03F1, "Border information"},
    {0x03F2, "Background Color"},
    {0x03F3, "Print Flags"},
    {0x03F4, "Grayscale and multichannel halftoning information"},
    {0x03F5, "Color halftoning information"},
    {0x03F6, "Duotone halftoning information"},
    {0x03F7, "Grayscale and multichannel transfer function"},
    {0x03F8, "Color transfer functions"},
    {0x03F9, "Duotone transfer functions"},
    {0x03FA, "Duotone image information"},
    {0x03FB, "Black and white values"},
    {0x03FC, "Obsolete"},
    {0x03FD, "EPS options"},
    {0x03FE, "Quick Mask"},
    {0x03FF, "Obsolete"},
    {0x0400, "Layer state information"},
    {0x0401, "Working path"},
    {0x0402, "Layers group information"},
    {0x0403, "Obsolete"},
    {0x0404, "IPTC-NAA"},
    {0x0405, "Image mode for raw format files"},
    {0x0406, "JPEG quality"},
    {0x0408, "Grid and guides information"},
    {0x0409, "Thumbnail resource"},
    {0x040A, "Copyright"},
    {0x040B, "URL"},
    {0x040C, "Thumbnail resource"},
    {0x040D, "Global Angle"},
    {0x040E, "Color samplers resource"},
    {0x040F, "ICC Profile"},
    {0x0410, "Watermark"},
    {0x0411, "ICC Untagged"},
    {0x0412, "Effects visible"},
    {0x0413, "Spot Halftone"},
    {0x0414, "Document specific IDs, layer IDs"},
    {0x0415, "Unicode Alpha Names"},
    {0x0416, "Indexed Color Table Count"},
    {0x0417, "Tansparent Index"},
    {0x0419, "Global Altitude"},
    {0x041A, "Slices"},
    {0x041B, "Workflow URL"},
    {0x041C, "Jump To XPEP"},
    {0x041D, "Alpha Identifiers"},
    {0x041E, "URL List"},
    {0x0421, "Version Info"},
    {0x0BB7, "Name of clipping path"},
    {0x2710, "Print flags information"},
};
static_assert(std::size(kResourceNames) == 55);

// Quality codes in the order of the qualities 1..12.
constexpr const char *kQualityCodes[] = {"FFFD", "FFFE", "FFFF", "0000", "0001", "0002",
                                         "0003", "0004", "0005", "0006", "0007", "0008"};

QString hexKey(uint16_t id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

void PhotoshopDataObject::Event_CreateTagNameCache()
{
    TagNameCache.emplace();
    for (const ResourceName &row : kResourceNames)
        TagNameCache->insert(hexKey(row.id), QString::fromLatin1(row.name));
}

int PhotoshopDataObject::convertQualityToInteger(const QByteArray &data)
{
    const QString code = AsHex(data.left(2));
    for (int i = 0; i < int(std::size(kQualityCodes)); ++i)
        if (code == QLatin1String(kQualityCodes[i]))
            return i + 1;
    return 0;
}

int PhotoshopDataObject::JPEGQuality() const
{
    return hasKey(QStringLiteral("0406")) ? convertQualityToInteger(Value(QStringLiteral("0406"), 1).toBytes()) : 0;
}

void PhotoshopDataObject::setJPEGQuality(int quality)
{
    // Outside 1..12 there is no code; the resource is left as it is.
    if (quality < 1 || quality > 12)
        return;
    const QString key = QStringLiteral("0406");
    QByteArray value = QByteArray::fromHex(kQualityCodes[quality - 1]);
    const QByteArray current = hasKey(key) ? Value(key, 1).toBytes() : QByteArray("\x00\x00\x01", 3);
    value += current.size() < 3 ? current : current.right(3);
    setValue(key, 1, TagValue(value));
}

bool PhotoshopDataObject::flag(const QString &key) const
{
    if (!hasKey(key))
        return false;
    const QByteArray data = Value(key, 1).toBytes();
    return !data.isEmpty() && data.at(0) != 0;
}

void PhotoshopDataObject::setFlag(const QString &key, bool on)
{
    setValue(key, 1, TagValue(QByteArray(1, on ? '\x01' : '\x00')));
}

QString PhotoshopDataObject::Event_handleStringValue(const QString &key, const TagValue &value)
{
    const QString k = key.toUpper();
    const QByteArray data = value.toBytes();
    if (k == QLatin1String("040A") || k == QLatin1String("0410") || k == QLatin1String("0411"))
        return data == QByteArray(1, '\0') ? QStringLiteral("False") : QStringLiteral("True");
    if (k == QLatin1String("040B"))
        return value.toText();
    if (k == QLatin1String("0406")) {
        const int q = convertQualityToInteger(data);
        QString text = QString::number(q);
        if (q > 9)
            text += QStringLiteral(" (Maximum)");
        else if (q > 7)
            text += QStringLiteral(" (High)");
        else if (q > 4)
            text += QStringLiteral(" (Medium)");
        else if (q > 0)
            text += QStringLiteral(" (Low)");
        return text;
    }
    if (k == QLatin1String("03EA"))
        return QStringLiteral("plist data");
    return AsHex(data.left(30));
}

QByteArray PhotoshopDataObject::Event_GetDataAsRawData()
{
    // A key left without values serialises as an empty resource.
    auto firstValue = [this](const QString &key) {
        return ValueCount(key) > 0 ? Value(key, 1).toBytes() : QByteArray();
    };
    qsizetype total = 0;
    for (int i = 0; i < Count(); ++i) {
        const qsizetype n = firstValue(Key(i)).size();
        total += 12 + n + (n % 2);
    }
    QByteArray out(total, '\0');
    qsizetype at = 0;
    for (int i = 0; i < Count(); ++i) {
        const QString key = Key(i);
        const QByteArray data = firstValue(key);
        const qsizetype n = data.size();
        ByteWriter head(ByteOrder::Big);
        head.append("8BIM", 4);
        head.u8(uint8_t(key.left(2).toUInt(nullptr, 16)));
        head.u8(uint8_t(key.right(2).toUInt(nullptr, 16)));
        head.u16(0);
        head.u32(uint32_t(n));
        std::copy(head.bytes().cbegin(), head.bytes().cend(), out.begin() + at);
        std::copy(data.cbegin(), data.cend(), out.begin() + at + 12);
        at += 12 + n + (n % 2);
    }
    return out;
}
