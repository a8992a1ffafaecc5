#pragma once

#include <QList>
#include <QString>
#include <span>

// Display names of EXIF/TIFF tags and IPTC datasets, as the insert-items window
// lists them beside the placeholders a watermark text may carry.

struct ExifTagNameRow {
    const char *key;        // four hexadecimal digits; compared without regard to case
    const char *longName;
    const char *shortName;
};

struct IPTCTagNameRow {
    const char *key;        // record-2 dataset number, decimal without leading zeros
    const char *name;
};

// One row per tag, in the order the insert-items window lists them.
std::span<const ExifTagNameRow> exifTagNameTable();
std::span<const IPTCTagNameRow> iptcTagNameTable();

// The placeholders the engine fills from an image's tags: "<EXIF" + four digits + ">"
// and "<IPTC" + the dataset number in three digits + ">".
QString exifPlaceholder(const QString &key);
QString iptcPlaceholder(const QString &key);
