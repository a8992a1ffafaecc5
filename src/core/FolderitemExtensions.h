#pragma once

#include "core/VolumeItem.h"
#include "platform/FolderItem.h"

#include <QIODevice>
#include <QString>
#include <QVariant>
#include <optional>

// Operations on file references: what kind of file an item is, its name and
// path, and what the system knows of it (volume, Trash, file manager, kind,
// comments, sizes). A none item raises NilObjectException where noted.
class FolderitemExtensions {
public:
    // Kind detection from the first bytes, else the name.
    static QString FileFormat(const FolderItem &item);       // nil: throws
    static QString FileBaseType(const FolderItem &item);     // nil: throws
    static QString FileBaseTypeOf(const QString &formatCode);
    static QString ReadAsHex(QIODevice *stream, int count);  // nil stream with count > 0: throws
    static QString FileFormatOfBytes(const QByteArray &head, const QByteArray &at417, const QByteArray &tail,
                                     const QString &name);
    static QString kFileBaseTypeImage();
    static QString kFileBaseTypeMovie();
    static QString kFileBaseTypeSound();

    // Names and paths.
    static QString FileExtension(const FolderItem &item);                      // nil: throws
    static void SetFileExtension(FolderItem &item, const QString &extension);  // nil: throws
    static QString FileNameWithoutExtension(const FolderItem &item);           // nil: throws
    static QString UnixPath(const FolderItem &item);                           // nil: empty
    static QString fixShellPath(const QString &path);
    static QString ErrorAsString(const FolderItem &item);                      // nil: throws

    // The system around the item.
    static std::optional<VolumeItem> Volume(const FolderItem &item);           // nil: throws
    static std::optional<VolumeItem> FindConnectedMedia(const QString &kind);
    static void MoveToTrash(FolderItem &item);                                 // nil: throws; outcome in lastErrorCode
    static void Reveal(const FolderItem &item);                                // nil: throws
    static QString Kind(const FolderItem &item);                               // nil: throws
    static qint64 TotalLength(const FolderItem &item);                         // nil: 0
    static QString AsFileSize(double bytes, const QString &decimalPattern);
    static QString Comment(const FolderItem &item);                            // nil: throws
    static QVariant SpotlightValue(const FolderItem &item, const QString &attribute); // nil: throws

private:
    static void requireItem(const FolderItem &item, const char *where);
};
