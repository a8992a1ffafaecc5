#pragma once

#include "platform/Picture.h"

#include <QString>

class QIODevice;

// The output formats' encoders behind one call, for every writer of outputs.
namespace PictureEncoding {

// Encodes `image` into `out` as output format 0 JPEG (at `quality`, grey when
// asked), 1 PICT, 2 Photoshop, 3 PNG or 4 TIFF. False when nothing usable was
// written; `reason` then holds what is known, ending in ". " (possibly only that).
// `target` names the file in the Photoshop exporter's alert.
bool Write(QIODevice &out, const Picture &image, int format, int quality, bool greyscale, const QString &target,
           QString *reason);

} // namespace PictureEncoding
