#include "metadata/iptc/ImageResources.h"

#include "core/ByteReader.h"

namespace ImageResources {

QList<Block> parse(const QByteArray &run)
{
    QList<Block> out;
    ByteReader in(run, ByteOrder::Big);
    try {
        while (in.remaining() >= 12) {
            Block block;
            block.signature = in.bytes(4);
            block.id = in.u16();
            const uint8_t nameLength = in.u8();
            block.name = in.bytes(nameLength);
            if ((nameLength + 1) % 2)
                in.skip(1);
            const int32_t size = in.i32();
            if (size < 0)
                break;
            const size_t taken = qMin<size_t>(size_t(size), in.remaining());
            block.data = in.bytes(taken);
            out.append(block);
            if (taken < size_t(size))
                break;
            if (size % 2 && !in.atEnd())
                in.skip(1);
        }
    } catch (const ByteReaderError &) {
        // A header cut by the end of the run: the blocks before it stand.
    }
    return out;
}

QByteArray serialize(const Block &block)
{
    ByteWriter out(ByteOrder::Big);
    out.append(block.signature.left(4).leftJustified(4, '\0'));
    out.u16(block.id);
    const QByteArray name = block.name.left(255);
    out.u8(uint8_t(name.size()));
    out.append(name);
    if ((name.size() + 1) % 2)
        out.u8(0);
    out.u32(uint32_t(block.data.size()));
    out.append(block.data);
    if (block.data.size() % 2)
        out.u8(0);
    return out.bytes();
}

QByteArray serialize(const QList<Block> &blocks)
{
    QByteArray out;
    for (const Block &block : blocks)
        out += serialize(block);
    return out;
}

QList<QByteArray> jpegSegmentContents(const QByteArray &run, qsizetype maxContent)
{
    const qsizetype room = maxContent - kJpegSignature.size();
    QList<QByteArray> contents;
    qsizetype at = 0;
    do {
        contents.append(kJpegSignature + run.mid(at, room));
        at += room;
    } while (at < run.size());
    return contents;
}

} // namespace ImageResources
