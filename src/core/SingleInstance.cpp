#include "core/SingleInstance.h"

#include "core/ByteReader.h"
#include "platform/UserFolders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char kMagic[] = "GLMOPEN1";
constexpr qsizetype kMagicSize = 8;
constexpr qsizetype kHeaderSize = kMagicSize + 4;
constexpr char kTaken = 'Y';

// Only this user's processes may hand documents over.
bool peerIsThisUser(const QLocalSocket &socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent) : QObject(parent), m_path(socketPath) {}

SingleInstance::~SingleInstance()
{
    // Closing removes the socket file, so the next launch need not clean up.
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    // Keyed by the preferences folder: two runs on one set of preferences and
    // sets are what must not happen; runs on separate ones may.
    const QByteArray key = QCryptographicHash::hash(QDir::cleanPath(UserFolders::preferences()).toUtf8(),
                                                    QCryptographicHash::Sha1).toHex().left(16);
    return runtime + QStringLiteral("/Glimmerlay-") + QString::fromLatin1(key);
}

SingleInstance::Outcome SingleInstance::start(const QStringList &paths)
{
    if (m_path.isEmpty())
        return Outcome::Alone;
    // Two launches at once must not both find no one and both start listening.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.tryLock(kAnswerTimeoutMs + 2000);

    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (socket.waitForConnected(2000))
        return handOver(socket, paths);

    // No one listens: the socket (if any) is left from a run that ended badly.
    QLocalServer::removeServer(m_path);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        delete server;
        return Outcome::Alone;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return Outcome::Running;
}

SingleInstance::Outcome SingleInstance::handOver(QLocalSocket &socket, const QStringList &paths)
{
    const QDeadlineTimer deadline(kAnswerTimeoutMs);
    socket.write(encode(paths));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return Outcome::NoAnswer;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return Outcome::NoAnswer;
    char answer = 0;
    socket.getChar(&answer);
    return answer == kTaken ? Outcome::HandedOver : Outcome::NoAnswer;
}

QByteArray SingleInstance::encode(const QStringList &paths)
{
    QByteArray body;
    for (const QString &path : paths) {
        const QByteArray bytes = path.toUtf8();
        if (bytes.contains('\0') || body.size() + bytes.size() + 1 > kMaxBody)
            continue;
        body += bytes;
        body += '\0';
    }
    ByteWriter out;
    out.bytes() = QByteArray(kMagic, kMagicSize);
    out.u32(uint32_t(body.size()));
    return out.bytes() + body;
}

QStringList SingleInstance::acceptedPaths(const QByteArray &body)
{
    QStringList out;
    for (const QByteArray &bytes : body.split('\0')) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = utf8(bytes);
        if (bytes.isEmpty() || utf8.hasError() || !QDir::isAbsolutePath(path))
            continue;
        const QFileInfo info(path);
        if (info.exists())
            out.append(QDir::cleanPath(info.absoluteFilePath()));
    }
    return out;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(kAnswerTimeoutMs, socket, [socket] { socket->abort(); });
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            if (socket->state() != QLocalSocket::ConnectedState)
                return;   // answered already, or dropped
            buffer->append(socket->read(kHeaderSize + kMaxBody - buffer->size()));
            if (buffer->size() < kHeaderSize)
                return;
            ByteReader header(*buffer);
            const QByteArray magic = header.bytes(kMagicSize);
            const uint32_t length = header.u32();
            if (magic != QByteArray(kMagic, kMagicSize) || length > kMaxBody) {
                socket->abort();
                return;
            }
            if (buffer->size() < kHeaderSize + qsizetype(length))
                return;
            const QStringList paths = acceptedPaths(buffer->mid(kHeaderSize, length));
            socket->putChar(kTaken);
            socket->disconnectFromServer();
            // Opening may ask the user; that waits outside this socket's handler.
            QMetaObject::invokeMethod(this, [this, paths] { Q_EMIT documentsReceived(paths); }, Qt::QueuedConnection);
        });
    }
}
