// The service's log: one line per event on standard error, after the local date and time.
#pragma once

#include <string_view>

namespace ostrel::svc {

void logLine(std::string_view text);

}  // namespace ostrel::svc
