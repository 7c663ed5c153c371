#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::backend {

using Json = nlohmann::ordered_json;
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A received request, copied out of the HTTP server so that answers can outlive it.
struct Request {
    std::string method;  // upper case, "GET"
    std::string path;    // decoded, without the query
    std::string encodedPath;  // as sent; the router splits this one, so "%2F" stays inside a segment
    std::string query;   // as sent, without "?"
    HeaderList headers;  // names in lower case, in arrival order
    std::string body;
    std::map<std::string, std::string> params;  // path parameters, filled by the router

    std::string header(std::string_view lowerName) const;  // empty when absent
    std::string bearerToken() const;                       // empty when none
    std::string queryValue(const std::string &name) const;
    bool wantsClose() const;  // "Connection: close"
    Json toJson() const;      // method, path, query, headers (object), body
};

struct Response {
    int status = 200;
    HeaderList headers;
    std::string body;

    Response &withHeader(std::string name, std::string value);
};

std::string dumpJson(const Json &json);
Response jsonResponse(int status, const Json &body);
Response emptyResponse(int status);
// A problem-details error body, the shape every back-end error has.
Response problemResponse(int status, std::string_view title, std::string_view code,
                         std::string_view detail = {});
Response problemResponse(int status, Json problem);

// The JSON object of a request body, or nothing when the body is not one.
std::optional<Json> jsonObjectBody(const Request &request);

}  // namespace ostrel::backend
