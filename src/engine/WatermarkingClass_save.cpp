#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "engine/EngineServices.h"
#include "imaging/ImageFileImportAndExport.h"
#include "imaging/JpegCodec.h"
#include "imaging/PictWriter.h"
#include "imaging/PsdWriter.h"
#include "imaging/TIFFHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

QString WatermarkingClass::SavePicture(const QString &target, const Picture &image, int format, int quality,
                                       bool greyscale)
{
    const QFileInfo targetInfo(target);
    DebugPoint dp("WatermarkingClass", "SavePicture", targetInfo.fileName());

    // A unique, invisible name beside the target: no other write and no folder
    // scan can meet it, and the rename below never replaces anything.
    QTemporaryFile temp(QDir(targetInfo.path()).filePath(QStringLiteral(".glimmerlay-XXXXXX.tmp")));
    temp.setAutoRemove(true);
    if (image.isNull())
        return temp.fileTemplate();

    QString reason;
    bool written = false;
    if (!temp.open()) {
        const int code = errno;
        reason = format == 0 ? Localized("WatermarkingClass.kUnableToCreate", QStringLiteral("Unable to create the picture file. "))
                             : EngineServices::ErrorAsString(code, targetInfo.path()) + QStringLiteral(". ");
    } else {
        const QString tempPath = temp.fileName();
        QString error;
        switch (format) {
        case 0: {
            // One exporter per call: the editor may save while a run does.
            JpegExporter jpeg;
            jpeg.Quality = quality;
            jpeg.Grayscale = greyscale;
            written = jpeg.write(temp, image, &error);
            break;
        }
        case 1: written = PictWriter::write(temp, image, &error); break;
        case 2:
            temp.close();
            written = ImageFileImportAndExport::SaveAsPSD(tempPath, image, &error);
            break;
        case 3:
            temp.close();
            written = ImageFileImportAndExport::SaveAsPNG(tempPath, image, &error);
            break;
        case 4:
            written = TIFFHandler::writeTIFF(temp, image, 2, false);
            if (!written)
                reason = TIFFHandler::ErrorMessage() + QStringLiteral(". ");
            break;
        default:
            reason = QStringLiteral(". ");
            break;
        }
        if (temp.isOpen())
            written = temp.flush() && written;
        temp.close();
        if (written && QFileInfo(tempPath).size() == 0)
            written = false;
        if (written) {
            QString renameError;
            if (SafeFile::renameNoReplace(tempPath, target, &renameError)) {
                temp.setAutoRemove(false);
                return target;
            }
            reason = renameError + QStringLiteral(". ");
            written = false;
        }
    }

    EngineServices::StandardAlert(
        Localized("WatermarkingClass.kUnableToSave", QStringLiteral("Unable to save the file ")) + QStringLiteral("\"")
            + targetInfo.fileName() + QStringLiteral("\""),
        reason
            + Localized("WatermarkingClass.kSaveAdvice",
                        QStringLiteral("Please check and make sure that there is enough room on the disk that you are "
                                       "saving to and that you have access rights to the folder "))
            + QStringLiteral("\"") + QDir(targetInfo.path()).dirName() + QStringLiteral("\""),
        nullptr);
    // The temporary file goes with `temp`; the name returned names nothing.
    return temp.fileName().isEmpty() ? QDir(targetInfo.path()).filePath(QStringLiteral(".glimmerlay-unsaved"))
                                     : temp.fileName();
}
