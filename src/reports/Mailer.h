#pragma once

#include "reports/ReportTexts.h"

#include <QByteArray>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The report window's HTTP client: posts a URL-encoded form and reports the
// send through Connected, SendProgress, PageReceived and Error, one send at a
// time. Only HTTPS goes out, plain HTTP only to this machine; certificate
// errors fail the send; a server that stays silent for `timeoutMs` fails it
// too; the reply's body is read up to a bound.
class Mailer : public QObject {
    Q_OBJECT
public:
    static constexpr const char kTextPrefix[] = "phpReportSender.Mailer.";
    GLM_REPORT_TEXT_COPIES

    // Error numbers beyond the network layer's own.
    static constexpr int kCannotOpen = 101;
    static constexpr int kConnectionClosed = 102;
    static constexpr int kHostNotFound = 103;
    static constexpr int kTimedOut = 104;
    static constexpr int kInsecureAddress = 301;

    explicit Mailer(QObject *owner);
    ~Mailer() override;

    int Index = -1;
    int timeoutMs = 60000;
    qint64 replyLimit = 256 * 1024;

    void SetFormData(const QByteArray &urlEncoded) { m_form = urlEncoded; }
    QByteArray formData() const { return m_form; }
    // Starts the post; the outcome arrives through the signals, never at once.
    void Post(const QString &url);
    // Stops the send in whatever step it is; no signal follows.
    void Disconnect();
    // The remote host of the last post.
    QString Address() const { return m_url.host(); }
    // Why the last send failed, in words, when the number alone does not say.
    QString lastErrorText() const { return m_errorText; }

    // HTTPS anywhere; HTTP only to a loopback address.
    static bool addressAllowed(const QUrl &url);

Q_SIGNALS:
    void Connected();
    void SendProgress(qint64 sent, qint64 left);
    void PageReceived(const QString &url, int status, const QList<QPair<QByteArray, QByteArray>> &headers, const QString &body);
    void Error(int code);

private:
    void markConnected();
    void onUploadProgress(qint64 sent, qint64 total);
    void onReadyRead();
    void onFinished();
    void fail(int code, const QString &text);
    void touch();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_idle;
    QByteArray m_form;
    QByteArray m_body;
    QUrl m_url;
    QString m_errorText;
    bool m_connected = false;
    bool m_timedOut = false;
    bool m_allSent = false;
};
