#include "metadata/reader/MetadataFiles.h"

#include "core/ByteReader.h"

namespace MetadataFiles {

Kind kindOf(const QByteArray &file)
{
    if (file.startsWith("\xFF\xD8"))
        return Kind::Jpeg;
    if (file.size() >= 4 && (file.startsWith("II*\0") || file.startsWith(QByteArray("MM\0*", 4))))
        return Kind::Tiff;
    if (file.startsWith("8B"))
        return file.startsWith(QByteArray("8BPS\0\x01", 6)) ? Kind::Photoshop : Kind::PartialPhotoshop;
    return Kind::Unknown;
}

QByteArray jpegImageData(const QByteArray &file, const JpegSegments::Layout &layout)
{
    QByteArray data;
    for (const JpegSegments::Segment &s : layout.segments)
        if (!s.isAppOrComment())
            data += file.mid(s.offset, s.size);
    data += file.mid(layout.scanOffset);
    return data;
}

qint64 tiffFirstStrip(const QByteArray &file)
{
    if (kindOf(file) != Kind::Tiff)
        return -1;
    ByteReader in(file, file.startsWith("II") ? ByteOrder::Little : ByteOrder::Big);
    try {
        in.seek(in.u32At(4));
        const uint16_t count = in.u16();
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t tag = in.u16();
            const uint16_t type = in.u16();
            in.skip(4);
            const size_t field = in.pos();
            in.skip(4);
            if (tag == 0x0111)
                return type == 3 ? in.u16At(field) : in.u32At(field);
        }
    } catch (const ByteReaderError &) {
    }
    return -1;
}

qint64 photoshopResourcesAt(const QByteArray &file)
{
    if (kindOf(file) != Kind::Photoshop)
        return -1;
    ByteReader in(file, ByteOrder::Big);
    try {
        in.seek(26);
        in.skip(in.u32());
        if (in.has(4))
            return qint64(in.pos());
    } catch (const ByteReaderError &) {
    }
    return -1;
}

QSize photoshopSize(const QByteArray &file)
{
    if (kindOf(file) != Kind::Photoshop || file.size() < 26)
        return QSize();
    ByteReader in(file, ByteOrder::Big);
    return QSize(int(in.u32At(18)), int(in.u32At(14)));
}

} // namespace MetadataFiles

namespace MetadataFiles {

QList<TiffEntry> tiffIfd0(const QByteArray &file, uint32_t *ifdOffset)
{
    static constexpr uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    QList<TiffEntry> entries;
    if (kindOf(file) != Kind::Tiff)
        return entries;
    ByteReader in(file, file.startsWith("II") ? ByteOrder::Little : ByteOrder::Big);
    try {
        const uint32_t at = in.u32At(4);
        if (ifdOffset)
            *ifdOffset = at;
        in.seek(at);
        const uint16_t count = in.u16();
        if (!in.has(size_t(count) * 12))
            return entries;
        for (uint16_t i = 0; i < count; ++i) {
            TiffEntry e;
            e.tag = in.u16();
            e.type = in.u16();
            e.count = in.u32();
            const uint64_t size = uint64_t(e.count) * (e.type < std::size(kSizes) ? kSizes[e.type] : 0);
            e.byteSize = uint32_t(qMin<uint64_t>(size, UINT32_MAX));
            e.value = e.type == 3 && e.count <= 2 ? in.u16At(in.pos()) : in.u32At(in.pos());
            in.skip(4);
            entries.append(e);
        }
    } catch (const ByteReaderError &) {
        entries.clear();
    }
    return entries;
}

} // namespace MetadataFiles
