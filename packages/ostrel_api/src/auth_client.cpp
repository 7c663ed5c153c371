/*
 * Turns each session call into one JSON request through callJsonApi, using the base address, HTTP
 * client and time-out given at construction. Nothing is remembered between calls: tokens come in
 * as arguments, and the caller has to keep the pair that refresh() returns.
 */
#include "auth_client.h"

#include "api_call.h"

namespace ostrel::api {

AuthClient::AuthClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : base_(std::move(base)), client_(std::move(client)), timeout_(timeout)
{
}

QCoro::Task<User> AuthClient::me(QString accessToken)
{
    const Json answer = co_await callJsonApi(*client_, "GET", apiUrl(base_, QStringLiteral("/auth/whoami")),
                                             std::move(accessToken), std::nullopt, timeout_);
    const auto data = answer.find("data");
    // The end() test has to come first, as the iterator must not be dereferenced when "data" is
    // missing.
    co_return User::fromJson(data != answer.end() && data->is_object() ? *data : answer);
}

QCoro::Task<TokenPair> AuthClient::refresh(QString sessionId, QString refreshToken, QString deviceId)
{
    Json body = Json::object();
    body["session_id"] = sessionId.toStdString();
    body["refresh_token"] = refreshToken.toStdString();
    body["device_id"] = deviceId.toStdString();
    // The nullopt is the bearer token's place, so the three body members alone identify the
    // session.
    const Json answer = co_await callJsonApi(*client_, "POST", apiUrl(base_, QStringLiteral("/auth/refresh")),
                                             std::nullopt, std::move(body), timeout_);
    co_return TokenPair::fromJson(answer);
}

QCoro::Task<> AuthClient::logout(QString accessToken)
{
    co_await callJsonApi(*client_, "POST", apiUrl(base_, QStringLiteral("/auth/logout")), std::move(accessToken),
                         Json::object(), timeout_);
}

}  // namespace ostrel::api
