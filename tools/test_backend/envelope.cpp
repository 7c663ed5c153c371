/*
 * Builds the JSON bodies of the two answer envelopes and reads small values out of requests. Each
 * builder completes its body before handing it to jsonResponse.
 */
#include "envelope.h"

namespace ostrel::backend {

Response dataAnswer(int status, Json data, Json meta)
{
    Json body{{"data", std::move(data)}};
    // A null meta leaves the member out altogether, rather than sending it as null.
    if (!meta.is_null())
        body["meta"] = std::move(meta);
    return jsonResponse(status, body);
}

Response okAnswer(Json data, Json meta)
{
    Json body{{"ok", true}, {"data", std::move(data)}};
    if (!meta.is_null())
        body["meta"] = std::move(meta);
    return jsonResponse(200, body);
}

Response okRefusal(int status, std::string_view code, std::string_view message, Json details)
{
    Json error{{"code", code}, {"message", message}};
    if (!details.is_null())
        error["details"] = std::move(details);
    return jsonResponse(status, Json{{"ok", false}, {"error", std::move(error)}});
}

std::string originOf(const Request &request)
{
    const std::string host = request.header("host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

std::string textMember(const std::optional<Json> &body, const char *key)
{
    // A missing body, a missing key and a non-text value all give the same empty string.
    if (!body)
        return {};
    const auto it = body->find(key);
    return it != body->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace ostrel::backend
