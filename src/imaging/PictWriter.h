#pragma once

#include "platform/Picture.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// PICT version 2 files: the picture as 32-bit direct pixels, PackBits-compressed
// per component, in column bands narrow enough for the format's row length and
// of widths that common readers take the same way.
class PictWriter {
public:
    static bool write(QIODevice &out, const Picture &picture, QString *error = nullptr);
    static QByteArray data(const Picture &picture, QString *error = nullptr);
    // Through a temporary file and a rename.
    static bool save(const QString &path, const Picture &picture, QString *error = nullptr);
};
