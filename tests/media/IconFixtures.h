#pragma once

#include "core/ByteReader.h"
#include "media/iconObject.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

// An icon family whose protected storage a test may fill directly.
class TestIconObject : public iconObject {
public:
    using iconObject::DataStorage;
    using iconObject::RetrieveData;
    using iconObject::StoreData;
};

// A size × size picture with a colour pattern and a graded mask, so that channel
// swaps, flips and mask faults all show.
inline PicturePtr patternPicture(int size, bool withMask = true)
{
    auto p = std::make_shared<Picture>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            p->image().setPixel(x, y, qRgb((x * 255) / size, (y * 255) / size, (x * 7 + y * 13) & 0xFF));
    if (withMask)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                p->mask().scanLine(y)[x] = uchar(((x + y) * 255) / (2 * size - 2));
    return p;
}

// The image as a PNG file's bytes.
inline QByteArray pngBytes(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

// An icns element: type, length, data.
inline QByteArray icnsElement(const char *type, const QByteArray &data)
{
    ByteWriter w(ByteOrder::Big);
    w.append(type, 4);
    w.u32(uint32_t(data.size() + 8));
    w.append(data);
    return w.bytes();
}

inline QByteArray icnsFile(const QByteArray &elements, int64_t total = -1)
{
    ByteWriter w(ByteOrder::Big);
    w.append("icns", 4);
    w.u32(uint32_t(total >= 0 ? total : elements.size() + 8));
    w.append(elements);
    return w.bytes();
}

// Run-length planes of one flat colour, literal packets of up to 128 values.
inline QByteArray rlePlanes(int size, QRgb colour)
{
    QByteArray out;
    const int comps[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
    for (int c : comps) {
        int left = size * size;
        while (left > 0) {
            const int n = std::min(left, 128);
            out.append(char(n - 1));
            out.append(QByteArray(n, char(c)));
            left -= n;
        }
    }
    return out;
}

// The grey level of a mask pixel.
inline int level(const QImage &mask, int x, int y)
{
    return mask.constScanLine(y)[x];
}
