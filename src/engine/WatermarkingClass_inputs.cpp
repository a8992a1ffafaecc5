#include "engine/WatermarkingClass.h"

#include "core/ErrorReporter.h"
#include "engine/EngineServices.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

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
        if (!FilterUse || filterAccepts(resolved)) {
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
    if (!target.isDir())
        return;
    const QFileInfoList entries = QDir(resolved).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        SubProcessFiles(entry.absoluteFilePath(), visited);
        yieldCurrentThread();
    }
}

bool WatermarkingClass::filterAccepts(const QString &file)
{
    const bool anyFormat = FilterJPEGs || FilterGIFs || FilterTIFFs || FilterPNGs || FilterPSDs || FilterPICTs;
    const int needed = int(anyFormat) + int(FilterSizeLargerThan) + int(FilterSizeSmallerThan)
                     + int(FilterNameContains) + int(FilterKeyWordUse) + int(FilterCommentUse);
    int passed = 0;

    if (anyFormat) {
        const QString code = EngineServices::FileFormat(file).toUpper();
        const struct {
            const char *code;
            bool box;
        } boxes[] = {
            {"JPG", FilterJPEGs}, {"GIF", FilterGIFs}, {"TIF", FilterTIFFs}, {"TIFF", FilterTIFFs},
            {"PNG", FilterPNGs}, {"PSD", FilterPSDs}, {"PICT", FilterPICTs}, {"BMP", FilterPICTs},
        };
        for (const auto &b : boxes)
            if (code == QLatin1String(b.code) && b.box) {
                ++passed;
                break;
            }
    }

    const double size = double(EngineServices::TotalLength(file));
    if (FilterSizeLargerThan && FilterSizeLargerThanSize * sizeUnit(FilterSizeLargerThanPattern) < size)
        ++passed;
    if (FilterSizeSmallerThan && size < FilterSizeSmallerThanSize * sizeUnit(FilterSizeSmallerThanPattern))
        ++passed;

    if (FilterNameContains) {
        const QString name = QFileInfo(file).fileName();
        const QString &s = FilterNameContainsString;
        bool met = false;
        switch (FilterNameContainsPattern) {
        case 0: met = name.startsWith(s, Qt::CaseInsensitive); break;
        case 1: met = contains(name, s); break;
        case 2: met = name.endsWith(s, Qt::CaseInsensitive); break;
        default: break;
        }
        passed += int(met);
    }

    if (FilterKeyWordUse) {
        DebugPoint dp("WatermarkingClass", "SubProcessFiles", QStringLiteral("Checking Spotlight Keywords"));
        if (const auto keywords = EngineServices::Keywords(file)) {
            for (const QString &k : *keywords) {
                if (contains(k, FilterKeyWord)) {
                    ++passed;
                    break;
                }
                yieldCurrentThread();
            }
        }
    }

    if (FilterCommentUse && contains(EngineServices::Comment(file), FilterComment))
        ++passed;

    return passed == needed;
}
