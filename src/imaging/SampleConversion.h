#pragma once

#include <QColor>
#include <algorithm>

// Sample conversions the file readers share, so a picture reads the same from
// every format that can hold it.

// Ink amounts (0 none, 255 full) as a colour: each of cyan, magenta and yellow
// takes away its own primary, black takes away from all three.
inline QRgb rgbFromCmyk(int c, int m, int y, int k)
{
    return qRgb(255 - std::min(c + k, 255), 255 - std::min(m + k, 255), 255 - std::min(y + k, 255));
}

// A 16-bit sample (0..65535) on the 8-bit scale, rounded.
inline int eightBitsFromSixteen(int v) { return (v * 255 + 32767) / 65535; }
