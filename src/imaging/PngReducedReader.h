#pragma once

#include "platform/Picture.h"

#include <QString>

// Decodes a PNG file row by row straight into a picture no larger than
// `maxSide` on either side, each of its pixels the average of the file's pixels
// it covers: a huge picture never needs the memory of its full size.
class PngReducedReader {
public:
    enum class Result { Read, Interlaced, Failed };
    // Interlaced files cannot be read a row at a time; the caller decodes them whole.
    static Result read(const QString &path, int maxSide, Picture *picture, QString *error = nullptr);
    // The size of `source` fitted, aspect kept, inside maxSide x maxSide (never enlarged).
    static QSize reducedSize(QSize source, int maxSide);
};
