#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "engine/EngineServices.h"
#include "engine/PictureEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString WatermarkingClass::SavePicture(const QString &target, const Picture &image, int format, int quality,
                                       bool greyscale)
{
    const QFileInfo targetInfo(target);
    DebugPoint dp("WatermarkingClass", "SavePicture", targetInfo.fileName());
    if (image.isNull())
        return QString();

    // Written unseen beside the target and given its name only when whole; the
    // name is never taken from a file that appeared meanwhile.
    SafeFile::PendingFile temp(target);
    QString reason;
    if (!temp.isOpen()) {
        reason = format == 0 ? Localized("WatermarkingClass.kUnableToCreate", QStringLiteral("Unable to create the picture file. "))
                             : EngineServices::ErrorAsString(temp.errorCode(), targetInfo.path()) + QStringLiteral(". ");
    } else {
        const bool written = PictureEncoding::Write(temp.device(), image, format, quality, greyscale, target, &reason);
        if (written) {
            QString publishError;
            if (temp.publishNew(&publishError) == SafeFile::NewFile::Written)
                return target;
            reason = publishError + QStringLiteral(". ");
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
    // The temporary file goes with `temp`.
    return QString();
}
