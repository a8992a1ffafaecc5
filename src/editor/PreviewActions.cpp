/*
 * Carries out the preview's copy and save commands. SavePreview checks for a picture and shows the
 * save dialog filtered to the output format. It corrects the extension with NameToWrite and asks
 * the user about a name clash, then takes the picture again and writes it through a SafeFile
 * pending file. A replace first copies the existing file into a backup subfolder and only then
 * publishes over it. Any write failure ends in one message naming the file and its folder.
 */
#include "editor/PreviewActions.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "engine/EngineServices.h"
#include "engine/FileNames.h"
#include "engine/OutputNames.h"
#include "engine/PictureEncoding.h"
#include "engine/WatermarkingClass.h"
#include "imaging/FileTypes.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace PreviewActions {

namespace {

// Pairs an output-format number with the file type holding its extensions and dialog filter;
// FilterFor and NameToWrite both search this table.
struct FormatFilter {
    int format;
    const FileType &(*type)();
};

constexpr FormatFilter kFilters[] = {
    {0, &ImageTypes::JPEGImages},
    {1, &ImageTypes::PICTImages},
    {2, &ImageTypes::PhotoshopDocument},
    {3, &ImageTypes::PNGImages},
    {4, &ImageTypes::TIFFImages},
};

QString quoted(const QString &s)
{
    return QStringLiteral("\"") + s + QStringLiteral("\"");
}

void tell(const QString &message, const QString &explanation, QObject *parentWindow, int icon = 0)
{
    MessageDialogRequest r;
    r.title = EngineServices::ApplicationName();
    r.message = message;
    r.explanation = explanation;
    r.icon = icon;
    r.parentWindow = parentWindow;
    Dialogs::showMessage(r);
}

void tellNoPicture(QObject *parentWindow)
{
    tell(Localized("WatermarkEditor.kNoPreviewToSave", QStringLiteral("There is no preview picture to save yet.")),
         Localized("WatermarkEditor.kNoPreviewToSaveExplanation",
                   QStringLiteral("Wait until the preview shows an image, then save it again.")),
         parentWindow);
}

// The three answers to a name clash: overwrite, keep both under a numbered name, or stop the save.
enum class Duplicate { Replace, KeepBoth, Cancel };

Duplicate askDuplicate(const QString &file, QObject *parentWindow)
{
    MessageDialogRequest r;
    r.title = EngineServices::ApplicationName();
    r.message = Localized("WatermarkingClass.kDuplicateMessage",
                          QStringLiteral("Are you sure you wish to replace a duplicate image?"));
    r.explanation = Localized("WatermarkEditor.kDuplicatePreviewExplanation",
                              QStringLiteral("The file \"<file>\" already exists in the folder \"<folder>\". The file "
                                             "it replaces is kept in Glimmerlay's backup folder, which you can get to "
                                             "by selecting 'Show Backup Folder...' from the 'File' menu."))
                        .replace(QStringLiteral("<file>"), QFileInfo(file).fileName())
                        .replace(QStringLiteral("<folder>"), QFileInfo(file).dir().dirName());
    r.icon = 1;
    r.actionCaption = Localized("WatermarkingClass.kDontOverwrite", QStringLiteral("Don't Overwrite"));
    r.cancelCaption = Localized("WatermarkingClass.kCancel", QStringLiteral("Cancel"));
    r.alternateCaption = Localized("WatermarkingClass.kOverwrite", QStringLiteral("Overwrite"));
    r.parentWindow = parentWindow;
    // The alternate button ('Overwrite') replaces and the action button ('Don't Overwrite') keeps
    // both; Cancel stops.
    switch (Dialogs::showMessage(r).button) {
    case DialogButton::Alternate: return Duplicate::Replace;
    case DialogButton::Action: return Duplicate::KeepBoth;
    case DialogButton::Cancel: break;
    }
    return Duplicate::Cancel;
}

// A copy of the file about to be replaced, in a backup folder of this save's
// own; the batch's session folder is left alone.
QString backUp(WatermarkingClass &engine, const QString &existing)
{
    // With no backup folder there is no copy, and SavePreview then refuses to replace the file.
    const QString backups = engine.MyBackupFolder();
    if (backups.isEmpty())
        return {};
    const QDir folder(QDir(backups).filePath(EngineServices::CurrentDateAndTimeAsString()));
    if (!QDir().mkpath(folder.path()))
        return {};
    const QFileInfo info(existing);
    QString copy = folder.filePath(info.fileName());
    const QString extension = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // A name already in that folder is retried with numbered names from n = 0 until one is free.
    // The extension keeps its dot, and a file without an extension gets none.
    for (int n = 0; FileNames::Taken(copy); ++n)
        copy = folder.filePath(OutputNames::SequentialName(info.completeBaseName(), n, extension));
    // A failed copy returns empty, which the caller treats like a missing backup.
    return QFile::copy(existing, copy) ? copy : QString();
}

} // namespace

bool CopyToClipboard(const Picture &picture)
{
    DebugPoint dp("WatermarkEditor", "bButtAction", QStringLiteral("Action Button, Copy preview to clipboard"));
    if (picture.isNull())
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setImage(picture.toARGB());
    return true;
}

QStringList FilterFor(int outputFormat)
{
    for (const FormatFilter &f : kFilters)
        if (f.format == outputFormat)
            return {f.type().dialogFilter()};
    return {};
}

// Worked cases for a format whose type matches '.jpg': 'pic.jpg' is kept. 'pic.png', when a
// registered type matches it, loses '.png' for the format's extension text. 'v1.2 draft' matches
// no type and gets the extension appended.
QString NameToWrite(const QString &chosen, int outputFormat)
{
    const QFileInfo info(chosen);
    const FileType *own = nullptr;
    for (const FormatFilter &f : kFilters)
        if (f.format == outputFormat)
            own = &f.type();
    // An empty file name, an unknown format or a name already matching the format is returned as
    // typed.
    if (info.fileName().isEmpty() || !own || own->matches(info.fileName()))
        return chosen;
    const QString extension = OutputNames::ExtensionText(outputFormat, info.fileName());
    // Another file type's extension would name bytes it does not hold: it
    // gives way to the format's own. Any other name keeps its dots.
    for (const FileType &type : registeredFileTypes())
        if (type.matches(info.fileName()))
            return chosen.chopped(info.suffix().size() + 1) + extension;
    return chosen + extension;
}

SaveOutcome SavePreview(WatermarkingClass &engine, const std::function<Picture()> &picture, QObject *parentWindow)
{
    DebugPoint dp("WatermarkEditor", "bButtAction", QStringLiteral("Action Button, Save preview to file"));
    SaveOutcome outcome;
    // This first call only decides whether to open the dialog; the picture actually written is
    // taken again after the questions.
    if (picture().isNull()) {
        tellNoPicture(parentWindow);
        outcome.result = SaveResult::NoPicture;
        return outcome;
    }
    // Read once, so the filter, the extension and the encoder all use the same format.
    const int format = engine.OutPutFileFormat;

    FileChooserRequest r;
    r.mode = FileChooserMode::SaveFile;
    r.title = EngineServices::ApplicationName();
    r.suggestedName = QStringLiteral("Watermarked Image");
    r.nameFilters = FilterFor(format);
    r.parentWindow = parentWindow;
    const QString chosen = FileChooser::choose(r);
    if (chosen.isEmpty())
        return outcome;

    QString target = NameToWrite(chosen, format);
    bool replace = false;
    // The clash is checked on the corrected name, the file that will actually be written.
    if (FileNames::Taken(target)) {
        switch (askDuplicate(target, parentWindow)) {
        case Duplicate::Cancel:
            return outcome;
        case Duplicate::Replace:
            replace = true;
            break;
        case Duplicate::KeepBoth: {
            const QFileInfo info(target);
            const QString extension = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
            // Unlike backUp, the numbered names stay in the chosen folder; the loop stops at the
            // first name Taken reports free.
            for (int n = 0; FileNames::Taken(target); ++n)
                target = info.dir().filePath(OutputNames::SequentialName(info.completeBaseName(), n, extension));
            break;
        }
        }
    }

    // The newest finished preview, which may have changed while the questions were open.
    const Picture image = picture();
    if (image.isNull()) {
        tellNoPicture(parentWindow);
        outcome.result = SaveResult::NoPicture;
        return outcome;
    }

    QString reason;
    // The encoded bytes go into a pending file; the target itself changes only when it is
    // published.
    SafeFile::PendingFile temp(target);
    if (!temp.isOpen()) {
        reason = EngineServices::ErrorAsString(temp.errorCode(), QFileInfo(target).path()) + QStringLiteral(". ");
    } else if (PictureEncoding::Write(temp.device(), image, format, engine.OutputJPEGQuality, false, target, &reason)) {
        QString error;
        // The backup comes before publishReplacing, so on this path the old file is never
        // overwritten without a copy, and a failed backup stops the replace.
        if (replace) {
            outcome.backup = backUp(engine, target);
            if (outcome.backup.isEmpty())
                error = Localized("WatermarkEditor.kNoBackup", QStringLiteral("The file it would replace could not be "
                                                                             "kept in the backup folder"));
            else if (temp.publishReplacing(&error))
                error.clear();
            else if (error.isEmpty())
                error = Localized("WatermarkEditor.kNotReplaced", QStringLiteral("The file could not be replaced"));
        } else if (temp.publishNew(&error) == SafeFile::NewFile::Written) {
            error.clear();
        } else if (error.isEmpty()) {
            error = Localized("WatermarkEditor.kNameTaken", QStringLiteral("A file of that name appeared meanwhile"));
        }
        if (error.isEmpty()) {
            outcome.result = SaveResult::Saved;
            outcome.file = target;
            return outcome;
        }
        // The trailing '. ' runs the reason into the save advice that follows it in the
        // explanation.
        reason = error + QStringLiteral(". ");
    }

    tell(Localized("WatermarkingClass.kUnableToSave", QStringLiteral("Unable to save the file ")) + quoted(QFileInfo(target).fileName()),
         reason + Localized("WatermarkingClass.kSaveAdvice",
                            QStringLiteral("Please check and make sure that there is enough room on the disk that you "
                                           "are saving to and that you have access rights to the folder "))
             + quoted(QFileInfo(target).dir().dirName()),
         parentWindow, 2);
    outcome.result = SaveResult::Failed;
    return outcome;
}

} // namespace PreviewActions
