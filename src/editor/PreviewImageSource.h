#pragma once

#include "platform/Picture.h"

#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

// The photograph the editor's preview stamps: the files found under the
// engine's input items, and one of them opened, turned upright and fitted to
// the preview area. Plain functions that run on any thread; the window calls
// them off its GUI thread so a slow or broken file never freezes it.
namespace PreviewImageSource {

// Whether the caller wants the work to stop (the window closed, a newer request).
using Cancelled = std::function<bool()>;

// Every visible file under the items, depth first in each folder's name order;
// hidden items and files named *.xml are left out, a folder reached twice (a
// link, or given twice) is entered once, and a broken link is skipped.
// `found` is told each file as it is listed.
QStringList Scan(const QStringList &items, const Cancelled &cancelled = {},
                 const std::function<void(const QString &)> &found = {});
void ScanFolder(const QString &item, QSet<QString> &entered, QStringList &files, const Cancelled &cancelled = {},
                const std::function<void(const QString &)> &found = {});

// One image of the list, ready for the preview.
struct Prepared {
    Picture picture;          // upright and fitted; null when there is nothing to show
    // The shrink against the full-size image; false when nothing set it (the
    // default picture stands in), and the caller keeps the factor it had.
    bool scaleSet = false;
    double viewScale = 1.0;
    int position = 0;         // the position actually shown, after clamping
    int count = 0;
    bool previousEnabled = false;
    bool nextEnabled = false;
    bool statusEnabled = true;
    QString status;           // "NAME (n of N)", or the hint to drop an image
    QString failure;          // why the listed file is not shown; empty when it is
};

// The status line's text for position n (0-based) of count.
QString StatusText(const QString &name, int n, int count);
QString NoImageText();

// Opens files[n] (n clamped to the list) for a canvas of `canvas`; with an empty
// list, or a file that cannot be shown, `defaultPreview` stands in.
Prepared Prepare(const QStringList &files, int n, QSize canvas, const Picture &defaultPreview,
                 const Cancelled &cancelled = {});

// The largest side a preview file is decoded at: enough for any preview area,
// so a huge file never costs the memory of its full size.
constexpr int kDecodeSide = 4096;

} // namespace PreviewImageSource
