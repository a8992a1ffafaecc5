#include "metadata/jpeg/IIMRecord.h"

#include "core/ByteReader.h"
#include "core/Localized.h"

#include <QStringDecoder>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// Record 2 of the IIM standard 4.2: largest size in octets and repeatability.
constexpr IIMDatasetInfo kRecord2[] = {
    {0, 2, false},      // record version
    {3, 67, false},     // object type reference
    {4, 68, true},      // object attribute reference
    {5, 64, false},     // object name
    {7, 64, false},     // edit status
    {8, 2, false},      // editorial update
    {10, 1, false},     // urgency
    {12, 236, true},    // subject reference
    {15, 3, false},     // category
    {20, 32, true},     // supplemental category
    {22, 32, false},    // fixture identifier
    {25, 64, true},     // keywords
    {26, 3, true},      // content location code
    {27, 64, true},     // content location name
    {30, 8, false},     // release date
    {35, 11, false},    // release time
    {37, 8, false},     // expiration date
    {38, 11, false},    // expiration time
    {40, 256, false},   // special instructions
    {42, 2, false},     // action advised
    {45, 10, true},     // reference service
    {47, 8, true},      // reference date
    {50, 8, true},      // reference number
    {55, 8, false},     // date created
    {60, 11, false},    // time created
    {62, 8, false},     // digital creation date
    {63, 11, false},    // digital creation time
    {65, 32, false},    // originating program
    {70, 10, false},    // program version
    {75, 1, false},     // object cycle
    {80, 32, true},     // by-line
    {85, 32, true},     // by-line title
    {90, 32, false},    // city
    {92, 32, false},    // sub-location
    {95, 32, false},    // province/state
    {100, 3, false},    // country code
    {101, 64, false},   // country name
    {103, 32, false},   // original transmission reference
    {105, 256, false},  // headline
    {110, 32, false},   // credit
    {115, 32, false},   // source
    {116, 128, false},  // copyright notice
    {118, 128, true},   // contact
    {120, 2000, false}, // caption/abstract
    {122, 32, true},    // writer/editor
    {125, 7360, false}, // rasterized caption
    {130, 2, false},    // image type
    {131, 1, false},    // image orientation
    {135, 3, false},    // language identifier
    {150, 2, false},    // audio type
    {151, 6, false},    // audio sampling rate
    {152, 2, false},    // audio sampling resolution
    {153, 6, false},    // audio duration
    {154, 64, false},   // audio outcue
    {200, 2, false},    // preview file format
    {201, 2, false},    // preview file format version
};

constexpr uint8_t kTagMarker = 0x1C;
// A standard dataset length has its top bit clear; longer data needs the extended form.
constexpr qsizetype kLargestPlainLength = 0x7FFF;
const QByteArray kUTF8Escape("\x1B%G", 3);

void appendDataset(ByteWriter &out, uint8_t record, uint8_t number, const QByteArray &data)
{
    out.u8(kTagMarker);
    out.u8(record);
    out.u8(number);
    out.u16(uint16_t(data.size()));
    out.append(data);
}

// The UTF-8 bytes of `text`, at most `maxBytes` of them, never cutting a character.
QByteArray utf8Within(const QString &text, qsizetype maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype cut = maxBytes;
    while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

} // namespace

const IIMDatasetInfo *iimDatasetInfo(int number)
{
    for (const IIMDatasetInfo &info : kRecord2)
        if (info.number == number)
            return &info;
    return nullptr;
}

int iimDatasetNumber(const QString &key)
{
    if (key.isEmpty() || key.size() > 8)
        return -1;
    int number = 0;
    for (QChar c : key) {
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number <= 255 ? number : -1;
}

bool buildIIMRecord(const IPTCDictionary &values, QByteArray &record, QString &error)
{
    struct Field {
        int number;
        QString text;
    };
    std::vector<Field> fields;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int number = iimDatasetNumber(it.key().trimmed());
        if (number < 0) {
            error = Localized("JPEGMetaData.kBadIPTCKey", QStringLiteral("\"<key>\" is not an IPTC dataset number."))
                        .replace(QStringLiteral("<key>"), it.key());
            return false;
        }
        if (number == 0)
            continue; // the record version is always written by us
        fields.push_back({number, it.value()});
    }
    // Ascending dataset order, as the standard recommends; equal numbers (keys "25"
    // and "025") keep the dictionary's order.
    std::stable_sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) { return a.number < b.number; });

    ByteWriter out;
    appendDataset(out, 1, 0, QByteArray("\x00\x04", 2));   // envelope record version 4
    appendDataset(out, 1, 90, kUTF8Escape);               // coded character set: UTF-8
    appendDataset(out, 2, 0, QByteArray("\x00\x02", 2));   // application record version 2
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const Field &field : fields) {
        const IIMDatasetInfo *info = iimDatasetInfo(field.number);
        const QStringList parts = info && info->repeatable ? field.text.split(lineBreak, Qt::SkipEmptyParts)
                                                           : QStringList{field.text};
        for (const QString &part : parts) {
            if (part.isEmpty())
                continue;
            const QByteArray data = utf8Within(part, info ? info->maxBytes : kLargestPlainLength + 1);
            if (data.size() > kLargestPlainLength) {
                error = Localized("JPEGMetaData.kIPTCValueTooLong",
                                  QStringLiteral("The IPTC value of dataset <number> is too long."))
                            .replace(QStringLiteral("<number>"), QString::number(field.number));
                return false;
            }
            appendDataset(out, 2, uint8_t(field.number), data);
        }
    }
    record = out.bytes();
    return true;
}

IPTCDictionary parseIIMRecord(const QByteArray &record)
{
    QMap<int, QList<QByteArray>> datasets;
    bool utf8 = false;
    ByteReader in(record);
    try {
        while (in.remaining() >= 5 && in.u8At(in.pos()) == kTagMarker) {
            in.skip(1);
            const uint8_t recordNumber = in.u8();
            const uint8_t number = in.u8();
            uint64_t length = in.u16();
            if (length & 0x8000) {
                // Extended dataset: the low bits give how many bytes hold the length.
                const size_t lengthBytes = length & 0x7FFF;
                if (lengthBytes > 8)
                    break;
                length = 0;
                for (size_t i = 0; i < lengthBytes; ++i)
                    length = (length << 8) | in.u8();
            }
            if (!in.has(length))
                break;
            const QByteArray data = in.bytes(size_t(length));
            if (recordNumber == 1 && number == 90)
                utf8 = data == kUTF8Escape;
            else if (recordNumber == 2)
                datasets[number].append(data);
        }
    } catch (const ByteReaderError &) {
        // A cut dataset ends the record; what came before it stands.
    }
    IPTCDictionary values;
    for (auto it = datasets.constBegin(); it != datasets.constEnd(); ++it) {
        QStringList texts;
        for (const QByteArray &data : it.value())
            texts.append(it.key() == 0 ? QString::fromLatin1(data) : textFromBytes(data, utf8));
        values.insert(QString::number(it.key()), texts.join(QLatin1Char('\r')));
    }
    return values;
}

QString textFromBytes(const QByteArray &bytes, bool declaredUTF8)
{
    if (declaredUTF8)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}
