#include "core/FolderitemExtensions.h"

#include "core/CarbonInterchange.h"
#include "core/ErrorReporter.h"
#include "platform/CoreFoundation.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileManager.h"
#include "platform/NamedFunctions.h"
#include "platform/NilObjectException.h"
#include "platform/Trash.h"
#include "platform/Volumes.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <sys/stat.h>

namespace {
const QString kCarbon = QStringLiteral("Carbon");


// Which extended attribute stands in for a metadata attribute, and its shape.
struct MetadataAttribute {
    const char *name;
    const char *xattr;
    bool list; // comma-separated list
};
constexpr MetadataAttribute kMetadataAttributes[] = {
    {"kMDItemFinderComment", ExtendedAttributes::kComment, false},
    {"kMDItemComment", ExtendedAttributes::kComment, false},
    {"kMDItemKeywords", ExtendedAttributes::kTags, true},
};

// The attribute's value as a store object the caller owns, or 0 when there is none.
CoreFoundation::Ref copyAttribute(const FolderItem &item, const QString &attribute)
{
    NamedFunctions::require(kCarbon, QStringLiteral("MDItemCreate"));
    const QString path = FolderitemExtensions::fixShellPath(item.shellPath());
    if (!QFile::exists(path))
        return 0;
    NamedFunctions::require(kCarbon, QStringLiteral("MDItemCopyAttribute"));
    for (const MetadataAttribute &a : kMetadataAttributes) {
        if (attribute.compare(QLatin1String(a.name), Qt::CaseInsensitive) != 0)
            continue;
        const auto value = ExtendedAttributes::get(path, a.xattr);
        if (!value)
            return 0;
        const QString text = QString::fromUtf8(*value);
        if (!a.list)
            return CoreFoundation::createString(text);
        QStringList words;
        for (const QString &word : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            words.append(word.trimmed());
        return CoreFoundation::createFromVariant(words);
    }
    return 0;
}

struct SizeUnit {
    double below;   // bytes
    double divisor;
    bool decimals;  // the caller's decimal pattern applies
    const char *unit;
};
constexpr SizeUnit kSizeUnits[] = {
    {1024.0, 1.0, false, " b"},
    {1048576.0, 1024.0, false, " KB"},
    {1073741824.0, 1048576.0, true, " MB"},
    {1099511627776.0, 1073741824.0, true, " GB"},
    {INFINITY, 1099511627776.0, true, " TB"},
};

int decimalsOf(const QString &pattern)
{
    const int point = pattern.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
    for (int i = point + 1; i < pattern.size() && (pattern[i] == QLatin1Char('0') || pattern[i] == QLatin1Char('#')); ++i)
        ++n;
    return n;
}
} // namespace

std::optional<VolumeItem> FolderitemExtensions::Volume(const FolderItem &item)
{
    requireItem(item, "FolderitemExtensions.Volume");
    const MountedVolume v = Volumes::holding(item.absolutePath());
    if (v.rootPath.isEmpty())
        return std::nullopt;
    return VolumeItem(FolderItem(v.rootPath));
}

std::optional<VolumeItem> FolderitemExtensions::FindConnectedMedia(const QString &kind)
{
    for (const MountedVolume &v : Volumes::list()) {
        VolumeItem volume{FolderItem(v.rootPath)};
        if (!volume.myRef.isNull() && volume.Media().compare(kind, Qt::CaseInsensitive) == 0)
            return volume;
    }
    return std::nullopt;
}

void FolderitemExtensions::MoveToTrash(FolderItem &item)
{
    requireItem(item, "FolderitemExtensions.MoveToTrash");
    DebugPoint dp("FolderitemExtensions", "MoveToTrash");
    const QString name = item.name();
    const int point = name.lastIndexOf(QLatin1Char('.'));
    const QString base = point < 0 ? name : name.left(point);
    const QString extension = point < 0 ? QString() : name.mid(point + 1);
    QString target = name;
    for (int n = 1; Trash::nameTaken(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n)
                 + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    Trash::moveIn(item, target);
}

void FolderitemExtensions::Reveal(const FolderItem &item)
{
    requireItem(item, "FolderitemExtensions.Reveal");
    FileManager::reveal(item.absolutePath());
}

QString FolderitemExtensions::Kind(const FolderItem &item)
{
    requireItem(item, "FolderitemExtensions.Kind");
    NamedFunctions::require(kCarbon, QStringLiteral("CFURLCreateWithString"));
    if (item.urlPath().isEmpty())
        return QString();
    NamedFunctions::require(kCarbon, QStringLiteral("LSCopyKindStringForURL"));
    const QString kind = FileManager::kindText(item.absolutePath());
    if (kind.isEmpty())
        return QString();
    return CarbonInterchange::FwString(CoreFoundation::createString(kind), true);
}

qint64 FolderitemExtensions::TotalLength(const FolderItem &item)
{
    if (item.isNull())
        return 0;
    // Walked with a stack, not recursion, and links are counted as themselves,
    // so a deep or looping tree cannot exhaust anything.
    qint64 total = 0;
    QList<QString> pending{item.absolutePath()};
    while (!pending.isEmpty()) {
        const QString path = pending.takeLast();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            for (const FolderItem &child : FolderItem(path).children())
                pending.append(child.absolutePath());
        } else {
            total += qint64(st.st_size);
        }
    }
    return total;
}

QString FolderitemExtensions::AsFileSize(double bytes, const QString &decimalPattern)
{
    const double v = std::floor(std::fabs(bytes));
    const QLocale locale;
    QString text;
    for (const SizeUnit &u : kSizeUnits) {
        if (!(v < u.below) && std::isfinite(u.below))
            continue;
        const int decimals = u.decimals ? decimalsOf(decimalPattern) : 0;
        text = locale.toString(v / u.divisor, 'f', decimals) + QLatin1String(u.unit);
        break;
    }
    return bytes < 0 ? QLatin1Char('-') + text : text;
}

QString FolderitemExtensions::Comment(const FolderItem &item)
{
    requireItem(item, "FolderitemExtensions.Comment");
    return CarbonInterchange::FwString(copyAttribute(item, QStringLiteral("kMDItemFinderComment")), true);
}

QVariant FolderitemExtensions::SpotlightValue(const FolderItem &item, const QString &attribute)
{
    requireItem(item, "FolderitemExtensions.SpotlightValue");
    if (!NamedFunctions::isAvailable(kCarbon, QStringLiteral("MDItemCreate")))
        return QVariant();
    return CarbonInterchange::FwObject(copyAttribute(item, attribute), true);
}
