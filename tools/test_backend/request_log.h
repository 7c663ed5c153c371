#pragma once

#include "http_message.h"

#include <deque>

namespace ostrel::backend {

// What the back end received, oldest first, for tests to inspect; requests that share a
// "connection" number came over one kept-alive connection. Bounded so that a long
// session by hand does not grow without end.
class RequestLog {
public:
    // `server` names the listener: "api" for the back end, "call" for the call server.
    void add(const Request &request, int connectionId, const char *server = "api");
    void clear();
    Json toJson() const;

private:
    std::deque<Json> m_entries;
};

}  // namespace ostrel::backend
