/*
 * A test HTTP server on loopback whose replies are fixed per path. Tests fill replies, point
 * clients at url(), and check requested afterwards. Each connection's bytes collect in a socket
 * property until the header's blank line arrives. Then one reply is written and the connection is
 * closed, or left open when a length is declared. Reply fields simulate short bodies, bodies that
 * end with the connection, and slow delivery.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

// The head of a property list as property-list writers make it, document type line included.
inline const QByteArray kPlistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// A small HTTP server on 127.0.0.1 that answers each path with a fixed reply.
class FeedServer : public QTcpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;
        qint64 declaredLength = -1; // above the body's size: the rest never comes
        bool sizeUnknown = false;   // no Content-Length: the body ends with the connection
        qint64 trickleBytes = 0;    // above 0: the body goes in pieces of this size, one every 10 ms
    };
    // Keys are paths without the query string.
    QMap<QByteArray, Reply> replies;
    // Every answered path in arrival order, 404s included.
    QList<QByteArray> requested;

    FeedServer()
    {
        // Port 0 lets the system pick a free port, which url() reads back.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QByteArray &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path)); }

    // Sets status 302 with an empty body and a Location header; the other fields keep their
    // defaults.
    void redirect(const QByteArray &from, const QString &to) { replies[from] = {302, {}, "Location: " + to.toLatin1() + "\r\n"}; }

private:
    void onData(QTcpSocket *socket)
    {
        // A header can arrive over several readyRead signals, so the bytes so far are kept on the
        // socket.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        if (!buffer.contains("\r\n\r\n"))
            return;
        // "GET /a?x=1 HTTP/1.1" splits to "/a?x=1", then to "/a".
        const QByteArray path = buffer.split(' ').value(1).split('?').value(0);
        requested.append(path);
        const Reply reply = replies.value(path, Reply{404, "not here", {}});
        const QByteArray length = reply.sizeUnknown ? QByteArray()
            : "Content-Length: " + QByteArray::number(reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size()) + "\r\n";
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nContent-Type: text/xml\r\n" + length
                      + reply.extraHeaders + "Connection: close\r\n\r\n");
        // With a declared length the server leaves the connection open, so a client that expects
        // more bytes waits instead of seeing the end.
        const bool ends = reply.declaredLength < 0;
        if (reply.trickleBytes <= 0) {
            socket->write(reply.body);
            if (ends)
                socket->disconnectFromHost();
            return;
        }
        // The timer is parented to the socket so it goes with it. The sent count is shared because
        // the lambda holds copies.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, reply, ends] {
            // A 25-byte body sent with trickleBytes 10 goes out as 10, 10 and 5 bytes, 10 ms
            // apart, and then the timer stops.
            socket->write(reply.body.mid(*sent, reply.trickleBytes));
            *sent += reply.trickleBytes;
            if (*sent < reply.body.size())
                return;
            timer->stop();
            if (ends)
                socket->disconnectFromHost();
        });
        timer->start(10);
    }
};
