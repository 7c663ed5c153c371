#pragma once

#include "bounded_send.h"
#include "http_client.h"
#include "exceptions.h"
#include "problem.h"
#include "util/in_background.h"
#include "util/json_read.h"
#include "util/record_read.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

namespace ostrel::api {

// Query parameters in the order they are sent.
using QueryItems = QList<QPair<QString, QString>>;

// A text value (an id, a code) as one percent-encoded path segment: "/", "?", "#", "%" and
// every other character outside the unreserved set are encoded. "", "." and ".." cannot
// stand as a segment of their own (they would name the parent or the collection) and throw
// std::invalid_argument.
QString pathSegment(const QString &value);

// The error record a client builds when an answer carries no usable problem details:
// "about:blank", "HTTP <status>", the status, "internal", nothing else.
Problem fallbackProblem(int status);

// Which headers a client sends.
struct HeaderRule {
    enum class ContentType {
        Always,    // also on GET and DELETE
        WithBody,  // only on requests that carry a body
        Never,
    };
    QByteArray accept = "application/json";
    ContentType contentType = ContentType::Always;
    bool bearer = true;  // "Authorization: Bearer <token>" whenever a token is given
};

// How a 2xx answer becomes the answer object.
enum class AnswerRule {
    Standard,                // empty -> {}; not JSON -> "malformed response body from"; not an object -> "unexpected response shape from <url>: <kind>"
    FormatErrorOnMalformed,  // as Standard, but not JSON -> FormatError of the JSON reader
    RefuseEmpty,             // as Standard, but empty -> "empty 2xx body from"
    ObjectOnly,              // anything but an object -> "unexpected response shape from <url>"
    DataEnvelope,            // not JSON -> "malformed body from"; no "data" object -> "missing data envelope from"; gives "data"
    OkEnvelope,              // read whatever the status: not JSON -> "malformed body from"; empty or not an object -> {};
                             // success only for 2xx whose "ok" is not false, else OstrelApiException by the error rule
};

// How an answer outside 2xx becomes a Problem.
enum class ErrorRule {
    Standard,        // an object with a numeric "status" -> Problem::fromJson, else the fallback
    AnyObject,       // any object -> Problem::fromJson
    DetailFromBody,  // as Standard; an object without a numeric "status" gives the fallback a detail
    Drive,           // problemFromResponse (drive_problem.h)
    StatusOnly,      // the body is not read: always the fallback
    ProblemOrEnvelope,  // an object with a numeric "status" -> Problem::fromJson; else the "error" object; else the fallback
    Envelope,           // the "error" object {"message", "code"}; else the fallback
    Tickets,            // the "error" object; else a top-level "message" text with code "validation"; else "internal"
};

inline constexpr qint64 kMebibyte = 1024 * 1024;

bool isSuccessStatus(int status);

// The largest bodies a client reads: its answers, and the problem details of an error answer.
// A larger answer fails as ResponseTooLargeException before more than the cap and one chunk
// has been read.
struct BodyCaps {
    qint64 success = 4 * kMebibyte;  // lists and records
    qint64 other = 64 * 1024;        // problem details

    qint64 forStatus(int status) const { return isSuccessStatus(status) ? success : other; }
};

// A client's departures from the common request path, fixed when the client is built.
struct RequestRules {
    HeaderRule headers;
    QList<QByteArray> methods;    // the methods the client knows
    QByteArray otherMethodsAs;    // when set, any other method is sent as this one instead of failing
    AnswerRule answer = AnswerRule::Standard;
    ErrorRule error = ErrorRule::Standard;
    bool detailFromErrors = false;   // DetailFromBody: the "errors" object is the last source of the detail
    bool guardedProblem = true;      // false: a problem body with members of the wrong kind throws JsonReadError
    bool timeoutAsNetworkError = false;  // the time-out too reads "network error contacting"
    QByteArray unsupportedMethodText = "unsupported method: ";  // the argument error's text before the method
    BodyCaps caps;
};

// What a client may add to one exchange.
struct ExchangeOptions {
    HttpHeaders extraHeaders;  // added after the rule's headers, replacing ones of the same name
    CapForStatus cap;          // largest body per status; none means the rule's caps
    SinkForStatus sink;        // where a status's body goes instead of the answer
};

// The answer object of a 2xx answer by `rules`; see ApiRequestCore::readAnswer().
Json readAnswerWith(const RequestRules &rules, const QUrl &url, const HttpAnswer &answer);

// The request path every back-end client shares: the address under the API base, the
// headers of the client's rule, one exchange bounded by the client's time-out (host
// failover of the shared client happens inside it), and the reading of the answer by the
// client's rules. Holds no state of its own beyond what it was built with.
class ApiRequestCore {
public:
    ApiRequestCore(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout,
                   RequestRules rules);

    const QUrl &base() const { return base_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    const RequestRules &rules() const { return rules_; }

    // The base's scheme, host and port; its path without trailing "/" followed by `path`
    // (already encoded: literal parts and pathSegment() values); the query when given.
    QUrl endpoint(const QString &path, const QueryItems &query = {}) const;

    HttpHeaders headers(const std::optional<QString> &accessToken, bool withBody,
                        const HttpHeaders &extra = {}) const;

    // Sends one request and reads its whole answer under the time-out. A time-out throws
    // OstrelTransportException "timeout contacting <url>", any other failure "network error
    // contacting <url>", both with the failure as cause; ResponseTooLargeException passes on
    // unchanged. A method the client does not know sends nothing and
    // fails as a network error whose cause is std::invalid_argument "unsupported method: M".
    QCoro::Task<HttpAnswer> exchange(QByteArray method, QUrl url, std::optional<QString> accessToken,
                                     std::optional<Json> body = std::nullopt, ExchangeOptions options = {}) const;

    // exchange(), then OstrelApiException with problemFor() outside 2xx, else readAnswer();
    // with AnswerRule::OkEnvelope readAnswer() decides for every status. The body is read in
    // the thread pool, so that building its document never holds up the window.
    QCoro::Task<Json> send(QByteArray method, QUrl url, std::optional<QString> accessToken,
                           std::optional<Json> body = std::nullopt, HttpHeaders extraHeaders = {}) const;

    // send(), with the answer parsed, turned into the caller's records by `read` and dropped
    // in the thread pool, whatever its size: only the records come back, moved.
    template <typename Read>
    auto sendAndRead(QByteArray method, QUrl url, std::optional<QString> accessToken, Read read,
                     std::optional<Json> body = std::nullopt, HttpHeaders extraHeaders = {}) const
        -> QCoro::Task<std::invoke_result_t<Read &, Json &&>>
    {
        // Named: g++ 12 may destroy a braced temporary of a co_await expression twice.
        ExchangeOptions options;
        options.extraHeaders = std::move(extraHeaders);
        HttpAnswer answer =
            co_await exchange(std::move(method), url, std::move(accessToken), std::move(body), std::move(options));
        if (rules_.answer != AnswerRule::OkEnvelope && !isSuccessStatus(answer.status))
            throw OstrelApiException(problemFor(answer));
        // The reading holds the rules alone, never the HTTP client: a worker must not be the
        // last owner of a client that belongs to the window's thread.
        auto reading = [rules = rules_, url, answer = std::move(answer), read = std::move(read)]() mutable {
            return read(readAnswerWith(rules, url, answer));
        };
        co_return co_await inBackground(std::move(reading));
    }

    // The error record of an answer outside 2xx, by the client's error rule.
    Problem problemFor(const HttpAnswer &answer) const;
    // The answer object of a 2xx answer, by the client's answer rule (OkEnvelope: of any
    // answer, throwing OstrelApiException for one that is not a success).
    Json readAnswer(const QUrl &url, const HttpAnswer &answer) const;

private:
    QUrl base_;
    std::shared_ptr<HttpClient> client_;
    std::chrono::milliseconds timeout_;
    RequestRules rules_;
};

// The body as text in the character set its "Content-Type" names, else UTF-8 for
// "application/json" and "+json" types, else Latin-1. Throws FormatError on bytes not
// valid in that set.
QString decodeBody(const HttpAnswer &answer);

// The JSON value of a body in the character set decodeBody reads it in. A UTF-8 body is
// parsed as it stands, without a copy. Throws FormatError on bytes not valid in that set and
// Json::parse_error on text that is not JSON or nests deeper than kMaxJsonDepth.
Json parseBody(const HttpAnswer &answer);

// parseBody(), or nothing when the body does not decode or parse.
std::optional<Json> tryParseBody(const HttpAnswer &answer);

}  // namespace ostrel::api
