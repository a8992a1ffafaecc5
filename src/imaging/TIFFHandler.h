#pragma once

#include "platform/Picture.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// The program's own TIFF codec.
//
// Reader: the first image of a file (for a reduced-resolution first directory,
// its first SubIFD), uncompressed strips or tiles in the chunky layouts below,
// JPEG-compressed data through the JPEG decoder. Anything else fails with a
// reason in ErrorMessage().
//   8-bit grey (BlackIsZero, WhiteIsZero); 8-bit RGB with or without an alpha
//   sample (the alpha becomes the mask); 8-bit CMYK with or without alpha;
//   16-bit RGB; 8-bit LinearRaw RGB.
//
// Writer: uncompressed, big-endian, one strip, 8-bit RGB with an unassociated
// alpha sample from the mask.
class TIFFHandler {
public:
    static Picture OpenAsTIFF(const QString &path);
    static Picture TIFFDataToPicture(const QByteArray &data);

    // photometric must be 2 (RGB). False when nothing was written.
    static bool SaveAsTIFF(const QString &path, const Picture &picture, int photometric = 2, bool noAlpha = false,
                           QString *error = nullptr);
    // The whole file; empty on failure (ErrorMessage() says why).
    static QByteArray asTIFFData(const Picture &picture, int photometric = 2, bool noAlpha = false);
    static bool writeTIFF(QIODevice &out, const Picture &picture, int photometric = 2, bool noAlpha = false);

    // The calling thread's last reason, shared by the reader and the writer.
    static QString ErrorMessage();

private:
    static QString &message();
};
