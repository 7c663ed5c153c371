/*
 * Sends the device registration and reads or writes the notification switches, with one
 * ApiRequestCore doing the transport under rules(). Each call builds its JSON body where it needs
 * one, awaits the answer and parses it whole into a model. Updating expands groups into their
 * categories before sending, so callers may pass a group alone.
 */
#include "push_client.h"

#include "client_errors.h"

namespace ostrel::api {

const RequestRules &PushClient::rules()
{
    static const RequestRules rules{
        .headers = {},
        .methods = {"GET", "POST", "PUT", "DELETE"},
        .answer = AnswerRule::FormatErrorOnMalformed,
        .error = ErrorRule::AnyObject,
        // Registration records.
        .caps = {.success = 256 * 1024},
    };
    return rules;
}

PushClient::PushClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<PushDevice> PushClient::registerDevice(QString accessToken, QString hardwareId, PushPlatform platform,
                                                   QString pushToken) const
{
    // Thrown inside a coroutine, so the caller meets this error on awaiting the task, not at the
    // call itself.
    if (platform == PushPlatform::web)
        throw UnsupportedOperationError("web push is not supported");
    Json body = Json::object();
    body["platform"] = wireName(platform).toStdString();
    // Web has been turned away above, so every platform other than ios goes to "fcm"; a new
    // PushPlatform value would too unless it is given its own case.
    body["provider"] = platform == PushPlatform::ios ? "apns" : "fcm";
    body["token"] = pushToken.toStdString();
    body["hardware_id"] = hardwareId.toStdString();
    const Json answer =
        co_await core_.send("POST", core_.endpoint(QStringLiteral("/push/devices")), accessToken, std::move(body));
    co_return PushDevice::fromJson(answer);
}

QCoro::Task<PushPreferences> PushClient::getPreferences(QString accessToken) const
{
    const Json answer = co_await core_.send("GET", core_.endpoint(QStringLiteral("/push/preferences")), accessToken);
    co_return PushPreferences::fromJson(answer);
}

QCoro::Task<PushPreferences> PushClient::updatePreferences(QString accessToken,
                                                           QList<PushCategoryPreference> preferences) const
{
    // Starts as an array, so an empty preference list is sent as [] and not as null.
    Json items = Json::array();
    const auto add = [&items](PushNotificationCategory category, bool enabled) {
        items.push_back(Json{{"category", wireName(category).toStdString()}, {"enabled", enabled}});
    };
    for (const PushCategoryPreference &preference : preferences) {
        add(preference.category, preference.enabled);
        // A group switched off that covers two categories yields three items, the group first and
        // then both categories, all with false. Nothing is merged: a category that is also listed
        // by itself appears again, in the order of the list.
        for (const PushNotificationCategory covered : coveredBy(preference.category))
            add(covered, preference.enabled);
    }
    Json body = Json::object();
    body["preferences"] = std::move(items);
    const Json answer = co_await core_.send("PUT", core_.endpoint(QStringLiteral("/push/preferences")), accessToken,
                                            std::move(body));
    co_return PushPreferences::fromJson(answer);
}

}  // namespace ostrel::api
