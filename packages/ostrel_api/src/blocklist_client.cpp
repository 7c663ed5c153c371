/*
 * Reads and replaces the blocklist through core_ and turns a good answer to either call into
 * entries plus a version. Both end in snapshot(), which raises a status outside 2xx; replace()
 * picks out 409 before that. Both use core_ after the answer has come, so the client must outlive
 * a pending task.
 */
#include "blocklist_client.h"

#include "exceptions.h"
#include "util/record_read.h"

namespace ostrel::api {

const RequestRules &BlocklistClient::rules()
{
    static const RequestRules rules{
        .headers = {.accept = "application/json", .contentType = HeaderRule::ContentType::WithBody, .bearer = true},
        .methods = {"GET", "PUT"},
        .answer = AnswerRule::ObjectOnly,
        .guardedProblem = false,
    };
    return rules;
}

BlocklistClient::BlocklistClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

BlocklistSnapshot BlocklistClient::snapshot(const QUrl &url, const HttpAnswer &answer) const
{
    if (!isSuccessStatus(answer.status))
        throw OstrelApiException(core_.problemFor(answer));
    const Json body = core_.readAnswer(url, answer);
    BlocklistSnapshot result;
    if (const Json *data = presentMember(body, "data"); data && data->is_array()) {
        for (const auto &item : *data) {
            // Items that are not objects are skipped without an error, so [{...}, null, 5] yields
            // at most one entry.
            if (item.is_object())
                result.entries.append(BlocklistEntry::fromJson(item));
        }
    }
    // A "meta" object without a numeric "version" gives version 0.
    if (const Json *meta = presentMember(body, "meta"); meta && meta->is_object())
        result.version = integerIfNumber(*meta, "version").value_or(0);
    return result;
}

QCoro::Task<BlocklistSnapshot> BlocklistClient::fetch(QString accessToken) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/blocklists"));
    const HttpAnswer answer = co_await core_.exchange("GET", url, accessToken);
    co_return snapshot(url, answer);
}

QCoro::Task<BlocklistSnapshot> BlocklistClient::replace(QString accessToken, qint64 baseVersion,
                                                        QList<BlocklistEntry> entries) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/blocklists"));
    Json wire = Json::array();
    for (const BlocklistEntry &entry : entries)
        wire.push_back(entry.toWire());
    Json body = Json::object();
    body["entries"] = std::move(wire);
    body["base_version"] = baseVersion;
    const HttpAnswer answer = co_await core_.exchange("PUT", url, accessToken, std::move(body));
    // Tested before snapshot(), which would throw the general OstrelApiException for 409 as well.
    if (answer.status == 409) {
        const std::optional<Json> conflict = tryParseBody(answer);
        // Here -1 means that the answer named no version: {"current_version": 12} gives 12, a body
        // that is not a JSON object gives -1.
        qint64 current = -1;
        if (conflict && conflict->is_object())
            current = integerIfNumber(*conflict, "current_version").value_or(-1);
        throw BlocklistConflict(current);
    }
    co_return snapshot(url, answer);
}

}  // namespace ostrel::api
