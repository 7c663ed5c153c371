/*
 * Turns method and path into a handler call. Patterns are split once when a route is added, and
 * each request path is split the same way, so matching compares the two segment by segment. The
 * first route that fits both path and method answers; the methods of routes that fit the path
 * alone are collected for the 405 answer.
 */
#include "router.h"

#include <QByteArray>

#include <map>
#include <set>

namespace ostrel::backend {

namespace {

// Splits at "/" and then percent-decodes each segment, so an id holding an encoded "/" stays
// one segment, as a real server sees it.
std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> segments;
    std::string current;
    // Empty segments are dropped, so "/a//b/" and "/a/b" match the same routes. Decoding comes
    // after the split: "a%2Fb" becomes the single segment "a/b".
    const auto flush = [&] {
        if (!current.empty())
            segments.push_back(QByteArray::fromPercentEncoding(QByteArray::fromStdString(current)).toStdString());
        current.clear();
    };
    for (char c : path) {
        if (c == '/')
            flush();
        else
            current += c;
    }
    flush();
    return segments;
}

bool isParameter(const std::string &segment)
{
    // The length check makes "{}" a literal segment, since it would give a parameter without a
    // name.
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

bool matches(const std::vector<std::string> &pattern, const std::vector<std::string> &path,
             std::map<std::string, std::string> *params)
{
    if (pattern.size() != path.size())
        return false;
    // Filled aside and handed over only on a full match, so a pattern that fails halfway leaves
    // params as they were.
    std::map<std::string, std::string> found;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (isParameter(pattern[i]))
            found[pattern[i].substr(1, pattern[i].size() - 2)] = path[i];
        else if (pattern[i] != path[i])
            return false;
    }
    if (params)
        *params = std::move(found);
    return true;
}

}  // namespace

void Router::add(std::string method, std::string pattern, Handler handler)
{
    m_routes.push_back(Route{std::move(method), splitPath(pattern), std::move(handler)});
}

Response Router::dispatch(Request &request) const
{
    const std::vector<std::string> path = splitPath(request.encodedPath.empty() ? request.path : request.encodedPath);
    // A set, so each method is named once and in sorted order: a POST to a path with GET and PUT
    // routes gets "GET, PUT".
    std::set<std::string> allowed;
    for (const Route &route : m_routes) {
        if (!matches(route.segments, path, nullptr))
            continue;
        // HEAD is a GET whose body the answer leaves out.
        const bool methodMatches = route.method == "*" || route.method == request.method ||
                                   (route.method == "GET" && request.method == "HEAD");
        if (!methodMatches) {
            allowed.insert(route.method);
            continue;
        }
        matches(route.segments, path, &request.params);
        return route.handler(request);
    }
    if (allowed.empty())
        return problemResponse(404, "Not Found", "not_found", "no route for " + request.path);
    std::string allow;
    for (const std::string &method : allowed)
        allow += (allow.empty() ? "" : ", ") + method;
    return problemResponse(405, "Method Not Allowed", "method_not_allowed")
        .withHeader("Allow", allow);
}

}  // namespace ostrel::backend
