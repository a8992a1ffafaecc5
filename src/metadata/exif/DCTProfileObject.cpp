#include "metadata/exif/DCTProfileObject.h"

#include "core/ByteReader.h"

void DCTProfileObject::fromRawData(const QByteArray &payload)
{
    if (payload.isEmpty())
        return;
    const ByteReader reader(payload, ByteOrder::Big);
    auto word = [&](size_t offset) { return reader.contains(offset, 2) ? int32_t(int16_t(reader.u16At(offset))) : 0; };
    Kind = payload.left(5);
    Version = word(5);
    EncoderUsed = word(7);
    Flags = word(9);
    ColorTransformationCode = reader.contains(11, 1) ? reader.u8At(11) : 0;
    m_rawData = payload;
}
