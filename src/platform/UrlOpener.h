#pragma once

#include <QList>
#include <QMutex>
#include <QUrl>

// Opens a web address, a mail link or a file in the user's programs.
class UrlOpenerService {
public:
    virtual ~UrlOpenerService() = default;
    virtual bool open(const QUrl &url) = 0;
};

// The registry; the default opens through the desktop. Callable from any thread.
class UrlOpener {
public:
    static bool open(const QUrl &url);
    static UrlOpenerService *setService(UrlOpenerService *service); // returns the previous; not owned
};

// Records instead of opening, for tests.
class RecordingUrlOpener : public UrlOpenerService {
public:
    bool open(const QUrl &url) override;
    QList<QUrl> opened() const;

private:
    mutable QMutex m_mutex;
    QList<QUrl> m_opened;
};

class ScopedUrlOpener {
public:
    explicit ScopedUrlOpener(UrlOpenerService *service) : m_previous(UrlOpener::setService(service)) {}
    ~ScopedUrlOpener() { UrlOpener::setService(m_previous); }
    ScopedUrlOpener(const ScopedUrlOpener &) = delete;
    ScopedUrlOpener &operator=(const ScopedUrlOpener &) = delete;

private:
    UrlOpenerService *m_previous;
};
