#pragma once

#include <QByteArray>
#include <cstdint>

// PackBits run-length coding, as Photoshop and PICT files use it: runs of 2 to
// 128 equal bytes become (257 - n, byte), the rest literal runs of up to 128.
namespace PackBits {

// Appends the packed form of `n` bytes to `out`; returns the number of bytes appended.
qsizetype pack(const uint8_t *data, qsizetype n, QByteArray &out);

} // namespace PackBits
