#include "reports/Mailer.h"

#include "core/ServerAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

struct ErrorNumber {
    QNetworkReply::NetworkError error;
    int code;
};

// The socket error numbers the rest of the application knows; other failures
// keep the network layer's own number.
constexpr ErrorNumber kErrorNumbers[] = {
    {QNetworkReply::ConnectionRefusedError, Mailer::kCannotOpen},
    {QNetworkReply::RemoteHostClosedError, Mailer::kConnectionClosed},
    {QNetworkReply::HostNotFoundError, Mailer::kHostNotFound},
    {QNetworkReply::TimeoutError, Mailer::kTimedOut},
};

int errorNumber(QNetworkReply::NetworkError error)
{
    for (const ErrorNumber &row : kErrorNumbers)
        if (row.error == error)
            return row.code;
    return int(error);
}

} // namespace

Mailer::Mailer(QObject *owner) : QObject(owner), m_network(new QNetworkAccessManager(this)), m_idle(new QTimer(this))
{
    setObjectName(QStringLiteral("Mailer"));
    m_idle->setSingleShot(true);
    connect(m_idle, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort();
    });
}

Mailer::~Mailer()
{
    Disconnect();
}

bool Mailer::addressAllowed(const QUrl &url)
{
    return ServerAddressAllowed(url);
}

void Mailer::Post(const QString &address)
{
    Disconnect();
    m_url = QUrl(address.trimmed());
    m_body.clear();
    m_errorText.clear();
    m_connected = m_timedOut = m_allSent = false;

    if (!addressAllowed(m_url)) {
        // Reported like any failure of the send, once the caller has its sheet up.
        QTimer::singleShot(0, this, [this] {
            fail(kInsecureAddress, QStringLiteral("The support server address must be an https address."));
        });
        return;
    }

    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // A redirect is an answer of its own, not accepted as success.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_network->post(request, m_form);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &Mailer::onUploadProgress);
    connect(m_reply, &QNetworkReply::requestSent, this, [this] { onUploadProgress(m_form.size(), m_form.size()); });
    connect(m_reply, &QNetworkReply::encrypted, this, &Mailer::markConnected);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Mailer::touch);
    connect(m_reply, &QNetworkReply::readyRead, this, &Mailer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Mailer::onFinished);
    touch();
}

void Mailer::Disconnect()
{
    m_idle->stop();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void Mailer::touch()
{
    if (timeoutMs > 0)
        m_idle->start(timeoutMs);
}

void Mailer::markConnected()
{
    if (m_connected)
        return;
    m_connected = true;
    Q_EMIT Connected();
}

void Mailer::onUploadProgress(qint64 sent, qint64 total)
{
    touch();
    if (m_allSent || total <= 0)
        return;
    markConnected();
    if (!m_reply)
        return;
    m_allSent = sent >= total;
    Q_EMIT SendProgress(sent, total - sent);
}

void Mailer::onReadyRead()
{
    touch();
    if (!m_reply || !m_reply->isOpen())
        return;
    // The reply is bounded: what lies beyond the limit is read and dropped.
    const QByteArray chunk = m_reply->readAll();
    if (m_body.size() < replyLimit)
        m_body += chunk.left(replyLimit - m_body.size());
}

void Mailer::onFinished()
{
    m_idle->stop();
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    onReadyRead();
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_timedOut) {
        fail(kTimedOut, QStringLiteral("The support server did not answer in time."));
    } else if (status.isValid() && status.toInt() > 0) {
        markConnected();
        Q_EMIT PageReceived(m_url.toString(), status.toInt(), reply->rawHeaderPairs(), QString::fromUtf8(m_body));
    } else {
        fail(errorNumber(reply->error()), reply->errorString());
    }
}

void Mailer::fail(int code, const QString &text)
{
    m_errorText = text;
    Q_EMIT Error(code);
}
