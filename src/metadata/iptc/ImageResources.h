#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// The byte form of image-resource blocks ("8BIM" blocks): signature, 16-bit id,
// an even-padded Pascal name, a 32-bit data size that excludes the pad byte, the
// data and a pad byte when the size is odd. Big-endian throughout.
namespace ImageResources {

struct Block {
    QByteArray signature = "8BIM";
    uint16_t id = 0;
    QByteArray name;       // the name's bytes without its length byte
    QByteArray data;
};

// The blocks of a run, in order. Stops at the first block that does not fit the
// bytes that are there (a cut block keeps the data up to the end, as far as its
// header is whole) or whose size reads as negative.
QList<Block> parse(const QByteArray &run);

// One block; the name is kept when it fits in a Pascal string.
QByteArray serialize(const Block &block);
QByteArray serialize(const QList<Block> &blocks);

// A JPEG carries a run of blocks in APP13 segments that each begin with this
// signature; one run may continue from segment to segment, cutting a block
// anywhere, so the contents are joined before they are parsed.
inline const QByteArray kJpegSignature = QByteArray("Photoshop 3.0\0", 14);

// The contents of the APP13 segments that hold `run`: the signature and as much
// of the run as fits each segment's content of at most `maxContent` bytes.
QList<QByteArray> jpegSegmentContents(const QByteArray &run, qsizetype maxContent = 65533);

} // namespace ImageResources
