#pragma once

#include "core/ByteReader.h"
#include "platform/Picture.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

// Runs a program; its standard output, or a null array when it failed.
QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr);
// ImageMagick's decoding of a file, as ARGB32.
QImage magickDecode(const QString &file);
// identify -format on a file.
QString identify(const QString &file, const QString &format);

// A picture with distinct colours everywhere: red across, green down, blue mixed.
Picture gradientPicture(int width, int height);
// gradientPicture with a mask running from opaque to transparent, at 300 dpi.
Picture maskedGradient(int width, int height);
// Largest difference of any channel between two images of one size (-1 if sizes differ).
int maxChannelDifference(const QImage &a, const QImage &b);

// Hand-made TIFF files: header, pixel data at offset 8, then one directory whose
// values that do not fit in an entry follow it.
class TiffBuilder {
public:
    explicit TiffBuilder(ByteOrder order = ByteOrder::Big) : m_order(order) {}
    TiffBuilder &pixels(const QByteArray &data) { m_pixels = data; return *this; }
    TiffBuilder &shorts(uint16_t tag, std::vector<uint32_t> values) { return add(tag, 3, values); }
    TiffBuilder &longs(uint16_t tag, std::vector<uint32_t> values) { return add(tag, 4, values); }
    TiffBuilder &rational(uint16_t tag, uint32_t num, uint32_t den) { return add(tag, 5, {num, den}, 1); }
    TiffBuilder &add(uint16_t tag, uint16_t type, std::vector<uint32_t> values, int count = -1);
    // A basic strip image: width, height, bits, samples, photometric, one strip at 8.
    TiffBuilder &basic(int width, int height, int bits, int samples, int photometric);
    QByteArray build() const;
    // Where the directory starts in build().
    uint32_t directoryOffset() const { return uint32_t(8 + m_pixels.size() + (m_pixels.size() & 1)); }

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        std::vector<uint32_t> values;
    };
    ByteOrder m_order;
    QByteArray m_pixels;
    std::vector<Entry> m_entries;
};
