#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace SafeFile {
class PendingFile;
}

// The size, speed and time-left texts of a running download. Times are given
// by the caller in milliseconds, so the texts follow from the numbers alone.
class DownloadMeter {
public:
    void start(qint64 nowMs);
    // Records a progress event; `total` <= 0 means the size is unknown.
    void update(qint64 received, qint64 total, qint64 nowMs);

    // "Received <size> of <size>", or "Received <size>" when the total is unknown.
    QString sizeLine() const;
    // "<speed>/sec, <time> remaining." after the first measurement, else "Calculating...".
    QString speedLine() const { return m_speedLine; }
    // 0 to 100, or -1 while the total is unknown.
    int percent() const;

private:
    qint64 m_received = 0;
    qint64 m_total = 0;
    qint64 m_lastMs = 0;
    qint64 m_lastReceived = 0;
    QString m_speedLine;
};

// Downloads the new version into the user's Downloads folder (the Desktop when
// there is none): written beside the target under a hidden name and given its
// own name only when complete, never over an existing file. The name is the
// last field of the address's path, reduced to a plain file name. Runs or opens
// nothing. Same address rules and bounds as the update check.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    explicit UpdateDownload(QObject *owner = nullptr);
    ~UpdateDownload() override;

    int maxRedirects = 5;
    int timeoutMs = 60000;
    // Where the file goes; empty picks Downloads, then the Desktop.
    QString folder;

    void start(const QString &location);
    // Stops the download and removes what it wrote; no signal follows.
    void cancel();
    bool running() const { return m_reply != nullptr; }

    // A plain file name for `url`: its last path field without separators,
    // control characters or leading dots; "Update" when nothing remains.
    static QString fileNameFor(const QUrl &url);
    static QString defaultFolder();

Q_SIGNALS:
    void connectionEstablished();
    void progress(qint64 received, qint64 total);
    void finished(const QString &path);
    void failed(const QString &text);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString &text);
    QString publish();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<SafeFile::PendingFile> m_file;
    QUrl m_url;
    QString m_target;
    qint64 m_received = 0;
    int m_generation = 0;
    bool m_writeFailed = false;
};
