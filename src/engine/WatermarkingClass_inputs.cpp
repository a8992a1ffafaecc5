/*
 * Gathers the files a run works on and decides which of them pass the filter. SubProcessFiles
 * walks an item recursively, following aliases, and appends each visible non-folder file the
 * filter accepts to FilesToWorkWith under m_filesMutex. Its visited table keeps a folder or
 * invisible file from being handled twice in one run. filterAccepts counts the filter conditions
 * that are switched on and the ones the file meets, and accepts only when the two counts match.
 */
#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "engine/EngineServices.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// Multiplier for a size filter's unit: pattern 1 gives 1024, pattern 2 gives 1048576, and any
// other value keeps plain bytes, so 5 with pattern 1 is 5120.
double sizeUnit(int pattern)
{
    switch (pattern) {
    case 1: return 1024.0;
    case 2: return 1048576.0;
    default: return 1.0;
    }
}

bool contains(const QString &haystack, const QString &needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

} // namespace

void WatermarkingClass::SubProcessFiles(const QString &item, QHash<QString, bool> &visited)
{
    if (item.isEmpty())
        return;
    const QFileInfo info(item);
    // An alias stands for what it points to; one that leads nowhere is skipped.
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (resolved.isEmpty())
        return;
    const QFileInfo target(resolved);

    if (!target.isDir() && !info.isHidden()) {
        if (!options().FilterUse || filterAccepts(resolved)) {
            // FilesToWorkWith is shared with other threads, so each append happens under the
            // mutex.
            QMutexLocker lock(&m_filesMutex);
            FilesToWorkWith.append(resolved);
        }
        return;
    }

    // Folders and invisible files: each entered (or met) once per run, however reached.
    const QString key = target.isDir() ? target.canonicalFilePath() : resolved;
    if (visited.contains(key))
        return;
    visited.insert(key, true);
    // Invisible files are only marked as met; they are never added to the work list.
    if (!target.isDir())
        return;
    const QFileInfoList entries = QDir(resolved).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Pipes, sockets and devices are no pictures, and opening one can wait for ever.
        if (!entry.isDir() && !entry.isFile())
            continue;
        SubProcessFiles(entry.absoluteFilePath(), visited);
        yieldCurrentThread();
    }
}

bool WatermarkingClass::filterAccepts(const QString &file)
{
    const EngineOptions &o = options();
    const bool anyFormat = o.FilterJPEGs || o.FilterGIFs || o.FilterTIFFs || o.FilterPNGs || o.FilterPSDs || o.FilterPICTs;
    // All format boxes together count as a single condition. For example, with the JPEG box and
    // the name filter on, needed is 2, and a JPEG whose name fails reaches only 1 and is rejected.
    const int needed = int(anyFormat) + int(o.FilterSizeLargerThan) + int(o.FilterSizeSmallerThan)
                     + int(o.FilterNameContains) + int(o.FilterKeyWordUse) + int(o.FilterCommentUse);
    int passed = 0;

    if (anyFormat) {
        const QString code = EngineServices::FileFormat(file).toUpper();
        const struct {
            const char *code;
            bool box;
        } boxes[] = {
            {"JPG", o.FilterJPEGs}, {"GIF", o.FilterGIFs}, {"TIF", o.FilterTIFFs}, {"TIFF", o.FilterTIFFs},
            {"PNG", o.FilterPNGs}, {"PSD", o.FilterPSDs}, {"PICT", o.FilterPICTs}, {"BMP", o.FilterPICTs},
        };
        for (const auto &b : boxes)
            if (code == QLatin1String(b.code) && b.box) {
                ++passed;
                break;
            }
    }

    const double size = double(EngineServices::TotalLength(file));
    // Both size tests are strict, so a file exactly at the limit fails.
    if (o.FilterSizeLargerThan && o.FilterSizeLargerThanSize * sizeUnit(o.FilterSizeLargerThanPattern) < size)
        ++passed;
    if (o.FilterSizeSmallerThan && size < o.FilterSizeSmallerThanSize * sizeUnit(o.FilterSizeSmallerThanPattern))
        ++passed;

    if (o.FilterNameContains) {
        const QString name = QFileInfo(file).fileName();
        const QString &s = o.FilterNameContainsString;
        bool met = false;
        // Pattern 0 tests the start, 1 any position, 2 the end; any other pattern is never met.
        switch (o.FilterNameContainsPattern) {
        case 0: met = name.startsWith(s, Qt::CaseInsensitive); break;
        case 1: met = contains(name, s); break;
        case 2: met = name.endsWith(s, Qt::CaseInsensitive); break;
        default: break;
        }
        passed += int(met);
    }

    if (o.FilterKeyWordUse) {
        DebugPoint dp("WatermarkingClass", "SubProcessFiles", QStringLiteral("Checking Spotlight Keywords"));
        // A file whose keywords cannot be read fails this condition.
        if (const auto keywords = EngineServices::Keywords(file)) {
            for (const QString &k : *keywords) {
                if (contains(k, o.FilterKeyWord)) {
                    ++passed;
                    break;
                }
                yieldCurrentThread();
            }
        }
    }

    if (o.FilterCommentUse && contains(EngineServices::Comment(file), o.FilterComment))
        ++passed;

    // With no condition switched on, needed is 0, so every file passes.
    return passed == needed;
}
