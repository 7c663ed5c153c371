// The configuration's rules, matched in their order as the real core matches them.
#include <arpa/inet.h>

#include <cstdlib>

#include "standin.h"

namespace standin {
namespace {

// The address bytes of an IP literal (4 or 16 of them); empty for a name.
std::vector<unsigned char> addressBytes(const std::string& text) {
  unsigned char bytes[16];
  if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return {bytes, bytes + 4};
  if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) return {bytes, bytes + 16};
  return {};
}

bool inRange(const std::vector<unsigned char>& address, const std::string& cidr) {
  const auto slash = cidr.find('/');
  const auto network = addressBytes(cidr.substr(0, slash));
  if (network.empty() || network.size() != address.size()) return false;
  const int width = static_cast<int>(network.size()) * 8;
  const int prefix = slash == std::string::npos ? width : std::atoi(cidr.c_str() + slash + 1);
  if (prefix < 0 || prefix > width) return false;
  for (int bit = 0; bit < prefix; ++bit) {
    const int byte = bit / 8, mask = 0x80 >> (bit % 8);
    if ((address[byte] & mask) != (network[byte] & mask)) return false;
  }
  return true;
}

// The core's names of the rule types in its connection list.
std::string ruleName(const std::string& type) {
  if (type == "DOMAIN") return "Domain";
  if (type == "DOMAIN-SUFFIX") return "DomainSuffix";
  if (type == "IP-CIDR" || type == "IP-CIDR6") return "IPCIDR";
  return "Match";
}

}  // namespace

std::string mappedAddress(const Config& config, const std::string& host) {
  const std::string name = lower(host);
  if (const auto it = config.hosts.find(name); it != config.hosts.end() && !it->second.empty()) return it->second.front();
  constexpr std::string_view kLoopbackName = "localhost";
  const bool underLoopback = name.size() > kLoopbackName.size() + 1 &&
                             name.compare(name.size() - kLoopbackName.size() - 1, std::string::npos, ".localhost") == 0;
  return name == kLoopbackName || underLoopback ? "127.0.0.1" : "";
}

Route route(const Config& config, const std::string& host) {
  const std::string name = lower(host);
  const auto literal = addressBytes(host);
  const std::string mapped = literal.empty() ? mappedAddress(config, host) : "";
  // A name meets an address rule only when the rule may resolve it, and only by the
  // address the stand-in knows for it.
  const auto resolved = literal.empty() ? addressBytes(mapped) : literal;
  Route out;
  out.address = mapped.empty() ? host : mapped;
  for (const Rule& rule : config.rules) {
    bool match = false;
    if (rule.type == "MATCH") {
      match = true;
    } else if (rule.type == "DOMAIN") {
      match = literal.empty() && name == lower(rule.payload);
    } else if (rule.type == "DOMAIN-SUFFIX") {
      const std::string suffix = lower(rule.payload);
      match = literal.empty() && (name == suffix || (name.size() > suffix.size() &&
                                                     name.compare(name.size() - suffix.size() - 1, std::string::npos,
                                                                  "." + suffix) == 0));
    } else if (rule.type == "IP-CIDR" || rule.type == "IP-CIDR6") {
      match = (!literal.empty() || !rule.noResolve) && !resolved.empty() && inRange(resolved, rule.payload);
    }
    if (!match) continue;
    out.rule = ruleName(rule.type);
    out.rulePayload = rule.payload;
    out.target = rule.target;
    return out;
  }
  return out;
}

}  // namespace standin
