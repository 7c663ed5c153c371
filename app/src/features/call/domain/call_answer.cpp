/*
 * Turns raw call-server answers into JSON objects or exceptions, and prepares the answers of a few
 * list reads for offline keeping. Decoding comes first, and the other functions work on the
 * decoded object: one cuts its rows to the number asked for, one strips private fields, and one
 * names the copy. They hold no state beyond constant tables.
 */
#include "features/call/domain/call_answer.h"

#include "features/call/data/call_api_exception.h"

#include <exceptions.h>
#include <util/json_parse.h>

#include <algorithm>

namespace ostrel::call {

namespace {

// Paths are compared whole, so a single conversation below "/threads" is not kept.
const QStringList &keptPaths()
{
    static const QStringList paths{QStringLiteral("/wallet"),   QStringLiteral("/numbers"),
                                   QStringLiteral("/wallet/entries"), QStringLiteral("/calls"),
                                   QStringLiteral("/threads"),  QStringLiteral("/voicemails")};
    return paths;
}

// The fields a stored row may hold. A null result means that the path's rows are stored unchanged.
const std::vector<std::string> *keptFields(const QString &path)
{
    static const std::vector<std::string> threads{"id", "participants", "participant_names", "last_message_at",
                                                  "unread_count"};
    static const std::vector<std::string> voicemails{"id", "contact_name", "from_number", "created_at",
                                                     "duration_seconds", "read"};
    if (path == QLatin1String("/threads"))
        return &threads;
    if (path == QLatin1String("/voicemails"))
        return &voicemails;
    return nullptr;
}

}  // namespace

std::optional<QString> callOfflineKey(const QString &path, const api::QueryItems &query)
{
    if (!keptPaths().contains(path))
        return std::nullopt;
    if (query.isEmpty())
        return path;
    api::QueryItems sorted = query;
    // Sorting gives the same key whatever order the caller used: page=2 and area=5 become
    // "?area=5&page=2". The sort is stable, so pairs with the same name keep their order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList pairs;
    for (const auto &[name, value] : sorted)
        pairs.append(name + QLatin1Char('=') + value);
    return path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

Json callOfflineTrim(const QString &path, const Json &answer)
{
    const std::vector<std::string> *fields = keptFields(path);
    if (!fields || !answer.is_object())
        return answer;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_array())
        return answer;
    Json rows = Json::array();
    for (const Json &row : *data) {
        if (!row.is_object())
            continue;
        Json kept = Json::object();
        // This is a list of what may stay, so a field the server adds later is left out of the
        // copy until it is named here. An absent field stays absent.
        for (const std::string &field : *fields) {
            if (const auto it = row.find(field); it != row.end())
                kept[field] = *it;
        }
        rows.push_back(std::move(kept));
    }
    // Everything beside "data", such as paging details, is carried over.
    Json trimmed = answer;
    trimmed["data"] = std::move(rows);
    return trimmed;
}

void keepAskedRows(Json &answer, const api::QueryItems &query)
{
    const auto asked = std::find_if(query.begin(), query.end(),
                                    [](const auto &item) { return item.first == QLatin1String("per_page"); });
    if (asked == query.end() || !answer.is_object())
        return;
    bool number = false;
    const qsizetype rows = asked->second.toLongLong(&number);
    const auto data = answer.find("data");
    // The cut happens only for a valid count below the list's size: per_page 20 with 50 rows drops
    // the last 30. Refusing negative counts keeps the erase within the list.
    if (!number || rows < 0 || data == answer.end() || !data->is_array() || qsizetype(data->size()) <= rows)
        return;
    auto &items = data->get_ref<Json::array_t &>();
    items.erase(items.begin() + rows, items.end());
}

Json decodeCallAnswer(int status, const QByteArray &body, CallAnswerShape shape)
{
    std::optional<Json> value;
    if (!body.isEmpty()) {
        // Only a body of malformed UTF-8 pays for the replacing copy.
        value = QByteArrayView(body).isValidUtf8() ? api::parseJsonOrNone(body)
                                                   : api::parseJsonOrNone(QString::fromUtf8(body).toUtf8());
    }
    if (status >= 200 && status <= 299) {
        if (value && value->is_object())
            return std::move(*value);
        // An empty body, broken JSON and a bare array all end here: a 204 without a body throws
        // with ObjectRequired and gives an empty object otherwise.
        if (shape == CallAnswerShape::ObjectRequired)
            throw api::unreadableAnswer(QStringLiteral("malformed response body from Call"));
        return Json::object();
    }
    // Stays in force when the body names no code, so a 503 with an HTML page gives "http_503".
    QString code = QStringLiteral("http_%1").arg(status);
    Json details = Json::object();
    if (value && value->is_object()) {
        const auto error = value->find("error");
        if (error != value->end() && error->is_object()) {
            const auto found = error->find("code");
            if (found != error->end() && !found->is_null())
                code = api::jsonText(*found);
            const auto more = error->find("details");
            if (more != error->end() && more->is_object())
                details = *more;
        }
    }
    throw CallApiException(status, code, std::move(details));
}

}  // namespace ostrel::call
