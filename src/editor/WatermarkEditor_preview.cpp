// The preview: its images, its rendering, its buttons and the Insert Items window.
#include "editor/WatermarkEditor.h"

#include "controls/kit/PaneloomSupport.h"
#include "controls/kit/pnlColors.h"
#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/konstants.h"
#include "editor/InsertWindow.h"
#include "editor/PreviewActions.h"
#include "editor/PreviewGeometry.h"
#include "editor/PreviewRenderer.h"
#include "engine/WatermarkingClass.h"

#include <QAction>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QMenu>
#include <QPainter>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The action menu of nButt(2): text and tag; the command goes by the tag.
struct ActionItem {
    const char *text;
    const char *tag;
};
constexpr ActionItem kActionItems[] = {
    {"Copy To Clipboard", "COPY"},
    {"Save as image...", "SAVE"},
};

// The kit glyph each member shows.
constexpr int kButtonGlyphs[] = {0, 1, 11};

// The scan hands its files to the window in groups, so a large tree does not
// flood the event loop.
constexpr int kFilesPerPost = 64;

// The status line's text is made no smaller than this to fit.
constexpr double kSmallestStatusPoint = 8.0;

} // namespace

// ---- buttons

void WatermarkEditor::nButt_Open(int index)
{
    WatermarkEditorControls::nButt *button = nButt(index);
    if (!button || index < 0 || index > 2)
        return;
    button->setStyle(9);
    button->setSize(2);
    button->setCaption(QString());
    button->setIcon(PaneloomSupport::buttonIcon(kButtonGlyphs[index]));
    button->setToolTip(index == 0   ? tr("Previous preview image")
                       : index == 1 ? tr("Next preview image")
                                    : tr("Copy or save the preview"));
    if (index != 2)
        return;
    m_previewMenu = new QMenu(button);
    for (const ActionItem &a : kActionItems) {
        QAction *item = m_previewMenu->addAction(tr(a.text));
        item->setData(QString::fromLatin1(a.tag));
    }
    button->Menu = m_previewMenu;
}

void WatermarkEditor::nButt_Action(int index)
{
    bButtAction(index);
}

void WatermarkEditor::nButt_MenuAction(int index, QAction *item)
{
    if (!item || index != 2)
        return;
    DebugPoint dp("WatermarkEditor", "bButtAction", QStringLiteral("Action Button"));
    const QString tag = item->data().toString();
    if (tag == QLatin1String("COPY"))
        PreviewActions::CopyToClipboard(tempimage);
    else if (tag == QLatin1String("SAVE"))
        PreviewActions::SavePreview(*engine(), [this] { return tempimage; }, this);
}

// ---- the image source

void WatermarkEditor::postToWindow(std::function<void()> work)
{
    // A window that is going away stops the scan: nothing more is handed to it.
    if (QThread::currentThread()->isInterruptionRequested())
        return;
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void WatermarkEditor::OpenThread_Run()
{
    // On OpenThread: the files are found here, the window is changed only on
    // its own thread.
    PreviewUpdate = true;
    const QStringList items = m_scanInputs;
    if (!items.isEmpty())
        postToWindow([this] { setPreviewStatus(tr("Scanning the input folder for images..."), true); });

    QThread *self = QThread::currentThread();
    QStringList pending;
    auto post = [this, &pending] {
        if (pending.isEmpty())
            return;
        postToWindow([this, files = pending] {
            for (const QString &f : files)
                imagearray.append(FolderItem(f));
        });
        pending.clear();
    };
    PreviewImageSource::Scan(
        items, [self] { return self->isInterruptionRequested(); },
        [&](const QString &file) {
            pending << file;
            if (pending.size() >= kFilesPerPost)
                post();
        });
    post();

    postToWindow([this, scanned = !items.isEmpty()] {
        if (scanned)
            setPreviewStatus(tr("Complete"), true);
        settempimage(scanned ? 0 : -1);
        if (lBox(0))
            lBox(0)->setEnabled(true);
        PreviewUpdate = false;
        updatepreview();
    });
}

void WatermarkEditor::ScanFolder(const FolderItem &folder, QHash<QString, bool> &visited)
{
    QSet<QString> entered;
    for (auto it = visited.cbegin(); it != visited.cend(); ++it)
        entered.insert(it.key());
    QStringList files;
    PreviewImageSource::ScanFolder(folder.absolutePath(), entered, files);
    for (const QString &key : std::as_const(entered))
        visited.insert(key, true);
    for (const QString &f : std::as_const(files))
        imagearray.append(FolderItem(f));
}

void WatermarkEditor::settempimage(int n)
{
    // Opened, turned and fitted off the GUI thread: a damaged or huge file
    // never stops the window. A newer request makes an older one moot.
    QStringList files;
    for (const FolderItem &f : std::as_const(imagearray))
        files << f.absolutePath();
    const QSize canvas = cVas() ? cVas()->size() : QSize();
    const Picture fallback = DefaultPreview;
    const std::shared_ptr<std::atomic<int>> latest = m_prepareLatest;
    const int request = ++*latest;
    // The position is known now; a resize or step that follows at once builds on it.
    if (!files.isEmpty())
        imagelocation = std::clamp(n, 0, int(files.size()) - 1);

    ++m_preparing;
    auto *watcher = new QFutureWatcher<PreviewImageSource::Prepared>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request, latest] {
        watcher->deleteLater();
        --m_preparing;
        if (request == *latest)
            applyPreparedImage(watcher->result());
        if (m_preparing == 0 && m_renderAfterPrepare) {
            m_renderAfterPrepare = false;
            updatepreview();
        }
    });
    watcher->setFuture(QtConcurrent::run([files, n, canvas, fallback, latest, request] {
        return PreviewImageSource::Prepare(files, n, canvas, fallback, [&] { return request != *latest; });
    }));
}

void WatermarkEditor::applyPreparedImage(const PreviewImageSource::Prepared &p)
{
    if (nButt(0))
        nButt(0)->setEnabled(p.previousEnabled);
    if (nButt(1))
        nButt(1)->setEnabled(p.nextEnabled);
    cachedpreview = p.picture;
    if (p.scaleSet)
        CurrentViewScale = p.viewScale;
    if (p.count > 0)
        imagelocation = p.position;
    m_previewFailure = p.failure;
    // The reason a file cannot be shown stands beside its name.
    setPreviewStatus(p.failure.isEmpty() ? p.status : p.status + QStringLiteral(": ") + p.failure, p.statusEnabled);
    tempimage = cachedpreview;
    UpdateCanvas();
}

void WatermarkEditor::setPreviewStatus(const QString &text, bool enabled)
{
    m_previewStatus = text;
    m_previewStatusEnabled = enabled;
    WatermarkEditorControls::sttext *status = sttext(17);
    if (!status)
        return;
    status->setEnabled(enabled);
    status->setToolTip(text);
    if (!m_previewRenderer || !m_previewRenderer->isBusy())
        showStatusText(text);
}

void WatermarkEditor::showStatusText(const QString &text)
{
    WatermarkEditorControls::sttext *status = sttext(17);
    if (!status)
        return;
    // The stepping buttons sit at the line's right end: the text is centred in
    // what lies left of them, in a smaller size when needed, and only then
    // shortened (the tool tip keeps the whole text).
    if (WatermarkEditorControls::nButt *first = nButt(0)) {
        const int buttonsLeft = first->mapTo(window(), QPoint(0, 0)).x() - status->mapTo(window(), QPoint(0, 0)).x();
        if (buttonsLeft > 0 && buttonsLeft < status->width())
            status->setContentsMargins(0, 0, status->width() - buttonsLeft + 4, 0);
    }
    const int room = status->contentsRect().width();
    QFont font = status->font();
    if (m_statusPointSize <= 0)
        m_statusPointSize = font.pointSizeF();
    if (m_statusPointSize > 0) {
        font.setPointSizeF(m_statusPointSize);
        while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > kSmallestStatusPoint)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        status->setFont(font);
    }
    status->setText(QFontMetrics(font).elidedText(text, Qt::ElideMiddle, room));
}

// ---- rendering

PreviewRenderer *WatermarkEditor::previewRenderer()
{
    if (!m_previewRenderer) {
        m_previewRenderer = new PreviewRenderer(this);
        connect(m_previewRenderer, &PreviewRenderer::busyChanged, this, &WatermarkEditor::previewBusyChanged);
        connect(m_previewRenderer, &PreviewRenderer::rendered, this, &WatermarkEditor::previewRendered);
    }
    return m_previewRenderer;
}

void WatermarkEditor::updatepreview()
{
    // The picture being prepared renders once it is there.
    if (m_preparing > 0) {
        m_renderAfterPrepare = true;
        return;
    }
    if (cachedpreview.isNull()) {
        tempimage = Picture();
        UpdateCanvas();
        return;
    }
    previewRenderer()->request(CurrentWatermarkSet, cachedpreview, CurrentViewScale);
}

void WatermarkEditor::UpdateThread_Run()
{
    // Renders run on the renderer's pool thread (see updatepreview), each on
    // its own copy of the set; this thread control is never started.
}

void WatermarkEditor::previewBusyChanged(bool busy)
{
    if (ca())
        ca()->setVisible(busy);
    if (WatermarkEditorControls::sttext *badge = sttext(2)) {
        badge->setText(konstants::kUpdating());
        badge->setVisible(busy);
    }
    if (WatermarkEditorControls::sttext *status = sttext(17))
        busy ? status->setText(QString()) : showStatusText(m_previewStatus);
}

void WatermarkEditor::previewRendered(const Picture &picture)
{
    tempimage = picture;
    UpdateCanvas();
}

bool WatermarkEditor::previewBusy() const
{
    return m_preparing > 0 || m_renderAfterPrepare || (m_previewRenderer && m_previewRenderer->isBusy());
}

void WatermarkEditor::waitForPreview()
{
    while (m_preparing > 0 || m_renderAfterPrepare) {
        QThread::msleep(5);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_previewRenderer)
        m_previewRenderer->waitForIdle();
}

void WatermarkEditor::UpdateCanvas()
{
    if (cVas())
        cVas()->update();
}

void WatermarkEditor::cVas_Paint(QPainter *g)
{
    const QSize size = cVas()->size();
    const int W = size.width();
    const int H = size.height();
    g->fillRect(QRect(0, 0, W, H), pnlColors::DocumentWindowBackground());
    // The frame's top and right sides fall outside the canvas: a line along
    // its left and bottom edges only.
    g->setPen(pnlColors::FrameInactive());
    g->drawLine(0, 0, 0, H - 1);
    g->drawLine(0, H - 1, W - 1, H - 1);
    if (tempimage.isNull())
        return;
    const QRect target = PreviewGeometry::DrawRect(size, tempimage.size());
    g->setRenderHint(QPainter::SmoothPixmapTransform);
    g->drawImage(target, tempimage.image());
}

// ---- Insert Items window

void WatermarkEditor::InsertWindowShow()
{
    const bool wasOpen = InsertWindow::Current() != nullptr;
    InsertWindow *window = InsertWindow::Open(*engine());
    if (!wasOpen) {
        IsInsertWindowOpen = true;
        connect(window, &InsertWindow::openChanged, this, [this](bool open) { IsInsertWindowOpen = open; });
    }
}

void WatermarkEditor::InsertWindowClose()
{
    if (InsertWindow *window = InsertWindow::Current())
        window->close();
}
