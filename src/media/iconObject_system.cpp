#include "media/iconObject.h"

#include "platform/NilObjectException.h"
#include "platform/SystemIconProvider.h"

#include <QPainter>
#include <QPaintDevice>

namespace {
// The standard icons by number, as icon type codes of the system's own icons.
struct StandardIcon {
    int number;
    const char *type;
};
constexpr StandardIcon kStandardIcons[] = {
    {0x7F00, "APPL"}, {0x7F01, "stop"}, {0x7F02, "ques"}, {0x7F03, "caut"}, {0x7F04, "note"}, {0x7F05, "capl"},
};
constexpr const char *kUnknownIconType = "unfs";
constexpr const char *kSystemCreator = "macs";
// The sizes an icon family is taken at from a system icon.
constexpr int kFamilySizes[] = {512, 256, 128, 48, 32, 24, 16, 12};

QString standardIconType(int number)
{
    for (const StandardIcon &s : kStandardIcons)
        if (s.number == number)
            return QLatin1String(s.type);
    return QLatin1String(kUnknownIconType);
}

void plot(QPainter *g, const QIcon &icon, const QRect &rect)
{
    if (icon.isNull() || rect.isEmpty())
        return;
    g->drawPixmap(rect, icon.pixmap(rect.size(), 1.0));
}
} // namespace

QRect iconObject::iconRect(int deviceHeight, int height, int x, int y, int size)
{
    // The square is placed from the bottom edge of a surface `height` high, as the
    // system's drawing does, then turned into top-left coordinates of the device.
    const int bottom = height - (y + size);
    return QRect(x, deviceHeight - bottom - size, size, size);
}

void iconObject::takeSystemFamily(const QIcon &icon)
{
    if (icon.isNull())
        return;
    // Handed over as an icon family read afresh.
    Error = false;
    ErrorMessage.clear();
    FileFormat = kFormatICNS;
    const QList<QSize> available = icon.availableSizes();
    for (int s : kFamilySizes) {
        if (!available.isEmpty() && !available.contains(QSize(s, s)))
            continue;
        const QPixmap pixmap = icon.pixmap(QSize(s, s), 1.0);
        if (pixmap.width() == s && pixmap.height() == s)
            StoreData(s, std::make_shared<Picture>(pixmap.toImage()));
    }
    if (!DataStorage.empty())
        return;
    // No standard size among those the icon has: the largest it gives.
    for (int s : kFamilySizes) {
        const QPixmap pixmap = icon.pixmap(QSize(s, s), 1.0);
        if (pixmap.width() == pixmap.height() && DataStorage.count(pixmap.width()) == 0)
            for (int standard : kFamilySizes)
                if (standard == pixmap.width()) {
                    StoreData(standard, std::make_shared<Picture>(pixmap.toImage()));
                    return;
                }
    }
}

void iconObject::SetImageFromIcon(const QString &first, const QString &second)
{
    Reset();
    SystemIconProvider *icons = SystemIcons::provider();
    if (!first.isEmpty() && !second.isEmpty())
        takeSystemFamily(icons->codeIcon(first, second));
    else if (first.contains(QLatin1Char('/')))
        takeSystemFamily(icons->mimeTypeIcon(first));
    else
        takeSystemFamily(icons->extensionIcon(first));
}

void iconObject::SetImageFromFile(const FolderItem &file)
{
    if (file.isNull())
        return;
    Reset();
    if (!file.exists())
        return;
    takeSystemFamily(SystemIcons::provider()->fileIcon(file.absolutePath()));
}

void iconObject::DrawFileIcon(QPainter *g, const FolderItem &file, int x, int y, int size, int width, int height)
{
    Q_UNUSED(width); // the square is placed by the height alone
    if (!g || !g->device() || file.isNull() || !file.exists())
        return;
    const int deviceHeight = g->device()->height();
    if (height == -1)
        height = deviceHeight;
    plot(g, SystemIcons::provider()->fileIcon(file.absolutePath()), iconRect(deviceHeight, height, x, y, size));
}

void iconObject::DrawStandardIcon(QPainter *g, int number, int x, int y, int size)
{
    const QIcon icon = SystemIcons::provider()->codeIcon(QLatin1String(kSystemCreator), standardIconType(number));
    if (icon.isNull())
        return;
    if (!g || !g->device())
        throw NilObjectException("iconObject.DrawStandardIcon");
    const int height = g->device()->height();
    plot(g, icon, iconRect(height, height, x, y, size));
}
