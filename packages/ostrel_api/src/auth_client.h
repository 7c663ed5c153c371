#pragma once

#include "http_client.h"
#include "models/token_pair.h"
#include "models/user.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace ostrel::api {

// The older session endpoints under "/auth" of the API base. Every call is bounded by the
// client's time-out (retries of the shared client included) and fails with
// OstrelApiException (an answer outside 2xx) or OstrelTransportException (no usable
// answer); a record that does not read throws JsonReadError.
class AuthClient {
public:
    AuthClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // GET /auth/whoami; the user is read from "data" when that is an object, else from the whole answer.
    QCoro::Task<User> me(QString accessToken);
    // POST /auth/refresh without a bearer token.
    QCoro::Task<TokenPair> refresh(QString sessionId, QString refreshToken, QString deviceId);
    // POST /auth/logout with the body {}; the answer's content is ignored.
    QCoro::Task<> logout(QString accessToken);

    const QUrl &base() const { return base_; }

private:
    QUrl base_;
    std::shared_ptr<HttpClient> client_;
    std::chrono::milliseconds timeout_;
};

}  // namespace ostrel::api
