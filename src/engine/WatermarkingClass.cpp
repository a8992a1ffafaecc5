#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "engine/RunSet.h"
#include "engine/WatermarkStamp.h"

#include <QCoreApplication>
#include <QMutexLocker>

WatermarkingClass::WatermarkingClass(QObject *parent) : QThread(parent) {}

WatermarkingClass::~WatermarkingClass()
{
    Kill();
}

void WatermarkingClass::ApplyStartupDefaults()
{
    OutputJPEGQuality = 60;
    ThumbnailJPEGQuality = 40;
    ResizeWidth = 640;
    ResizeHeight = 640;
    OutPutFileSuffix = QStringLiteral("wtmk");
    ThumbnailWidth = 100;
    ThumbnailHeight = 100;
    ThumbnailExtension = QStringLiteral("thmb");
    FileNamesNumeratePattern = QStringLiteral("image####");
    WatermarkUse = true;
}

UnprocessedFilesSink *WatermarkingClass::UnprocessedFiles()
{
    return m_unprocessed ? m_unprocessed : &m_ownUnprocessed;
}

void WatermarkingClass::setUnprocessedFilesSink(UnprocessedFilesSink *sink)
{
    m_unprocessed = sink;
}

QStringList WatermarkingClass::filesToWorkWith() const
{
    QMutexLocker lock(&m_filesMutex);
    return FilesToWorkWith;
}

void WatermarkingClass::setFilesToWorkWith(const QStringList &files)
{
    QMutexLocker lock(&m_filesMutex);
    FilesToWorkWith = files;
}

Picture WatermarkingClass::watermarkPicture() const
{
    QMutexLocker lock(&m_watermarkMutex);
    return watermarkobject;
}

void WatermarkingClass::Process()
{
    if (isRunning())
        return;
    m_runOptions = *this;
    m_runOptions.inputFolderItem = std::make_shared<QStringList>(inputFolderItem ? *inputFolderItem : QStringList());
    m_runSet = RunSet::copyOf(CurrentWatermark);
    // Set here, not only on the engine's thread: the window's safety check
    // stays off the engine's state from this moment.
    Processing = true;
    Priority = 10;
    start(QThread::HighPriority);
}

EngineOptions &WatermarkingClass::options()
{
    return QThread::currentThread() == this ? m_runOptions : *this;
}

void WatermarkingClass::Kill()
{
    if (!isRunning())
        return;
    UserHasCancelled = true;
    // The run may be waiting for a dialog on this very thread: keep serving it.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        while (!wait(20))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } else {
        wait();
    }
}

void WatermarkingClass::WatermarkDump()
{
    QMutexLocker lock(&m_watermarkMutex);
    watermarkobject = Picture();
}

bool WatermarkingClass::switchwatermarkset(const QString &)
{
    return false;
}

void WatermarkingClass::AddFileIcon(const QString &, const Picture &) {}

bool WatermarkingClass::SafeToProcess()
{
    DebugPoint dp("WatermarkingClass", "SafeToProcess");
    const bool onRun = QThread::currentThread() == this;
    EngineOptions &o = options();
    const bool haveSet = onRun ? bool(m_runSet) : bool(CurrentWatermark);
    ProcessMessage.clear();
    bool result = true;
    auto fail = [&](const char *key, const QString &text) {
        result = false;
        ProcessMessage = Localized(key, text);
    };

    if (o.WatermarkUse && !haveSet)
        fail("WatermarkingClass.kChooseWatermark", QStringLiteral("Please choose a watermark"));
    if (!o.WatermarkUse && !o.ResizeUse && !o.ThumbnailUse && !o.IPTCEmbed && !o.SimplyConvert)
        fail("WatermarkingClass.kChooseFunction", QStringLiteral("Please choose a function for Glimmerlay to perform"));
    if (o.ResizeUse && o.ResizeWidth == 0)
        fail("WatermarkingClass.kResizeWidth", QStringLiteral("Please specify the width to resize to"));
    if (o.ResizeUse && o.ResizeHeight == 0)
        fail("WatermarkingClass.kResizeHeight", QStringLiteral("Please specify the height to resize to"));
    if (o.ReSampleUse && o.ReSampleResolution == 0)
        fail("WatermarkingClass.kResolution", QStringLiteral("Please specify the resolution to resample to"));
    if (o.ThumbnailUse && o.ThumbnailWidth == 0)
        fail("WatermarkingClass.kThumbnailWidth", QStringLiteral("Please specify the width for the thumbnails"));
    if (o.ThumbnailUse && o.ThumbnailHeight == 0)
        fail("WatermarkingClass.kThumbnailHeight", QStringLiteral("Please specify the height for the thumbnails"));
    if (o.ThumbnailUse && o.thumbnailOwnOutputFolderUse && o.outputfolderThumbnail.isEmpty())
        fail("WatermarkingClass.kThumbnailFolder", QStringLiteral("Please select thumbnail folder"));

    QStringList &inputs = *o.inputFolderItem;
    if (inputs.size() == 2 && inputs.first().isEmpty())
        inputs.removeFirst();

    if (result) {
        QString prefix;
        if (o.AutoProcess) {
            prefix = Localized("WatermarkingClass.kAutoProcessPrefix",
                               QStringLiteral("Auto Processing Enabled, drag files in to watermark them right away"))
                   + QStringLiteral(": ");
        } else if (inputs.isEmpty()) {
            fail("WatermarkingClass.kSpecifyInput", QStringLiteral("Please specify the \"Input\" images or folders"));
        } else if (o.WatchInputFolder) {
            prefix = Localized("WatermarkingClass.kWatchPrefix",
                               QStringLiteral("Drag or save files into the folders shown in the well to process, or "
                                              "drag folders into the well to set folders to watch."))
                   + QStringLiteral(" ");
        } else {
            prefix = Localized("WatermarkingClass.kClickPrefix", QStringLiteral("Click \"<caption>\" to "))
                         .replace(QStringLiteral("<caption>"), o.StartButtonCaption);
        }
        if (result) {
            struct Function {
                bool on;
                const char *separator;
                const char *key;
                const char *text;
            };
            const Function functions[] = {
                {o.WatermarkUse, ", ", "WatermarkingClass.kFnWatermark", "watermark images"},
                {o.SimplyConvert, ", ", "WatermarkingClass.kFnConvert", "simply convert file format"},
                {o.ResizeUse, ", ", "WatermarkingClass.kFnResize", "resize images"},
                {o.IPTCEmbed, " and ", "WatermarkingClass.kFnIPTC", "embedd IPTC"},
                {o.ThumbnailUse, " and ", "WatermarkingClass.kFnThumbnails", "create thumbnails"},
                {o.FilterUse, ", ", "WatermarkingClass.kFnFilters", "Filters enabled"},
            };
            QString list;
            for (const Function &f : functions) {
                if (!f.on)
                    continue;
                if (!list.isEmpty())
                    list += QLatin1String(f.separator);
                list += Localized(f.key, QString::fromLatin1(f.text));
            }
            ProcessMessage = prefix + list;
            if (o.ThumbnailUse && o.thumbnailOwnOutputFolderUse)
                ProcessMessage += Localized("WatermarkingClass.kSeparateThumbnails",
                                            QStringLiteral(", thumbnails will be saved to a seperate folder"));
        }
    }
    ProcessMessage += QStringLiteral(". ");
    return result;
}

void WatermarkingClass::WatermarkCreate(const WatermarkSetPtr &set)
{
    if (!set)
        return;
    DebugPoint dp("WatermarkingClass", "WatermarkCreate", QStringLiteral("CreateWatermarkPicture"));
    Picture rendered = RenderWatermarkSet(*set);
    QMutexLocker lock(&m_watermarkMutex);
    watermarkobject = rendered;
}

Picture WatermarkingClass::Watermarkstamp(Picture image, const WatermarkSetPtr &set, double scale)
{
    if (!set) {
        ErrorReporter::LogItem(QStringLiteral("ABORTING The Watermark Set is NIL"), true);
        return image;
    }
    const Picture watermark = watermarkPicture();
    if (watermark.isNull()) {
        ErrorReporter::LogItem(QStringLiteral("ABORTING The WatermarkObject is NIL"), true);
        return image;
    }
    DebugPoint dp("WatermarkingClass", "WatermarkStamp");
    if (image.isNull())
        return image;
    WatermarkStamp::Stamp(image, watermark, StampSettingsOf(*set), scale);
    return image;
}
