/*
 * Gathers the network pieces that the update check and the download share. request builds a GET
 * with a redirect cap and a transfer timeout that never uses the cache, and that follows a
 * redirect only when code approves the hop. get sends it and wires guardRedirects, so each hop
 * must pass addressAllowed and the caller's accept; it also runs connected once, when the first
 * head arrives. abandon cuts a reply loose from its context. failureText turns a finished reply
 * into one message, using errorText's numbered form for the socket errors listed in the table.
 */
#include "update/UpdateNetwork.h"

#include "core/ServerAddress.h"
#include "core/PartsOfQRX.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace UpdateNetwork {

namespace {

// Pairs a Qt network error with a number from the socket error table, so errorText can word it.
struct ErrorNumber {
    QNetworkReply::NetworkError error;
    int code;
};

// Searched row by row by failureText; an error not listed falls back to Qt's own number and text.
// A transfer timeout set by request aborts the reply with OperationCanceledError, which is why
// that error also maps to kTimedOut.
constexpr ErrorNumber kErrorNumbers[] = {
    {QNetworkReply::ConnectionRefusedError, kCannotOpen},
    {QNetworkReply::RemoteHostClosedError, kConnectionClosed},
    {QNetworkReply::HostNotFoundError, kHostNotFound},
    {QNetworkReply::TimeoutError, kTimedOut},
    {QNetworkReply::OperationCanceledError, kTimedOut},
};

} // namespace

bool addressAllowed(const QUrl &url)
{
    return ServerAddressAllowed(url);
}

QString insecureAddressText(const QUrl &url)
{
    return QStringLiteral("The update address \"%1\" is not a secure (HTTPS) address.").arg(url.toDisplayString());
}

QString errorText(int code)
{
    // Example: errorText(kTimedOut) gives the fixed prefix with 104, followed by the socket
    // table's text for 104.
    return QStringLiteral("An Error Type %1 has occured. : ").arg(code) + PartsOfQRX::BFModConvertSocketErrorToString(code);
}

QNetworkRequest request(const QUrl &url, int maxRedirects, int timeoutMs)
{
    QNetworkRequest request(url);
    // Under this policy Qt holds each redirect until redirectAllowed is emitted, which leaves the
    // decision to guardRedirects.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(timeoutMs);
    // AlwaysNetwork keeps a cached copy from answering, so each request sees the feed as the
    // server sends it now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

void guardRedirects(QNetworkReply *reply, QObject *context, const std::function<bool(const QUrl &)> &accept,
                    const std::function<void(const QString &)> &refuse)
{
    // With context as the receiver, the handler stops once context is destroyed or abandon
    // disconnects it.
    QObject::connect(reply, &QNetworkReply::redirected, context, [reply, context, accept, refuse](const QUrl &target) {
        const bool allowed = addressAllowed(target);
        // accept is asked only about targets that are already allowed; when it refuses one, the
        // reason given is the loop message.
        if (allowed && accept(target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        // Abandoned before refuse runs, so the abort's own signals never reach context; the reply
        // is only scheduled for deletion and is still valid here.
        abandon(reply, context);
        refuse(allowed ? QStringLiteral("The update server redirects in a loop.")
                       : QStringLiteral("The update server redirects to an address that is not secure (HTTPS): %1")
                             .arg(target.toDisplayString()));
    });
}

QNetworkReply *get(QNetworkAccessManager *network, const QUrl &url, int maxRedirects, int timeoutMs, QObject *context,
                   const std::function<bool(const QUrl &)> &accept, const std::function<void(const QString &)> &refuse,
                   const std::function<void()> &connected)
{
    QNetworkReply *reply = network->get(request(url, maxRedirects, timeoutMs));
    guardRedirects(reply, context, accept, refuse);
    // metaDataChanged can fire more than once, for example again after a redirect hop; the shared
    // flag lets connected run a single time.
    auto once = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [once, connected] {
        if (!*once) {
            *once = true;
            connected();
        }
    });
    return reply;
}

void abandon(QNetworkReply *reply, QObject *context)
{
    // Disconnecting must come before abort, because abort emits finished at once, and that would
    // otherwise reach context's handlers.
    reply->disconnect(context);
    reply->abort();
    // deleteLater rather than delete, because abandon can run inside a handler of this same reply.
    reply->deleteLater();
}

QString failureText(QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked in order, and the first match wins. An HTTP error status also sets a Qt error, so
    // the status test comes before the generic branch: a 404 reads "answered with HTTP status
    // 404".
    if (error == QNetworkReply::TooManyRedirectsError)
        return QStringLiteral("The update server redirects too many times.");
    if (error == QNetworkReply::SslHandshakeFailedError)
        return QStringLiteral("The secure connection to the update server failed: ") + reply->errorString();
    if (status != 0 && (status < 200 || status > 299))
        return QStringLiteral("The update server answered with HTTP status %1.").arg(status);
    if (error != QNetworkReply::NoError) {
        for (const ErrorNumber &row : kErrorNumbers)
            if (row.error == error)
                return errorText(row.code);
        return QStringLiteral("An Error Type %1 has occured. : ").arg(int(error)) + reply->errorString();
    }
    // NoError with no status still counts as a failure: nothing answered in HTTP.
    if (status == 0)
        return QStringLiteral("The update server gave no HTTP answer.");
    // Empty only for NoError with a status from 200 to 299.
    return {};
}

} // namespace UpdateNetwork
