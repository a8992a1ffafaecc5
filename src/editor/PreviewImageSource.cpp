/*
 * Lists the files under the input items and prepares one of them for the preview. Scan walks each
 * item depth first through ScanFolder, sharing one set of entered folders. Prepare clamps the
 * position and decodes the file within kDecodeSide. It turns the picture upright from its metadata
 * orientation, shrinks it to the canvas and records the scale against the full-size image. Both
 * return early once the Cancelled callback answers true.
 */
#include "editor/PreviewImageSource.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "editor/PreviewGeometry.h"
#include "engine/Orientation.h"
#include "imaging/ImageFileImportAndExport.h"
#include "imaging/PictureEffects.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/tags/TIFFDataObject.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace PreviewImageSource {

namespace {

// An empty callback means the work is never cancelled.
bool stop(const Cancelled &cancelled)
{
    return cancelled && cancelled();
}

// The full size the file declares, for the scale of a picture decoded reduced.
QSize declaredSize(const QString &path)
{
    QImageReader reader(path);
    // Auto-transform is off, so the size is the stored one, not swapped by orientation.
    reader.setAutoTransform(false);
    return reader.size();
}

int orientationOf(const QString &path)
{
    ImageMetaData meta;
    meta.DisableStringReport = true;
    try {
        meta.ReadFile(path, true);
    } catch (...) {
        ErrorReporter::WriteSystemLog(QStringLiteral("Image Meta Data encountered an error while reading ") + path);
    }
    // A failed metadata read is logged, and with no TIFF data the orientation passed on is 0.
    return meta.TIFFData ? meta.TIFFData->Orientation() : 0;
}

} // namespace

void ScanFolder(const QString &item, QSet<QString> &entered, QStringList &files, const Cancelled &cancelled,
                const std::function<void(const QString &)> &found)
{
    if (item.isEmpty() || stop(cancelled))
        return;
    QFileInfo info(item);
    if (info.isHidden())
        return;
    if (info.isSymLink()) {
        // A link stands for what it points to; a broken one is nothing.
        if (!info.exists())
            return;
        // Replaced by the link's canonical target, so the checks below and the entered key see the
        // real file or folder.
        info = QFileInfo(info.canonicalFilePath());
    }
    if (!info.exists())
        return;
    if (!info.isDir()) {
        if (info.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            return;
        files << info.absoluteFilePath();
        if (found)
            found(files.last());
        return;
    }
    // The canonical path is the key, so a folder reached both through a link and directly is
    // entered once. It is marked before descending, which also ends a link cycle.
    const QString key = info.canonicalFilePath();
    if (entered.contains(key))
        return;
    entered.insert(key);
    const QFileInfoList entries =
        QDir(key).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (stop(cancelled))
            return;
        ScanFolder(entry.absoluteFilePath(), entered, files, cancelled, found);
    }
}

QStringList Scan(const QStringList &items, const Cancelled &cancelled, const std::function<void(const QString &)> &found)
{
    QSet<QString> entered;
    QStringList files;
    for (const QString &item : items)
        ScanFolder(item, entered, files, cancelled, found);
    return files;
}

QString StatusText(const QString &name, int n, int count)
{
    // n is 0-based but shown 1-based: StatusText("a.jpg", 0, 3) gives "a.jpg (1 of 3)".
    return name + QStringLiteral(" (") + QString::number(n + 1) + QStringLiteral(" of ") + QString::number(count)
         + QStringLiteral(")");
}

QString NoImageText()
{
    return Localized("WatermarkEditor.kDropAnImage",
                     QStringLiteral("Drop an image into the \"Input\" on the main window to use as a preview"));
}

Prepared Prepare(const QStringList &files, int n, QSize canvas, const Picture &defaultPreview,
                 const Cancelled &cancelled)
{
    DebugPoint dp("WatermarkEditor", "settempimage", QStringLiteral("UpdatingInterface"));
    Prepared p;
    p.count = int(files.size());
    if (files.isEmpty()) {
        p.statusEnabled = false;
        p.status = NoImageText();
        p.picture = defaultPreview;
        return p;
    }

    // The buttons are decided from n before it is clamped: n = 5 in a list of 3 turns previous on
    // and next off, and shows position 2.
    p.previousEnabled = n >= 1;
    n = std::max(n, 0);
    p.nextEnabled = n < p.count - 1;
    n = std::min(n, p.count - 1);
    p.position = n;
    const QString path = files.at(n);
    p.status = StatusText(QFileInfo(path).fileName(), n, p.count);

    dp.step(QStringLiteral("Reading Picture Data"));
    QString reason;
    Picture picture = ImageFileImportAndExport::OpenAsImageWithin(path, kDecodeSide, false, &reason);
    // On a failed decode, position, count and status still describe the listed file while the
    // default picture stands in, and scaleSet stays false.
    if (picture.isNull()) {
        p.failure = reason.isEmpty()
                      ? Localized("WatermarkEditor.kNotAnImage", QStringLiteral("This file is not an image that can be opened."))
                      : reason;
        dp.step(QStringLiteral("Using Default as Preview"));
        p.picture = defaultPreview;
        return p;
    }
    if (stop(cancelled))
        return p;

    // A picture decoded reduced still stamps as the full-size image would.
    double decodedScale = 1.0;
    const QSize declared = declaredSize(path);
    // Example: an 8000-pixel-wide file decoded 4096 wide gives 0.512; a file decoded at full width
    // keeps 1.
    if (declared.isValid() && declared.width() > picture.width() && declared.height() > 0)
        decodedScale = double(picture.width()) / declared.width();

    dp.step(QStringLiteral("Reading Meta Data"));
    picture = Orientation::TurnUpright(std::move(picture), orientationOf(path));

    const PreviewGeometry::Fit fit = PreviewGeometry::FitInto(picture.size(), canvas);
    p.scaleSet = true;
    // Both reductions multiply: decoded at 0.512 and fitted at 0.25, the view scale is 0.128 of
    // the full-size image.
    p.viewScale = fit.scale * decodedScale;
    if (fit.shrunk) {
        dp.step(QStringLiteral("Resizing loaded Image Preview"));
        p.picture = PictureEffects::Resize(picture, fit.size.width(), fit.size.height());
        if (p.picture.isNull())
            p.failure = Localized("WatermarkEditor.kTooNarrow",
                                  QStringLiteral("The image is too narrow to show in the preview."));
    } else {
        p.picture = std::move(picture);
    }
    return p;
}

} // namespace PreviewImageSource
