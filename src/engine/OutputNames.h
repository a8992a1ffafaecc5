#pragma once

#include <QString>

// The output formats of a run, their file-name extensions and file types.
struct OutputFormatInfo {
    int code;
    const char *name;
    const char *extension;   // as written; name mode may put it in capitals
    const char *macType;     // the four-character type code given to outputs
};

inline constexpr OutputFormatInfo kOutputFormats[] = {
    {0, "JPEG", "jpg", "JPEG"},
    {1, "PICT", "pict", "PICT"},
    {2, "Photoshop", "PSD", "8BPS"},
    {3, "PNG", "png", "PNGf"},
    {4, "TIFF", "tif", "TIFF"},
};

const OutputFormatInfo *outputFormat(int code);

// Name building, without touching the disk.
namespace OutputNames {

// "." and the format's extension; capitals when the source's name ends in a
// capital letter. Empty for an unknown format.
QString ExtensionText(int format, const QString &sourceName);
// Prefix and suffix without their outer blanks around the source's name less its
// last extension.
QString BaseName(const QString &sourceName, const QString &prefix, const QString &suffix);
// base + n as at least four digits + extension.
QString SequentialName(const QString &base, int n, const QString &extension);
// The pattern's first "####" replaced by n in four digits, else n appended.
QString NumberedName(const QString &pattern, int n);
// A collision letter goes before the extension so the file keeps its type.
QString WithLetter(const QString &fileName, QChar letter);

} // namespace OutputNames
