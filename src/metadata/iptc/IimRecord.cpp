#include "metadata/iptc/IimRecord.h"

#include "core/ByteReader.h"

#include <QStringDecoder>

namespace Iim {

QList<DataSet> parse(const QByteArray &block, bool emptyAtEnd)
{
    QList<DataSet> out;
    ByteReader in(block, ByteOrder::Big);
    const uint64_t size = in.size();
    uint64_t p = 0;
    while (p + 5 < size || (emptyAtEnd && p + 5 == size)) {
        if (in.u8At(size_t(p)) != kTagMarker) {
            // A damaged length left the walk off the datasets: go on at the
            // next tag marker that opens a record, as other readers do.
            uint64_t next = p + 1;
            while (next + 5 <= size
                   && (in.u8At(size_t(next)) != kTagMarker || in.u8At(size_t(next + 1)) < 1
                       || in.u8At(size_t(next + 1)) > 9))
                ++next;
            if (next + 5 > size || (next + 5 == size && !emptyAtEnd))
                break;
            p = next;
            continue;
        }
        DataSet ds;
        ds.marker = int16_t(in.u16At(size_t(p)));
        ds.number = in.u8At(size_t(p + 2));
        const uint16_t rawLength = in.u16At(size_t(p + 3));
        uint64_t dataStart = p + 5;
        uint64_t length = 0;
        if (rawLength & 0x8000) {
            // Extended dataset: the length lives in the next (rawLength & 7FFF) bytes.
            const uint32_t fieldSize = rawLength & 0x7FFF;
            if (fieldSize >= 1 && fieldSize <= 4 && in.contains(dataStart, fieldSize)) {
                for (uint32_t i = 0; i < fieldSize; ++i)
                    length = (length << 8) | in.u8At(size_t(dataStart + i));
                dataStart += fieldSize;
            }
        } else {
            length = rawLength;
        }
        ds.length = int64_t(length);
        const uint64_t available = dataStart < size ? size - dataStart : 0;
        const uint64_t taken = qMin(length, available);
        ds.data = block.mid(qsizetype(qMin(dataStart, size)), qsizetype(taken));
        ds.offset = qsizetype(p);
        ds.size = qsizetype(qMin(dataStart, size) + taken - p);
        out.append(ds);
        p = dataStart + length;
    }
    return out;
}

bool declaresUtf8(const QList<DataSet> &dataSets)
{
    for (const DataSet &ds : dataSets)
        if (ds.isRecord(kEnvelopeRecord) && ds.number == kCodedCharacterSet && ds.data == kUtf8Designation)
            return true;
    return false;
}

QString decodeText(const QByteArray &data, bool declaredUtf8)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    // A declaration does not make broken bytes valid: those are read as Latin-1
    // like an undeclared record, so no character is lost.
    Q_UNUSED(declaredUtf8);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
}

QByteArray dataSet(uint8_t record, uint8_t number, const QByteArray &data)
{
    ByteWriter out(ByteOrder::Big);
    out.u8(kTagMarker);
    out.u8(record);
    out.u8(number);
    if (data.size() < 0x8000) {
        out.u16(uint16_t(data.size()));
    } else {
        out.u16(0x8004);
        out.u32(uint32_t(data.size()));
    }
    out.append(data);
    return out.bytes();
}

} // namespace Iim
