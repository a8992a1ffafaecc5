#include "imaging/FileTypes.h"

#include "core/Localized.h"

#include <QFileInfo>

namespace {

// Own types first, then the image types, in the order they are registered.
constexpr FileType kFileTypes[] = {
    {"Collection of Glimmerlay Sets", "glsb", "glsb", "yund"},
    {"Glimmerlay Set", "glimmerlay", "glsf", "yund"},
    {"Glimmerlay Document", "glmy", "glmy", "yund"},
    {"JPEG Images", "jpg;JPEG", "JPEG", "????"},
    {"TIFF Images", "tif;tiff", "TIFF", "????"},
    {"PICT Images", "pct;pict", "PICT", "????"},
    {"BMP Images", "bmp", "BMPf", "????"},
    {"GIF Images", "gif", "GIFf", "????"},
    {"PNG Images", "png", "PNGu", "????"},
    {"Photoshop Document", "psd", "8BPS", "????"},
};
enum Row { Bundle, OldSet, SetFile, Jpeg, Tiff, Pict, Bmp, Gif, Png, Psd, ImageFirst = Jpeg };

} // namespace

QStringList FileType::Extensions() const
{
    return QString::fromLatin1(extensions).split(u';', Qt::SkipEmptyParts);
}

bool FileType::matches(const QString &fileName) const
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const QString &ext : Extensions())
        if (suffix.compare(ext, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString FileType::dialogFilter() const
{
    QStringList patterns;
    for (const QString &ext : Extensions())
        patterns << QStringLiteral("*.") + ext;
    return Name() + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

const FileType &OtherFileTypes::WatermarkBundle() { return kFileTypes[Bundle]; }
const FileType &OtherFileTypes::GlimmerlaySet() { return kFileTypes[OldSet]; }
const FileType &OtherFileTypes::watermarkfile() { return kFileTypes[SetFile]; }

const FileType &ImageTypes::JPEGImages() { return kFileTypes[Jpeg]; }
const FileType &ImageTypes::TIFFImages() { return kFileTypes[Tiff]; }
const FileType &ImageTypes::PICTImages() { return kFileTypes[Pict]; }
const FileType &ImageTypes::PNGImages() { return kFileTypes[Png]; }
const FileType &ImageTypes::PhotoshopDocument() { return kFileTypes[Psd]; }

QString ImageTypes::All()
{
    QString all;
    for (const FileType &t : std::span(kFileTypes).subspan(ImageFirst))
        all += t.Name() + u';';
    return all;
}

std::span<const FileType> registeredFileTypes() { return kFileTypes; }

const FileType *fileTypeNamed(const QString &displayName)
{
    for (const FileType &t : kFileTypes)
        if (t.Name() == displayName)
            return &t;
    return nullptr;
}

QString fileDialogFilter(const QString &displayNames)
{
    QStringList filters;
    QStringList every;
    bool images = true;
    for (const QString &name : displayNames.split(u';', Qt::SkipEmptyParts)) {
        const FileType *t = fileTypeNamed(name);
        if (!t)
            continue;
        filters << t->dialogFilter();
        images = images && t >= &kFileTypes[ImageFirst];
        for (const QString &ext : t->Extensions())
            for (const QString &form : {ext.toLower(), ext.toUpper()})
                if (!every.contains(QStringLiteral("*.") + form))
                    every << QStringLiteral("*.") + form;
    }
    // The system's open dialog shows every type of the filter at once; here that is one entry, first.
    if (filters.size() > 1)
        filters.prepend((images ? Localized("ImageTypes.kAllImages", QStringLiteral("All Images"))
                                : Localized("ImageTypes.kAllTypes", QStringLiteral("All Readable Files")))
                        + QStringLiteral(" (") + every.join(u' ') + u')');
    return filters.join(QStringLiteral(";;"));
}
