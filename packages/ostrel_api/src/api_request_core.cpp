/*
 * Carries one back-end call from method and address to a JSON object or an exception, steered by
 * the client's RequestRules. exchange() builds the request, runs it under the time-out and size
 * caps, and returns status, headers and bytes as an HttpAnswer without judging the status. send()
 * goes through sendAndRead(), which turns an answer outside 2xx into a Problem by the error rule
 * and reads the others by the answer rule. Both readings are free functions that take the rules as
 * an argument, so they can run on a worker thread without the core or its client. They share one
 * choice of character set, made from the Content-Type header.
 */
#include "api_request_core.h"

#include "api_call.h"
#include "client_errors.h"
#include "drive_problem.h"
#include "exceptions.h"
#include "util/json_parse.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringList>

#include <stdexcept>

namespace ostrel::api {

namespace {

// Keeps the head's headers of the one exchange that sendBounded runs. The forwarding
// coroutine owns what it touches, so a head that arrives after the deadline is harmless.
class HeadCapture final : public HttpClient {
public:
    explicit HeadCapture(std::shared_ptr<HttpClient> inner)
        : inner_(std::move(inner)), headers_(std::make_shared<HttpHeaders>())
    {
    }

    QCoro::Task<std::unique_ptr<HttpResponse>> send(HttpRequest request) override
    {
        return forward(inner_, headers_, std::move(request));
    }

    // Empty until forward() has seen a head, so exchange() reads it only after sendBounded() has
    // returned.
    const HttpHeaders &headers() const { return *headers_; }

private:
    // Static, with arguments taken by value: the coroutine frame holds its own copies of both
    // pointers and nothing goes through `this`, which dies with the HeadCapture local in
    // exchange().
    static QCoro::Task<std::unique_ptr<HttpResponse>> forward(std::shared_ptr<HttpClient> inner,
                                                               std::shared_ptr<HttpHeaders> headers,
                                                               HttpRequest request)
    {
        std::unique_ptr<HttpResponse> response = co_await inner->send(std::move(request));
        *headers = response->headers;
        co_return response;
    }

    std::shared_ptr<HttpClient> inner_;
    std::shared_ptr<HttpHeaders> headers_;
};

// The match is case-sensitive. exchange() leaves out a body given with any other method, such as
// DELETE, and sends the request without it.
bool carriesBody(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH";
}

QString networkErrorText(const QUrl &url) { return QStringLiteral("network error contacting ") + addressText(url); }

// The charset parameter of a Content-Type value, lower case; empty when none.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    // Starts at 1 because part 0 is the media type. The first charset parameter decides:
    // text/html; Charset="UTF-8" gives utf-8, with the quotes removed and the case folded.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        // The size check keeps a lone quote, which both starts and ends the value, from being
        // taken for a quoted pair.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.toLower();
    }
    return {};
}

// The character set a body is read in, lower case.
QByteArray bodyCharset(const HttpAnswer &answer)
{
    const QByteArray contentType = answer.header("Content-Type").value_or(QByteArray());
    // A charset named by the server wins even for JSON; the media type counts only when none is
    // named.
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty())
        return charset;
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    // JSON is UTF-8 whatever its media type says: problem details come as
    // "application/problem+json", and reading them as Latin-1 garbles every non-ASCII text.
    const bool json = mediaType == "application/json" || mediaType.endsWith("+json");
    // An answer without a Content-Type has an empty media type here and so is read as Latin-1.
    return json ? "utf-8" : "iso-8859-1";
}

// The body as UTF-8 text without a byte-order mark. A UTF-8 body is checked and shared, not
// copied. Throws FormatError on bytes not valid in the body's character set.
QByteArray utf8Body(const HttpAnswer &answer)
{
    if (answer.body.isEmpty())
        return {};
    const QByteArray charset = bodyCharset(answer);
    // Other sets take the long way, decoded to UTF-16 and encoded again, so that the JSON parser
    // is given UTF-8 in every case.
    if (charset != "utf-8" && charset != "utf8")
        return decodeBody(answer).toUtf8();
    if (!QByteArrayView(answer.body).isValidUtf8())
        throw FormatError("the body is not valid " + charset.toStdString());
    static const QByteArray bom("\xEF\xBB\xBF");
    // A body of nothing but the mark comes out empty, and the Standard answer rule then treats it
    // like no body at all.
    return answer.body.startsWith(bom) ? answer.body.mid(bom.size()) : answer.body;
}

// The detail of an error body without a numeric "status".
std::optional<QString> detailOf(const Json &body, bool fromErrors)
{
    // The order is the precedence: with {"error": null, "message": "Busy"} the null is passed over
    // and "message" gives the detail. The caller has already made sure that the body is an object.
    for (const char *key : {"error", "message", "detail"}) {
        const auto it = body.find(key);
        if (it != body.end() && !it->is_null())
            return jsonText(*it);
    }
    if (!fromErrors)
        return std::nullopt;
    const auto errors = body.find("errors");
    if (errors == body.end() || !errors->is_object() || errors->empty())
        return std::nullopt;
    // Arrays are flattened into the same list as single values, so a field with two entries and a
    // field with one text give three parts joined by "; ". The field names are not kept.
    QStringList texts;
    for (const auto &[field, value] : errors->items()) {
        if (value.is_array()) {
            for (const auto &item : value)
                texts.append(jsonText(item));
        } else if (!value.is_null()) {
            texts.append(jsonText(value));
        }
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts.join(QStringLiteral("; "));
}

// A member of another kind counts as missing, so callers keep the fallback's value instead of
// failing on it.
std::optional<QString> textMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The "ok" envelope's {"error": {"message", "code"}}, with the answer's status.
Problem errorObjectProblem(int status, const Json &error)
{
    // Starts from the fallback and overwrites only what the server gave: a 409 whose error object
    // holds just a "message" keeps status 409 and code "internal".
    Problem problem = fallbackProblem(status);
    if (const auto message = textMember(error, "message"))
        problem.message = *message;
    if (const auto code = textMember(error, "code"))
        problem.code = *code;
    return problem;
}

Problem envelopeProblem(int status, const std::optional<Json> &body, bool problemFirst, bool guarded)
{
    if (!body || !body->is_object())
        return fallbackProblem(status);
    const auto statusMember = body->find("status");
    // Once a numeric "status" is found under `problemFirst`, the "error" object is no longer
    // consulted, not even when reading the problem fails; a guarded failure goes straight to the
    // fallback.
    if (problemFirst && statusMember != body->end() && statusMember->is_number()) {
        // Unguarded, a JsonReadError leaves this function and reaches the caller in place of the
        // OstrelApiException that would have carried the problem.
        if (!guarded)
            return Problem::fromJson(*body);
        try {
            return Problem::fromJson(*body);
        } catch (const JsonReadError &) {
            return fallbackProblem(status);
        }
    }
    const auto error = body->find("error");
    if (error != body->end() && error->is_object())
        return errorObjectProblem(status, *error);
    return fallbackProblem(status);
}

Problem ticketsProblem(int status, const std::optional<Json> &body)
{
    if (!body || !body->is_object())
        return fallbackProblem(status);
    const auto error = body->find("error");
    if (error != body->end() && error->is_object())
        return errorObjectProblem(status, *error);
    Problem problem = fallbackProblem(status);
    // The code changes only together with the message: a 422 with {"message": "Title missing"}
    // becomes "validation", while one without a "message" text stays "internal" with "HTTP 422".
    if (const auto message = textMember(*body, "message")) {
        problem.message = *message;
        problem.code = QStringLiteral("validation");
    }
    return problem;
}

}  // namespace

QString pathSegment(const QString &value)
{
    // Percent-encoding leaves dots as they are, so "." and ".." would reach the address as path
    // steps; they have to be refused here. A slash needs no such check, as "a/b" becomes "a%2Fb".
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw std::invalid_argument("an id in a path must not be empty, \".\" or \"..\"");
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

Problem fallbackProblem(int status)
{
    Problem problem;
    problem.type = QStringLiteral("about:blank");
    problem.message = QStringLiteral("HTTP %1").arg(status);
    problem.status = status;
    problem.code = QStringLiteral("internal");
    problem.raw = Json::object();
    return problem;
}

bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

QString decodeBody(const HttpAnswer &answer)
{
    if (answer.body.isEmpty())
        return {};
    const QByteArray charset = bodyCharset(answer);
    QStringDecoder decoder(charset.constData());
    // A name Qt has no decoder for falls back to Latin-1, where each byte stands for one
    // character, so such a body cannot fail the check below.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    // decode() is lazy: the conversion to QString is what runs the decoder. Keeping the result as
    // `auto` would ask hasError() before a single byte had been read.
    QString text = decoder.decode(answer.body);
    if (decoder.hasError())
        throw FormatError("the body is not valid " + charset.toStdString());
    return text;
}

Json parseBody(const HttpAnswer &answer) { return parseJson(utf8Body(answer)); }

std::optional<Json> tryParseBody(const HttpAnswer &answer)
{
    // Only decoding and parsing failures become "nothing". The error rules depend on this: an HTML
    // error page then still yields a Problem with its HTTP status instead of a parse failure.
    try {
        return parseBody(answer);
    } catch (const FormatError &) {
        return std::nullopt;
    } catch (const Json::parse_error &) {
        return std::nullopt;
    }
}

ApiRequestCore::ApiRequestCore(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout,
                               RequestRules rules)
    : base_(std::move(base)), client_(std::move(client)), timeout_(timeout), rules_(std::move(rules))
{
}

QUrl ApiRequestCore::endpoint(const QString &path, const QueryItems &query) const
{
    QUrl url = base_;
    QString basePath = base_.path(QUrl::FullyEncoded);
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // Both parts are already encoded, and TolerantMode keeps their escapes; the default mode would
    // turn "%2F" into "%252F". Base path "/v1/" with "/files/a%2Fb" gives "/v1/files/a%2Fb". No
    // slash is inserted, so `path` must bring its own.
    url.setPath(basePath + path, QUrl::TolerantMode);
    url.setFragment(QString());
    if (query.isEmpty()) {
        // A null query removes the "?" as well, together with any query the base address carried.
        url.setQuery(QString());
    } else {
        // Key and value are encoded before they are joined, so separators inside a value cannot
        // split it: key "q" with value "a&b=c" is sent as q=a%26b%3Dc.
        QStringList pairs;
        for (const auto &[key, value] : query)
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value)));
        url.setQuery(pairs.join(QLatin1Char('&')), QUrl::TolerantMode);
    }
    return url;
}

HttpHeaders ApiRequestCore::headers(const std::optional<QString> &accessToken, bool withBody,
                                    const HttpHeaders &extra) const
{
    // A scratch request, wanted only for setHeader(), which lets the extra headers added last
    // replace the rule's own; just its header list is returned.
    HttpRequest request;
    const HeaderRule &rule = rules_.headers;
    if (rule.contentType == HeaderRule::ContentType::Always
        || (rule.contentType == HeaderRule::ContentType::WithBody && withBody))
        request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", rule.accept);
    if (rule.bearer && accessToken)
        request.setHeader("Authorization", "Bearer " + accessToken->toUtf8());
    for (const auto &[name, value] : extra)
        request.setHeader(name, value);
    return request.headers;
}

QCoro::Task<HttpAnswer> ApiRequestCore::exchange(QByteArray method, QUrl url, std::optional<QString> accessToken,
                                                 std::optional<Json> body, ExchangeOptions options) const
{
    // Runs before anything is sent. As this is a coroutine, the exception reaches the caller at
    // the co_await, in the same form as a network failure.
    if (!rules_.methods.contains(method)) {
        if (rules_.otherMethodsAs.isEmpty())
            throw OstrelTransportException(
                networkErrorText(url),
                std::make_exception_ptr(std::invalid_argument((rules_.unsupportedMethodText + method).toStdString())));
        method = rules_.otherMethodsAs;
    }

    HttpRequest request;
    request.method = method;
    // Copied, not moved: the catch blocks still name the address after the request has been handed
    // over.
    request.url = url;
    // Judged by the method after any substitution: when an unknown method is sent as GET, the body
    // given with it is left out, and the WithBody content type with it.
    const bool withBody = body.has_value() && carriesBody(method);
    request.headers = headers(accessToken, withBody, options.extraHeaders);
    if (withBody)
        request.body = QByteArray::fromStdString(body->dump());

    // The caps are captured by value, so the function does not refer back to this object. With the
    // default caps a 200 may bring 4 MiB and a 404 only 64 KiB.
    CapForStatus cap = options.cap ? std::move(options.cap)
                                   : CapForStatus([caps = rules_.caps](int status) { return caps.forStatus(status); });
    HeadCapture capture(client_);
    try {
        BoundedResponse response = co_await sendBounded(capture, std::move(request), timeout_, std::move(cap),
                                                        std::move(options.sink));
        co_return HttpAnswer{response.status, capture.headers(), std::move(response.bytes)};
    } catch (const HttpTimeoutError &error) {
        // Only our own deadline is the call's time-out; a head time-out of the shared
        // client's last attempt is one more network failure.
        const bool ours = error.limit == timeout_
                          && QString::fromUtf8(error.what()) == answerNotCompleteMessage(timeout_);
        // Limit and text must both match: a head time-out that happens to have the same limit is
        // told apart by its message and reported as a network error.
        if (ours && !rules_.timeoutAsNetworkError)
            throw OstrelTransportException(QStringLiteral("timeout contacting ") + addressText(url),
                                           std::current_exception());
        throw OstrelTransportException(networkErrorText(url), std::current_exception());
    } catch (const ResponseTooLargeException &) {
        // Must stay ahead of the catch-all, which would otherwise wrap the size failure as a
        // network error and hide it from callers that handle it.
        throw;
    } catch (...) {
        throw OstrelTransportException(networkErrorText(url), std::current_exception());
    }
}

namespace {

Problem problemBy(const RequestRules &rules, const HttpAnswer &answer)
{
    const int status = answer.status;
    switch (rules.error) {
    case ErrorRule::StatusOnly:
        return fallbackProblem(status);
    case ErrorRule::Drive:
        return problemFromResponse(status, answer.text());
    case ErrorRule::Tickets:
        return ticketsProblem(status, tryParseBody(answer));
    case ErrorRule::ProblemOrEnvelope:
    case ErrorRule::Envelope:
        // One reader serves both rules; the flag tells whether a numeric "status" is looked at
        // before the "error" object.
        return envelopeProblem(status, tryParseBody(answer), rules.error == ErrorRule::ProblemOrEnvelope,
                               rules.guardedProblem);
    case ErrorRule::Standard:
    case ErrorRule::AnyObject:
    case ErrorRule::DetailFromBody:
        break;
    }

    // The remaining three rules share the code below. Whatever cannot be read ends in this record,
    // so a 503 with an HTML page becomes "HTTP 503".
    Problem fallback = fallbackProblem(status);
    const std::optional<Json> body = tryParseBody(answer);
    if (!body || !body->is_object())
        return fallback;
    const auto statusMember = body->find("status");
    const bool numericStatus = statusMember != body->end() && statusMember->is_number();
    if (numericStatus || rules.error == ErrorRule::AnyObject) {
        if (!rules.guardedProblem)
            return Problem::fromJson(*body);
        try {
            return Problem::fromJson(*body);
        } catch (const JsonReadError &) {
            return fallback;
        }
    }
    // Only the detail is filled in: a 403 with {"message": "Quota full"} still has the message
    // "HTTP 403".
    if (rules.error == ErrorRule::DetailFromBody)
        fallback.detail = detailOf(*body, rules.detailFromErrors);
    return fallback;
}

// Read before the status counts, so that an error page that is not JSON is a transport
// failure; bytes not valid in the body's character set count as not JSON.
Json readOkEnvelopeBy(const RequestRules &rules, const QString &address, const HttpAnswer &answer)
{
    // An empty body stays {}, which has no "ok" member, so the status alone decides.
    Json value = Json::object();
    if (!answer.body.isEmpty()) {
        try {
            value = parseBody(answer);
        } catch (const FormatError &) {
            throw OstrelTransportException(QStringLiteral("malformed body from ") + address, std::current_exception());
        } catch (const Json::parse_error &) {
            throw OstrelTransportException(QStringLiteral("malformed body from ") + address, std::current_exception());
        }
        if (!value.is_object())
            value = Json::object();
    }
    const auto ok = value.find("ok");
    // Only a boolean false refuses; a missing "ok", or one that is a number or text, leaves the
    // decision to the status. A refusal under status 200 yields a Problem whose fallback status is
    // 200.
    const bool refused = ok != value.end() && ok->is_boolean() && !ok->get<bool>();
    if (refused || !isSuccessStatus(answer.status))
        throw OstrelApiException(problemBy(rules, answer));
    return value;
}

Json readAnswerBy(const RequestRules &rules, const QUrl &url, const HttpAnswer &answer)
{
    const QString address = addressText(url);
    // Comes before the decoding below because this rule reports undecodable bytes as a malformed
    // body, whereas the other rules let the FormatError of utf8Body() through.
    if (rules.answer == AnswerRule::OkEnvelope)
        return readOkEnvelopeBy(rules, address, answer);
    const QByteArray text = utf8Body(answer);

    switch (rules.answer) {
    case AnswerRule::ObjectOnly: {
        // A parse failure leaves this empty, so text that is not JSON and JSON that is not an
        // object end in the same error.
        std::optional<Json> value;
        try {
            value = parseJson(text);
        } catch (const Json::parse_error &) {
        }
        if (!value || !value->is_object())
            throw unreadableAnswer(QStringLiteral("unexpected response shape from ") + address);
        return std::move(*value);
    }
    case AnswerRule::DataEnvelope: {
        Json value;
        try {
            value = parseJson(text);
        } catch (const Json::parse_error &) {
            throw OstrelTransportException(QStringLiteral("malformed body from ") + address, std::current_exception());
        }
        // For a list or a plain value the lookup is skipped and end() stands for "not found",
        // giving the same error as an object without "data".
        const auto data = value.is_object() ? value.find("data") : value.end();
        if (data == value.end() || !data->is_object())
            throw unreadableAnswer(QStringLiteral("missing data envelope from ") + address);
        return std::move(*data);
    }
    // OkEnvelope has already returned above; the other three differ only in how they treat empty
    // or malformed text.
    case AnswerRule::OkEnvelope:
    case AnswerRule::Standard:
    case AnswerRule::FormatErrorOnMalformed:
    case AnswerRule::RefuseEmpty:
        break;
    }

    // Tested before parsing, since empty text is not JSON. A 204 thus gives {} under Standard,
    // while a body of blanks is not empty and goes on to the parser.
    if (text.isEmpty()) {
        if (rules.answer == AnswerRule::RefuseEmpty)
            throw unreadableAnswer(QStringLiteral("empty 2xx body from ") + address);
        return Json::object();
    }
    Json value;
    try {
        value = parseJson(text);
    } catch (const Json::parse_error &error) {
        if (rules.answer == AnswerRule::FormatErrorOnMalformed)
            throw FormatError(error.what());
        throw OstrelTransportException(QStringLiteral("malformed response body from ") + address,
                                       std::current_exception());
    }
    if (!value.is_object())
        throw unreadableAnswer(QStringLiteral("unexpected response shape from %1: %2").arg(address, jsonKindName(value)));
    return value;
}

}  // namespace

QCoro::Task<Json> ApiRequestCore::send(QByteArray method, QUrl url, std::optional<QString> accessToken,
                                       std::optional<Json> body, HttpHeaders extraHeaders) const
{
    // Passes the parsed document through unchanged. The lambda returns a Json by value, so the
    // result outlives the answer that the worker drops.
    auto whole = [](Json &&answer) { return std::move(answer); };
    co_return co_await sendAndRead(std::move(method), std::move(url), std::move(accessToken), whole, std::move(body),
                                   std::move(extraHeaders));
}

Problem ApiRequestCore::problemFor(const HttpAnswer &answer) const { return problemBy(rules_, answer); }

Json ApiRequestCore::readAnswer(const QUrl &url, const HttpAnswer &answer) const
{
    return readAnswerBy(rules_, url, answer);
}

Json readAnswerWith(const RequestRules &rules, const QUrl &url, const HttpAnswer &answer)
{
    return readAnswerBy(rules, url, answer);
}

}  // namespace ostrel::api
