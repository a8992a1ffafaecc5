#pragma once

#include <QDateTime>
#include <QString>

class TiffDataCoreClass;

// The facts of one image that a watermark text may name.
struct PlaceholderSource {
    QString fileName;                         // with its extension
    QDateTime imageDate;                      // EXIF original date, else the file's creation date
    const TiffDataCoreClass *exif = nullptr;  // nil: the image has no EXIF block
    const TiffDataCoreClass *tiff = nullptr;  // IFD0, consulted only behind the EXIF block
    const TiffDataCoreClass *iptc = nullptr;
};

namespace Placeholders {

// A text with any "<" (or its escaped form) must be rendered per image.
bool IsImageSpecific(const QString &plainText);

// Resolves the escaped brackets and every placeholder of `text` in one pass from
// left to right. Inserted values are never scanned again, so a file name or a tag
// value that itself looks like a placeholder stays as it is, and the pass always
// ends. A placeholder without a value stays as typed.
QString Resolve(const QString &text, const PlaceholderSource &source);

// The text of a tag's first value as a placeholder shows it.
QString FirstValueText(const TiffDataCoreClass &store, const QString &key);

} // namespace Placeholders
