#include "config.h"

#include <array>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::svc {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 12> kTopLevelKeys = {
    "mixed-port", "mode", "log-level", "ipv6", "external-controller", "secret",
    "tun", "dns", "proxies", "proxy-groups", "rules", "hosts"};
constexpr std::array<std::string_view, 8> kTunKeys = {
    "enable", "stack", "auto-route", "auto-detect-interface", "dns-hijack", "strict-route", "mtu", "device"};
constexpr std::size_t kMaxHostAddresses = 16;
// The encoder recurses; a bound on nesting keeps a hostile document from exhausting the stack.
constexpr int kMaxDepth = 128;

template <std::size_t N>
bool oneOf(const std::array<std::string_view, N>& keys, const std::string& key) {
  for (auto k : keys) {
    if (k == key) return true;
  }
  return false;
}

bool refuse(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

// Integral floating values come out as integers ("1.0" as 1); integers keep every digit.
void normaliseNumbers(json& root) {
  std::vector<json*> stack{&root};
  while (!stack.empty()) {
    json* v = stack.back();
    stack.pop_back();
    if (v->is_object() || v->is_array()) {
      for (auto& child : *v) stack.push_back(&child);
    } else if (v->is_number_float()) {
      const double d = v->get<double>();
      if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) *v = static_cast<std::int64_t>(d);
    }
  }
}

bool checkConfig(const json& cfg, std::string* reason) {
  if (!cfg.is_object()) return refuse(reason, "config is not an object");
  for (const auto& [key, value] : cfg.items()) {
    if (!oneOf(kTopLevelKeys, key)) return refuse(reason, "key not allowed: " + key);
  }
  if (const auto tun = cfg.find("tun"); tun != cfg.end()) {
    if (!tun->is_object()) return refuse(reason, "tun is not an object");
    for (const auto& [key, value] : tun->items()) {
      if (!oneOf(kTunKeys, key)) return refuse(reason, "tun key not allowed: " + key);
    }
  }
  if (const auto groups = cfg.find("proxy-groups"); groups != cfg.end()) {
    if (!groups->is_array()) return refuse(reason, "proxy-groups is not a list");
    for (const auto& group : *groups) {
      if (!group.is_object()) return refuse(reason, "proxy group is not an object");
      if (group.contains("use") || group.contains("providers")) return refuse(reason, "proxy group uses providers");
    }
  }
  if (const auto hosts = cfg.find("hosts"); hosts != cfg.end()) {
    if (!hosts->is_object()) return refuse(reason, "hosts is not an object");
    for (const auto& [name, addresses] : hosts->items()) {
      if (!addresses.is_array() || addresses.empty() || addresses.size() > kMaxHostAddresses) {
        return refuse(reason, "hosts entry needs 1 to 16 addresses: " + name);
      }
      for (const auto& a : addresses) {
        if (!a.is_string()) return refuse(reason, "hosts address is not text: " + name);
        const auto& text = a.get_ref<const std::string&>();
        if (!isIpv4Address(text) && !isIpv6Address(text)) return refuse(reason, "hosts address is not an IP: " + name);
      }
    }
  }
  if (const auto proxies = cfg.find("proxies"); proxies != cfg.end() && !proxies->is_array()) {
    return refuse(reason, "proxies is not a list");
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool isIpv4Address(std::string_view text) {
  int groups = 0;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) value = value * 10 + (text[i++] - '0');
    const std::size_t len = i - start;
    if (len == 0 || value > 255 || (len > 1 && text[start] == '0')) return false;
    if (++groups == 4) return i == text.size();
    if (i >= text.size() || text[i] != '.') return false;
    ++i;
  }
}

bool isIpv6Address(std::string_view text) {
  if (text.empty() || text.find('%') != std::string_view::npos) return false;
  int words = 0;        // 16-bit groups seen, an embedded IPv4 address counting two
  bool elided = false;  // "::" seen
  std::size_t i = 0;
  if (text.substr(0, 2) == "::") {
    elided = true;
    i = 2;
    if (i == text.size()) return true;
  } else if (text[0] == ':') {
    return false;
  }
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && hexValue(text[j]) >= 0 && j - i < 4) ++j;
    if (j < text.size() && text[j] == '.') {
      // The last 32 bits may be written as an IPv4 address.
      if (!isIpv4Address(text.substr(i))) return false;
      words += 2;
      i = text.size();
      break;
    }
    if (j == i) return false;
    ++words;
    i = j;
    if (i == text.size()) break;
    if (text[i] != ':') return false;
    ++i;
    if (i < text.size() && text[i] == ':') {
      if (elided) return false;
      elided = true;
      ++i;
      if (i == text.size()) break;
    } else if (i == text.size()) {
      return false;  // trailing single colon
    }
  }
  return elided ? words <= 7 : words == 8;
}

std::optional<std::string> sanitizeConfig(std::string_view text, std::uint16_t controllerPort,
                                          const std::string& controllerSecret, std::string* reason) {
  if (text.empty()) {
    refuse(reason, "config is empty");
    return std::nullopt;
  }
  json cfg;
  try {
    bool tooDeep = false;
    cfg = json::parse(text, [&](int depth, json::parse_event_t, json&) {
      if (depth > kMaxDepth) tooDeep = true;
      return !tooDeep;
    });
    if (tooDeep) {
      refuse(reason, "config nests too deep");
      return std::nullopt;
    }
  } catch (const json::exception& e) {
    refuse(reason, std::string("config is not JSON: ") + e.what());
    return std::nullopt;
  }
  if (!checkConfig(cfg, reason)) return std::nullopt;
  normaliseNumbers(cfg);
  cfg["external-controller"] = "127.0.0.1:" + std::to_string(controllerPort);
  cfg["secret"] = controllerSecret;
  cfg["allow-lan"] = false;
  cfg["bind-address"] = "127.0.0.1";
  return cfg.dump();
}

}  // namespace ostrel::svc
