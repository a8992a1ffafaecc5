/*
 * Runs the preview render on a worker thread through QtConcurrent and a QFutureWatcher, keeping at
 * most one running job and one waiting job. request copies the set and either starts the job or
 * parks it as the waiting one, replacing any job already waiting. When the watcher reports a
 * result, finished copies a picture the render decoded back into the editor's set if that set is
 * still alive. It then starts the waiting job or, with none waiting, emits rendered and
 * busyChanged(false). The destructor and waitForIdle wait on the running future through
 * GuiDispatcher.
 */
#include "editor/PreviewRenderer.h"

#include "core/ErrorReporter.h"
#include "platform/GuiDispatcher.h"
#include "engine/RunSet.h"
#include "engine/WatermarkStamp.h"
#include "sets/StyledText.h"
#include "sets/WatermarkSetObject.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

PreviewRenderer::PreviewRenderer(QObject *parent) : QObject(parent)
{
    // The watcher lives in this object and emits on its thread, so finished runs on the renderer's
    // thread, never on the worker.
    connect(&m_watcher, &QFutureWatcher<Picture>::finished, this, &PreviewRenderer::finished);
}

PreviewRenderer::~PreviewRenderer()
{
    // Dropping the waiting job first means that a finished signal delivered while waiting finds
    // nothing more to start.
    m_waiting.reset();
    // A render may be asking the GUI thread a question (a font it lacks).
    const QFuture<Picture> running = m_watcher.future();
    // The future is taken by value, so the wait watches the render that was running when
    // destruction began.
    GuiDispatcher::waitUntil([&running] { return running.isFinished(); });
}

WatermarkSetPtr PreviewRenderer::CopyOf(const WatermarkSetObject &set)
{
    // The text is reached through a StyledTextPtr, so it is copied on its own below, keeping the
    // worker's text apart from the one the editor changes.
    auto copy = std::make_shared<WatermarkSetObject>(set);
    if (const StyledTextPtr text = set.Text())
        copy->setText(std::make_shared<StyledText>(*text));
    return copy;
}

Picture PreviewRenderer::Render(WatermarkSetObject &ownCopy, Picture base, double scale)
{
    // A null base returns at once, with nothing rendered and no picture loaded into the copy.
    if (base.isNull())
        return base;
    DebugPoint dp("WatermarkEditor", "ThreadUpdateRoutine");
    // Rendering may load the set's picture into ownCopy; finished reads it from there afterwards.
    const Picture watermark = RenderWatermarkSet(ownCopy);
    // A set that yields no watermark picture leaves base unstamped.
    if (!watermark.isNull())
        WatermarkStamp::Stamp(base, watermark, StampSettingsOf(ownCopy), scale);
    return base;
}

void PreviewRenderer::request(const WatermarkSetPtr &set, const Picture &base, double scale)
{
    Job job;
    // The copy is taken now, so later edits never reach this request; a null set gives a null
    // copy, and the worker then returns base unchanged.
    job.copy = set ? CopyOf(*set) : nullptr;
    // Held weakly in Job, so a set deleted while its render runs is not kept alive by the
    // renderer.
    job.original = set;
    job.base = base;
    job.scale = scale;
    // Busy is already signalled, so a new request only replaces the waiting job and emits nothing.
    if (m_running) {
        m_waiting = std::move(job);
        return;
    }
    Q_EMIT busyChanged(true);
    start(std::move(job));
}

void PreviewRenderer::start(Job job)
{
    // m_running is set before the worker starts, so isBusy and finished see the job at once.
    m_running = std::move(job);
    WatermarkSetPtr copy = m_running->copy;
    const Picture base = m_running->base;
    const double scale = m_running->scale;
    // The lambda captures copy, base and scale by value and never touches this, so the worker
    // shares no state with the renderer.
    m_watcher.setFuture(QtConcurrent::run([copy, base, scale]() -> Picture {
        if (!copy)
            return base;
        try {
            return Render(*copy, base, scale);
        } catch (...) {
            ErrorReporter::ReportUnhandled(std::current_exception(), ErrorReporter::CurrentTrail());
            return base;
        }
    }));
}

void PreviewRenderer::finished()
{
    if (!m_running)
        return;
    Job done = std::move(*m_running);
    m_running.reset();
    // The set's picture, loaded by the render, goes back into the editor's set
    // so later renders need not decode the file again.
    if (const WatermarkSetPtr original = done.original.lock()) {
        if (done.copy && original->Picture.isNull() && !done.copy->Picture.isNull()
            && original->PictureFile == done.copy->PictureFile) {
            original->Picture = done.copy->Picture;
            original->PicturesMask = done.copy->PicturesMask;
        }
    }
    // A waiting job supersedes this result, which is dropped; busy stays true and nothing is
    // emitted.
    if (m_waiting) {
        Job next = std::move(*m_waiting);
        m_waiting.reset();
        start(std::move(next));
        return;
    }
    Q_EMIT rendered(m_watcher.result());
    Q_EMIT busyChanged(false);
}

bool PreviewRenderer::isBusy() const
{
    return m_running.has_value();
}

void PreviewRenderer::waitForIdle()
{
    // Loops because delivering finished can start the waiting job, which brings a new running
    // future.
    while (m_running) {
        const QFuture<Picture> running = m_watcher.future();
        GuiDispatcher::waitUntil([&running] { return running.isFinished(); });
        // Delivers the finished signal, which may start the waiting request.
        QCoreApplication::sendPostedEvents(&m_watcher);
        // User input is excluded, so no new request from the user can arrive while idling is
        // awaited.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
