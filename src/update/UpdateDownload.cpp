/*
 * DownloadMeter turns progress numbers and caller-given times into display texts, and
 * UpdateDownload fetches one file. start picks a free target name, opens a SafeFile::PendingFile
 * there and sends the request. onReadyRead writes each 2xx chunk into that file, and onFinished
 * checks the outcome and publishes the file under its name. Every failure path resets the pending
 * file. m_generation, bumped by cancel, drops failures queued for a replaced download.
 */
#include "update/UpdateDownload.h"

#include "core/FolderitemExtensions.h"
#include "core/PartsOfQRX.h"
#include "core/SafeFile.h"
#include "update/UpdateNetwork.h"
#include "update/UpdateTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace {

constexpr qsizetype kMaxNameLength = 200;

// The first free name in `folder` for `name`: the name itself, then "name 2.ext" and on.
QString freeTarget(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QFileInfo info(name);
    // Only the last suffix is split off. "Setup.dmg" taken gives "Setup 2.dmg", "archive.tar.gz"
    // gives "archive.tar 2.gz", and "README" gives "README 2".
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size());
    for (int i = 2; i < 1000; ++i) {
        const QString candidate = dir.filePath(QStringLiteral("%1 %2%3").arg(base).arg(i).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    // Once 999 names are taken, start fails with no free name.
    return {};
}

} // namespace

void DownloadMeter::start(qint64 nowMs)
{
    m_received = m_total = m_lastReceived = 0;
    m_lastMs = nowMs;
    m_speedLine = UpdateTexts::calculating();
}

void DownloadMeter::update(qint64 received, qint64 total, qint64 nowMs)
{
    m_received = received;
    m_total = total;
    // A measurement covers more than one second.
    if (nowMs - m_lastMs <= 1000)
        return;
    // Bytes per second over the interval: 500000 more bytes in 2000 ms gives 250000 bytes/sec.
    const double seconds = double(nowMs - m_lastMs) / 1000.0;
    const double speed = double(received - m_lastReceived) / seconds;
    m_speedLine = FolderitemExtensions::AsFileSize(speed, QStringLiteral(".00")) + QStringLiteral("/sec");
    if (total > 0) {
        // No bytes in the interval: the time left is unknown, not a division by zero.
        const double ticks = speed > 0 ? double(std::max<qint64>(total - received, 0)) / speed * 60.0
                                       : std::numeric_limits<double>::infinity();
        // ticks is the seconds left times 60. For example, 1000000 bytes left at 250000 bytes/sec
        // is 4 s, or 240 ticks. Bytes received beyond the total count as none left.
        m_speedLine += QStringLiteral(", ") + PartsOfQRX::BFModConvertDoubletoTime(ticks) + QStringLiteral(" remaining.");
    }
    // The baseline moves only when a measurement is taken, so updates under a second apart add up
    // into the next one.
    m_lastMs = nowMs;
    m_lastReceived = received;
}

QString DownloadMeter::sizeLine() const
{
    QString line = QStringLiteral("Received ") + FolderitemExtensions::AsFileSize(double(m_received), QStringLiteral(".00"));
    if (m_total > 0)
        line += QStringLiteral(" of ") + FolderitemExtensions::AsFileSize(double(m_total), QStringLiteral(".00"));
    return line;
}

int DownloadMeter::percent() const
{
    if (m_total <= 0)
        return -1;
    // Clamped, so more bytes than announced still read 100; 512 of 2048 gives 25.
    return int(std::clamp<qint64>(m_received * 100 / m_total, 0, 100));
}

UpdateDownload::UpdateDownload(QObject *owner) : QObject(owner), m_network(new QNetworkAccessManager(this))
{
}

UpdateDownload::~UpdateDownload()
{
    cancel();
}

QString UpdateDownload::fileNameFor(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // The path is fully decoded first, so an encoded slash has already split the name, and an
    // encoded backslash or control character is removed here.
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'/' || c == u'\\'; });
    name = name.trimmed();
    // "/dl/.Setup.dmg" gives "Setup.dmg", and a path ending in "/" or ".." gives "Update".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = name.left(kMaxNameLength).trimmed();
    return name.isEmpty() ? QStringLiteral("Update") : name;
}

QString UpdateDownload::defaultFolder()
{
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

void UpdateDownload::start(const QString &location)
{
    cancel();
    m_url = QUrl(location.trimmed());
    m_received = 0;
    m_writeFailed = false;
    // Failures found before any request are queued with the generation. They therefore arrive
    // after start returns, like network failures, and never after a cancel or a new start.
    const auto failLater = [this](const QString &text) {
        const int generation = m_generation;
        QMetaObject::invokeMethod(this, [this, text, generation] {
            if (generation == m_generation)
                fail(text);
        }, Qt::QueuedConnection);
    };
    if (!UpdateNetwork::addressAllowed(m_url))
        return failLater(UpdateNetwork::insecureAddressText(m_url));
    // The name comes from the address as given, not from where redirects lead.
    m_target = freeTarget(folder.isEmpty() ? defaultFolder() : folder, fileNameFor(m_url));
    if (m_target.isEmpty())
        return failLater(QStringLiteral("There is no free name for the update in the download folder."));
    m_file = std::make_unique<SafeFile::PendingFile>(m_target);
    if (!m_file->isOpen()) {
        const QString why = m_file->errorString();
        m_file.reset();
        return failLater(QStringLiteral("The update cannot be saved: ") + why);
    }
    m_reply = UpdateNetwork::get(
        m_network, m_url, maxRedirects, timeoutMs, this,
        [](const QUrl &) { return true; },
        [this](const QString &text) {
            m_reply = nullptr;
            fail(text);
        },
        [this] { Q_EMIT connectionEstablished(); });
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::readyRead, this, &UpdateDownload::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (m_reply && !m_writeFailed)
            Q_EMIT progress(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, &UpdateDownload::onFinished);
}

void UpdateDownload::cancel()
{
    ++m_generation;
    if (m_reply) {
        UpdateNetwork::abandon(m_reply, this);
        m_reply = nullptr;
    }
    m_file.reset(); // an unpublished file leaves nothing behind
}

void UpdateDownload::onReadyRead()
{
    if (!m_reply || !m_file || m_writeFailed)
        return;
    // An error page is not the update: only a 2xx body is kept.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = m_reply->readAll();
    // readAll comes first, so a non-2xx body is drained and dropped rather than left buffered.
    if (status < 200 || status > 299)
        return;
    if (m_file->device().write(data) != data.size()) {
        m_writeFailed = true;
        m_reply->abort();
        return;
    }
    m_received += data.size();
}

void UpdateDownload::onFinished()
{
    // Runs while m_reply is still set, so the final chunk is written before the outcome is judged.
    onReadyRead(); // the last bytes may come with the end
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    // The file's error text is read here, before fail resets the pending file.
    if (m_writeFailed)
        return fail(QStringLiteral("The update cannot be saved: ") + m_file->errorString());
    const QString failure = UpdateNetwork::failureText(reply);
    if (!failure.isEmpty())
        return fail(failure);
    QString error;
    const SafeFile::NewFile published = m_file->publishNew(&error);
    m_file.reset();
    // NameTaken means another file took the target name after start; the pending file is not
    // published over it.
    if (published == SafeFile::NewFile::NameTaken)
        return fail(QStringLiteral("A file named \"%1\" appeared in the download folder meanwhile.").arg(QFileInfo(m_target).fileName()));
    if (published != SafeFile::NewFile::Written)
        return fail(QStringLiteral("The update cannot be saved: ") + error);
    Q_EMIT finished(m_target);
}

void UpdateDownload::fail(const QString &text)
{
    // The unpublished file is discarded before listeners hear of the failure.
    m_file.reset();
    Q_EMIT failed(text);
}
