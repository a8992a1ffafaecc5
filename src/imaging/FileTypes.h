#pragma once

#include <QString>
#include <QStringList>
#include <span>

// One file type the program names: display name, extensions (";"-separated,
// without the point), Mac type and creator codes. File dialogs take the display
// names as filters.
struct FileType {
    const char *name;
    const char *extensions;
    const char *macType;
    const char *macCreator;

    QString Name() const { return QString::fromLatin1(name); }
    QStringList Extensions() const;
    QString MacType() const { return QString::fromLatin1(macType); }
    QString MacCreator() const { return QString::fromLatin1(macCreator); }
    // Whether a file name ends in one of the extensions (compared without regard to case).
    bool matches(const QString &fileName) const;
    // A Qt file-dialog filter: "JPEG Images (*.jpg *.JPEG)".
    QString dialogFilter() const;
};

// The program's own documents.
class OtherFileTypes {
public:
    static const FileType &WatermarkBundle();
    static const FileType &GlimmerlaySet();
    static const FileType &watermarkfile();
};

// The image types, in the order they are registered.
class ImageTypes {
public:
    static const FileType &JPEGImages();
    static const FileType &TIFFImages();
    static const FileType &PICTImages();
    static const FileType &PNGImages();
    static const FileType &PhotoshopDocument();
    // Every image type's display name, each followed by ";".
    static QString All();
};

// Every registered type, own types first, in registration order.
std::span<const FileType> registeredFileTypes();
// The registered type with this display name, or nullptr.
const FileType *fileTypeNamed(const QString &displayName);
// Turns a filter of display names joined by ";" into a Qt file-dialog filter
// (one entry per known name, ";;"-separated); unknown names are left out. Several
// names are first offered together, as one entry that admits every one of them
// whatever the case of the extension.
QString fileDialogFilter(const QString &displayNames);
