#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// What the update check and the download share of the network: the address
// rule, the bounded request, the redirect guard and the failure texts.
namespace UpdateNetwork {

// Error numbers of the socket error table.
constexpr int kCannotOpen = 101;
constexpr int kConnectionClosed = 102;
constexpr int kHostNotFound = 103;
constexpr int kTimedOut = 104;

// HTTPS anywhere; plain HTTP only to this machine.
bool addressAllowed(const QUrl &url);
QString insecureAddressText(const QUrl &url);

// "An Error Type <n> has occured. : " and the socket error table's text.
QString errorText(int code);

QNetworkRequest request(const QUrl &url, int maxRedirects, int timeoutMs);

// Lets a redirect through only to an allowed address for which `accept`
// agrees; otherwise aborts the reply and calls `refuse` with the reason.
void guardRedirects(QNetworkReply *reply, QObject *context, const std::function<bool(const QUrl &)> &accept,
                    const std::function<void(const QString &)> &refuse);

// Starts a bounded GET whose redirects pass guardRedirects; `connected` runs
// once, when the answer's head has arrived.
QNetworkReply *get(QNetworkAccessManager *network, const QUrl &url, int maxRedirects, int timeoutMs, QObject *context,
                   const std::function<bool(const QUrl &)> &accept, const std::function<void(const QString &)> &refuse,
                   const std::function<void()> &connected);

// Stops a reply without any further signal to `context`.
void abandon(QNetworkReply *reply, QObject *context);

// Why a finished reply failed, or empty when it carried a 2xx answer.
QString failureText(QNetworkReply *reply);

} // namespace UpdateNetwork
