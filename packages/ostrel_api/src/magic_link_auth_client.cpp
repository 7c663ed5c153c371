/*
 * Talks to the passwordless sign-in endpoints and turns their answers into records. The public
 * calls prepare a request and hand it to send(), so transport failures, refusals and malformed
 * bodies are told apart in one place. A refusal becomes a MagicLinkException with the HTTP status
 * and the server's code; devicePoll(), whoami() and logout() catch it and turn expected refusals
 * into ordinary results. The client holds no tokens: the caller passes them in with a call and
 * keeps what is returned.
 */
#include "magic_link_auth_client.h"

#include "api_call.h"
#include "api_request_core.h"
#include "bounded_send.h"
#include "client_errors.h"
#include "util/json_parse.h"
#include "util/record_read.h"

#include <QRegularExpression>

#include <limits>

namespace ostrel::api {

namespace {

constexpr qsizetype kSnippetLength = 240;

QString withStatus(const std::optional<int> &status)
{
    return status ? QString::number(*status) : QStringLiteral("-");
}

QString causeText(const std::exception_ptr &cause)
{
    // std::rethrow_exception() on a null pointer is undefined behaviour, so an absent cause has to
    // leave here first.
    if (!cause)
        return {};
    try {
        std::rethrow_exception(cause);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The JSON value of a body, or nothing when it is not JSON.
std::optional<Json> parsedOrNothing(const QString &text)
{
    try {
        return parseJson(text.toUtf8());
    } catch (const Json::parse_error &) {
        return std::nullopt;
    }
}

}  // namespace

MagicLinkException::MagicLinkException(QString message, std::optional<int> status, std::optional<QString> code,
                                       std::exception_ptr cause)
    : message_(std::move(message)), status_(status), code_(std::move(code)), cause_(std::move(cause))
{
    // Built in the body, once the members are initialised, since toString() reads them. what()
    // returns a pointer into this string, so the text has to live in the exception and not in a
    // temporary.
    what_ = toString().toStdString();
}

QString MagicLinkException::toString() const
{
    QString text = QStringLiteral("MagicLinkException(%1): %2").arg(withStatus(status_), message_);
    if (cause_)
        text += QStringLiteral(" (cause: %1)").arg(causeText(cause_));
    return text;
}

RegistrationRequiredException::RegistrationRequiredException(QString message, int status, std::optional<QString> code,
                                                             PendingRegistration pending)
    : MagicLinkException(std::move(message), status, std::move(code)), pending_(std::move(pending))
{
}

QString magicLinkBodySnippet(const QString &body)
{
    if (body.isEmpty())
        return QStringLiteral("(empty body)");
    // Token members of an error body (a registration token, a device code) must not reach a
    // message that may be logged or shown.
    static const QRegularExpression secretMember(
        QStringLiteral(R"re("([A-Za-z_]*(?:[Tt]oken|[Ss]ecret)|device_?[Cc]ode|user_?[Cc]ode|deviceCode|userCode|)re"
                       R"re(verification_uri(?:_complete)?|dev_?[Ll]ink|password)"(\s*:\s*)"(?:[^"\\]|\\.)*")re"));
    // Redaction runs on the whole body before it is shortened. Cutting first could drop the
    // closing quote of a long value; the pattern would then not match, and the start of the secret
    // would stay in the message. {"device_code": "abc"} becomes {"device_code": "<redacted>"},
    // with name and spacing kept by the two groups.
    QString redacted = body;
    redacted.replace(secretMember, QStringLiteral(R"("\1"\2"<redacted>")"));
    if (redacted.size() > kSnippetLength)
        return redacted.left(kSnippetLength) + QStringLiteral("…");
    return redacted;
}

// An empty clock is replaced by the local system time here, so send() can call its copy without a
// check; calling an empty std::function would throw std::bad_function_call.
MagicLinkAuthClient::MagicLinkAuthClient(QUrl base, std::shared_ptr<HttpClient> transport,
                                         std::chrono::milliseconds timeout, Clock clock)
    : base_(std::move(base)), transport_(std::move(transport)), timeout_(timeout),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QUrl MagicLinkAuthClient::endpoint(const QString &path) const
{
    QString text = base_.toString();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text + path);
}

QCoro::Task<Json> MagicLinkAuthClient::send(Method method, QString path, std::optional<QString> accessToken,
                                            std::optional<Json> body)
{
    const QUrl url = endpoint(path);
    const QString address = addressText(url);
    // Held here: the call may outlive the client (a caller that stopped waiting).
    const std::shared_ptr<HttpClient> transport = transport_;
    const std::chrono::milliseconds timeout = timeout_;
    // The clock is used after the co_await, when this object may be gone, so a copy is taken now.
    // Nothing below the suspension reads a member, and code added there has to keep to that.
    const Clock clock = clock_;

    HttpRequest request;
    request.method = method == Method::Get ? QByteArray("GET") : QByteArray("POST");
    request.url = url;
    request.headers = jsonHeaders(accessToken);
    if (body && method == Method::Post)
        request.body = QByteArray::fromStdString(body->dump());

    BoundedResponse response;
    try {
        // Named: g++ 12 may destroy a lambda temporary of a co_await expression twice. An
        // answer over its cap counts as a network error, as a broken one does.
        CapForStatus cap = [](int status) { return isSuccessStatus(status) ? kMaxRecordAnswerBytes : kMaxProblemBytes; };
        response = co_await sendBounded(*transport, std::move(request), timeout, std::move(cap));
    } catch (const HttpTimeoutError &) {
        // This handler has to stand before the catch-all, which would otherwise report a time-out
        // as a network error. Both leave status and code empty, which is how callers tell "no
        // answer" from a refusal, and both keep the first exception as the cause.
        throw MagicLinkException(QStringLiteral("timeout contacting ") + address, std::nullopt, std::nullopt,
                                 std::current_exception());
    } catch (...) {
        throw MagicLinkException(QStringLiteral("network error contacting ") + address, std::nullopt, std::nullopt,
                                 std::current_exception());
    }

    const QString text = response.body();
    if (!isSuccessStatus(response.status)) {
        std::optional<Json> problem = parsedOrNothing(text);
        // A JSON body that is not an object has no members to read and is treated like one that is
        // not JSON: the code stays empty and fromProblem() gets a null pointer.
        if (problem && !problem->is_object())
            problem.reset();
        std::optional<QString> code;
        if (problem) {
            const auto it = problem->find("code");
            if (it != problem->end() && it->is_string() && !it->get_ref<const std::string &>().empty())
                code = QString::fromStdString(it->get_ref<const std::string &>());
        }
        const QString message = QStringLiteral("HTTP %1 from %2: %3")
                                    .arg(QString::number(response.status), address, magicLinkBodySnippet(text));
        const Json *problemObject = problem ? &*problem : nullptr;
        // Tried before the general exception, because a pending registration needs its own type to
        // carry the data for completeRegistration(). That type derives from MagicLinkException, so
        // a caller handling both has to catch it first.
        if (auto pending = PendingRegistration::fromProblem(problemObject, clock()))
            throw RegistrationRequiredException(message, response.status, code, std::move(*pending));
        throw MagicLinkException(message, response.status, code);
    }

    // A success without a body, such as a 204, is read as an empty object, since parsing the empty
    // text would fail. logout() thus succeeds on it, while deviceStart() reports missing fields.
    if (text.isEmpty())
        co_return Json::object();
    Json value;
    try {
        value = parseJson(text.toUtf8());
    } catch (const Json::parse_error &error) {
        // The parser's own message quotes the text it stopped at, which may be a token.
        throw FormatError(QStringLiteral("malformed JSON from %1 at byte %2")
                              .arg(address, QString::number(error.byte))
                              .toStdString());
    }
    if (!value.is_object())
        throw MagicLinkException(QStringLiteral("unexpected response shape from %1: %2").arg(address, jsonKindName(value)));
    co_return dataOrWhole(value);
}

QCoro::Task<MagicLinkRequestResult> MagicLinkAuthClient::requestLink(QString email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    const Json payload = co_await send(Method::Post, QStringLiteral("/api/auth/request-link"), std::nullopt,
                                       std::move(body));
    // The value is not used; the call is there for its check, which rejects a member of the wrong
    // kind.
    readBool(payload, "ok");
    readText(payload, "devLink");  // a link for development servers; checked, never kept
    // "sent" is read leniently, in contrast to "ok": a missing member, a text or the number 1
    // gives false and no error.
    const auto sent = payload.find("sent");
    co_return MagicLinkRequestResult{sent != payload.end() && sent->is_boolean() && sent->get<bool>()};
}

QCoro::Task<MobileAuthBundle> MagicLinkAuthClient::verifyLink(std::optional<QString> storeCountry, QString token)
{
    Json body = Json::object();
    body["token"] = token.toStdString();
    if (storeCountry)
        body["store_country"] = storeCountry->toStdString();
    const Json payload = co_await send(Method::Post, QStringLiteral("/api/auth/verify-link"), std::nullopt,
                                       std::move(body));
    co_return MobileAuthBundle::fromJson(payload);
}

QCoro::Task<MobileAuthBundle> MagicLinkAuthClient::completeRegistration(QString declarationVersion,
                                                                        QString registrationToken)
{
    Json body = Json::object();
    body["registration_token"] = registrationToken.toStdString();
    // Sent as true in each request, so the user's confirmation has to be obtained before this
    // call.
    body["age_confirmed"] = true;
    body["declaration_version"] = declarationVersion.toStdString();
    const Json payload = co_await send(Method::Post, QStringLiteral("/api/auth/complete-registration"),
                                       std::nullopt, std::move(body));
    co_return MobileAuthBundle::fromJson(payload);
}

QCoro::Task<DeviceLoginGrant> MagicLinkAuthClient::deviceStart(QString clientKind)
{
    Json body = Json::object();
    body["client"] = clientKind.toStdString();
    const Json payload = co_await send(Method::Post, QStringLiteral("/api/auth/device/start"), std::nullopt,
                                       std::move(body));
    const auto deviceCode = textIfText(payload, "device_code");
    const auto userCode = textIfText(payload, "user_code");
    const auto uri = textIfText(payload, "verification_uri_complete");
    // One missing field fails the whole start, because a grant needs all three. This exception has
    // neither status nor code.
    if (!deviceCode || !userCode || !uri)
        throw MagicLinkException(QStringLiteral("device/start: missing code fields"));
    // Anything below 1 becomes 5 seconds, so a poller is never told to wait zero or negative time:
    // an absent interval gives 0 and then 5, -3 gives 5, 1 stays 1 and 10 stays 10.
    const qint64 interval = readInteger(payload, "interval").value_or(0);
    readInteger(payload, "expires_in");  // checked, not kept
    co_return DeviceLoginGrant{*deviceCode, *userCode, *uri, std::chrono::seconds(interval < 1 ? 5 : interval)};
}

QCoro::Task<DeviceLoginPoll> MagicLinkAuthClient::devicePoll(QString deviceCode)
{
    Json body = Json::object();
    body["device_code"] = deviceCode.toStdString();
    std::optional<DeviceLoginState> refused;
    try {
        const Json payload = co_await send(Method::Post, QStringLiteral("/api/auth/device/poll"), std::nullopt,
                                           std::move(body));
        co_return DeviceLoginPoll{DeviceLoginState::signedIn, MobileAuthBundle::fromJson(payload)};
    } catch (const MagicLinkException &error) {
        // Without a code the text is empty, matches none of the three and goes to the rethrow, as
        // time-outs and unknown codes do. The bare throw keeps the exception's real type, so a
        // RegistrationRequiredException is not sliced.
        const QString code = error.code().value_or(QString());
        if (code == QLatin1String("authorization_pending"))
            refused = DeviceLoginState::pending;
        else if (code == QLatin1String("expired_token"))
            refused = DeviceLoginState::expired;
        else if (code == QLatin1String("access_denied"))
            refused = DeviceLoginState::denied;
        else
            throw;
    }
    co_return DeviceLoginPoll{*refused, std::nullopt};
}

QCoro::Task<MobileTokenPair> MagicLinkAuthClient::refresh(QString refreshToken)
{
    Json body = Json::object();
    body["refresh_token"] = refreshToken.toStdString();
    const Json payload = co_await send(Method::Post, QStringLiteral("/api/auth/refresh"), std::nullopt,
                                       std::move(body));
    co_return MobileTokenPair::fromJson(payload);
}

QCoro::Task<bool> MagicLinkAuthClient::whoami(QString accessToken)
{
    std::optional<int> status;
    try {
        co_await send(Method::Get, QStringLiteral("/api/auth/whoami"), std::move(accessToken), std::nullopt);
        co_return true;
    } catch (const MagicLinkException &error) {
        // A time-out has an empty status, which differs from both numbers, so it is rethrown and
        // not mistaken for a rejected token. With 401 the final comparison gives false, with 404
        // true.
        if (error.status() != 401 && error.status() != 404)
            throw;
        status = error.status();
    }
    co_return status != 401;
}

QCoro::Task<> MagicLinkAuthClient::logout(QString refreshToken)
{
    Json body = Json::object();
    body["refresh_token"] = refreshToken.toStdString();
    try {
        co_await send(Method::Post, QStringLiteral("/api/auth/logout"), std::nullopt, std::move(body));
    } catch (const MagicLinkException &error) {
        // Other failures, time-outs included, reach the caller, who then cannot assume that the
        // server has dropped the token.
        if (error.status() != 404)
            throw;
    }
}

}  // namespace ostrel::api
