// The tunnel core runs with the service's rights, so the app's configuration is never
// passed on as it stands: only known keys pass, and the controller is forced onto
// loopback with the engine's own port and secret.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::svc {

// Compact JSON with keys in alphabetical order, or nullopt. On a refusal, reason names
// the member refused ("proxies[0].interface-name"), or is empty when the text as a
// whole is refused (not JSON, not an object, nested too deep).
std::optional<std::string> sanitizeConfig(std::string_view text, std::uint16_t controllerPort,
                                          const std::string& controllerSecret, std::string* reason = nullptr);

bool isIpv4Address(std::string_view text);
bool isIpv6Address(std::string_view text);

}  // namespace ostrel::svc
