/*
 * Carries one JSON request from address to decoded object. callJsonApi builds the headers and
 * body, sendApiRequest sends them under a time-out and size caps, and the status then picks
 * problemFromAnswer or jsonObjectFromAnswer. Callers tell failures apart by the type of exception.
 */
#include "api_call.h"

#include "exceptions.h"
#include "util/json_parse.h"

namespace ostrel::api {

// Only the path of the base changes. `path` must start with "/", since none is inserted: "/api//"
// and "/auth" give "/api/auth". It must also be unescaped, as setPath takes decoded text by
// default and would turn "%" into "%25".
QUrl apiUrl(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

HttpHeaders jsonHeaders(const std::optional<QString> &accessToken)
{
    HttpHeaders headers{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    if (accessToken)
        headers.append({"Authorization", "Bearer " + accessToken->toUtf8()});
    return headers;
}

Problem problemFromAnswer(int status, const QByteArray &body)
{
    Problem fallback;
    fallback.message = QStringLiteral("HTTP %1").arg(status);
    fallback.status = status;
    // Reading the body must not hide the status. For a 502 with an HTML page parseJson throws and
    // "HTTP 502" is returned without detail; for the JSON string "busy" the detail is the raw
    // body, quotes included.
    try {
        const Json decoded = parseJson(body);
        if (decoded.is_object())
            return Problem::fromJson(decoded);
        if (!body.isEmpty())
            fallback.detail = QString::fromUtf8(body);
    } catch (const std::exception &) {
        // Not JSON, or a problem body of the wrong shape: the status alone.
    }
    return fallback;
}

Json jsonObjectFromAnswer(const QUrl &url, const QByteArray &body)
{
    // Tested before parsing because empty text is not valid JSON, yet a 204 answer has no body.
    if (body.isEmpty())
        return Json::object();
    Json decoded;
    try {
        decoded = parseJson(body);
    } catch (const Json::parse_error &) {
        throw OstrelTransportException(QStringLiteral("malformed response body from ") + addressText(url),
                                       std::current_exception());
    }
    // An array is valid JSON but refused, so callers may look members up by key.
    if (!decoded.is_object())
        throw unreadableAnswer(
            QStringLiteral("unexpected response shape from %1: %2").arg(addressText(url), jsonKindName(decoded)));
    return decoded;
}

QString addressText(const QUrl &url) { return url.toString(QUrl::RemoveUserInfo); }

QCoro::Task<BoundedResponse> sendApiRequest(HttpClient &client, HttpRequest request, std::chrono::milliseconds timeout,
                                            qint64 successCap, qint64 errorCap)
{
    // Copied before the request is moved from, because the handlers below still name the address.
    const QUrl url = request.url;
    try {
        // Named: g++ 12 may destroy a lambda temporary of a co_await expression twice.
        CapForStatus cap = [successCap, errorCap](int status) {
            return status >= 200 && status <= 299 ? successCap : errorCap;
        };
        co_return co_await sendBounded(client, std::move(request), timeout, std::move(cap));
    } catch (const ResponseTooLargeException &) {
        // Passed on unchanged; without this handler the last one would report it as a network
        // error.
        throw;
    } catch (const HttpTimeoutError &) {
        throw OstrelTransportException(QStringLiteral("timeout contacting ") + addressText(url), std::current_exception());
    } catch (...) {
        throw OstrelTransportException(QStringLiteral("network error contacting ") + addressText(url),
                                       std::current_exception());
    }
}

QCoro::Task<Json> callJsonApi(HttpClient &client, QByteArray method, QUrl url, std::optional<QString> accessToken,
                              std::optional<Json> body, std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.method = std::move(method);
    // Copied, not moved: the address is needed again when the answer is read.
    request.url = url;
    request.headers = jsonHeaders(accessToken);
    if (body)
        request.body = QByteArray::fromStdString(body->dump());
    const BoundedResponse answer = co_await sendApiRequest(client, std::move(request), timeout);
    if (answer.status < 200 || answer.status > 299)
        throw OstrelApiException(problemFromAnswer(answer.status, answer.bytes));
    co_return jsonObjectFromAnswer(url, answer.bytes);
}

}  // namespace ostrel::api
