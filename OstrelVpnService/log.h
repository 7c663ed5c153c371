// The service's log: one line per event on standard error, after the local date and time.
#pragma once

#include <chrono>
#include <string_view>

namespace ostrel::svc {

void logLine(std::string_view text);

// For a condition that may recur at any rate (a flood of clients): logs the line unless
// the last one logged through the same stamp is less than a second old. Safe to call from
// several threads with one stamp.
void logLineThrottled(std::chrono::steady_clock::time_point& last, std::string_view text);

}  // namespace ostrel::svc
