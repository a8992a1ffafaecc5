#pragma once

#include "platform/Picture.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Photoshop files (and their large-document variant): the merged image that ends
// the file, uncompressed or PackBits-compressed, 8 or 16 bits per channel, in RGB,
// greyscale or CMYK. The first channel after the colour channels, when there is
// one, is taken as alpha and becomes the mask; the resolution resource gives the
// resolution (72 dpi without one). Anything else fails with a reason.
class PsdReader {
public:
    // Whether the bytes begin as a Photoshop file does.
    static bool isPhotoshop(const QByteArray &head);

    // A null picture on failure; `error` (optional) then says why.
    static Picture open(const QString &path, QString *error = nullptr);
    static Picture read(const QByteArray &data, QString *error = nullptr);
    static Picture read(const uint8_t *data, size_t size, QString *error = nullptr);
};
