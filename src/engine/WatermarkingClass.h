#pragma once

#include "engine/UnprocessedFiles.h"
#include "metadata/jpeg/IIMRecord.h"
#include "platform/Picture.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class WatermarkSetObject;
using WatermarkSetPtr = std::shared_ptr<WatermarkSetObject>;
class RunSet;
class Dictionary;
using DictionaryPtr = std::shared_ptr<Dictionary>;

// Every option a batch run reads. The window writes them at any time; a run
// works on a copy taken when it starts, so a change made meanwhile applies to
// the next run.
struct EngineOptions {
    // ---- Run functions and picture options
    bool ResizeUse = false;
    int ResizeWidth = 640;
    int ResizeHeight = 640;
    int ResizeMode = 0;                 // 0 fits inside the box; anything else covers it
    int ReSampleResolution = 0;
    bool ReSampleUse = false;
    bool WatermarkUse = true;
    bool SimplyConvert = false;

    // ---- Output
    QString OutPutFileSuffix = QStringLiteral("wtmk");
    bool CreateMacOSIcon = false;
    int OutPutFileFormat = 0;           // 0 JPEG, 1 PICT, 2 Photoshop, 3 PNG, 4 TIFF
    QString outputfolderMain;
    bool FileNamesNumerateUse = false;
    QString FileNamesNumeratePattern = QStringLiteral("image####");
    int OutputJPEGQuality = 60;
    QString OutputFilePrefix;

    // ---- Thumbnails
    bool ThumbnailUse = false;
    int ThumbnailWidth = 100;
    int ThumbnailHeight = 100;
    QString ThumbnailExtension = QStringLiteral("thmb");
    QString outputfolderThumbnail;
    int ThumbnailFileFormat = 0;
    bool thumbnailOwnOutputFolderUse = false;
    int ThumbnailJPEGQuality = 40;

    // ---- Input and modes
    bool AutoProcess = false;
    // Shared with the input well: the window assigns its own list object.
    std::shared_ptr<QStringList> inputFolderItem = std::make_shared<QStringList>();
    bool WatchInputFolder = false;

    // ---- Filters
    bool FilterGIFs = false;
    bool FilterJPEGs = false;
    bool FilterNameContains = false;
    int FilterNameContainsPattern = 0;  // 0 at the start, 1 anywhere, 2 at the end
    QString FilterNameContainsString;
    bool FilterPICTs = false;
    bool FilterPNGs = false;
    bool FilterPSDs = false;
    bool FilterSizeLargerThan = false;
    int FilterSizeLargerThanPattern = 0;  // 0 bytes, 1 KB, 2 MB
    double FilterSizeLargerThanSize = 0;
    bool FilterSizeSmallerThan = false;
    int FilterSizeSmallerThanPattern = 0;
    double FilterSizeSmallerThanSize = 0;
    bool FilterTIFFs = false;
    bool FilterUse = false;
    QString recentsearchstrings;
    QString FilterKeyWord;
    QString FilterComment;
    bool FilterKeyWordUse = false;
    bool FilterCommentUse = false;

    // ---- Metadata options
    bool disableIPTCcoping = false;
    bool IPTCEmbed = false;
    std::optional<IPTCDictionary> IPTCvalues;   // dataset number as text -> value text

    // The start button's caption, quoted in the settings message.
    QString StartButtonCaption = QStringLiteral("Start Processing");
};

// The batch engine: every processing preference as a plain property, the set
// library and the set in use, and a batch run on a thread of its own. Windows
// read and write the properties directly; the engine answers through its signals.
// A file reference is its absolute path; an empty text is no file.
class WatermarkingClass : public QThread, public EngineOptions {
    Q_OBJECT

public:
    explicit WatermarkingClass(QObject *parent = nullptr);
    ~WatermarkingClass() override;

    // The values the application gives a new engine before the preferences load.
    void ApplyStartupDefaults();

    // ==== Preferences, watch folders, set library and set bundles
    //      (WatermarkingClass_prefs.cpp, _watch.cpp, _library.cpp, _bundles.cpp)
public:
    // Loads the set library, then the preferences file; shows the first-run
    // warning until it has been accepted (declining quits).
    void LoadPreferences();
    // Writes every saved property to the preferences file and removes the two
    // oldest preference files.
    void SavePreferences();
    // The watch-folder poll: records new and changed entries of each watched
    // input folder and starts a run for the new images.
    void CheckInputFolders();
    // Writes a set in the old XML set-file format into the sets folder.
    void SaveWatermarkSet(const QString &name, const Dictionary &settings);

    // The set library.
    bool IsASetChosen() const;
    void SaveAllSets();
    // Loads every set file of the sets folder and converts old set files; the
    // number converted, -71 when there is no sets folder.
    int OpenAllSets(bool reimport);
    // Takes the set out of the library and moves its file to the Trash; a copy
    // that shares its identifier stays. A set outside the library names the
    // library's first set of its identifier.
    void RemoveSet(const WatermarkSetPtr &set);
    // The first set with the identifier (letter case ignored); none after a message.
    WatermarkSetPtr watermarkSetFromID(const QString &identifier);
    // A set read from a file the user brought in (a dropped set file), by the
    // rule bundles follow: nothing when the library holds the same set, else
    // saved beside the others under an identifier and file name of its own, and
    // listed only when the save worked (a failed save has been shown).
    enum class IncomingSet { AlreadyThere, Added, SaveFailed };
    IncomingSet AddIncomingSetFile(const WatermarkSetPtr &set);

    // Set bundles. Install returns the number of sets installed, -1 when the file
    // is no readable bundle or the user declined.
    int ExtractWatermarkBundle(const QString &bundleFile, bool withoutAsking);
    // True when the bundle file was written.
    bool CreateWatermarkSetBundle(const std::vector<WatermarkSetPtr> &sets, const QString &bundleFile);
    void InstallSampleSet();

    // What the engine asks of the application around it; tests replace these.
    struct LibraryHooks {
        // The first-run warning; true when the user accepted it. Unset: a message dialog.
        std::function<bool()> displayWarning;
        // Whether Shift is held at this moment. Unset: the keyboard's state.
        std::function<bool()> shiftKeyDown;
        // Where the application's resources are. Unset: the application's Resources folder.
        std::function<QString()> resourcesFolder;
    };
    LibraryHooks Hooks;

Q_SIGNALS:
    // Sets were added, replaced or removed by the engine: menus and set lists refill.
    void WatermarkSetsChanged();

private:
    // Per watched folder (its canonical path) the entries already seen.
    QHash<QString, DictionaryPtr> WatchedFoldersCache;
    // A set of the library with the identifier, or none; never asks the user.
    WatermarkSetPtr findSet(const QString &identifier) const;
    // Appends a set loaded from a file of the sets folder; the file read again
    // refreshes the set it made.
    WatermarkSetPtr addSetFile(const WatermarkSetPtr &set);
    // Saves and appends a set that comes from outside the library (a bundle, an
    // old set file); the library's set when it holds the same content.
    WatermarkSetPtr addIncomingSet(const WatermarkSetPtr &set);
    // The set itself, or a copy under a new identifier when the library holds its identifier.
    WatermarkSetPtr besideLibrary(const WatermarkSetPtr &set) const;
    // A set of the library with the set's content; its picture compared by the
    // bytes of `picture` when given, else by its place.
    WatermarkSetPtr sameSetInLibrary(const WatermarkSetObject &set, QIODevice *picture) const;

public:
    // ==== end of the preferences and library block

    // ---- Set library
    WatermarkSetPtr CurrentWatermark;
    std::vector<WatermarkSetPtr> myWatermarkSets;

    // ---- Application state and window geometry, saved with the preferences
    bool disableAutoCheck = false;
    QString LastArchiveTemplate;
    QString WatermarkEditorDimensions;
    QString InsertWindowDimensions;
    bool InstalledSampleSet = false;
    bool ControlsHidden = false;
    bool seenWarningDialog = false;

    // ---- Run state
    QString ProcessMessage;
    std::atomic<bool> UserHasCancelled{false};
    std::atomic<bool> Processing{false};
    QString SessionBackUpFolder;

    // ---- Caches
    QString CacheBackup;

    // The thread priority on the framework's scale; a new engine has 7.
    int Priority = 7;
    int StackSize = 0;
    // The window that the run's sheets belong to; none shows them application-modal.
    QPointer<QObject> ParentWindow;
    // Where images that fail are listed; the engine's own list unless a window sets one.
    UnprocessedFilesSink *UnprocessedFiles();
    void setUnprocessedFilesSink(UnprocessedFilesSink *sink);
    UnprocessedFilesList &UnprocessedFilesOwnList() { return m_ownUnprocessed; }

    // ---- Methods
    // Starts a run on the engine's thread and returns at once; does nothing while
    // a run is active. The run works on the options and the set in use as they
    // are at this call.
    void Process();
    // Asks the run to stop and waits until it has.
    void Kill();
    bool SafeToProcess();
    void SubProcessFiles(const QString &item, QHash<QString, bool> &visited);
    QString SortFileName(const QString &folder, const QString &source, const QString &suffix, int format,
                         const QString &prefix);
    // The target once the picture is written under its name; empty when nothing was saved.
    QString SavePicture(const QString &target, const Picture &image, int format, int quality, bool greyscale);
    QString MyBackupFolder();
    void WatermarkCreate(const WatermarkSetPtr &set);
    void WatermarkDump();
    Picture Watermarkstamp(Picture image, const WatermarkSetPtr &set, double scale);
    bool switchwatermarkset(const QString &identifier);

    // The run's file list (read-only outside the engine).
    QStringList filesToWorkWith() const;
    void setFilesToWorkWith(const QStringList &files);   // the watch-folder poll fills it
    // The rendered watermark the editor's preview uses (a copy).
    Picture watermarkPicture() const;

Q_SIGNALS:
    void UpdatePreview(const QImage &picture);
    void UpdateFileName(const QString &name);
    void UpdateCurrentTask(const QString &task);
    void UpdateProgressBar(int done, int total);
    void WatermarkingStatus(int status);
    // The user re-enabled metadata preservation in the run's conflict question:
    // the window unticks its "Disable Meta-Data preservation." box.
    void MetadataPreservationReenabled();

protected:
    void run() override;
    void AddFileIcon(const QString &file, const Picture &picture);

private:
    friend class BatchRun;

    // The duplicate question's kept answer for the rest of a run: 0 ask, 1 keep, 2 overwrite.
    int TempReplaceWithoutQuestion = 0;
    // The files of the run that must never be replaced or moved aside.
    QSet<QString> m_protectedInputs;

    // The running batch's own copy of the options and of the set in use,
    // taken by Process on the caller's thread.
    EngineOptions m_runOptions;
    std::shared_ptr<RunSet> m_runSet;
    // The options in force: the run's copy on the engine's thread, the engine's own elsewhere.
    EngineOptions &options();

    mutable QMutex m_filesMutex;
    QStringList FilesToWorkWith;

    mutable QMutex m_watermarkMutex;
    Picture watermarkobject;

    UnprocessedFilesList m_ownUnprocessed;
    UnprocessedFilesSink *m_unprocessed = nullptr;

    bool backUpExisting(const QString &existing);
    bool filterAccepts(const QString &file);
};
