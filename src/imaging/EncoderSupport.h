#pragma once

#include "platform/Picture.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// What the picture writers share: the size check, the pixels as RGB32, writing
// into memory, and writing a file through a temporary file and a rename.
namespace EncoderSupport {

using Encode = std::function<bool(QIODevice &out, QString *error)>;

// False (with a reason) for a null picture or one with a side above `maxSide`.
bool fits(const Picture &picture, int maxSide, const char *formatName, QString *error);
// The colours as RGB32, without a copy when they are already.
QImage rgb32(const Picture &picture);
// The encoder's output in memory; empty when it failed.
QByteArray toBytes(const Encode &encode, QString *error = nullptr);
// The encoder's output as the file `path`; the encoder's reason wins over the file's.
bool save(const QString &path, const Encode &encode, QString *error);

} // namespace EncoderSupport
