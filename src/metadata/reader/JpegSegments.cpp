#include "metadata/reader/JpegSegments.h"

#include "core/ByteReader.h"

namespace JpegSegments {

Layout walk(const QByteArray &file)
{
    Layout layout;
    ByteReader in(file, ByteOrder::Big);
    try {
        if (in.u16() != 0xFFD8)
            return layout;
        while (true) {
            if (in.u8() != 0xFF)
                return layout;
            uint8_t marker = in.u8();
            while (marker == 0xFF)
                marker = in.u8();
            const qsizetype at = qsizetype(in.pos()) - 2;
            if (marker == 0xDA || marker == 0xD9) {
                layout.scanOffset = at;
                return layout;
            }
            // Markers without a length: TEM and restart markers.
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
                continue;
            const uint16_t length = in.u16();
            if (length < 2 || !in.has(length - 2u))
                return layout;
            if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                && layout.components == 0 && length >= 8) {
                in.skip(1);
                layout.height = in.u16At(in.pos());
                layout.width = in.u16At(in.pos() + 2);
                layout.components = in.u8At(in.pos() + 4);
                in.seek(in.pos() - 1);
            }
            layout.segments.append(Segment{marker, at, qsizetype(length) + 2});
            in.skip(length - 2u);
        }
    } catch (const ByteReaderError &) {
        layout.scanOffset = -1;
    }
    return layout;
}

QByteArray segment(uint8_t marker, const QByteArray &content)
{
    ByteWriter out(ByteOrder::Big);
    out.u8(0xFF);
    out.u8(marker);
    out.u16(uint16_t(content.size() + 2));
    out.append(content);
    return out.bytes();
}

} // namespace JpegSegments
