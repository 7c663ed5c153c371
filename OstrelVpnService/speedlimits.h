// Per-app speed limits: the service checks the payload's size and shape and forwards it
// unchanged to the core's own endpoint.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ostrel::svc {

struct SpeedLimitsShape {
  std::size_t tableEntries = 0;
  std::size_t limitKeys = 0;
};

inline constexpr std::size_t kMaxSpeedLimitsBytes = 65536;

// The trimmed payload and its counts, or nullopt when the payload is refused.
std::optional<SpeedLimitsShape> validateSpeedLimits(std::string_view payload, std::string_view& trimmed);

}  // namespace ostrel::svc
