#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// PackBits run-length coding, as Photoshop and PICT files use it: runs of 2 to
// 128 equal bytes become (257 - n, byte), the rest literal runs of up to 128.
namespace PackBits {

// Appends the packed form of `n` bytes to `out`; returns the number of bytes appended.
qsizetype pack(const uint8_t *data, qsizetype n, QByteArray &out);

// Unpacks `n` packed bytes into exactly `outLength` bytes at `out`. False when the
// data is cut short, a run would pass the end of `out`, or `out` is not filled:
// a row that does not unpack to its own length is damaged.
bool unpack(const uint8_t *data, size_t n, uint8_t *out, size_t outLength);

} // namespace PackBits
