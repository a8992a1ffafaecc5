#pragma once

#include "platform/Picture.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Photoshop files: 8-bit RGB, PackBits-compressed, the resolution as an image
// resource, the mask (when there is one) as a fourth, alpha channel.
class PsdWriter {
public:
    static bool write(QIODevice &out, const Picture &picture, QString *error = nullptr);
    static QByteArray data(const Picture &picture, QString *error = nullptr);
    // Through a temporary file and a rename.
    static bool save(const QString &path, const Picture &picture, QString *error = nullptr);
};
