/*
 * Answers plain HTTP requests from a table that a test may change at any moment. Each connection
 * collects its bytes until the header is complete, then the request's path picks the reply and the
 * connection is closed. All of it runs on the test's own thread, so a test must let events run
 * while it waits.
 */
#pragma once

// A plain-HTTP server on 127.0.0.1 that runs on the test's event loop: each path answers with
// the status and body the test set (404 otherwise), or never answers when stalled.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace ostrel::testing {

class LoopbackHttp {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool stall = false;
    };

    LoopbackHttp()
    {
        // Port 0 lets the system pick a free port, which url() reads back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    QMap<QString, Reply> replies;  // by path
    int requests = 0;

private:
    void answer(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so bytes are kept per socket until the blank line that
        // ends the header.
        QByteArray &seen = pending_[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = seen.left(seen.indexOf("\r\n")).split(' ');
        pending_.remove(socket);
        ++requests;
        const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
        const Reply reply = replies.value(path, Reply{404, "missing", false});
        // Already counted in requests; the socket stays open, so the client runs into its own time
        // limit.
        if (reply.stall)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Length: "
                      + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QTcpSocket *, QByteArray> pending_;
};

}  // namespace ostrel::testing
