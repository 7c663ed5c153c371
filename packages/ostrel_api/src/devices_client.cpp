/*
 * Carries out the account's device calls: each builds a path and, where needed, a JSON body,
 * awaits core_.send and reads the answer into a record or a single value. Ids and codes that
 * become part of a path go through pathSegment() first. Nothing is kept between calls, so a code
 * shown by lookupLink() has to be given again to approveLink().
 */
#include "devices_client.h"

#include "util/record_read.h"

#include <stdexcept>

namespace ostrel::api {

const RequestRules &DevicesClient::rules()
{
    static const RequestRules rules{
        .headers = {.accept = "application/json", .contentType = HeaderRule::ContentType::WithBody, .bearer = true},
        .methods = {"GET", "POST", "DELETE"},
        .answer = AnswerRule::RefuseEmpty,
    };
    return rules;
}

DevicesClient::DevicesClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<DevicesSummary> DevicesClient::list(QString accessToken) const
{
    const Json answer = co_await core_.send("GET", core_.endpoint(QStringLiteral("/me/devices")), accessToken);
    co_return DevicesSummary::fromJson(answer);
}

QCoro::Task<std::optional<QString>> DevicesClient::registerDevice(QString accessToken, QString hardwareId,
                                                                  QString platform, QString name,
                                                                  QString appVersion) const
{
    Json body = Json::object();
    body["hardware_id"] = hardwareId.toStdString();
    body["platform"] = platform.toStdString();
    if (!name.isEmpty())
        body["name"] = name.toStdString();
    if (!appVersion.isEmpty())
        body["app_version"] = appVersion.toStdString();
    const Json answer =
        co_await core_.send("POST", core_.endpoint(QStringLiteral("/me/devices")), accessToken, std::move(body));
    // The pointer leads into answer, which must stay alive until jsonText() has made its text.
    const Json *id = presentMember(dataOrWhole(answer), "id");
    co_return id ? std::optional<QString>(jsonText(*id)) : std::nullopt;
}

QCoro::Task<bool> DevicesClient::revoke(QString accessToken, QString sessionId) const
{
    co_await core_.send("DELETE", core_.endpoint(QStringLiteral("/me/devices/") + pathSegment(sessionId)),
                        accessToken);
    // Reached only when send() did not throw, so the result is never false. Under RefuseEmpty a
    // 2xx answer without a body counts as a failure too.
    co_return true;
}

QCoro::Task<qint64> DevicesClient::revokeOthers(QString accessToken, QString hardwareId) const
{
    // Only the test trims; the id is sent as given. As this is a coroutine, the exception reaches
    // the caller when the task is awaited.
    if (hardwareId.trimmed().isEmpty())
        throw std::invalid_argument("hardwareId is required to keep the current device");
    Json body = Json::object();
    body["hardware_id"] = hardwareId.toStdString();
    const Json answer = co_await core_.send("POST", core_.endpoint(QStringLiteral("/me/devices/revoke-others")),
                                            accessToken, std::move(body));
    const Json &data = dataOrWhole(answer);
    const auto count = readInteger(data, "revoked_count");
    // "revoked_count" wins even when it is 0, and "revoked" is read only in its absence:
    // {"revoked": 3} gives 3, and an answer with neither gives 0.
    co_return count ? *count : readInteger(data, "revoked").value_or(0);
}

QCoro::Task<DeviceLink> DevicesClient::lookupLink(QString accessToken, QString code) const
{
    const Json answer =
        co_await core_.send("GET", core_.endpoint(QStringLiteral("/me/device-links/") + pathSegment(code)), accessToken);
    co_return DeviceLink::fromJson(answer);
}

QCoro::Task<DeviceLink> DevicesClient::approveLink(QString accessToken, QString code) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/device-links/") + pathSegment(code) + QStringLiteral("/approve"));
    const Json answer = co_await core_.send("POST", url, accessToken);
    co_return DeviceLink::fromJson(answer);
}

}  // namespace ostrel::api
