#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP server on 127.0.0.1 that answers each path with a fixed reply.
class FeedServer : public QTcpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;
        qint64 declaredLength = -1; // above the body's size: the rest never comes
    };
    QMap<QByteArray, Reply> replies;
    QList<QByteArray> requested;

    FeedServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QByteArray &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path)); }

    void redirect(const QByteArray &from, const QString &to) { replies[from] = {302, {}, "Location: " + to.toLatin1() + "\r\n"}; }

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray path = buffer.split(' ').value(1).split('?').value(0);
        requested.append(path);
        const Reply reply = replies.value(path, Reply{404, "not here", {}});
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nContent-Type: text/xml\r\nContent-Length: "
                      + QByteArray::number(reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size()) + "\r\n" + reply.extraHeaders + "Connection: close\r\n\r\n" + reply.body);
        if (reply.declaredLength < 0)
            socket->disconnectFromHost();
    }
};
