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

} // namespace ImageResources
