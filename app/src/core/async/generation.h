#pragma once

#include <QtGlobal>

namespace ostrel::core {

// Counts the runs of an operation, so that a run can tell after an await whether a newer run
// (or a reset) has superseded it and must drop its result:
//     const auto stamp = m_runs.bump();
//     auto answer = co_await client->fetch();
//     if (!m_runs.isCurrent(stamp)) co_return;
class Generation {
public:
    using Stamp = quint64;

    // Starts a new run (or supersedes every run in flight) and returns its stamp.
    Stamp bump() noexcept { return ++m_current; }
    // The stamp of the newest run, for callers that only check and do not start one.
    Stamp stamp() const noexcept { return m_current; }
    bool isCurrent(Stamp stamp) const noexcept { return stamp == m_current; }

private:
    Stamp m_current = 0;
};

}  // namespace ostrel::core
