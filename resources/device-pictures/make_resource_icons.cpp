// Draws the application's device and photo-library pictures into the Resources
// folder: the iDisk, iPod and PSP icon families (icns, 16 to 128 pixels) for the
// output menu and well, and the 16-pixel library, roll and shared-album pictures
// (TIFF) for the input menu. Plain shapes of our own, drawn at any size.
#include "imaging/TIFFHandler.h"
#include "media/iconObject.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter &)>;

// Draws on a 128-unit square, scaled to the size asked for.
QImage draw(const Drawing &drawing, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);
    drawing(p);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QLinearGradient vertical(double top, double bottom, const QColor &from, const QColor &to)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

void networkDisk(QPainter &p)
{
    p.setPen(QPen(QColor(90, 96, 104), 3));
    p.setBrush(vertical(40, 104, QColor(236, 238, 242), QColor(176, 182, 190)));
    p.drawRoundedRect(QRectF(8, 40, 112, 64), 12, 12);
    p.setBrush(vertical(20, 84, QColor(120, 190, 250), QColor(30, 100, 200)));
    p.setPen(QPen(QColor(20, 60, 130), 3));
    p.drawEllipse(QRectF(40, 20, 64, 64));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 240, 255), 3));
    p.drawEllipse(QRectF(58, 20, 28, 64));
    p.drawLine(QPointF(40, 52), QPointF(104, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 90));
    p.drawEllipse(QRectF(18, 86, 8, 8));
}

void musicPlayer(QPainter &p)
{
    p.setPen(QPen(QColor(110, 112, 118), 3));
    p.setBrush(vertical(6, 122, QColor(252, 252, 252), QColor(214, 216, 220)));
    p.drawRoundedRect(QRectF(30, 6, 68, 116), 12, 12);
    p.setPen(QPen(QColor(40, 44, 52), 2));
    p.setBrush(vertical(16, 60, QColor(70, 130, 200), QColor(20, 50, 100)));
    p.drawRoundedRect(QRectF(38, 16, 52, 42), 3, 3);
    p.setPen(QPen(QColor(150, 152, 158), 3));
    p.setBrush(QColor(236, 237, 240));
    p.drawEllipse(QRectF(42, 68, 44, 44));
    p.setBrush(QColor(252, 252, 252));
    p.drawEllipse(QRectF(56, 82, 16, 16));
}

void handheldConsole(QPainter &p)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 34, 120, 60), 30, 30);
    p.setPen(QPen(QColor(20, 20, 24), 3));
    p.setBrush(vertical(34, 94, QColor(70, 72, 80), QColor(16, 16, 20)));
    p.drawPath(body);
    p.setPen(QPen(QColor(90, 96, 110), 2));
    p.setBrush(vertical(42, 86, QColor(60, 90, 140), QColor(20, 30, 60)));
    p.drawRect(QRectF(34, 42, 60, 44));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 172, 180));
    p.drawRect(QRectF(13, 59, 16, 6));
    p.drawRect(QRectF(18, 54, 6, 16));
    for (const QPointF &c : {QPointF(110, 62), QPointF(104, 56), QPointF(104, 68), QPointF(98, 62)})
        p.drawEllipse(c, 3.2, 3.2);
}

// A photograph: sky, sun and a green hill in a white frame.
void photo(QPainter &p, const QRectF &frame)
{
    p.setPen(QPen(QColor(100, 100, 100), 6));
    p.setBrush(Qt::white);
    p.drawRect(frame);
    const QRectF inner = frame.adjusted(10, 10, -10, -10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 170, 235));
    p.drawRect(inner);
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QPointF(inner.right() - inner.width() / 4, inner.top() + inner.height() / 3), inner.width() / 9,
                  inner.width() / 9);
    QPainterPath hill;
    hill.moveTo(inner.bottomLeft());
    hill.quadTo(QPointF(inner.center().x(), inner.top() + inner.height() / 5), inner.bottomRight());
    hill.closeSubpath();
    p.setBrush(QColor(70, 160, 70));
    p.drawPath(hill);
}

void library(QPainter &p)
{
    photo(p, QRectF(26, 8, 94, 76));
    photo(p, QRectF(8, 44, 94, 76));
}

void roll(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44));
    p.drawRect(QRectF(4, 20, 120, 88));
    p.setBrush(QColor(235, 235, 235));
    for (int x = 10; x < 120; x += 22) {
        p.drawRect(QRectF(x, 26, 12, 10));
        p.drawRect(QRectF(x, 92, 12, 10));
    }
    photo(p, QRectF(22, 42, 84, 46));
}

void sharedAlbum(QPainter &p)
{
    p.setPen(QPen(QColor(40, 90, 160), 5));
    p.setBrush(vertical(16, 118, QColor(120, 180, 240), QColor(60, 120, 200)));
    QPainterPath folder;
    folder.moveTo(6, 30);
    folder.lineTo(48, 30);
    folder.lineTo(58, 16);
    folder.lineTo(122, 16);
    folder.lineTo(122, 116);
    folder.lineTo(6, 116);
    folder.closeSubpath();
    p.drawPath(folder);
    photo(p, QRectF(30, 44, 70, 56));
}

bool writeFamily(const QDir &dir, const char *name, const Drawing &drawing)
{
    iconObject icon;
    for (int size : {16, 32, 48, 128}) {
        auto picture = std::make_shared<Picture>(Picture::fromARGB(draw(drawing, size)));
        switch (size) {
        case 16: icon.setSmall(picture); break;
        case 32: icon.setLarge(picture); break;
        case 48: icon.setHuge(picture); break;
        default: icon.setThumbnail(picture); break;
        }
    }
    icon.SaveAsIcon(FolderItem(dir.filePath(QString::fromLatin1(name))), iconObject::kFormatICNS);
    if (icon.Error)
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(icon.ErrorMessage));
    return !icon.Error;
}

bool writeSmall(const QDir &dir, const char *name, const Drawing &drawing)
{
    const bool ok = TIFFHandler::SaveAsTIFF(dir.filePath(QString::fromLatin1(name)), Picture::fromARGB(draw(drawing, 16)));
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(TIFFHandler::ErrorMessage()));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_resource_icons <Resources folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path()))
        return 1;
    bool ok = writeFamily(dir, "iDiskGenericIcon.icns", networkDisk);
    ok = writeFamily(dir, "iPod.icns", musicPlayer) && ok;
    ok = writeFamily(dir, "PSP.icns", handheldConsole) && ok;
    ok = writeSmall(dir, "sl-icon-small_library.tif", library) && ok;
    ok = writeSmall(dir, "sl-icon-small_roll.tif", roll) && ok;
    ok = writeSmall(dir, "sl-icon-small_sharedAlbum.tif", sharedAlbum) && ok;
    return ok ? 0 : 1;
}
