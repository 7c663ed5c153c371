#pragma once

// A log of the window thread's stalls, for measuring pages in the running app: a 2 ms timer
// on that thread writes each gap between its ticks over a threshold, with the location shown,
// and a line at each move of the router, so a script can tell which page held the window.
// Dev and loopback builds only ("--stall-log FILE").

#include <QString>

#include <memory>

namespace ostrel::core {
class Router;
}

namespace ostrel::app {

class StallLog {
public:
    // Starts logging to `path` (truncated); null when the file cannot be opened.
    static std::unique_ptr<StallLog> start(const QString &path, core::Router &router);
    ~StallLog();
    StallLog(const StallLog &) = delete;
    StallLog &operator=(const StallLog &) = delete;

    // Writes a line of its own ("mark <what>"), as a move does.
    void mark(const QString &what);

private:
    struct State;
    explicit StallLog(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace ostrel::app
