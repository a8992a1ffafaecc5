// The watch-folder poll: each watched input folder keeps a list of the entries
// already seen with their modification times; new and changed images start a run.
#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "core/FolderitemExtensions.h"
#include "core/Localized.h"
#include "core/PartsOfQRX.h"
#include "sets/DictValue.h"
#include "sets/XMLDictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <cmath>

namespace {

const QString kListFileName = QStringLiteral("Glimmerlay processed file list.xml");
// Entries are told apart as the file system tells names apart: "IMG.jpg" and
// "img.jpg" are two files here.
constexpr Dictionary::Keys kNames = Dictionary::Keys::MatchCase;

// Modification times are kept as seconds since 1 January 1904, universal time.
double secondsSince1904(const QDateTime &when)
{
    static const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    return double(epoch.msecsTo(when)) / 1000.0;
}

// Times compare as whole seconds, so a file system's finer stamps do not count as changes.
QString wholeSeconds(double seconds)
{
    return QString::number(std::llround(seconds));
}

QString quoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Whether `path` is `folder` or lies inside it (both canonical).
bool isSameOrInside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

QString canonical(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

} // namespace

void WatermarkingClass::CheckInputFolders()
{
    if (Processing || isRunning() || inputFolderItem->isEmpty() || !WatchInputFolder || outputfolderMain.isEmpty())
        return;
    DebugPoint dp("WatermarkingClass", "CheckInputFolders");
    dp.step(QStringLiteral("Starting to process the folder."));
    Processing = true;

    // Outputs must never come back as inputs: a folder that is the output
    // folder, or lies in it, is not watched.
    QStringList outputs{canonical(outputfolderMain)};
    if (ThumbnailUse && thumbnailOwnOutputFolderUse)
        outputs << canonical(outputfolderThumbnail);

    QStringList collected;
    QSet<QString> collectedSet;
    const QStringList inputs = *inputFolderItem;
    const qsizetype last = inputs.size() - 1;
    for (qsizetype index = 0; index <= last; ++index) {
        const QString &element = inputs[index];
        if (element.isEmpty()) {
            dp.step(QStringLiteral("Checking item ") + QString::number(index) + QStringLiteral(" of ")
                    + QString::number(last) + QStringLiteral(" failed."));
            continue;
        }
        const FolderItem folder(element);
        if (!folder.isDirectory())
            continue;
        const QString folderKey = canonical(element);
        if (std::any_of(outputs.cbegin(), outputs.cend(), [&](const QString &o) { return isSameOrInside(folderKey, o); }))
            continue;

        const FolderItem listFile = folder.child(kListFileName);
        DictionaryPtr list;
        if (!WatchedFoldersCache.contains(folderKey)) {
            list = Dictionary::create(kNames);
            if (listFile.exists() && !XMLDictionary::LoadXML(*list, listFile))
                dp.step(QStringLiteral("Unable to read the datafile ") + quoted(FolderitemExtensions::UnixPath(listFile)));
        } else if (listFile.exists()) {
            list = WatchedFoldersCache.value(folderKey);
        } else {
            list = Dictionary::create(kNames);
        }

        bool changed = false;
        // Pruning: names whose files have gone.
        for (int i = list->Count() - 1; i >= 0; --i) {
            const QString name = list->Key(i);
            const FolderItem child = folder.child(name);
            if (child.isNull() || !child.exists()) {
                dp.step(quoted(name) + QStringLiteral(" does not appear to exist in ") + folder.urlPath());
                list->Remove(name);
                changed = true;
            }
        }

        // Scanning the top level only.
        for (const FolderItem &entry : folder.children()) {
            const QString name = entry.name();
            if (name == kListFileName || name.startsWith(QLatin1Char('.')))
                continue;
            const QFileInfo info(entry.absolutePath());
            const double seconds = secondsSince1904(info.lastModified());
            const auto collect = [&] {
                if (entry.isDirectory() || FolderitemExtensions::FileBaseType(entry) != QLatin1String("Image"))
                    return;
                const QString path = canonical(entry.absolutePath());
                if (std::any_of(outputs.cbegin(), outputs.cend(), [&](const QString &o) { return isSameOrInside(path, o); }))
                    return;
                if (!collectedSet.contains(path)) {
                    collectedSet.insert(path);
                    collected << entry.absolutePath();
                }
            };
            if (!list->HasKey(name)) {
                collect();
                list->setValue(name, seconds);
                dp.step(quoted(name) + QStringLiteral(" wasn't in the list."));
                changed = true;
            } else {
                const QString stored = wholeSeconds(list->Value(name).toDouble());
                const QString current = wholeSeconds(seconds);
                if (stored != current) {
                    collect();
                    dp.step(quoted(name) + QStringLiteral(" is in the list but is different than what I had ")
                            + QStringLiteral("stored. Stored: ") + stored + QStringLiteral(" File: ") + current);
                    list->setValue(name, seconds);
                    changed = true;
                }
            }
        }

        if (changed) {
            dp.step(QStringLiteral("Saving Watch List File"));
            if (!XMLDictionary::SaveXML(*list, listFile, false)) {
                const auto volume = FolderitemExtensions::Volume(folder);
                PartsOfQRX::StandardAlert(
                    Localized("WatermarkingClass.kCannotWatch", QStringLiteral("Glimmerlay cannot watch the folder "))
                        + quoted(folder.name()),
                    QStringLiteral("An error occured while trying to write the data file that stores the status of the "
                                   "watched files to this folder. Glimmerlay will no longer watch the folders, please "
                                   "ensure that you are able to write to the folder and that there is plenty of free "
                                   "space on the disk ")
                        + quoted(volume ? volume->Name() : QString()) + QStringLiteral(" that the folder resides on."));
                WatchInputFolder = false;
                SavePreferences();
            }
            dp.step(QStringLiteral("Adding Item to the watch list after saving watch list."));
            WatchedFoldersCache.insert(folderKey, list);
        } else if (!WatchedFoldersCache.contains(folderKey)) {
            dp.step(QStringLiteral("Adding item to the watch list"));
            WatchedFoldersCache.insert(folderKey, list);
        }
    }

    setFilesToWorkWith(collected);
    Processing = false;
    if (!collected.isEmpty())
        Process();
}
