#include "imaging/ImageFileImportAndExport.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "imaging/JpegCodec.h"
#include "imaging/PngReducedReader.h"
#include "imaging/PsdReader.h"
#include "imaging/PsdWriter.h"
#include "imaging/TIFFHandler.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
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
// With `maxSide` the reader is asked for a reduced picture.
Picture readWithImageReader(const QString &path, int maxSide = 0)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(1024);  // megabytes: large photos, as the own decoders allow
    if (maxSide > 0) {
        const QSize size = reader.size();
        if (size.isValid() && std::max(size.width(), size.height()) > maxSide)
            reader.setScaledSize(PngReducedReader::reducedSize(size, maxSide));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return Picture(image);
}

// The framework's own picture reader: Photoshop files by our own reader, the rest
// by the general image reader. `reason` receives the Photoshop reader's reason.
Picture readWithFrameworkReader(const QString &path, QString *reason, int maxSide)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && PsdReader::isPhotoshop(file.read(4))) {
        file.close();
        return PsdReader::open(path, reason);
    }
    return readWithImageReader(path, maxSide);
}

// A JPEG decoded at the smallest of its built-in fractions that is still no
// smaller than `maxSide`.
Picture readJpegWithin(const QString &path, int maxSide, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    int width = 0, height = 0;
    int denominator = 1;
    if (JpegImporter::readSize(bytes, &width, &height))
        while (denominator < 8 && std::max(width, height) / (denominator * 2) >= maxSide)
            denominator *= 2;
    return JpegImporter::OpenFromString(bytes, denominator, reason);
}

// The picture and its mask made to fit inside maxSide x maxSide.
Picture shrunkWithin(Picture picture, int maxSide)
{
    const QSize size = PngReducedReader::reducedSize(picture.size(), maxSide);
    if (picture.isNull() || size == picture.size())
        return picture;
    Picture out(picture.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    out.image().setDotsPerMeterX(picture.image().dotsPerMeterX());
    out.image().setDotsPerMeterY(picture.image().dotsPerMeterY());
    if (const QImage *mask = picture.maskIfAny())
        out.setMask(mask->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return out;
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
    return open(path, showError, reason, memory, 0);
}

Picture ImageFileImportAndExport::OpenAsImageWithin(const QString &path, int maxSide, bool showError, QString *reason)
{
    return open(path, showError, reason, nullptr, std::max(1, maxSide));
}

Picture ImageFileImportAndExport::open(const QString &path, bool showError, QString *reason, PictureBuffer *memory,
                                       int maxSide)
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
    } else if (info.exists() && !info.isFile()) {
        // A pipe, socket or device: opening it can wait for ever.
        step(QStringLiteral("validationFailed not a regular file"));
        message = QStringLiteral("not a regular file");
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
            // Reduced while it is read, where the file allows it.
            if (maxSide <= 0
                || PngReducedReader::read(path, maxSide, &picture, &decoderReason) == PngReducedReader::Result::Interlaced)
                picture = readWithImageReader(path, maxSide);
            if (picture.isNull())
                message = QStringLiteral("Image Type is a PNG, but failed to open it.");
        } else if (is("jpg") || is("jpeg")) {
            step(QStringLiteral("Opening JPEG image"));
            picture = maxSide > 0 ? readJpegWithin(path, maxSide, &decoderReason)
                                  : JpegImporter::OpenFromFile(path, 1, &decoderReason, memory);
        }
        // Whatever the decoder could not open, the framework's reader may.
        if (picture.isNull()) {
            QString fallbackReason;
            picture = readWithFrameworkReader(path, &fallbackReason, maxSide);
            if (!fallbackReason.isEmpty())
                decoderReason = fallbackReason;
        }
        if (maxSide > 0)
            picture = shrunkWithin(std::move(picture), maxSide);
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

bool ImageFileImportAndExport::WritePNG(QIODevice &out, const Picture &picture)
{
    if (picture.isNull())
        return false;
    QImageWriter writer(&out, "png");
    return writer.write(picture.hasMask() ? picture.toARGB() : picture.image());
}

bool ImageFileImportAndExport::SaveAsPNG(const QString &path, const Picture &picture, QString *error)
{
    if (picture.isNull())
        return false;
    return SafeFile::write(path, [&](QIODevice &out) { return WritePNG(out, picture); }, error);
}

namespace {
void showExporterAlert(const QString &path)
{
    MessageDialogRequest request;
    request.message = QStringLiteral("QuickTime Exporter Error");
    request.explanation = QStringLiteral("There was a problem exporting the image to the file \"")
                          + QDir::toNativeSeparators(path) + u'"';
    Dialogs::showMessage(request);
}
} // namespace

bool ImageFileImportAndExport::WritePSD(QIODevice &out, const Picture &picture, const QString &path, QString *error)
{
    if (picture.isNull())
        return false;
    const bool ok = PsdWriter::write(out, picture, error);
    if (!ok)
        showExporterAlert(path);
    return ok;
}

bool ImageFileImportAndExport::SaveAsPSD(const QString &path, const Picture &picture, QString *error)
{
    if (path.isEmpty() || picture.isNull())
        return false;
    const bool ok = PsdWriter::save(path, picture, error);
    if (!ok)
        showExporterAlert(path);
    return ok;
}
