/*
 * Runs the account calls as coroutines over one ApiRequestCore: each builds an endpoint from a
 * path, awaits send under the limits of rules(), and turns the JSON answer into a model. The two
 * deletion calls differ only in path and body, so both go through postDeletion, which alone looks
 * inside nested members of the answer before parsing.
 */
#include "profile_client.h"

#include "util/record_read.h"

namespace ostrel::api {

const RequestRules &ProfileClient::rules()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for every client constructed with it.
    static const RequestRules rules{
        .headers = {.accept = "application/json", .contentType = HeaderRule::ContentType::WithBody, .bearer = true},
        .methods = {"GET", "POST", "PUT"},
        .answer = AnswerRule::RefuseEmpty,
        .error = ErrorRule::DetailFromBody,
        .detailFromErrors = true,
        // One account record.
        .caps = {.success = 256 * 1024},
    };
    return rules;
}

ProfileClient::ProfileClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<Profile> ProfileClient::getProfile(QString accessToken) const
{
    const Json answer = co_await core_.send("GET", core_.endpoint(QStringLiteral("/me/profile")), accessToken);
    co_return Profile::fromJson(answer);
}

// The parameters are taken by value so that the coroutine frame owns them while the request is
// suspended; references could dangle by then.
QCoro::Task<std::optional<AccountDeletion>> ProfileClient::postDeletion(QString accessToken, QString path,
                                                                        Json body) const
{
    const Json answer = co_await core_.send("POST", core_.endpoint(path), accessToken, std::move(body));
    const Json *data = presentMember(answer, "data");
    // The kind is checked before the nested lookup, so a "data" that is a list or a text gives
    // nothing instead of an error.
    if (!data || !data->is_object())
        co_return std::nullopt;
    const Json *deletion = presentMember(*data, "deletion");
    // Nothing can mean a missing "deletion" or one that tryParse did not accept; callers cannot
    // tell these apart. Both pointers lead into answer, which must stay alive until here.
    co_return deletion ? AccountDeletion::tryParse(*deletion) : std::nullopt;
}

QCoro::Task<std::optional<AccountDeletion>> ProfileClient::requestDeletion(QString accessToken) const
{
    Json body = Json::object();
    body["confirm"] = "DELETE";
    co_return co_await postDeletion(std::move(accessToken), QStringLiteral("/me/account/delete"), std::move(body));
}

QCoro::Task<std::optional<AccountDeletion>> ProfileClient::cancelDeletion(QString accessToken) const
{
    co_return co_await postDeletion(std::move(accessToken), QStringLiteral("/me/account/delete/cancel"),
                                    Json::object());
}

QCoro::Task<LiveActivitiesPicks> ProfileClient::getLiveActivities(QString accessToken) const
{
    const Json answer =
        co_await core_.send("GET", core_.endpoint(QStringLiteral("/me/live-activities")), accessToken);
    co_return LiveActivitiesPicks::fromJson(answer);
}

QCoro::Task<LiveActivitiesPicks> ProfileClient::putLiveActivities(QString accessToken,
                                                                  LiveActivitiesChange change) const
{
    const Json answer = co_await core_.send("PUT", core_.endpoint(QStringLiteral("/me/live-activities")),
                                            accessToken, change.toJson());
    co_return LiveActivitiesPicks::fromJson(answer);
}

}  // namespace ostrel::api
