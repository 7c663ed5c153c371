#pragma once

#include "http_message.h"

#include <deque>

namespace ostrel::backend {

// What the back end received, oldest first, for tests to inspect. Bounded so that a long
// session by hand does not grow without end.
class RequestLog {
public:
    void add(const Request &request);
    void clear();
    Json toJson() const;

private:
    std::deque<Json> m_entries;
};

}  // namespace ostrel::backend
