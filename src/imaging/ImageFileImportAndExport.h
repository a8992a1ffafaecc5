#pragma once

#include "platform/FolderItem.h"
#include "platform/Picture.h"

#include <QString>

class QIODevice;

class PictureBuffer;

// The one way the program opens an image file as a picture, and its PNG and
// Photoshop writers.
class ImageFileImportAndExport {
public:
    // Opens the file at `path`: checks it, decodes it by its content (by its
    // extension when the content names no format) and falls back on the
    // framework's reader (Photoshop files, then the general image reader). A null picture on failure; ErrorMessage() then holds the reason
    // when one is known, and with `showError` it is also shown in an alert.
    // `reason` (optional) receives ErrorMessage(), or when that is empty the
    // decoder's own reason, so a batch can list failures without a dialog.
    // With `memory` a JPEG is decoded into memory kept from one picture to the next.
    static Picture OpenAsImage(const QString &path, bool showError, QString *reason = nullptr,
                               PictureBuffer *memory = nullptr);
    static Picture OpenAsImage(const FolderItem &item, bool showError, QString *reason = nullptr,
                               PictureBuffer *memory = nullptr);

    // The same, the picture no larger than maxSide x maxSide (aspect kept): decoded
    // at a reduced size where the format allows, so a huge file never needs the
    // memory of its full size.
    static Picture OpenAsImageWithin(const QString &path, int maxSide, bool showError, QString *reason = nullptr);

    // The reason of the calling thread's last OpenAsImage failure ("" after a success).
    static QString ErrorMessage();

    // Write the picture (through a temporary file and a rename). The mask becomes
    // the alpha channel. False when nothing was written; `error` says why.
    static bool SaveAsPNG(const QString &path, const Picture &picture, QString *error = nullptr);
    // Photoshop: on failure also shows the exporter alert.
    static bool SaveAsPSD(const QString &path, const Picture &picture, QString *error = nullptr);
    // The same encodings into an open device; `path` names the file in the PSD alert.
    static bool WritePNG(QIODevice &out, const Picture &picture);
    static bool WritePSD(QIODevice &out, const Picture &picture, const QString &path, QString *error = nullptr);

    static QString OpenAsImageErrorFolderItemNil();
    static QString OpenAsImageErrorFolderItemExistsFalse();
    static QString OpenAsImageErrorFolderitemDirectory();
    static QString OpenAsImageErrorIncorrectPermissions();

    // Format code of a file from its first bytes ("JPG", "TIF", "PNG"), else the
    // extension of its name as typed, else "".
    static QString formatOf(const QString &path);

private:
    // maxSide 0: the full size.
    static Picture open(const QString &path, bool showError, QString *reason, PictureBuffer *memory, int maxSide);
};
