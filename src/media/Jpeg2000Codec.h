#pragma once

#include <QByteArray>
#include <QImage>

// JPEG 2000 through libopenjp2, in memory. Both directions keep straight
// (not premultiplied) colours and 8-bit samples, so values come back as they went in.
class Jpeg2000Codec {
public:
    // A JP2 file (signature box first) or a bare codestream.
    static bool recognises(const QByteArray &data);
    // ARGB32 when the image has alpha, else RGB32; null for bytes that do not
    // decode or an image larger than maxSide on a side. With a targetSide, an
    // image of twice that or more is decoded at a lower resolution level, no
    // smaller than targetSide.
    static QImage decode(const QByteArray &data, int maxSide, int targetSide = 0);
    // A lossless JP2 file with an alpha channel; empty when encoding fails.
    static QByteArray encode(const QImage &image);
};
