#pragma once

#include "platform/Picture.h"

#include <QFutureWatcher>
#include <QObject>
#include <memory>
#include <optional>

class WatermarkSetObject;
using WatermarkSetPtr = std::shared_ptr<WatermarkSetObject>;

// Renders the editor's preview off the GUI thread: the set stamped on the
// preview picture with the engine's own rendering and stamping code. Every
// request works on its own copy of the set, taken when it is made, and never
// on the engine's current watermark, which a running batch may be using.
// A request made while a render runs supersedes any request still waiting;
// the running render's result is then dropped, so only the newest state of
// the set is ever shown, and the last request always gets a complete render.
class PreviewRenderer : public QObject {
    Q_OBJECT

public:
    explicit PreviewRenderer(QObject *parent = nullptr);
    ~PreviewRenderer() override;

    // `base` is the clean preview picture, `scale` its shrink against the
    // full-size image. A null set or picture renders nothing and gives `base`.
    void request(const WatermarkSetPtr &set, const Picture &base, double scale);
    bool isBusy() const;
    // Blocks until no render runs or waits (closing, tests).
    void waitForIdle();

    // The synchronous render the thread runs, on a set nobody else touches.
    static Picture Render(WatermarkSetObject &ownCopy, Picture base, double scale);
    // A copy of the set whose text is its own, safe to use on another thread.
    static WatermarkSetPtr CopyOf(const WatermarkSetObject &set);

Q_SIGNALS:
    // A render began after a quiet time: show the busy badge.
    void busyChanged(bool busy);
    // The newest request's result.
    void rendered(const Picture &picture);

private:
    struct Job {
        WatermarkSetPtr copy;
        std::weak_ptr<WatermarkSetObject> original;
        Picture base;
        double scale = 1.0;
    };
    void start(Job job);
    void finished();

    QFutureWatcher<Picture> m_watcher;
    std::optional<Job> m_running;
    std::optional<Job> m_waiting;
};
