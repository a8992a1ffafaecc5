#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP server on 127.0.0.1 for the report window's sends: it reads each
// request whole and then answers, closes the connection, or stays silent.
class LocalHttpServer : public QTcpServer {
public:
    enum class Mode { Reply, Close, Silent };

    Mode mode = Mode::Reply;
    int status = 200;
    QByteArray body = "SENT";

    struct Request {
        QByteArray head;
        QByteArray body;
    };
    QList<Request> requests;
    int connections = 0;
    int closedByClient = 0;

    LocalHttpServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    if (!socket->property("answered").toBool())
                        ++closedByClient;
                    socket->deleteLater();
                });
            }
        });
    }

    QString url(const QString &path = "/support/report.php") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        requests.append({head, buffer.mid(end + 4, length)});
        socket->setProperty("answered", true);
        switch (mode) {
        case Mode::Reply: {
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: text/plain\r\nContent-Length: "
                               + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            socket->write(reply);
            socket->disconnectFromHost();
            break;
        }
        case Mode::Close:
            socket->abort();
            break;
        case Mode::Silent:
            socket->setProperty("answered", false);
            break;
        }
    }
};
