#pragma once

#include <QString>

#include <chrono>

namespace ostrel::api {

// A duration as hours:minutes:seconds.microseconds: hours unpadded, minutes and seconds of
// two digits, six digits of microseconds ("0:00:30.000000" for 30 s).
QString formatDuration(std::chrono::microseconds duration);

}  // namespace ostrel::api
