#pragma once

// A server on loopback that answers with canned JSON bodies, and one HTTP client for the
// benchmarks that load lists through the app's clients.

#include <tunnel_aware_client.h>

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace ostrel::bench {

// Answers every request on loopback with a JSON body: the one set for the longest path prefix
// that the request's path starts with, else the one set for any path.
class CannedServer {
public:
    CannedServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    const QByteArray &body = bodyFor(request->split(' ').value(1));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
                    socket->write(body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    void setBody(QByteArray body)
    {
        m_body = std::move(body);
        m_bodies.clear();
    }
    // A body for the paths under `prefix` ("/api/..."), kept until the next setBody.
    void setBodyFor(const QByteArray &prefix, QByteArray body) { m_bodies[prefix] = std::move(body); }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(m_server.serverPort())); }

private:
    const QByteArray &bodyFor(const QByteArray &path) const
    {
        const QByteArray *chosen = &m_body;
        qsizetype longest = -1;
        for (auto it = m_bodies.cbegin(); it != m_bodies.cend(); ++it) {
            if (path.startsWith(it.key()) && it.key().size() > longest) {
                chosen = &it.value();
                longest = it.key().size();
            }
        }
        return *chosen;
    }

    QTcpServer m_server;
    QByteArray m_body;
    QMap<QByteArray, QByteArray> m_bodies;
};

inline CannedServer &server()
{
    static CannedServer shared;
    return shared;
}

inline std::shared_ptr<api::HttpClient> http()
{
    static std::shared_ptr<api::HttpClient> shared(api::createOstrelHttpClient());
    return shared;
}

}  // namespace ostrel::bench
