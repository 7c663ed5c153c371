#pragma once

#include "http_message.h"

#include <functional>
#include <string>
#include <vector>

namespace ostrel::backend {

// Method and path pattern to handler. A pattern segment "{name}" matches one path segment and
// lands in Request::params; routes are tried in the order they were added.
class Router {
public:
    using Handler = std::function<Response(const Request &)>;

    void add(std::string method, std::string pattern, Handler handler);
    void get(std::string pattern, Handler handler) { add("GET", std::move(pattern), std::move(handler)); }
    void post(std::string pattern, Handler handler) { add("POST", std::move(pattern), std::move(handler)); }
    void put(std::string pattern, Handler handler) { add("PUT", std::move(pattern), std::move(handler)); }
    void patch(std::string pattern, Handler handler) { add("PATCH", std::move(pattern), std::move(handler)); }
    void del(std::string pattern, Handler handler) { add("DELETE", std::move(pattern), std::move(handler)); }

    // The route's answer; 404 when no pattern matches the path, 405 when only the method differs.
    Response dispatch(Request &request) const;

private:
    struct Route {
        std::string method;  // "*" takes any method
        std::vector<std::string> segments;
        Handler handler;
    };

    std::vector<Route> m_routes;
};

}  // namespace ostrel::backend
