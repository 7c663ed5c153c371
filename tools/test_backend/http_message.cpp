/*
 * Implements the accessors of a received request and the builders for the answers to it. Header
 * lookups rely on names already being in lower case, and the token and connection checks build on
 * them. JSON answers and problem answers pass through one dump function, so bytes that are not
 * UTF-8 are handled alike in both.
 */
#include "http_message.h"

#include <QString>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>

namespace ostrel::backend {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::string Request::header(std::string_view lowerName) const
{
    // The first header in arrival order wins when a name is repeated.
    for (const auto &[name, value] : headers) {
        if (name == lowerName)
            return value;
    }
    return {};
}

std::string Request::bearerToken() const
{
    const std::string value = header("authorization");
    constexpr std::string_view scheme = "bearer ";
    // The scheme matches in any case but the token keeps its own: "BEARER aBc" gives "aBc". A bare
    // "Bearer " is no longer than the scheme and gives an empty token.
    if (value.size() <= scheme.size() || lower(value.substr(0, scheme.size())) != scheme)
        return {};
    return value.substr(scheme.size());
}

std::string Request::queryValue(const std::string &name) const
{
    // QUrlQuery leaves "+" as it is, so only percent escapes are decoded here.
    const QUrlQuery items(QString::fromStdString(query));
    return items.queryItemValue(QString::fromStdString(name), QUrl::FullyDecoded).toStdString();
}

bool Request::wantsClose() const
{
    return lower(header("connection")).find("close") != std::string::npos;
}

Json Request::toJson() const
{
    Json headerObject = Json::object();
    for (const auto &[name, value] : headers) {
        // A JSON object holds one value per name, so repeated headers are joined with ", " in
        // arrival order.
        if (headerObject.contains(name))
            headerObject[name] = headerObject[name].get<std::string>() + ", " + value;
        else
            headerObject[name] = value;
    }
    return Json{{"method", method},
                {"path", path},
                {"query", query},
                {"headers", std::move(headerObject)},
                {"body", body}};
}

Response &Response::withHeader(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

std::string dumpJson(const Json &json)
{
    // Echoed request text need not be UTF-8; replace what is not rather than fail.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Response jsonResponse(int status, const Json &body)
{
    return Response{status, {{"Content-Type", "application/json"}}, dumpJson(body)};
}

Response emptyResponse(int status)
{
    return Response{status, {}, {}};
}

Response problemResponse(int status, std::string_view title, std::string_view code,
                         std::string_view detail)
{
    Json problem{{"type", "about:blank"}, {"title", title}, {"status", status}, {"code", code}};
    if (!detail.empty())
        problem["detail"] = detail;
    return problemResponse(status, std::move(problem));
}

Response problemResponse(int status, Json problem)
{
    return Response{status, {{"Content-Type", "application/problem+json"}}, dumpJson(problem)};
}

std::optional<Json> jsonObjectBody(const Request &request)
{
    // With exceptions turned off, malformed or empty text yields a discarded value, which the next
    // check turns into nothing.
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return std::nullopt;
    return body;
}

}  // namespace ostrel::backend
