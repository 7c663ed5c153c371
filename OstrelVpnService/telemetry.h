// Turning the core's connection list into the `connections` reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine.h"

namespace ostrel::svc {

inline constexpr std::size_t kMaxConnections = 1000;
inline constexpr std::size_t kMaxChains = 8;
inline constexpr std::size_t kMaxConnTextBytes = 253;

// The data object of `connections`, its encoding at most maxBytes long: when the
// entries do not fit, the newest (by start time, then id) are left out, so that a
// connection once in the reply stays in it while it lives.
nlohmann::ordered_json connectionsData(const ConnectionsInfo& info, std::size_t maxBytes);

// An RFC 3339 time as nanoseconds since the Unix epoch.
std::optional<std::int64_t> parseRfc3339(std::string_view text);

// The probe target must be an http or https URL with a host, 1 to 256 bytes.
bool probeUrlAcceptable(std::string_view url);

}  // namespace ostrel::svc
