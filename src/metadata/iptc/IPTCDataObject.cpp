#include "metadata/iptc/IPTCDataObject.h"

#include "core/ByteReader.h"
#include "metadata/iptc/IimRecord.h"

#include <iterator>

namespace {

struct DataSetName {
    int number;
    const char *name;
};

// Record-2 dataset names, in dataset order.
constexpr DataSetName kDataSetNames[] = {
    {0, "Record Version"},
    {3, "Object TypeReference"},
    {4, "Object Attribute Reference"},
    {5, "Object Name"},
    {7, "Edit Status"},
    {8, "Editorial Update"},
    {10, "Priority"},
    {12, "Subject Reference"},
    {15, "Category"},
    {20, "Supplemental Category"},
    {22, "Fixture Identifier"},
    {25, "Keywords"},
    {26, "Content Location Code"},
    {27, "Content Location Name"},
    {30, "Release Date"},
    {35, "Release Time"},
    {37, "Expiration Date"},
    {38, "Expiration Time"},
    {40, "Special Instructions"},
    {42, "Action Advised"},
    {45, "Reference Service"},
    {47, "Reference Date"},
    {50, "Reference Number"},
    {55, "Created Date"},
    {60, "Created Time"},
    {62, "Digital Creation Date"},
    {63, "Digital Creation Time"},
    {65, "Originating Program"},
    {70, "Program Version"},
    {75, "Object Cycle"},
    {80, "Byline"},
    {85, "Byline Title"},
    {90, "City"},
    {92, "Sub Location"},
    {95, "Province/State"},
    {100, "Country Code"},
    {101, "Country Name"},
    {103, "Original Transmission reference"},
    {105, "Headline"},
    {110, "Credit"},
    {115, "Source"},
    {116, "Copyright String"},
    {118, "Contact"},
    {120, "Caption"},
    {121, "Local Caption"},
    {122, "Caption Writer"},
    {125, "Rasterized Caption"},
    {130, "Image Type"},
    {131, "Image Orientation"},
    {135, "Language Identifier"},
    {150, "Content Preview"},
    {151, "Audio Sampling Rate"},
    {152, "Audio Sampling Resolution"},
    {153, "Audio Duration"},
    {154, "Audio Outcue"},
    {184, "Job ID"},
    {185, "Master Document ID"},
    {186, "Short Document ID"},
    {187, "Unique Document ID"},
    {188, "Owner ID"},
    {200, "Obj Data Preview File Format"},
    {201, "Obj Data Preview File Format Ver"},
    {202, "Obj Data Preview Data"},
    {225, "Classify State"},
    {228, "Similarity Index"},
    {230, "Document Notes"},
    {231, "Document History"},
    {232, "EXIF Camera Info"},
};
static_assert(std::size(kDataSetNames) == 68);

constexpr uint8_t kApplicationRecord = 2;

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

} // namespace

QString IPTCDataObject::dataSetName(int number)
{
    for (const DataSetName &row : kDataSetNames)
        if (row.number == number)
            return QString::fromLatin1(row.name);
    return QString();
}

void IPTCDataObject::Event_CreateTagNameCache()
{
    TagNameCache.emplace();
    for (const DataSetName &row : kDataSetNames)
        TagNameCache->insert(QString::number(row.number), QString::fromLatin1(row.name));
}

QString IPTCDataObject::Event_handleStringValue(const QString &key, const TagValue &value)
{
    return value.toText();
}

void IPTCDataObject::UpdateValue(const QString &dataset, const QString &value, int maxLength)
{
    Q_UNUSED(maxLength);
    if (value.isEmpty() && hasKey(dataset)) {
        Remove(dataset, 1);
        return;
    }
    if (!hasKey(dataset) || ValueCount(dataset) == 1) {
        setValue(dataset, 1, value);
        return;
    }
    const int type = TagType(dataset);
    Remove(dataset, 1);
    AddData(dataset, type, TagValue(value));
}

std::optional<QStringList> IPTCDataObject::listOf(const QString &key) const
{
    if (!hasKey(key))
        return std::nullopt;
    QStringList out;
    for (const TagValue &v : valuesOf(key))
        out.append(v.toText());
    return out;
}

void IPTCDataObject::setList(const QString &key, const QStringList &values)
{
    const int type = hasKey(key) ? TagType(key) : 0;
    while (ValueCount(key) > 0)
        Remove(key, 1);
    TagValueList list;
    for (const QString &v : values)
        list.append(TagValue(v));
    AddData(key, type, list);
}

void IPTCDataObject::Event_ProcessRawData(const QByteArray &data)
{
    TiffDataCoreClass *owner = dynamic_cast<TiffDataCoreClass *>(parent);
    auto log = [&](const QString &line) {
        if (parent)
            parent->AppendToStringResult(line);
    };
    log(QStringLiteral("    IPTC Data"));
    try {
        const QList<Iim::DataSet> dataSets = Iim::parse(data);
        const bool utf8 = Iim::declaresUtf8(dataSets);
        for (const Iim::DataSet &ds : dataSets) {
            const QString key = QString::number(ds.number);
            const QString text = Iim::decodeText(ds.data, utf8);
            if (ds.isRecord(kApplicationRecord)) {
                if (owner)
                    owner->AddData(key, 2, TagValue(text));
                QString shown = text;
                if (ds.number == 0)
                    shown = text.isEmpty() ? QStringLiteral("0") : QString::number(text.back().unicode());
                else
                    AddData(key, 2, TagValue(text));
                log(QStringLiteral("        ") + TagName(key) + QStringLiteral(": ") + shown);
            } else {
                log(QStringLiteral("        !Unknown TagType:") + QString::number(ds.marker) + QStringLiteral(", ID:")
                    + key + QStringLiteral(", Len:") + QString::number(ds.length) + QStringLiteral(", Value:")
                    + text.left(30));
            }
        }
    } catch (const std::exception &) {
        log(QStringLiteral("Torvel encountered an OutOfBoundsException while processing RAWData"));
    }
}

QByteArray IPTCDataObject::Event_GetDataAsRawData()
{
    QByteArray body;
    bool wroteUtf8 = false;
    for (int i = 0; i < Count(); ++i) {
        const QString key = Key(i);
        bool ok = false;
        const int number = key.toInt(&ok);
        // The version is always written first; a key that is no dataset number
        // cannot be written at all.
        if (!ok || number <= 0 || number > 255 || key != QString::number(number))
            continue;
        for (const TagValue &value : valuesOf(key)) {
            QByteArray bytes;
            if (useEncoding != 0 && useEncoding != 1 && value.isBytes()) {
                bytes = value.toBytes();
            } else {
                const QString text = value.toText();
                if (isAscii(text)) {
                    bytes = text.toLatin1();
                } else {
                    bytes = text.toUtf8();
                    wroteUtf8 = true;
                }
            }
            body += Iim::dataSet(kApplicationRecord, uint8_t(number), bytes);
        }
    }
    QByteArray record;
    if (wroteUtf8)
        record += Iim::dataSet(Iim::kEnvelopeRecord, Iim::kCodedCharacterSet, Iim::kUtf8Designation);
    record += QByteArray("\x1C\x02\x00\x00\x02\x00\x02", 7);
    record += body;
    return record;
}
