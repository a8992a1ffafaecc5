#include "imaging/ImageFileImportAndExport.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "imaging/JpegCodec.h"
#include "imaging/PsdReader.h"
#include "imaging/PsdWriter.h"
#include "imaging/TIFFHandler.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>

namespace {

QString &errorMessage()
{
    thread_local QString text;
    return text;
}

QString applicationName()
{
    return Localized("GlobalApplicationSpecificProperties.ApplicationName", QStringLiteral("Glimmerlay"));
}

// The general image reader; a picture with a mask where the file has alpha.
Picture readWithImageReader(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(1024);  // megabytes: large photos, as the own decoders allow
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return Picture(image);
}

// The framework's own picture reader: Photoshop files by our own reader, the rest
// by the general image reader. `reason` receives the Photoshop reader's reason.
Picture readWithFrameworkReader(const QString &path, QString *reason)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && PsdReader::isPhotoshop(file.read(4))) {
        file.close();
        return PsdReader::open(path, reason);
    }
    return readWithImageReader(path);
}

} // namespace

QString ImageFileImportAndExport::OpenAsImageErrorFolderItemNil()
{
    return Localized("ImageFileImportAndExport.OpenAsImageErrorFolderItemNil", QStringLiteral("Folderitem is invalid and empty"));
}

QString ImageFileImportAndExport::OpenAsImageErrorFolderItemExistsFalse()
{
    return Localized("ImageFileImportAndExport.OpenAsImageErrorFolderItemExistsFalse",
                     QStringLiteral("The Folderitem <name> doesn't exist at <path>"));
}

QString ImageFileImportAndExport::OpenAsImageErrorFolderitemDirectory()
{
    return Localized("ImageFileImportAndExport.OpenAsImageErrorFolderitemDirectory",
                     QStringLiteral("The Folderitem is a directory and not an Image"));
}

QString ImageFileImportAndExport::OpenAsImageErrorIncorrectPermissions()
{
    return Localized("ImageFileImportAndExport.OpenAsImageErrorIncorrectPermissions",
                     QStringLiteral("The permissions on the file do not allow you to read the contents."));
}

QString ImageFileImportAndExport::ErrorMessage() { return errorMessage(); }

QString ImageFileImportAndExport::formatOf(const QString &path)
{
    // The content decides before the name; the file checks above make sure it opens.
    return FolderitemExtensions::FileFormat(FolderItem(path));
}

Picture ImageFileImportAndExport::OpenAsImage(const FolderItem &item, bool showError, QString *reason,
                                              PictureBuffer *memory)
{
    return OpenAsImage(item.absolutePath(), showError, reason, memory);
}

Picture ImageFileImportAndExport::OpenAsImage(const QString &path, bool showError, QString *reason,
                                              PictureBuffer *memory)
{
    QString &message = errorMessage();
    message.clear();
    QString decoderReason;
    Picture picture;
    const QString className = QStringLiteral("ImageFileImportAndExport"), method = QStringLiteral("OpenAsImage");
    auto step = [&](const QString &text) { ErrorReporter::Add(className, method, text); };

    // Looked up afresh: nothing cached about the file is trusted.
    QFileInfo info(path);
    info.setCaching(false);
    const bool brokenLink = info.isSymLink() && !info.exists();
    if (path.isEmpty()) {
        step(QStringLiteral("validationFailed NIL"));
        message = OpenAsImageErrorFolderItemNil();
    } else if (!info.exists() && !info.isSymLink()) {
        step(QStringLiteral("validationFailed exists = false"));
        QString text = OpenAsImageErrorFolderItemExistsFalse();
        if (const qsizetype at = text.indexOf(QLatin1String("<name>")); at >= 0)
            text.replace(at, 6, info.fileName());
        if (const qsizetype at = text.indexOf(QLatin1String("<path>")); at >= 0)
            text.replace(at, 6, QDir::cleanPath(info.absolutePath()));
        message = text;
    } else if (info.isDir()) {
        step(QStringLiteral("validationFailed its a friking folder"));
        message = OpenAsImageErrorFolderitemDirectory();
    } else if (!info.isReadable() && !brokenLink) {
        step(QStringLiteral("validationFailed unable to read file"));
        message = OpenAsImageErrorIncorrectPermissions();
    } else if (info.isSymLink() && info.size() == 0) {
        step(QStringLiteral("validationFailed its a broken alias"));
        message = QStringLiteral("File is a broken alias, no longer points to original file.");
    } else {
        step(QStringLiteral("reading file extension"));
        const QString code = formatOf(path);
        step(QStringLiteral("processing ") + code);
        auto is = [&code](const char *c) { return code.compare(QLatin1String(c), Qt::CaseInsensitive) == 0; };
        if (is("tif") || is("tiff")) {
            step(QStringLiteral("Opening TIFF image"));
            picture = TIFFHandler::OpenAsTIFF(path);
            decoderReason = TIFFHandler::ErrorMessage();
        } else if (is("png")) {
            picture = readWithImageReader(path);
            if (picture.isNull())
                message = QStringLiteral("Image Type is a PNG, but failed to open it.");
        } else if (is("jpg") || is("jpeg")) {
            step(QStringLiteral("Opening JPEG image"));
            picture = JpegImporter::OpenFromFile(path, 1, &decoderReason, memory);
        }
        // Whatever the decoder could not open, the framework's reader may.
        if (picture.isNull()) {
            QString fallbackReason;
            picture = readWithFrameworkReader(path, &fallbackReason);
            if (!fallbackReason.isEmpty())
                decoderReason = fallbackReason;
        }
    }

    if (picture.isNull() && showError && !message.isEmpty()) {
        MessageDialogRequest request;
        request.title = applicationName();
        const QString name = path.isEmpty() ? QStringLiteral("[unkown]") : info.fileName();
        request.message = applicationName() + QStringLiteral(" was unable to open the image \"") + name + u'"';
        request.explanation = message;
        Dialogs::showMessage(request);
    }
    ErrorReporter::Remove(className, method);
    if (reason)
        *reason = picture.isNull() ? (!message.isEmpty() ? message : decoderReason) : message;
    return picture;
}

bool ImageFileImportAndExport::SaveAsPNG(const QString &path, const Picture &picture, QString *error)
{
    if (picture.isNull())
        return false;
    const QImage image = picture.hasMask() ? picture.toARGB() : picture.image();
    return SafeFile::write(
        path,
        [&](QIODevice &out) {
            QImageWriter writer(&out, "png");
            return writer.write(image);
        },
        error);
}

bool ImageFileImportAndExport::SaveAsPSD(const QString &path, const Picture &picture, QString *error)
{
    if (path.isEmpty() || picture.isNull())
        return false;
    const bool ok = PsdWriter::save(path, picture, error);
    if (!ok) {
        MessageDialogRequest request;
        request.message = QStringLiteral("QuickTime Exporter Error");
        request.explanation = QStringLiteral("There was a problem exporting the image to the file \"")
                              + QDir::toNativeSeparators(path) + u'"';
        Dialogs::showMessage(request);
    }
    return ok;
}
