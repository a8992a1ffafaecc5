#pragma once

#include "update/UpdateFeed.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
#include <QNetworkReply>

// Fetches the update feed and decides whether a newer version exists. One
// check at a time; the outcome arrives later through exactly one of
// newerVersionFound, noNewerVersion or failed; failed tells whether a feed
// document came and was unreadable, or none came.
// Only HTTPS goes out, plain HTTP only to this machine; certificate errors,
// HTTP statuses other than 2xx, oversized and malformed feeds are failures.
// Redirects and forwarding feeds are followed a bounded number of times, and
// a location already visited in the same check stops it.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(RunningVersion running, QObject *owner = nullptr);
    ~UpdateCheck() override;

    int maxRedirects = 5;
    int maxForwards = 5;
    int timeoutMs = 60000;

    // Starts a check of the feed at `location`; returns at once. A check
    // under way is dropped without a signal.
    void check(const QString &location);
    // Stops the check under way; no signal follows.
    void cancel();
    bool running() const { return m_reply != nullptr; }
    // The feed location now being fetched (after forwards).
    QString location() const { return m_url.toString(); }

Q_SIGNALS:
    void connectionEstablished();
    void receivingData(qint64 received, qint64 total);
    void forwarded(const QString &location);
    void newerVersionFound(const UpdateFeed &feed);
    void noNewerVersion();
    void failed(const QString &text, bool unreadableFeed);

private:
    void fetch(const QUrl &url);
    void onReadyRead();
    void onFinished();
    void decide(const QByteArray &document);
    void fail(const QString &text, bool unreadableFeed = false);

    RunningVersion m_running;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    QByteArray m_body;
    QSet<QUrl> m_visited;
    int m_forwards = 0;
    int m_generation = 0; // drops a queued outcome of a cancelled check
    bool m_tooLarge = false;
};
