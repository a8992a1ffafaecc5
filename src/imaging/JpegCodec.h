#pragma once

#include "platform/Picture.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

class PictureBuffer;
class QIODevice;

// JPEG through libjpeg-turbo, straight to and from the picture's RGB32 rows.
class JpegImporter {
public:
    // Decodes JPEG bytes; a null picture when they cannot be decoded. The JFIF
    // density becomes the picture's resolution. `scaleDenominator` 1, 2, 4 or 8
    // decodes at that fraction of the size (cheaper for previews). With `memory`
    // the pixels go into memory kept from one picture to the next.
    static Picture OpenFromString(const QByteArray &bytes, int scaleDenominator = 1, QString *error = nullptr,
                                  PictureBuffer *memory = nullptr);
    static Picture OpenFromData(const uint8_t *data, size_t size, int scaleDenominator = 1, QString *error = nullptr,
                                PictureBuffer *memory = nullptr);
    static Picture OpenFromFile(const QString &path, int scaleDenominator = 1, QString *error = nullptr,
                                PictureBuffer *memory = nullptr);

    // One JPEG stream of a TIFF file. The colour space comes from the TIFF's
    // photometric interpretation, since such streams carry no marker naming it.
    static Picture OpenFromTiffData(const uint8_t *data, size_t size, int photometric, QString *error = nullptr);

    // Whether a header's size is one to allocate for: within the picture-size cap
    // and no more pixels than `dataSize` bytes of JPEG data can describe.
    static bool plausibleSize(long long width, long long height, long long dataSize);

    // Width and height from the header alone; false when it cannot be read.
    static bool readSize(const QByteArray &bytes, int *width, int *height);
};

class JpegExporter {
public:
    int Quality = 75;        // 0..100
    bool Grayscale = false;  // one channel

    // The bytes of a complete JPEG file (empty on failure). The picture's
    // resolution goes into the JFIF header; the mask is not written.
    QByteArray SaveToString(const Picture &picture, QString *error = nullptr) const;
    bool write(QIODevice &out, const Picture &picture, QString *error = nullptr) const;
    // Through a temporary file and a rename.
    bool save(const QString &path, const Picture &picture, QString *error = nullptr) const;
};
