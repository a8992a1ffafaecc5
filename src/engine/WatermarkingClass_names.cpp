#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "engine/EngineServices.h"
#include "engine/FileNames.h"
#include "engine/OutputNames.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString WatermarkingClass::SortFileName(const QString &folder, const QString &source, const QString &suffix,
                                        int format, const QString &prefix)
{
    DebugPoint dp("WatermarkingClass", "SortFileName");
    const EngineOptions &o = options();
    const QFileInfo sourceInfo(source);
    QString extension = OutputNames::ExtensionText(format, QString());
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    const QDir dir(folder);

    if (o.FileNamesNumerateUse) {
        dp.step(QStringLiteral("Use Numeration"));
        for (int n = 0;; ++n) {
            const QString candidate = dir.filePath(OutputNames::NumberedName(o.FileNamesNumeratePattern, n) + extension);
            if (!FileNames::Taken(candidate))
                return candidate;
            yieldCurrentThread();
        }
    }

    dp.step(QStringLiteral("Checking to ensure that the file is valid."));
    dp.step(QStringLiteral("Preparing unique name."));
    const QString sourceName = sourceInfo.fileName();
    extension = OutputNames::ExtensionText(format, sourceName);
    const QString base = OutputNames::BaseName(sourceName, prefix, suffix);

    dp.step(QStringLiteral("Creating file reference with new name."));
    QString file = dir.filePath(base + extension);

    dp.step(QStringLiteral("Checking to see if the reference points to a existing file."));
    if (FileNames::Taken(file)) {
        if (m_protectedInputs.contains(FileNames::Canonical(file))) {
            // An input of this run is never moved aside, whatever was answered before.
            EngineServices::AppLog(QStringLiteral("Not replacing the input file [") + file + QStringLiteral("]"));
        } else if (TempReplaceWithoutQuestion == 0 && !o.WatchInputFolder) {
            dp.step(QStringLiteral("Replace Duplicate Dialog"));
            MessageDialogRequest r;
            r.title = EngineServices::ApplicationName();
            r.message = Localized("WatermarkingClass.kDuplicateMessage",
                                  QStringLiteral("Are you sure you wish to replace a duplicate image?"));
            r.explanation =
                Localized("WatermarkingClass.kDuplicateExplanation",
                          QStringLiteral("The file \"<file>\" already exists in the output folder \"<folder>\". Are you "
                                         "sure you wish to replace the existsing file with this watermarked image. You "
                                         "cannot undo this operation however the original image will be in "
                                         "Glimmerlay's backup folder which you can get to by selecting 'Show Backup "
                                         "Folder...' from the 'File' menu."))
                    .replace(QStringLiteral("<file>"), QFileInfo(file).fileName())
                    .replace(QStringLiteral("<folder>"), dir.dirName());
            r.icon = 1;
            r.actionCaption = Localized("WatermarkingClass.kDontOverwrite", QStringLiteral("Don't Overwrite"));
            r.cancelCaption = Localized("WatermarkingClass.kCancel", QStringLiteral("Cancel"));
            r.alternateCaption = Localized("WatermarkingClass.kOverwrite", QStringLiteral("Overwrite"));
            r.checkBoxCaption = Localized("WatermarkingClass.kApplyToAll", QStringLiteral("Apply to all duplicate images"));
            r.parentWindow = ParentWindow;
            const MessageDialogResult answer = EngineServices::AskQuestion(r);
            switch (answer.button) {
            case DialogButton::Alternate:
                dp.step(QStringLiteral("Overwrite existing file"));
                backUpExisting(file);
                if (answer.checkBoxValue)
                    TempReplaceWithoutQuestion = 2;
                break;
            case DialogButton::Cancel:
                dp.step(QStringLiteral("Canceled Replace Duplicate Dialog"));
                UserHasCancelled = true;
                break;
            case DialogButton::Action:
                dp.step(QStringLiteral("Don't Overwrite"));
                if (answer.checkBoxValue)
                    TempReplaceWithoutQuestion = 1;
                break;
            }
        } else if (TempReplaceWithoutQuestion == 2 || o.WatchInputFolder) {
            dp.step(QStringLiteral("Automatically set to overwrite"));
            backUpExisting(file);
        }

        if (FileNames::Taken(file)) {
            dp.step(QStringLiteral("Creating Sequential Name."));
            for (int n = 0;; ++n) {
                file = dir.filePath(OutputNames::SequentialName(base, n, extension));
                if (!FileNames::Taken(file))
                    break;
                yieldCurrentThread();
            }
        }
    }
    return file;
}

bool WatermarkingClass::backUpExisting(const QString &existing)
{
    if (SessionBackUpFolder.isEmpty()) {
        const QString text = Localized("WatermarkingClass.kSessionFolderNil",
                                       QStringLiteral("The backup session folder is unexpectedly NIL, suggest "
                                                      "re-launching Glimmerlay."));
        ErrorReporter::LogItem(QStringLiteral("WatermarkingClass.SortFileName.SessionBackupFolder = nil"), false);
        EngineServices::AppLog(text);
        ErrorReporter::CreateError(QStringLiteral("Backup System faiure"), text, 0);
        // Quitting in the middle of a run would leave a half-written batch; the
        // run goes on with a sequential name instead.
        return false;
    }
    QDir().mkpath(SessionBackUpFolder);
    const QString destination = QDir(SessionBackUpFolder).filePath(QFileInfo(existing).fileName());
    if (!FileNames::MoveNoReplace(existing, destination))
        return false;
    EngineServices::AppLog(QStringLiteral("Backing up [") + existing + QStringLiteral("] to [") + destination
                           + QStringLiteral("]"));
    return true;
}

QString WatermarkingClass::MyBackupFolder()
{
    if (!CacheBackup.isEmpty())
        return CacheBackup;
    QString base = EngineServices::LibraryFolder();
    const QFileInfo library(base);
    if (base.isEmpty() || !library.isDir() || !library.isWritable()) {
        base = EngineServices::DocumentsFolder();
        if (base.isEmpty())
            base = QDir::rootPath();
    }
    const QString backups = QDir(base).filePath(QStringLiteral("Backups"));
    QDir().mkpath(backups);
    CacheBackup = QDir(backups).filePath(QStringLiteral("Glimmerlay backups"));
    QDir().mkpath(CacheBackup);
    return CacheBackup;
}
