/*
 * Reads the account's device roster and publishes this device's engine id through one
 * ApiRequestCore. Both calls build a request, await core_.send and turn the returned "data" object
 * into a result. They share nothing but core_, so neither has to come first.
 */
#include "drive_p2p_client.h"

#include "client_errors.h"

namespace ostrel::api {

const RequestRules &DriveP2pClient::rules()
{
    // Built once on first use and kept until the program ends, so the returned reference does not
    // depend on the life of a client.
    static const RequestRules rules{
        .headers = {},
        .methods = {"GET", "PUT"},
        .otherMethodsAs = "GET",
        .answer = AnswerRule::DataEnvelope,
        .error = ErrorRule::Drive,
        .guardedProblem = false,
    };
    return rules;
}

DriveP2pClient::DriveP2pClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<P2pRoster> DriveP2pClient::peers(QString accessToken, std::optional<QString> hardwareId) const
{
    QueryItems query;
    if (hardwareId)
        query.append({QStringLiteral("hardware_id"), *hardwareId});
    const Json data =
        co_await core_.send("GET", core_.endpoint(QStringLiteral("/me/drive/p2p/peers"), query), accessToken);
    co_return P2pRoster::fromJson(data);
}

QCoro::Task<QString> DriveP2pClient::publishDevice(QString accessToken, QString hardwareId, QString syncDeviceId) const
{
    Json body = Json::object();
    body["hardware_id"] = hardwareId.toStdString();
    body["sync_device_id"] = syncDeviceId.toStdString();
    const Json data = co_await core_.send("PUT", core_.endpoint(QStringLiteral("/me/drive/p2p/device")), accessToken,
                                          std::move(body));
    // The id is taken from the answer, not from the argument, so the caller learns what the server
    // holds. A null or a number is refused like a missing key.
    const auto stored = data.find("sync_device_id");
    if (stored == data.end() || !stored->is_string())
        throw FormatError("\"sync_device_id\" is missing from the answer");
    co_return QString::fromStdString(stored->get<std::string>());
}

}  // namespace ostrel::api
