#include "update/UpdateCheck.h"

#include "core/PartsOfQRX.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

struct ErrorNumber {
    QNetworkReply::NetworkError error;
    int code;
};

constexpr ErrorNumber kErrorNumbers[] = {
    {QNetworkReply::ConnectionRefusedError, UpdateCheck::kCannotOpen},
    {QNetworkReply::RemoteHostClosedError, UpdateCheck::kConnectionClosed},
    {QNetworkReply::HostNotFoundError, UpdateCheck::kHostNotFound},
    {QNetworkReply::TimeoutError, UpdateCheck::kTimedOut},
    {QNetworkReply::OperationCanceledError, UpdateCheck::kTimedOut},
};

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

UpdateCheck::UpdateCheck(RunningVersion running, QObject *owner)
    : QObject(owner), m_running(running), m_network(new QNetworkAccessManager(this))
{
}

UpdateCheck::~UpdateCheck()
{
    cancel();
}

bool UpdateCheck::addressAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

QString UpdateCheck::errorText(int code)
{
    return QStringLiteral("An Error Type %1 has occured. : ").arg(code) + PartsOfQRX::BFModConvertSocketErrorToString(code);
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
    ++m_generation;
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void UpdateCheck::fetch(const QUrl &url)
{
    m_url = url;
    m_body.clear();
    m_connected = m_tooLarge = false;
    if (!addressAllowed(url)) {
        // Reported on the next turn of the loop, like every other outcome.
        const int generation = m_generation;
        QMetaObject::invokeMethod(this, [this, url, generation] {
            if (generation == m_generation)
                fail(QStringLiteral("The update address \"%1\" is not a secure (HTTPS) address.").arg(url.toDisplayString()));
        }, Qt::QueuedConnection);
        return;
    }
    m_visited.insert(url);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        if (addressAllowed(target) && !m_visited.contains(target)) {
            m_visited.insert(target);
            Q_EMIT reply->redirectAllowed();
            return;
        }
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        fail(addressAllowed(target)
                 ? QStringLiteral("The update server redirects in a loop.")
                 : QStringLiteral("The update server redirects to an address that is not secure (HTTPS): %1").arg(target.toDisplayString()));
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!m_connected) {
            m_connected = true;
            Q_EMIT connectionEstablished();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &UpdateCheck::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateCheck::onFinished);
}

void UpdateCheck::onReadyRead()
{
    if (!m_reply || m_tooLarge)
        return;
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = declared.isValid() ? declared.toLongLong() : -1;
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
        return fail(QStringLiteral("The update information is larger than 1 MB; it was not read."));
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (error == QNetworkReply::TooManyRedirectsError)
        return fail(QStringLiteral("The update server redirects too many times."));
    if (error == QNetworkReply::SslHandshakeFailedError)
        return fail(QStringLiteral("The secure connection to the update server failed: ") + reply->errorString());
    if (status != 0 && (status < 200 || status > 299))
        return fail(QStringLiteral("The update server answered with HTTP status %1.").arg(status));
    if (error != QNetworkReply::NoError) {
        for (const ErrorNumber &row : kErrorNumbers)
            if (row.error == error)
                return fail(errorText(row.code));
        return fail(QStringLiteral("An Error Type %1 has occured. : ").arg(int(error)) + reply->errorString());
    }
    if (status == 0)
        return fail(QStringLiteral("The update server gave no HTTP answer."));
    m_body += reply->readAll().left(kMaxFeedBytes + 1 - m_body.size());
    decide(m_body);
}

void UpdateCheck::decide(const QByteArray &document)
{
    const FeedParseResult parsed = parseUpdateFeed(document);
    if (!parsed.ok)
        return fail(parsed.error);
    const UpdateFeed &feed = parsed.feed;
    if (feed.forwards()) {
        const QUrl target(feed.forwardUrl().trimmed());
        if (++m_forwards > maxForwards)
            return fail(QStringLiteral("The update information forwards too many times."));
        if (m_visited.contains(target))
            return fail(QStringLiteral("The update information forwards in a loop."));
        Q_EMIT forwarded(target.toString());
        fetch(target);
        return;
    }
    if (!feed.has(QStringLiteral("Name")))
        return fail(QStringLiteral("The update information is not an update feed."));
    if (feed.name().isEmpty())
        return Q_EMIT noNewerVersion();
    if (!isNewerVersion(feed.version(), m_running))
        return Q_EMIT noNewerVersion();
    for (const char *key : {"Version", "Download_URL", "Release_Notes", "Release_Date"})
        if (!feed.has(QString::fromLatin1(key)))
            return fail(QStringLiteral("The update information lacks \"%1\".").arg(QString::fromLatin1(key)));
    Q_EMIT newerVersionFound(feed);
}

void UpdateCheck::fail(const QString &text)
{
    Q_EMIT failed(text);
}
