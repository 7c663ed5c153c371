#pragma once

// What the client-load benchmarks share: a server on loopback that answers every request with
// one JSON body, one HTTP client, and the timing of a load by the longest gap of the event loop.

#include "event_loop_gap.h"

#include <tunnel_aware_client.h>

#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace ostrel::bench {

#ifdef NDEBUG
inline constexpr qint64 kGoalMs = 50;
inline constexpr qint64 kVaultGoalMs = 100;
#else
inline constexpr qint64 kGoalMs = 100;
inline constexpr qint64 kVaultGoalMs = 300;
#endif

// Set by any benchmark whose worst gap is over its goal; the run then exits with 1.
inline bool g_overGoal = false;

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

inline void timeLoads(benchmark::State &state, qint64 goalMs, const std::function<QCoro::Task<>()> &load)
{
    qint64 worst = 0;
    for (auto _ : state) {
        qint64 gap = 0;
        try {
            gap = bench::longestGapMs(load);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            g_overGoal = true;
            return;
        }
        worst = std::max(worst, gap);
        state.SetIterationTime(double(gap) / 1000.0);
    }
    state.counters["worst_gap_ms"] = double(worst);
    if (worst > goalMs) {
        g_overGoal = true;
        state.SkipWithError(("a gap of " + std::to_string(worst) + " ms, over the goal of " +
                             std::to_string(goalMs) + " ms").c_str());
    }
}

}  // namespace ostrel::bench
