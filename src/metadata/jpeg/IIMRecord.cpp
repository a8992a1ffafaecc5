#include "metadata/jpeg/IIMRecord.h"

#include "metadata/iptc/IimRecord.h"
#include "core/Localized.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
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

// A standard dataset length has its top bit clear; longer data would need the
// extended form, which few readers take.
constexpr qsizetype kLargestPlainLength = 0x7FFF;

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

namespace {

// The user's values as the datasets they become, in ascending dataset order.
struct UserDataset {
    int number;
    QList<QString> lines;
};

bool userDatasets(const IPTCDictionary &values, std::vector<UserDataset> &out, QString &error)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int number = iimDatasetNumber(it.key().trimmed());
        if (number < 0) {
            error = Localized("JPEGMetaData.kBadIPTCKey", QStringLiteral("\"<key>\" is not an IPTC dataset number."))
                        .replace(QStringLiteral("<key>"), it.key());
            return false;
        }
        if (number == 0)
            continue; // the record version is always written by us
        const IIMDatasetInfo *info = iimDatasetInfo(number);
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        QList<QString> lines = info && info->repeatable ? it.value().split(lineBreak, Qt::SkipEmptyParts)
                                                        : QList<QString>{it.value()};
        lines.removeAll(QString());
        if (!lines.isEmpty())
            out.push_back({number, lines});
    }
    // Ascending dataset order, as the standard recommends; equal numbers (keys "25"
    // and "025") keep the dictionary's order.
    std::stable_sort(out.begin(), out.end(), [](const UserDataset &a, const UserDataset &b) { return a.number < b.number; });
    return true;
}

// One user dataset's bytes: UTF-8 (or Latin-1 for a record that holds Latin-1
// text), cut at a character to the standard's largest size.
bool encodeUserDataset(const UserDataset &field, bool utf8, QByteArray &out, QString &error)
{
    const IIMDatasetInfo *info = iimDatasetInfo(field.number);
    for (const QString &line : field.lines) {
        const qsizetype limit = info ? info->maxBytes : kLargestPlainLength + 1;
        const bool latin1 = !utf8 && std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
        const QByteArray data = latin1 ? line.toLatin1().left(limit) : utf8Within(line, limit);
        if (data.size() > kLargestPlainLength) {
            error = Localized("JPEGMetaData.kIPTCValueTooLong",
                              QStringLiteral("The IPTC value of dataset <number> is too long."))
                        .replace(QStringLiteral("<number>"), QString::number(field.number));
            return false;
        }
        out += Iim::dataSet(2, uint8_t(field.number), data);
    }
    return true;
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);   // decodes only when made a string
    Q_UNUSED(text);
    return !utf8.hasError();
}

} // namespace

bool buildIIMRecord(const IPTCDictionary &values, QByteArray &record, QString &error)
{
    std::vector<UserDataset> fields;
    if (!userDatasets(values, fields, error))
        return false;
    record = Iim::dataSet(Iim::kEnvelopeRecord, 0, QByteArray("\x00\x04", 2))   // envelope record version 4
           + Iim::dataSet(Iim::kEnvelopeRecord, Iim::kCodedCharacterSet, Iim::kUtf8Designation)
           + Iim::dataSet(2, 0, QByteArray("\x00\x02", 2));                   // application record version 2
    for (const UserDataset &field : fields)
        if (!encodeUserDataset(field, true, record, error))
            return false;
    return true;
}

bool mergeIIMRecord(const QByteArray &source, const IPTCDictionary &values, QByteArray &record, QString &error,
                    bool placeValues)
{
    // Only well-formed datasets travel, those behind a damaged length too (the
    // walk resynchronises on the next marker); a dataset cut by the end does not.
    QList<Iim::DataSet> sets = Iim::parse(source, true);
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if ((uint16_t(sets[i].marker) >> 8) != Iim::kTagMarker || qint64(sets[i].data.size()) != sets[i].length) {
            sets.resize(i);
            break;
        }
    }
    if (sets.isEmpty()) {
        if (placeValues)
            return buildIIMRecord(values, record, error);
        record.clear();
        return true;
    }

    std::vector<UserDataset> fields;
    if (!userDatasets(values, fields, error))
        return false;
    const bool declaredUtf8 = Iim::declaresUtf8(sets);
    bool sourceUtf8 = true;
    for (const Iim::DataSet &ds : sets) {
        if (ds.isRecord(2) && ds.number != 0) {
            sourceUtf8 = sourceUtf8 && isUtf8(ds.data);
        }
    }
    // The user's text goes in the record's own character set: UTF-8 unless the
    // source holds text that is not (Latin-1, as older writers leave it).
    const bool utf8 = declaredUtf8 || sourceUtf8;
    QList<QByteArray> encoded;
    bool userAscii = true;
    for (const UserDataset &field : fields) {
        QByteArray bytes;
        if (!encodeUserDataset(field, utf8, bytes, error))
            return false;
        userAscii = userAscii && isAscii(bytes);
        encoded.append(placeValues ? bytes : QByteArray());
    }
    // A declaration is added (or one for another set replaced) only when the
    // user's text needs it and the source's text reads the same under it.
    const bool declare = placeValues && !declaredUtf8 && sourceUtf8 && !userAscii;

    record.clear();
    qsizetype envelopeEnd = 0;   // where the envelope's last dataset ends in the new record
    bool declared = false;
    bool sawApplicationRecord = false;
    size_t next = 0;             // the next user dataset to place
    std::vector<bool> placed(fields.size(), false);
    auto placeUpTo = [&](int below) {
        for (; next < fields.size() && fields[next].number < below; ++next)
            if (!placed[next]) {
                record += encoded[qsizetype(next)];
                placed[next] = true;
            }
    };
    for (const Iim::DataSet &ds : sets) {
        const uint8_t recordNumber = uint8_t(uint16_t(ds.marker) & 0xFF);
        if (recordNumber == 2) {
            sawApplicationRecord = true;
            const auto own = std::find_if(fields.begin(), fields.end(),
                                          [&](const UserDataset &f) { return f.number == ds.number; });
            if (own != fields.end()) {
                const size_t i = size_t(own - fields.begin());
                if (!placed[i]) {
                    record += encoded[qsizetype(i)];
                    placed[i] = true;
                }
                continue;   // the user's values replace every dataset of that number
            }
            if (ds.number != 0)
                placeUpTo(ds.number);
        } else if (recordNumber > 2) {
            if (!sawApplicationRecord && placeValues && next < fields.size())
                record += Iim::dataSet(2, 0, QByteArray("\x00\x02", 2));
            sawApplicationRecord = true;
            placeUpTo(256);
        } else if (recordNumber == Iim::kEnvelopeRecord && ds.number == Iim::kCodedCharacterSet && declare) {
            record += Iim::dataSet(Iim::kEnvelopeRecord, Iim::kCodedCharacterSet, Iim::kUtf8Designation);
            declared = true;
            continue;
        }
        record += source.mid(ds.offset, ds.size);
        if (recordNumber < 2)
            envelopeEnd = record.size();
    }
    if (!sawApplicationRecord && placeValues && next < fields.size())
        record += Iim::dataSet(2, 0, QByteArray("\x00\x02", 2));
    placeUpTo(256);
    if (declare && !declared)
        record.insert(envelopeEnd, Iim::dataSet(Iim::kEnvelopeRecord, Iim::kCodedCharacterSet, Iim::kUtf8Designation));
    return true;
}

IPTCDictionary parseIIMRecord(const QByteArray &record)
{
    const QList<Iim::DataSet> dataSets = Iim::parse(record);
    const bool utf8 = Iim::declaresUtf8(dataSets);
    IPTCDictionary values;
    for (const Iim::DataSet &ds : dataSets) {
        if (!ds.isRecord(2))
            continue;
        const QString key = QString::number(ds.number);
        const QString text = ds.number == 0 ? QString::fromLatin1(ds.data) : Iim::decodeText(ds.data, utf8);
        auto it = values.find(key);
        if (it == values.end())
            values.insert(key, text);
        else
            *it += QLatin1Char('\r') + text;
    }
    return values;
}
