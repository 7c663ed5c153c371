/*
 * Plays the engine's REST side in tests: a test records replies with answer(), points its client
 * at port and later reads seen to check what was asked. No route is registered, so a request ends
 * up in the missing handler, which logs it and then looks up its reply. The handler runs in the
 * event loop of the thread that owns http, so that loop has to turn while a test waits.
 */
#pragma once

#include "async_test_support.h"

#include <QByteArray>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QString>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace ostrel::sync::testing {

using ostrel::testing::waitOrThrow;

// A loopback HTTP server with recorded engine answers, keyed by "METHOD /path?query"; others 404.
class RecordedEngine {
public:
    struct Seen {
        QByteArray method;
        QString pathAndQuery;
        QByteArray apiKey;
        QByteArray contentType;
        QByteArray body;
    };

    RecordedEngine()
    {
        http.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            const QByteArray method = methodName(request.method());
            // Path and query stay percent-encoded, so a recorded key must be written encoded too.
            QString target = request.url().path(QUrl::FullyEncoded);
            if (request.url().hasQuery())
                target += QStringLiteral("?") + request.url().query(QUrl::FullyEncoded);
            // Logged before the lookup, so a call that gets 404 is seen as well.
            seen.push_back({method, target, request.value("X-API-Key"), request.value("Content-Type"), request.body()});
            const auto found = answers.find(QString::fromLatin1(method) + QStringLiteral(" ") + target);
            if (found == answers.end()) {
                responder.write(QByteArray("no such call"), "text/plain", QHttpServerResponder::StatusCode::NotFound);
                return;
            }
            responder.write(found->second.second, "application/json",
                            static_cast<QHttpServerResponder::StatusCode>(found->second.first));
        });
        // Port 0 lets the system pick a free one; the result is 0 when listening fails.
        port = http.listen(QHostAddress::LocalHost, 0);
    }

    // A second reply for the same call replaces the first.
    void answer(const QString &call, int status, QByteArray body) { answers[call] = {status, std::move(body)}; }

    static QByteArray methodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get: return "GET";
        case QHttpServerRequest::Method::Put: return "PUT";
        case QHttpServerRequest::Method::Delete: return "DELETE";
        case QHttpServerRequest::Method::Post: return "POST";
        default: return "OTHER";
        }
    }

    QHttpServer http;
    int port = 0;
    std::map<QString, std::pair<int, QByteArray>> answers;
    std::vector<Seen> seen;
};

}  // namespace ostrel::sync::testing
