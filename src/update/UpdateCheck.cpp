/*
 * Runs one feed check at a time. check resets the visited set and forward count. fetch sends the
 * request. onReadyRead gathers the body under the size cap. onFinished turns the network outcome
 * into a failure or passes the body to decide, which either fetches a forwarded location or emits
 * the result. m_reply is cleared before any outcome is reported, so late reply signals fall
 * through. Every cancel bumps m_generation, which drops outcomes queued for a replaced check.
 */
#include "update/UpdateCheck.h"

#include "update/UpdateNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateCheck::UpdateCheck(RunningVersion running, QObject *owner)
    : QObject(owner), m_running(running), m_network(new QNetworkAccessManager(this))
{
}

UpdateCheck::~UpdateCheck()
{
    cancel();
}

void UpdateCheck::check(const QString &location)
{
    cancel();
    m_visited.clear();
    m_forwards = 0;
    fetch(QUrl(location.trimmed()));
}

void UpdateCheck::cancel()
{
    // Bumped even with no reply live, so a queued refused-address failure is dropped too.
    ++m_generation;
    if (!m_reply)
        return;
    UpdateNetwork::abandon(m_reply, this);
    m_reply = nullptr;
}

void UpdateCheck::fetch(const QUrl &url)
{
    m_url = url;
    m_body.clear();
    m_tooLarge = false;
    if (!UpdateNetwork::addressAllowed(url)) {
        // Reported on the next turn of the loop, like every other outcome.
        const int generation = m_generation;
        QMetaObject::invokeMethod(this, [this, url, generation] {
            if (generation == m_generation)
                fail(UpdateNetwork::insecureAddressText(url));
        }, Qt::QueuedConnection);
        return;
    }
    m_visited.insert(url);
    m_reply = UpdateNetwork::get(
        m_network, url, maxRedirects, timeoutMs, this,
        [this](const QUrl &target) {
            // Any location already visited, the first one included, is refused as a redirect
            // target. Each accepted target is recorded, so a later forward to it is caught as a
            // loop.
            if (m_visited.contains(target))
                return false;
            m_visited.insert(target);
            return true;
        },
        [this](const QString &text) {
            // Cleared before reporting, so a finished signal arriving afterwards finds no request
            // and reports nothing more.
            m_reply = nullptr;
            fail(text);
        },
        [this] { Q_EMIT connectionEstablished(); });
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::readyRead, this, &UpdateCheck::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateCheck::onFinished);
}

void UpdateCheck::onReadyRead()
{
    if (!m_reply || m_tooLarge)
        return;
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = declared.isValid() ? declared.toLongLong() : -1;
    // Asks for one byte beyond the cap. With the body 10 bytes below the cap, up to 11 are read,
    // and the 11th puts it over.
    m_body += m_reply->read(kMaxFeedBytes + 1 - m_body.size());
    if (total > kMaxFeedBytes || m_body.size() > kMaxFeedBytes) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    Q_EMIT receivingData(m_body.size(), total);
}

void UpdateCheck::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_tooLarge)
        return fail(QStringLiteral("The update information is larger than 1 MB; it was not read."), true);
    const QString failure = UpdateNetwork::failureText(reply);
    if (!failure.isEmpty())
        return fail(failure);
    // Unread bytes are taken under the same cap, so parseUpdateFeed sees at most one byte too many
    // and refuses it.
    m_body += reply->readAll().left(kMaxFeedBytes + 1 - m_body.size());
    decide(m_body);
}

void UpdateCheck::decide(const QByteArray &document)
{
    const FeedParseResult parsed = parseUpdateFeed(document);
    if (!parsed.ok)
        return fail(parsed.error, true);
    const UpdateFeed &feed = parsed.feed;
    if (feed.forwards()) {
        const QUrl target(feed.forwardUrl().trimmed());
        // Counted before the fetch, so with maxForwards at 5 the sixth forward fails.
        if (++m_forwards > maxForwards)
            return fail(QStringLiteral("The update information forwards too many times."), true);
        if (m_visited.contains(target))
            return fail(QStringLiteral("The update information forwards in a loop."), true);
        Q_EMIT forwarded(target.toString());
        fetch(target);
        return;
    }
    if (!feed.has(QStringLiteral("Name")))
        return fail(QStringLiteral("The update information is not an update feed."), true);
    if (feed.name().isEmpty())
        return Q_EMIT noNewerVersion();
    if (!isNewerVersion(feed.version(), m_running))
        return Q_EMIT noNewerVersion();
    // These keys are demanded only of a newer version; an older feed lacking them still reports no
    // newer version.
    for (const char *key : {"Version", "Download_URL", "Release_Notes", "Release_Date"})
        if (!feed.has(QString::fromLatin1(key)))
            return fail(QStringLiteral("The update information lacks \"%1\".").arg(QString::fromLatin1(key)), true);
    Q_EMIT newerVersionFound(feed);
}

void UpdateCheck::fail(const QString &text, bool unreadableFeed)
{
    Q_EMIT failed(text, unreadableFeed);
}
