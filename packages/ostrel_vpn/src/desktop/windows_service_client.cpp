/*
 * Speaks the service's command protocol as JSON in length-prefixed frames. Each command method
 * builds its parameters and awaits call(), which numbers the request, checks its size, sends it
 * through the transport and has decodeReplyFrame() turn the reply into data or an exception.
 * handshake() should come first: until it succeeds the capability set is empty and the frame
 * ceiling stays at its default. The coroutines hold a shared pointer to the client across their
 * suspension, so the owner may drop it while a command is still running.
 */
#include "windows_service_client.h"

#include "vpn_errors.h"

#include <ostrel/build_settings.h>
#include <util/json_read.h>

#include <QHostAddress>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace ostrel::vpn {

using api::JsonReadError;
using api::readBool;
using api::readInteger;
using api::readText;

namespace {

// Treats an explicit null like a missing key, so callers have one case to handle. The pointer
// refers into object and lasts only as long as it does.
const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Absent or null gives nullptr, but a value of another type is a malformed reply and throws.
const Json *objectMember(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (value && !value->is_object())
        throw JsonReadError(std::string("service reply: \"") + key + "\" must be an object, not " + value->type_name());
    return value;
}

// Parameters naming the session, when there is one.
Json sessionParams(const QString &sessionId)
{
    Json params = Json::object();
    if (!sessionId.isEmpty())
        params["sessionId"] = sessionId.toStdString();
    return params;
}

// Without a session the whole "params" key is left out of the request, not sent as an empty
// object.
std::optional<Json> sessionParamsIfNamed(const QString &sessionId)
{
    if (sessionId.isEmpty())
        return std::nullopt;
    return sessionParams(sessionId);
}

// Picks the side to update by comparing with version 3: a service at 4 means the app is behind,
// one at 2 means the helper is. A reply without a version arrives here as -1 and so counts as an
// old helper.
QString versionMismatchMessage(qint64 serviceVersion)
{
    const QString versions = QStringLiteral("(helper v%1, app v%2)").arg(serviceVersion).arg(kServiceProtocolVersion);
    if (serviceVersion > kServiceProtocolVersion)
        return QStringLiteral("The Ostrel app is out of date — update Ostrel ") + versions;
    return QStringLiteral("The Ostrel VPN helper is out of date — reinstall Ostrel ") + versions;
}

}  // namespace

QString connectivityCheckUrl()
{
    // The environment is consulted only in builds that allow loopback hosts, and the URL must be
    // valid, plain http and on a loopback host. An https URL on localhost, for instance, falls
    // through to the constant.
    if constexpr (build::kAllowLoopbackHosts) {
        const QUrl url(QString::fromUtf8(qgetenv("OSTREL_CONNECTIVITY_CHECK_URL")), QUrl::StrictMode);
        const bool loopback = url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
        if (url.isValid() && url.scheme() == QLatin1String("http") && loopback)
            return url.toString();
    }
    return QString::fromLatin1(kConnectivityCheckUrl);
}

// The length counts the payload alone, lowest byte first: 300 bytes (0x012C) give the prefix 2C 01
// 00 00 and a frame of 304 bytes.
PipeBytes encodeFrame(const std::string &payload)
{
    PipeBytes frame(4 + payload.size());
    const auto length = std::uint32_t(payload.size());
    for (int i = 0; i < 4; ++i)
        frame[i] = std::uint8_t(length >> (8 * i));
    std::memcpy(frame.data() + 4, payload.data(), payload.size());
    return frame;
}

// Two kinds of exception leave here: VpnServiceException for a bad frame or a refusal by the
// service, JsonReadError for a payload of the wrong shape.
Json decodeReplyFrame(const PipeBytes &frame)
{
    if (frame.size() < 4)
        throw VpnServiceException(VpnErrorCode::internal, QStringLiteral("short frame"));
    const std::uint32_t length = std::uint32_t(frame[0]) | std::uint32_t(frame[1]) << 8
        | std::uint32_t(frame[2]) << 16 | std::uint32_t(frame[3]) << 24;
    // The size check above keeps the subtraction from wrapping. A length of 300 needs at least 304
    // bytes in the frame; bytes beyond the stated length are ignored.
    if (length == 0 || length > kMaxFramePayload || frame.size() - 4 < length)
        throw VpnServiceException(VpnErrorCode::payloadTooLarge, QStringLiteral("bad frame length"));

    // The parser refuses ill-formed UTF-8, so this is also the strict UTF-8 check.
    Json reply;
    try {
        reply = Json::parse(frame.begin() + 4, frame.begin() + 4 + length);
    } catch (const Json::parse_error &e) {
        throw JsonReadError(std::string("service reply is not JSON: ") + e.what());
    }
    if (!reply.is_object())
        throw JsonReadError(std::string("service reply must be an object, not ") + reply.type_name());

    const Json *data = objectMember(reply, "data");
    const Json *error = objectMember(reply, "error");
    // Only a boolean true is success; a missing "ok", or a value such as 1, takes the error path
    // even if data is present.
    const auto ok = reply.find("ok");
    // Moved out, not copied: a connection list is some thousand objects.
    if (ok != reply.end() && ok->is_boolean() && ok->get<bool>())
        return data ? std::move(reply["data"]) : Json::object();

    // These defaults stand when the error object, or either of its texts, is absent.
    QString code = QString::fromLatin1(VpnErrorCode::internal);
    QString message = QStringLiteral("unknown error");
    if (error) {
        code = readText(*error, "code").value_or(code);
        message = readText(*error, "message").value_or(message);
    }
    // The last argument marks the error as answered by the service, unlike the frame errors above.
    throw VpnServiceException(code, message, true);
}

// The constructor is private, which rules out make_shared. The object must be owned by a
// shared_ptr before any command runs, because shared_from_this() throws otherwise.
std::shared_ptr<OstrelVpnServiceClient> OstrelVpnServiceClient::create(std::unique_ptr<PipeTransport> transport)
{
    return std::shared_ptr<OstrelVpnServiceClient>(new OstrelVpnServiceClient(std::move(transport)));
}

OstrelVpnServiceClient::OstrelVpnServiceClient(std::unique_ptr<PipeTransport> transport)
    : transport_(std::move(transport))
{
}

// The arguments are taken by value because a coroutine's references could dangle once it suspends.
QCoro::Task<Json> OstrelVpnServiceClient::call(QString command, std::optional<Json> params)
{
    auto self = shared_from_this();
    const quint64 id = ++requestCounter_;
    Json request = Json::object();
    request["id"] = std::to_string(id);
    request["cmd"] = command.toStdString();
    if (params)
        request["params"] = std::move(*params);
    const std::string payload = request.dump();
    // The ceiling is compared with the payload without its 4-byte prefix. An oversized request
    // fails here, before anything is sent, though its number is already used up.
    if (payload.size() > std::size_t(maxFrameBytes_))
        throw VpnServiceException(VpnErrorCode::payloadTooLarge, QStringLiteral("frame too large"));
    const PipeBytes reply = co_await transport_->exchange(encodeFrame(payload));
    co_return decodeReplyFrame(reply);
}

QCoro::Task<int> OstrelVpnServiceClient::handshake()
{
    auto self = shared_from_this();
    const Json data = co_await call(QStringLiteral("version"));
    // A missing version becomes -1, which can never match and so ends in the mismatch error.
    const qint64 version = readInteger(data, "protocolVersion").value_or(-1);
    if (version != kServiceProtocolVersion)
        throw VpnServiceException(VpnErrorCode::protocolMismatch, versionMismatchMessage(version));

    QSet<QString> capabilities;
    if (const Json *list = member(data, "capabilities")) {
        if (!list->is_array())
            throw JsonReadError(std::string("\"capabilities\" must be a list, not ") + list->type_name());
        for (const Json &item : *list)
            capabilities.insert(api::jsonText(item));
    }
    const qint64 ceiling = readInteger(data, "maxFrameBytes").value_or(kDefaultMaxFrameBytes);
    // Assigned only after every part of the reply has been read, so a malformed one leaves the
    // previous capabilities and ceiling untouched.
    capabilities_ = std::move(capabilities);
    // The service can raise the ceiling but not lower it: an announced 1000 still gives 65536, and
    // a huge value stops at kMaxFramePayload.
    maxFrameBytes_ = int(std::clamp<qint64>(ceiling, kDefaultMaxFrameBytes, kMaxFramePayload));
    co_return kServiceProtocolVersion;
}

// Unlike the other commands, this one sends sessionId even when it is empty, and repeats the
// protocol version.
QCoro::Task<> OstrelVpnServiceClient::connect(QString configText, QString sessionId)
{
    auto self = shared_from_this();
    Json params = Json::object();
    params["configYaml"] = configText.toStdString();
    params["sessionId"] = sessionId.toStdString();
    params["protocolVersion"] = kServiceProtocolVersion;
    co_await call(QStringLiteral("connect"), std::move(params));
}

QCoro::Task<> OstrelVpnServiceClient::reload(QString configText, QString sessionId)
{
    auto self = shared_from_this();
    Json params = sessionParams(sessionId);
    params["configYaml"] = configText.toStdString();
    co_await call(QStringLiteral("reload"), std::move(params));
}

QCoro::Task<> OstrelVpnServiceClient::disconnect(QString sessionId)
{
    auto self = shared_from_this();
    co_await call(QStringLiteral("disconnect"), sessionParamsIfNamed(sessionId));
}

QCoro::Task<ServiceHealth> OstrelVpnServiceClient::health()
{
    auto self = shared_from_this();
    co_return ServiceHealth::fromJson(co_await call(QStringLiteral("health")));
}

// A missing or non-boolean "ready" reads as false and does not throw.
QCoro::Task<bool> OstrelVpnServiceClient::ready()
{
    auto self = shared_from_this();
    const Json data = co_await call(QStringLiteral("ready"));
    const auto it = data.find("ready");
    co_return it != data.end() && it->is_boolean() && it->get<bool>();
}

// timeoutMs is only passed on to the service; it does not shorten the wait for the reply here.
QCoro::Task<qint64> OstrelVpnServiceClient::probe(qint64 timeoutMs)
{
    auto self = shared_from_this();
    Json params = Json::object();
    params["url"] = connectivityCheckUrl().toStdString();
    params["timeoutMs"] = timeoutMs;
    const Json data = co_await call(QStringLiteral("probe"), std::move(params));
    co_return readInteger(data, "status").value_or(0);
}

// A reply without a result, or with null, gives a null QString.
QCoro::Task<QString> OstrelVpnServiceClient::speedLimits(Json payload, QString sessionId)
{
    auto self = shared_from_this();
    Json params = sessionParams(sessionId);
    params["payload"] = std::move(payload);
    const Json data = co_await call(QStringLiteral("speedlimits"), std::move(params));
    const Json *result = member(data, "result");
    co_return result ? api::jsonText(*result) : QString();
}

QCoro::Task<Json> OstrelVpnServiceClient::connections(QString sessionId)
{
    auto self = shared_from_this();
    co_return co_await call(QStringLiteral("connections"), sessionParamsIfNamed(sessionId));
}

void OstrelVpnServiceClient::dispose()
{
    transport_->dispose();
}

// Missing fields fall back to not running, not present, no error code and an empty log, so a
// sparse reply is accepted; a log that is not a list throws.
ServiceHealth ServiceHealth::fromJson(const Json &data)
{
    ServiceHealth health;
    health.mihomoRunning = readBool(data, "mihomoRunning").value_or(false);
    health.wintunPresent = readBool(data, "wintunPresent").value_or(false);
    health.lastErrorCode = readText(data, "lastErrorCode");
    readInteger(data, "uptimeSec");  // checked, not kept
    if (const Json *log = member(data, "mihomoLog")) {
        if (!log->is_array())
            throw JsonReadError(std::string("\"mihomoLog\" must be a list, not ") + log->type_name());
        for (const Json &line : *log)
            health.coreLogLines.append(api::jsonText(line));
    }
    return health;
}

}  // namespace ostrel::vpn
