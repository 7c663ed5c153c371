#pragma once

#include "bounded_send.h"
#include "http_client.h"
#include "problem.h"
#include "util/json_read.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace ostrel::api {

// The steps every back-end client takes: the address under the API base, the JSON headers,
// sending under the call's time-out, an error answer read into a Problem, a good answer
// into a JSON object.

// The base address with its path (trailing "/" removed) followed by `path`:
// "https://host/api/" and "/auth/whoami" give "https://host/api/auth/whoami".
QUrl apiUrl(const QUrl &base, const QString &path);

// "Content-Type" and "Accept" "application/json", and "Authorization" "Bearer <token>"
// when a token is given.
HttpHeaders jsonHeaders(const std::optional<QString> &accessToken = std::nullopt);

// The problem of an answer outside 2xx: the body's object through Problem::fromJson;
// otherwise "HTTP <status>" with code "internal", and, when the body is JSON but not an
// object, the body text as detail.
Problem problemFromAnswer(int status, const QByteArray &body);

// The JSON object of a 2xx answer: empty body -> {}; throws OstrelTransportException
// "malformed response body from <url>" or "unexpected response shape from <url>: <kind>".
Json jsonObjectFromAnswer(const QUrl &url, const QByteArray &body);

// The caps of sendApiRequest: account and session records, and problem details.
inline constexpr qint64 kMaxRecordAnswerBytes = 256 * 1024;
inline constexpr qint64 kMaxProblemBytes = 64 * 1024;

// Sends and reads the whole answer under `timeout`; a time-out becomes
// OstrelTransportException "timeout contacting <url>", any other failure "network error
// contacting <url>", each with the caught error as cause. An answer over its cap (by
// status) throws ResponseTooLargeException.
QCoro::Task<BoundedResponse> sendApiRequest(HttpClient &client, HttpRequest request, std::chrono::milliseconds timeout,
                                            qint64 successCap = kMaxRecordAnswerBytes,
                                            qint64 errorCap = kMaxProblemBytes);

// One JSON call by the common rule: sendApiRequest, then OstrelApiException with
// problemFromAnswer outside 2xx, else jsonObjectFromAnswer.
QCoro::Task<Json> callJsonApi(HttpClient &client, QByteArray method, QUrl url, std::optional<QString> accessToken,
                              std::optional<Json> body, std::chrono::milliseconds timeout);

// The address as exception messages show it: without user information.
QString addressText(const QUrl &url);

}  // namespace ostrel::api
