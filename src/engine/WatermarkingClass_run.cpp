/*
 * Runs one batch of image processing for the engine. A BatchRun holds the run's option snapshot,
 * its own pointer to the run's watermark set, the rendered watermark and two reusable picture
 * buffers. execute checks the settings and destination, builds or takes the file list and renders
 * the watermark once, or once per image when its text depends on the image. Each image goes
 * through intake, metadata, an upright turn, resizing, resampling, stamping, a thumbnail and
 * saving. A failure in one image lists it as unprocessed and the loop goes on, while a failed main
 * save ends the loop.
 */
#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/SafeFile.h"
#include "engine/EngineServices.h"
#include "engine/FileNames.h"
#include "engine/Orientation.h"
#include "engine/OutputNames.h"
#include "platform/PictureBuffer.h"
#include "engine/Placeholders.h"
#include "engine/RunSet.h"
#include "engine/WatermarkStamp.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/exif/ImageSummaryObject.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/jpeg/JPEGMetaData.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "imaging/ImageFileImportAndExport.h"
#include "imaging/PictureResolution.h"
#include "platform/FileChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <cmath>
#include <exception>
#include <memory>

// One batch run: the state that lives from the settings check to status 0.
class BatchRun {
public:
    // The reference binds the engine's run options. Copying the shared pointer keeps the set alive
    // for the whole batch, even after the engine resets its own pointer.
    explicit BatchRun(WatermarkingClass &engine) : e(engine), s(engine.m_runOptions), set(engine.m_runSet) {}
    void execute();

private:
    // Next moves on to the following image. LeaveLoop ends the loop; processImage returns it only
    // when saving the main output fails.
    enum class Outcome { Next, LeaveLoop };

    bool setUp(DebugPoint &dp);
    void buildFileList();
    bool prepareWatermark(DebugPoint &dp);
    Outcome processImage(DebugPoint &dp, int index, const QString &file);
    // Any exception from one image ends that image only: it is listed with the reason.
    Outcome processImageGuarded(DebugPoint &dp, int index, const QString &file);
    void addUnprocessed(const QString &file, const QString &reason);
    void preview(const Picture &picture);
    // The picture is taken by value so the caller can move the full picture in without a copy.
    bool saveOutput(DebugPoint &dp, const QString &file, Picture picture, ImageMetaData &meta, bool grey);
    QString insertUserIPTC(const QString &saved);
    void renderFor(const QString &file, ImageMetaData *meta);

    WatermarkingClass &e;
    // The options as they were when the run was asked for; the window may change its own meanwhile.
    EngineOptions &s;
    // The run works on its own copy of the set and its own rendering, so neither
    // the editor nor a change of the set in use can reach into a batch.
    std::shared_ptr<RunSet> set;
    // When setUp returns true, this is an existing directory.
    QString destination;
    // True when any option that changes or writes the main picture is on. When false, no main
    // output is saved and only a thumbnail, if asked for, is written.
    bool outputFlag = false;
    // Set when the set's text holds image-specific placeholders; the watermark is then rendered
    // again for each image instead of once.
    bool imageSpecific = false;
    // Set by addUnprocessed; at the end of the run it makes execute show the unprocessed list,
    // unless an input folder is being watched.
    bool unprocessedFlag = false;
    // Filled per image from the image's metadata; off after "Continue Without".
    bool metadataPlaceholders = true;
    // Either shared by every image or replaced for each image by renderFor. A null watermark makes
    // the stamping step list the image as unprocessed.
    Picture watermark;
    // Decodes and quarter turns of one picture after another write into the same
    // memory. Two buffers, since a turn reads the decoded picture as it writes.
    PictureBuffer decodeBuffer;
    PictureBuffer turnBuffer;
};

namespace {

QString quoted(const QString &s)
{
    // Wraps text in double quotes for messages, so Cancel becomes "Cancel".
    return QStringLiteral("\"") + s + QStringLiteral("\"");
}

// The picture scaled to fit inside (or, for another mode, cover) a box, and
// never past the picture-size cap, whatever box the preferences hold.
QSize fittedSize(QSize picture, int boxWidth, int boxHeight, bool fitInside)
{
    // Starts from the width ratio and switches to the height ratio when the height would overflow
    // the box (fit inside) or fall short of it (cover). For a 4000x3000 picture and a 1000x1000
    // box, fit inside keeps r=0.25 and gives 1000x750. Cover sees 750<1000, takes r=1000/3000 and
    // gives 1333x1000.
    double r = double(boxWidth) / picture.width();
    if (fitInside ? boxHeight < picture.height() * r : picture.height() * r < boxHeight)
        r = double(boxHeight) / picture.height();
    // If the scaled area is over the cap, r shrinks by the square root of the ratio, so the area
    // lands on the cap with the aspect kept. An area four times the cap halves r.
    const double area = double(picture.width()) * r * double(picture.height()) * r;
    if (area > double(Picture::kMaxPixels))
        r *= std::sqrt(double(Picture::kMaxPixels) / area);
    // The int cast truncates; max(1, …) keeps each side at least one pixel for very thin pictures.
    return {std::max(1, int(picture.width() * r)), std::max(1, int(picture.height() * r))};
}

} // namespace

void WatermarkingClass::run()
{
    // The BatchRun lives on the stack for this one call, so its buffers and watermark are released
    // when run returns.
    BatchRun batch(*this);
    batch.execute();
}

void BatchRun::execute()
{
    // The flags shared with the window are reset before anything can fail. Processing stays true
    // until the cleanup at the end of execute.
    e.TempReplaceWithoutQuestion = 0;
    e.UserHasCancelled = false;
    e.Processing = true;
    // Filled below with the canonical path of every input file, and cleared again at every end of
    // the run.
    e.m_protectedInputs.clear();

    DebugPoint dp("WatermarkingClass", "Run");
    try {
        if (setUp(dp)) {
            dp.step(QStringLiteral("Setting of the interface"));
            Q_EMIT e.WatermarkingStatus(1);
            // When an input folder is watched, the engine's list is used as it stands; otherwise
            // it is rebuilt from the input items.
            if (!s.WatchInputFolder)
                buildFileList();
            // The loop works on this copy, while the engine's own entries are cleared one by one
            // under its mutex.
            const QStringList files = e.filesToWorkWith();
            for (const QString &f : files)
                if (!f.isEmpty())
                    e.m_protectedInputs.insert(FileNames::Canonical(f));

            dp.step(QStringLiteral("Checking through the requested files to process"));
            const int N = int(files.size());
            Q_EMIT e.UpdateProgressBar(0, N);
            // False: "Cancel" in the metadata-conflict dialog ends the run here.
            if (!s.WatermarkUse || prepareWatermark(dp)) {
                dp.step(QStringLiteral("Ready to begin watermarking."));
                // processImageGuarded lets no exception out, so only LeaveLoop, a cancel or the
                // end of the list stops this loop.
                for (int i = 0; i < N; ++i) {
                    dp.step(QStringLiteral("Begin Routine..."));
                    const QString file = files.at(i);
                    Q_EMIT e.UpdateFileName(QFileInfo(file).fileName());
                    Q_EMIT e.UpdateCurrentTask(Localized("WatermarkingClass.kOpeningFile", QStringLiteral("Opening file...")));
                    if (processImageGuarded(dp, i, file) == Outcome::LeaveLoop)
                        break;
                    // Progress counts finished images: after the first image of 10 it reports 1 of
                    // 10.
                    Q_EMIT e.UpdateProgressBar(i + 1, N);
                    // Cancel is only checked between images; the image in hand is always finished
                    // first.
                    if (e.UserHasCancelled)
                        break;
                    dp.step(QStringLiteral("Finished processing image moving onto next image"));
                    {
                        QMutexLocker lock(&e.m_filesMutex);
                        // The index check guards against the engine's list having been shortened
                        // meanwhile. Clearing entry i marks it done.
                        if (i < e.FilesToWorkWith.size())
                            e.FilesToWorkWith[i].clear();
                    }
                    ErrorReporter::TemporaryVariableRemove(QStringLiteral("File"));
                    QThread::yieldCurrentThread();
                }
                dp.step(QStringLiteral("The final stretch home"));
                // Reached after any loop, even one left early, but not when setUp or
                // prepareWatermark stopped the run.
                e.WatermarkDump();
            }
        }
    } catch (...) {
        // Reported with the trail as the failing step left it; the run still ends properly.
        ErrorReporter::ReportUnhandled(std::current_exception(), ErrorReporter::CurrentTrail());
    }

    // Every end of a run, early, normal or by an exception.
    watermark = Picture();
    // Both the batch's pointer and the engine's are dropped, so the set is freed once nothing else
    // holds it.
    set.reset();
    e.m_runSet.reset();
    e.m_protectedInputs.clear();
    e.Processing = false;
    Q_EMIT e.WatermarkingStatus(0);
    ErrorReporter::TemporaryVariableRemove(QStringLiteral("File"));
    // The list appears only for a run with at least one listed file and no watched folder.
    if (!s.WatchInputFolder && unprocessedFlag)
        e.UnprocessedFiles()->Show();
}

bool BatchRun::setUp(DebugPoint &dp)
{
    // These early returns give no message: an engine that is not safe to process, or an empty
    // first input item, just ends the run.
    if (!e.SafeToProcess() || s.inputFolderItem->isEmpty() || s.inputFolderItem->first().isEmpty())
        return false;
    if (s.WatermarkUse)
        dp.step(QStringLiteral("Checking Current WatermarkSet"));

    dp.step(QStringLiteral("Setting Destination folder"));
    destination = s.outputfolderMain;
    // An empty choice leaves destination empty. setUp then stops at the later check, after the
    // JPEG quality question.
    if (destination.isEmpty()) {
        FileChooserRequest r;
        r.mode = FileChooserMode::SelectFolder;
        r.title = EngineServices::ApplicationName();
        r.prompt = Localized("WatermarkingClass.kChooseDestination",
                             QStringLiteral("Please choose a destination for the processed images"));
        r.parentWindow = e.ParentWindow;
        destination = FileChooser::choose(r);
    }

    if (s.ThumbnailUse && s.thumbnailOwnOutputFolderUse && !QFileInfo(s.outputfolderThumbnail).exists())
        QDir().mkpath(s.outputfolderThumbnail);

    const QString backups = e.MyBackupFolder();
    // Each run gets a subfolder of the backup folder named by the current date and time. Without a
    // backup folder the run aborts with an error.
    e.SessionBackUpFolder = backups.isEmpty()
                              ? QString()
                              : QDir(backups).filePath(EngineServices::CurrentDateAndTimeAsString());
    if (e.SessionBackUpFolder.isEmpty()) {
        const QString logText = QStringLiteral("WatermarkingClass.Run.unableToCreateSessionBackupFolder");
        ErrorReporter::LogItem(logText, false);
        EngineServices::AppLog(logText);
        QString message = EngineServices::ApplicationName()
                        + QStringLiteral(" is unable to create a backup session folder, in the backups folder. "
                                         "Processing is aborted. ")
                        + QStringLiteral("Please repair the permissions before trying again.");
        ErrorReporter::CreateError(QStringLiteral("Backup System faiure"), message, 0);
        return false;
    }

    // Any of these options means the main picture is written out.
    outputFlag = s.WatermarkUse || s.ResizeUse || s.ReSampleUse || s.IPTCEmbed || s.SimplyConvert;

    // Asks only when output is on, the format is 0 (the one the JPEG quality applies to) and the
    // quality is below 40: 35 asks, 40 does not.
    if (outputFlag && s.OutPutFileFormat == 0 && s.OutputJPEGQuality < 40) {
        const QString explanation =
            QStringLiteral("The JPEG quality is set to ") + QString::number(s.OutputJPEGQuality)
            + QStringLiteral(", this will result in low quality JPEGs.")
            + QStringLiteral(" If you do not want the images saved at low quality then please ") + quoted("Cancel")
            + QStringLiteral(" and increase ") + QStringLiteral(" the quality slider in the ") + quoted("Output")
            + QStringLiteral(" settings.");
        const QString answer = EngineServices::MsgDialog(
            QStringLiteral("Glimmerlay"), Localized("WatermarkingClass.kLowQuality", QStringLiteral("JPEG Quality is set low")),
            Localized("WatermarkingClass.kLowQualityExplanation", explanation),
            Localized("WatermarkingClass.kProceed", QStringLiteral("Proceed")),
            Localized("WatermarkingClass.kCancel", QStringLiteral("Cancel")), QString(), 1, nullptr);
        // The answer is matched against the localized Cancel label; any other answer proceeds.
        if (answer == Localized("WatermarkingClass.kCancel", QStringLiteral("Cancel")))
            return false;
    }

    if (destination.isEmpty())
        return false;

    if (!QFileInfo(destination).isDir()) {
        if (!QDir().mkpath(destination) || !QFileInfo(destination).isDir()) {
            // errno is read right after the failed mkpath, before other calls can change it.
            const int code = errno;
            EngineServices::StandardAlert(
                Localized("WatermarkingClass.kOutputFolderError", QStringLiteral("Error Creating the Output folder")),
                QStringLiteral("An error occured while trying to create the output folder ")
                    + quoted(QFileInfo(destination).fileName()) + QStringLiteral(", error given by the system: ")
                    + EngineServices::ErrorAsString(code, destination),
                nullptr);
            return false;
        }
    }
    // What an earlier run that was killed mid-write left behind.
    SafeFile::removeLeftovers(destination);
    if (s.ThumbnailUse && s.thumbnailOwnOutputFolderUse)
        SafeFile::removeLeftovers(s.outputfolderThumbnail);
    return true;
}

void BatchRun::buildFileList()
{
    // The same hash goes to every SubProcessFiles call, so its state carries from one input item
    // to the next.
    QHash<QString, bool> visited;
    // The engine's list is emptied before it is refilled from the items.
    e.setFilesToWorkWith({});
    const QStringList items = *s.inputFolderItem;
    for (const QString &item : items) {
        e.SubProcessFiles(item, visited);
        QThread::yieldCurrentThread();
    }
}

bool BatchRun::prepareWatermark(DebugPoint &dp)
{
    // With no set there is nothing to render. If WatermarkUse is on, each image later fails
    // stamping with "could not be rendered".
    if (!set)
        return true;
    // Image-specific text puts off rendering until each image's metadata is known. The conflict is
    // only asked about when metadata preservation is disabled.
    if (Placeholders::IsImageSpecific(set->plainText())) {
        if (s.disableIPTCcoping) {
            const QString cancel = Localized("WatermarkingClass.kCancel", QStringLiteral("Cancel"));
            const QString reenable = Localized("WatermarkingClass.kReenable", QStringLiteral("Re-enable Meta-Data Preservation"));
            const QString explanation =
                QStringLiteral("The current watermark set specifies EXIF or IPTC data to be extracted from the image and "
                               "used in the watermark, however ")
                + quoted(QStringLiteral("Disable Meta-Data Preservation"))
                + QStringLiteral(" has been enabled in the advanced settings. ")
                + QStringLiteral("If you want to use the EXIF or IPTC data in the watermark please ")
                + QStringLiteral("\"Re-enable Meta") + QStringLiteral("-Data Preservation.\"");
            const QString answer = EngineServices::MsgDialog(
                QStringLiteral("Glimmerlay"),
                Localized("WatermarkingClass.kConflict", QStringLiteral("Watermark Set Conflict")),
                Localized("WatermarkingClass.kConflictExplanation", explanation),
                Localized("WatermarkingClass.kContinueWithout", QStringLiteral("Continue Without")), cancel, reenable, 1,
                nullptr);
            if (answer == cancel)
                return false;
            if (answer == reenable) {
                // Changing the run's options makes this run preserve metadata from here on, since
                // both the intake and the save check this flag.
                s.disableIPTCcoping = false;
                // The engine's own option belongs to the window's thread.
                QMetaObject::invokeMethod(&e, [engine = &e] { engine->disableIPTCcoping = false; }, Qt::QueuedConnection);
                Q_EMIT e.MetadataPreservationReenabled();
            } else {
                // Without the metadata the placeholders still get the file's own facts.
                metadataPlaceholders = false;
            }
        }
        dp.step(QStringLiteral("Watermark is image specific."));
        imageSpecific = true;
    } else {
        dp.step(QStringLiteral("Creating the watermark for all the images."));
        // Rendered once here and stamped on every image.
        watermark = set->render();
    }
    return true;
}

void BatchRun::addUnprocessed(const QString &file, const QString &reason)
{
    // For an empty file name, the row holds only the reason.
    unprocessedFlag = true;
    UnprocessedFile row;
    row.reason = reason;
    if (!file.isEmpty()) {
        row.name = QFileInfo(file).fileName();
        row.path = QFileInfo(file).absoluteFilePath();
    }
    e.UnprocessedFiles()->Add(row);
}

void BatchRun::preview(const Picture &picture)
{
    // The signal is looked up once. The preview is skipped when nothing is connected, which saves
    // the copy or scaling.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&WatermarkingClass::UpdatePreview);
    if (!e.isSignalConnected(signal) || picture.isNull())
        return;
    // The window shows it scaled into its well; a reduced copy keeps the full
    // picture unshared, so the next step does not have to copy it.
    constexpr int kPreviewSide = 1024;
    const QImage &image = picture.image();
    // A picture within 1024x1024 is sent as a copy. A 3000x2000 one arrives 1024 wide, with its
    // height scaled in proportion.
    if (image.width() <= kPreviewSide && image.height() <= kPreviewSide)
        Q_EMIT e.UpdatePreview(image.copy());
    else
        Q_EMIT e.UpdatePreview(image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::FastTransformation));
}

void BatchRun::renderFor(const QString &file, ImageMetaData *meta)
{
    Q_EMIT e.UpdateCurrentTask(Localized("WatermarkingClass.kUniqueWatermark", QStringLiteral("Creating unique watermark...")));
    ErrorReporter::UpdateDebugPoint(QStringLiteral("Building watermark with either the filename or the creation date"));
    // The date defaults to the file's creation date; a valid EXIF DateTimeOriginal replaces it
    // when metadata placeholders are on.
    PlaceholderSource source;
    source.fileName = QFileInfo(file).fileName();
    source.imageDate = EngineServices::CreationDate(file);
    if (meta && metadataPlaceholders) {
        // These pointers are borrowed from meta, which outlives the renderResolved call below.
        source.exif = meta->ExifData.get();
        source.tiff = meta->TIFFData.get();
        source.iptc = meta->IPTCData.get();
        if (meta->ExifData) {
            const QDateTime original = meta->ExifData->DateTimeOriginal();
            if (original.isValid())
                source.imageDate = original;
        }
    }
    watermark = set->renderResolved(source);
    ErrorReporter::UpdateDebugPoint(QStringLiteral("Finsihed Creating Unique Watermark"));
}

BatchRun::Outcome BatchRun::processImageGuarded(DebugPoint &dp, int index, const QString &file)
{
    QString reason;
    try {
        // Both standard and other exceptions are logged and listed with their reason, then Next
        // keeps the batch going.
        return processImage(dp, index, file);
    } catch (const std::exception &error) {
        reason = QString::fromUtf8(error.what());
    } catch (...) {
        reason = QStringLiteral("unknown error");
    }
    ErrorReporter::LogItem(QStringLiteral("The image could not be processed: ") + QFileInfo(file).absoluteFilePath()
                               + QStringLiteral(": ") + reason,
                           true);
    addUnprocessed(file, Localized("WatermarkingClass.kImageFailed", QStringLiteral("the image could not be processed: "))
                             + reason);
    return Outcome::Next;
}

BatchRun::Outcome BatchRun::processImage(DebugPoint &dp, int index, const QString &file)
{
    Q_UNUSED(index);
    const QString name = QFileInfo(file).fileName();

    // ---- Intake
    dp.step(QStringLiteral("Opening the image file ") + quoted(name));
    Picture picture;
    QString openReason;
    // Only a regular file is ever opened: a pipe or a device could make the open wait for ever.
    const QFileInfo kind(file);
    // Something that exists but is neither a file nor a directory, such as a pipe or a device.
    const bool special = kind.exists() && !kind.isFile() && !kind.isDir();
    // Only a non-empty, non-special path whose base type is Image is handed to the decoder.
    const bool looksLikeImage = !file.isEmpty() && !special
                             && EngineServices::FileBaseType(file) == QLatin1String("Image");
    if (looksLikeImage)
        picture = ImageFileImportAndExport::OpenAsImage(file, false, &openReason, &decodeBuffer);
    // The first matching reason wins. A broken symlink fails the exists test but is a symlink, is
    // not special and is not readable-but-existing, so it gets the alias reason.
    if (picture.isNull()) {
        const QFileInfo info(file);
        QString reason;
        if (file.isEmpty())
            reason = QStringLiteral("the object is nil");
        else if (!info.exists() && !info.isSymLink())
            reason = QStringLiteral("the file doesn't exist");
        else if (special)
            reason = Localized("WatermarkingClass.kNotRegularFile", QStringLiteral("not a regular file"));
        else if (!info.isReadable() && info.exists())
            reason = QStringLiteral("permissions are incorrect for reading this file");
        else if (info.isSymLink())
            reason = QStringLiteral("the original for this alias file cannot be found");
        else
            reason = looksLikeImage ? openReason : QString();   // the opener's reason, or the decoder's
        addUnprocessed(file, reason);
        return Outcome::Next;
    }

    // Removed again by execute after each image and at the end of the run.
    ErrorReporter::TemporaryVariableAdd(QStringLiteral("File"), QFileInfo(file).absoluteFilePath());
    dp.step(QStringLiteral("Extracting any META data from file ") + quoted(name));
    bool grey = false;
    auto meta = std::make_unique<ImageMetaData>();
    meta->DisableStringReport = true;
    // A metadata read error is logged, but the image still goes on with whatever meta holds.
    try {
        meta->ReadFile(file, false);
    } catch (...) {
        ErrorReporter::LogItem(QStringLiteral("Image Meta Data Encountered an error while reading: ")
                                   + QFileInfo(file).absoluteFilePath(),
                               true);
    }
    if (meta->ImageSummary)
        grey = meta->ImageSummary->isGreyScale();
    // Without TIFF data the orientation is 0, and Orientation::Turns decides whether any turn is
    // needed.
    const int orientation = meta->TIFFData ? meta->TIFFData->Orientation() : 0;
    if (Orientation::Turns(orientation))
        picture = Orientation::TurnUpright(std::move(picture), orientation, &turnBuffer);

    if (!s.disableIPTCcoping) {
        dp.step(QStringLiteral("Preserving all the Meta Data"));
        // Preserved before any change, so saveOutput can restore it into the saved file.
        meta->PreserveData(file);
    }
    if (imageSpecific && set)
        renderFor(file, meta.get());
    // The first preview shows the upright picture; the second, further down, shows it after
    // resizing and stamping.
    preview(picture);

    // ---- Output steps
    if (s.ResizeUse) {
        dp.step(QStringLiteral("Resizing the Image"));
        Q_EMIT e.UpdateCurrentTask(Localized("WatermarkingClass.kResizing", QStringLiteral("Resizing image...")));
        // ResizeMode 0 fits inside the box; any other mode covers it.
        const QSize size = fittedSize(picture.size(), s.ResizeWidth, s.ResizeHeight, s.ResizeMode == 0);
        picture = WatermarkStamp::Scaled(picture, size.width(), size.height());
    }
    // Resolution is set only when either axis differs from the requested value.
    if (s.ReSampleUse && (PictureResolution::horizontal(picture) != s.ReSampleResolution
                          || PictureResolution::vertical(picture) != s.ReSampleResolution)) {
        dp.step(QStringLiteral("Resampling the Image"));
        PictureResolution::set(picture, s.ReSampleResolution, s.ReSampleResolution);
    }
    if (s.WatermarkUse) {
        dp.step(QStringLiteral("Applying the watermark"));
        Q_EMIT e.UpdateCurrentTask(Localized("WatermarkingClass.kApplying", QStringLiteral("Applying Watermark...")));
        QString failure;
        if (!set || watermark.isNull())
            failure = QStringLiteral("the watermark set could not be rendered");
        else
            failure = WatermarkStamp::Stamp(picture, watermark, set->stampSettings(), 1.0);
        // An empty failure text means the stamp succeeded.
        if (!failure.isEmpty()) {
            // No unwatermarked copy under a watermarked name, and no thumbnail of one.
            addUnprocessed(file, Localized("WatermarkingClass.kStampFailed", QStringLiteral("the watermark could not be applied: "))
                                     + failure);
            return Outcome::Next;
        }
        dp.step(QStringLiteral("Finished applying the watermark"));
    }
    preview(picture);

    // The thumbnail is made from the stamped picture, before saveOutput takes the picture away.
    Picture thumbnail;
    if (s.ThumbnailUse) {
        dp.step(QStringLiteral("Creating a thumbnail of the image"));
        Q_EMIT e.UpdateCurrentTask(Localized("WatermarkingClass.kThumbnail", QStringLiteral("Creating thumbnail...")));
        const QSize size = fittedSize(picture.size(), s.ThumbnailWidth, s.ThumbnailHeight, true);
        thumbnail = WatermarkStamp::Scaled(picture, size.width(), size.height());
        // The thumbnail always gets the default resolution, whatever the main picture's is.
        PictureResolution::set(thumbnail, PictureResolution::kDefaultDpi, PictureResolution::kDefaultDpi);
    }

    // The picture is moved into saveOutput and not used after it. A failed save ends the whole
    // loop.
    if (outputFlag && !saveOutput(dp, file, std::move(picture), *meta, grey))
        return Outcome::LeaveLoop;

    // The thumbnail is saved even when outputFlag is false, in the destination or in its own
    // folder.
    if (s.ThumbnailUse && !thumbnail.isNull()) {
        Q_EMIT e.UpdateCurrentTask(Localized("WatermarkingClass.kSavingThumbnail", QStringLiteral("Saving Thumbnail...")));
        ErrorReporter::UpdateDebugPoint(QStringLiteral("saving the thumbnail"));
        QString folder = destination;
        if (s.thumbnailOwnOutputFolderUse) {
            folder = s.outputfolderThumbnail;
            if (!QFileInfo(folder).exists())
                QDir().mkpath(folder);
        }
        const QString target = e.SortFileName(folder, file, s.ThumbnailExtension, s.ThumbnailFileFormat, QString());
        // When no name comes back, the thumbnail is skipped without a listing.
        if (!target.isEmpty())
            e.SavePicture(target, thumbnail, s.ThumbnailFileFormat, s.ThumbnailJPEGQuality, grey);
        dp.step(QStringLiteral("Completed with the thumbnail"));
    }
    return Outcome::Next;
}

bool BatchRun::saveOutput(DebugPoint &dp, const QString &file, Picture picture, ImageMetaData &meta, bool grey)
{
    Q_EMIT e.UpdateCurrentTask(Localized("WatermarkingClass.kSaving", QStringLiteral("Saving Image...")));
    dp.step(QStringLiteral("Preparing to Save the image"));

    // The picture is saved upright; a JPEG that gets the source's metadata back
    // gets orientation 1 with it, so every output shows as the source does.
    dp.step(QStringLiteral("Preparing the file name"));
    QString output = e.SortFileName(destination, file, s.OutPutFileSuffix, s.OutPutFileFormat, s.OutputFilePrefix);

    dp.step(QStringLiteral("Saving the file"));
    if (output.isEmpty()) {
        ErrorReporter::CreateError(QStringLiteral("SaveFile"),
                                   QStringLiteral("Sorry don't know how it happened, but the newly created output file "
                                                  "is nil, I have to abort."),
                                   0);
        return false;
    }
    // A taken name gets a random letter: generateDouble is in [0,1), so 26 times it truncates to
    // 0–25, and 0.5 gives 13, the letter N. This repeats until the name is free.
    if (FileNames::Taken(output)) {
        const QString text = QStringLiteral("File Exists Creating alternative name for ") + output;
        ErrorReporter::LogItem(text, false);
        EngineServices::AppLog(text);
        while (FileNames::Taken(output)) {
            const QChar letter(u'A' + int(26 * QRandomGenerator::global()->generateDouble()));
            output = QDir(QFileInfo(output).path()).filePath(OutputNames::WithLetter(QFileInfo(output).fileName(), letter));
            QThread::yieldCurrentThread();
        }
        EngineServices::AppLog(QStringLiteral("File Exists Creating alternative name for ") + output);
    }
    // Empty when the write failed; a file that happens to exist never stands for a save.
    const QString saved = e.SavePicture(output, picture, s.OutPutFileFormat, s.OutputJPEGQuality, grey);
    // Both an empty result and a missing file count as a failed save and end the run's loop.
    if (saved.isEmpty() || !QFileInfo::exists(saved)) {
        ErrorReporter::CreateError(QStringLiteral("SaveFile"),
                                   QStringLiteral("Sorry don't know how it happened, but the saved file doesn't exist, I "
                                                  "have to abort. Folderitem ErrorCode: ")
                                       + EngineServices::ErrorAsString(ENOENT, output),
                                   0);
        return false;
    }

    // Metadata is put back only when preservation is on and the output format is 0.
    if (!s.disableIPTCcoping && s.OutPutFileFormat == 0) {
        if (meta.PreservedData()) {
            dp.step(QStringLiteral("Restoring Meta: Create temp"));
            dp.step(QStringLiteral("Restoring Meta: Inserting"));
            RestoredImage restored;
            restored.size = picture.size();
            // Marked upright because the picture was turned at intake.
            restored.upright = true;
            // Its previews come from the picture in hand, not from decoding the file again.
            restored.picture = picture.image();
            meta.RestoreData(saved, restored);
        }
        if (s.IPTCEmbed) {
            dp.step(QStringLiteral("Inserting User Defined IPTC data"));
            const QString failure = insertUserIPTC(saved);
            // A failed IPTC write lists the file, but the save still counts, so the function goes
            // on and returns true.
            if (!failure.isEmpty()) {
                dp.step(QStringLiteral("Inserting IPTC data FAILED"));
                addUnprocessed(file, Localized("WatermarkingClass.kIPTCFailed",
                                               QStringLiteral("the IPTC fields could not be written into "))
                                         + QFileInfo(saved).fileName() + QStringLiteral(": ") + failure);
            }
        }
    }

    // The output takes the source file's creation date.
    EngineServices::SetCreationDate(saved, EngineServices::CreationDate(file));
    if (s.CreateMacOSIcon) {
        dp.step(QStringLiteral("Adding Custom Mac OS Icon"));
        e.AddFileIcon(saved, picture);
    }
    dp.step(QStringLiteral("Setting the MacType and Creator"));
    // An unknown format gives an empty type.
    const OutputFormatInfo *format = outputFormat(s.OutPutFileFormat);
    EngineServices::SetMacTypeAndCreator(saved, format ? QString::fromLatin1(format->macType) : QString(),
                                         EngineServices::MacCreator(file));
    return true;
}

QString BatchRun::insertUserIPTC(const QString &saved)
{
    // The writer keeps every dataset of the source's record that the user did not set.
    JPEGMetaData writer(saved);
    // The user's values, or an empty dictionary when none are set.
    writer.IPTCData = s.IPTCvalues.value_or(IPTCDictionary());
    // Empty on success; otherwise the writer's own error message, which the caller lists.
    return writer.WriteIPTC() ? QString() : writer.ErrorMessage;
}
