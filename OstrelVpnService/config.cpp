/*
 * Turns the app's configuration text into the JSON handed to the tunnel core, or refuses it.
 * sanitizeConfig bounds the nesting, parses, runs checkConfig, and only then rewrites numbers and
 * sets the controller members. The checks work from lists of what is allowed: checkMembers looks
 * up a member's rule and checkValue tests the value by its kind, while DNS, rules and hosts have
 * checks of their own. The first failed check ends the walk, and refuse hands the path of the
 * offending member back through reason.
 */
#include "config.h"

#include <array>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_members.h"
#include "text.h"

namespace ostrel::svc {
namespace {

using nlohmann::json;

// The array size must match the list. A spare element would be an empty view, and oneOf would then
// accept an empty key.
constexpr std::array<std::string_view, 12> kTopLevelKeys = {
    "mixed-port", "mode", "log-level", "ipv6", "external-controller", "secret",
    "tun", "dns", "proxies", "proxy-groups", "rules", "hosts"};
constexpr std::size_t kMaxHostAddresses = 16;
constexpr std::size_t kMaxNamedKeyBytes = 64;

template <std::size_t N>
bool oneOf(const std::array<std::string_view, N>& values, std::string_view value) {
  for (auto v : values) {
    if (v == value) return true;
  }
  return false;
}

// The refusal names the member; the key is the caller's, so it is cut and made printable.
bool refuse(std::string* reason, std::string member) {
  // The result is false whether or not a reason is wanted, so a caller can write "test ||
  // refuse(reason, path)" and return it as its own result.
  if (reason) {
    std::string shown = cutBytes(member, kMaxNamedKeyBytes);
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    *reason = std::move(shown);
  }
  return false;
}

// The two forms chain into the path shown in a refusal: "proxies" with index 0 and key "port"
// gives "proxies[0].port".
std::string at(const std::string& path, const std::string& key) { return path + "." + key; }
std::string at(const std::string& path, std::size_t index) { return path + "[" + std::to_string(index) + "]"; }

// Integral floating values come out as integers ("1.0" as 1); integers keep every digit.
void normaliseNumbers(json& root) {
  // An explicit stack takes the place of recursion. The stored pointers stay valid because only
  // number leaves are replaced; no object or array gains or loses elements during the walk.
  std::vector<json*> stack{&root};
  while (!stack.empty()) {
    json* v = stack.back();
    stack.pop_back();
    if (v->is_object() || v->is_array()) {
      for (auto& child : *v) stack.push_back(&child);
    } else if (v->is_number_float()) {
      const double d = v->get<double>();
      // The bound lies just under the largest int64 value, about 9.22e18, because converting a
      // double outside the integer's range is undefined. So 1500.0 becomes 1500, while 1.5 and
      // 1e19 stay floating.
      if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) *v = static_cast<std::int64_t>(d);
    }
  }
}

std::optional<std::int64_t> integerOf(const json& v) {
  // The unsigned case must come first: the library's is_number_integer is also true for unsigned
  // values, and reading one above INT64_MAX as signed would turn it negative.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// Refuses control characters and DEL but lets bytes from 0x80 up pass, so UTF-8 names are
// accepted. Without the cast those bytes would be negative where char is signed, and would fail
// the first test.
bool printableText(std::string_view t) {
  for (const char ch : t) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// What the configuration may hold: the members that the app's configuration builder
// writes, each with the kind of value it writes there. Nothing that names a file, a
// script, a provider, an interface to bind or a listen address is among them.
enum class Kind { text, boolean, integer, port, textList, headers, wsOpts, grpcOpts, realityOpts };

// One allowed key and the kind its value must have. The tables below are the whole permission: a
// key that is in none of the tables given to checkMembers is refused.
struct Member {
  std::string_view key;
  Kind kind;
};

// A table permits members but does not require them; a proxy without "server" passes here. Only
// "type" is demanded, by checkProxy.
constexpr Member kCommonProxyMembers[] = {
    {"name", Kind::text}, {"type", Kind::text}, {"server", Kind::text}, {"port", Kind::port}};
constexpr Member kTransportAndTlsMembers[] = {
    {"network", Kind::text},         {"ws-opts", Kind::wsOpts},         {"grpc-opts", Kind::grpcOpts},
    {"tls", Kind::boolean},          {"servername", Kind::text},        {"skip-cert-verify", Kind::boolean},
    {"reality-opts", Kind::realityOpts}, {"client-fingerprint", Kind::text}};
constexpr Member kVmessMembers[] = {{"uuid", Kind::text}, {"alterId", Kind::integer}, {"cipher", Kind::text}};
constexpr Member kVlessMembers[] = {{"uuid", Kind::text}, {"flow", Kind::text}};
constexpr Member kTrojanMembers[] = {{"password", Kind::text}};
constexpr Member kShadowsocksMembers[] = {{"cipher", Kind::text}, {"password", Kind::text}};
constexpr Member kWireguardMembers[] = {
    {"ip", Kind::text},          {"ipv6", Kind::text}, {"private-key", Kind::text},
    {"public-key", Kind::text},  {"pre-shared-key", Kind::text}, {"mtu", Kind::integer},
    {"udp", Kind::boolean},      {"persistent-keepalive", Kind::integer}, {"allowed-ips", Kind::textList}};
constexpr Member kWsOptsMembers[] = {{"path", Kind::text}, {"headers", Kind::headers}};
constexpr Member kGrpcOptsMembers[] = {{"grpc-service-name", Kind::text}};
constexpr Member kRealityOptsMembers[] = {{"public-key", Kind::text}, {"short-id", Kind::text}};
constexpr Member kTunMembers[] = {
    {"enable", Kind::boolean},     {"stack", Kind::text},       {"auto-route", Kind::boolean},
    {"auto-detect-interface", Kind::boolean}, {"dns-hijack", Kind::textList}, {"strict-route", Kind::boolean},
    {"mtu", Kind::integer},        {"device", Kind::text}};
constexpr Member kGroupMembers[] = {{"name", Kind::text}, {"type", Kind::text}, {"proxies", Kind::textList}};

constexpr std::array<std::string_view, 3> kTunStacks = {"gvisor", "system", "mixed"};
constexpr std::array<std::string_view, 2> kNetworks = {"ws", "grpc"};
constexpr std::array<std::string_view, 2> kDnsModes = {"fake-ip", "redir-host"};
constexpr std::array<std::string_view, 4> kNameserverSchemes = {"https", "tls", "udp", "tcp"};
constexpr std::array<std::string_view, 3> kNameserverLists = {"default-nameserver", "nameserver",
                                                              "proxy-server-nameserver"};

// Declared ahead because checkValue and checkMembers call each other for nested option objects.
// The depth is bounded by the tables, since no option table holds a member that is itself an
// option object.
bool checkMembers(const json& object, const std::string& path, std::string* reason,
                  std::initializer_list<std::pair<const Member*, std::size_t>> ruleSets);

// Takes the table by reference to keep its length, which would be lost if the array decayed to a
// pointer.
template <std::size_t N>
std::pair<const Member*, std::size_t> rules(const Member (&r)[N]) {
  return {r, N};
}

// Numbers go through integerOf, so a port written as 443.0 passes, while 0, 65536 and the string
// "443" are refused. For lists and headers the path is extended, so that a refusal names the
// element and not just its container.
bool checkValue(const json& v, Kind kind, const std::string& path, std::string* reason) {
  switch (kind) {
    case Kind::text:
      return (v.is_string() && printableText(v.get_ref<const std::string&>())) || refuse(reason, path);
    case Kind::boolean:
      return v.is_boolean() || refuse(reason, path);
    case Kind::integer:
      return integerOf(v).has_value() || refuse(reason, path);
    case Kind::port: {
      const auto n = integerOf(v);
      return (n && *n >= 1 && *n <= 65535) || refuse(reason, path);
    }
    case Kind::textList:
      if (!v.is_array()) return refuse(reason, path);
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (!checkValue(v[i], Kind::text, at(path, i), reason)) return false;
      }
      return true;
    case Kind::headers:
      if (!v.is_object()) return refuse(reason, path);
      for (const auto& [key, value] : v.items()) {
        if (!printableText(key) || !checkValue(value, Kind::text, at(path, key), reason)) return false;
      }
      return true;
    case Kind::wsOpts:
      return v.is_object() ? checkMembers(v, path, reason, {rules(kWsOptsMembers)}) : refuse(reason, path);
    case Kind::grpcOpts:
      return v.is_object() ? checkMembers(v, path, reason, {rules(kGrpcOptsMembers)}) : refuse(reason, path);
    case Kind::realityOpts:
      return v.is_object() ? checkMembers(v, path, reason, {rules(kRealityOptsMembers)}) : refuse(reason, path);
  }
  // Reached only by a kind that has no case above, which is refused rather than let through.
  return refuse(reason, path);
}

// Walks the members present in the object and looks each up in the rule sets in the order given;
// the first match decides the kind. Callers rely on what success means: a member that is present
// has the type its table names, so they may read it with get_ref without testing again.
bool checkMembers(const json& object, const std::string& path, std::string* reason,
                  std::initializer_list<std::pair<const Member*, std::size_t>> ruleSets) {
  for (const auto& [key, value] : object.items()) {
    const Member* rule = nullptr;
    for (const auto& [first, count] : ruleSets) {
      for (std::size_t i = 0; i < count && !rule; ++i) {
        if (first[i].key == key) rule = &first[i];
      }
    }
    const std::string where = at(path, key);
    if (!rule) return refuse(reason, where);
    if (!checkValue(value, rule->kind, where, reason)) return false;
  }
  return true;
}

// The type is read first because it selects the tables. The same key can therefore be fine in one
// proxy and refused in another: "tls" passes for "trojan" but not for "ss", whose tables do not
// hold it.
bool checkProxy(const json& proxy, const std::string& path, std::string* reason) {
  if (!proxy.is_object()) return refuse(reason, path);
  const auto type = proxy.find("type");
  if (type == proxy.end() || !type->is_string()) return refuse(reason, at(path, "type"));
  const std::string& t = type->get_ref<const std::string&>();
  bool ok = false;
  if (t == "vmess") {
    ok = checkMembers(proxy, path, reason, {rules(kCommonProxyMembers), rules(kVmessMembers), rules(kTransportAndTlsMembers)});
  } else if (t == "vless") {
    ok = checkMembers(proxy, path, reason, {rules(kCommonProxyMembers), rules(kVlessMembers), rules(kTransportAndTlsMembers)});
  } else if (t == "trojan") {
    ok = checkMembers(proxy, path, reason, {rules(kCommonProxyMembers), rules(kTrojanMembers), rules(kTransportAndTlsMembers)});
  } else if (t == "ss") {
    ok = checkMembers(proxy, path, reason, {rules(kCommonProxyMembers), rules(kShadowsocksMembers)});
  } else if (t == "wireguard") {
    ok = checkMembers(proxy, path, reason, {rules(kCommonProxyMembers), rules(kWireguardMembers)});
  } else {
    return refuse(reason, at(path, "type"));
  }
  if (!ok) return false;
  // Must follow checkMembers, which has shown that "network" is a string; get_ref throws on
  // another type. For "ss" and "wireguard" the member cannot be present by now, as their tables
  // lack it.
  if (const auto network = proxy.find("network");
      network != proxy.end() && !oneOf(kNetworks, network->get_ref<const std::string&>())) {
    return refuse(reason, at(path, "network"));
  }
  return true;
}

// The name of a proxy group or proxy that the configuration defines.
bool definesName(const json& cfg, std::string_view name) {
  // Callers may ask before the two lists have been checked themselves, as the DNS check does, so a
  // list, entry or name of the wrong type is skipped here and not assumed away.
  for (const char* list : {"proxy-groups", "proxies"}) {
    const auto it = cfg.find(list);
    if (it == cfg.end() || !it->is_array()) continue;
    for (const auto& entry : *it) {
      if (entry.is_object()) {
        const auto n = entry.find("name");
        if (n != entry.end() && n->is_string() && n->get_ref<const std::string&>() == name) return true;
      }
    }
  }
  return false;
}

bool digitsOnly(std::string_view t) {
  if (t.empty()) return false;
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A resolver as the app writes one: scheme://IP[:port][/path][#group], the host an IP
// address (no name to resolve, no interface, no DHCP lookup) and the fragment, when
// present, a proxy group of this configuration through which the queries go.
bool nameserverOk(std::string_view text, const json& cfg) {
  const auto sep = text.find("://");
  if (sep == std::string_view::npos || !oneOf(kNameserverSchemes, text.substr(0, sep))) return false;
  const std::string_view scheme = text.substr(0, sep);
  std::string_view rest = text.substr(sep + 3);
  std::string_view fragment;
  // The fragment is cut before the path, because a group name may itself contain a slash, which
  // would otherwise be taken for the start of a path.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    if (!definesName(cfg, fragment)) return false;
  }
  std::string_view path;
  if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
    path = rest.substr(slash);
    rest = rest.substr(0, slash);
    // A path has a meaning only for DNS over HTTPS. The characters allowed below leave out "?" and
    // "%", so neither a query nor an escape gets through.
    if (scheme != "https") return false;
    for (const char c : path) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                      c == '-' || c == '_' || c == '.' || c == '~';
      if (!ok) return false;
    }
  }
  std::string_view host = rest;
  std::string_view port;
  // An IPv6 host has to be in brackets so that its colons are not confused with the port's:
  // "[::1]:853" gives host "::1" and port "853". After the bracket only a colon and digits may
  // follow.
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return false;
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (!digitsOnly(port)) return false;
    }
    return isIpv6Address(host);
  }
  // An IPv6 address without brackets ends up here and is refused: "::1" splits into host ":" and
  // port "1", and the host is no IPv4 address. A colon with nothing after it fails in digitsOnly.
  if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (!digitsOnly(port)) return false;
  }
  return isIpv4Address(host);
}

// Uses an explicit chain of keys rather than a member table, because most values need more than a
// type test. The whole configuration is passed along so that a resolver's fragment can be matched
// with the names it defines.
bool checkDns(const json& dns, const json& cfg, std::string* reason) {
  if (!dns.is_object()) return refuse(reason, "dns");
  for (const auto& [key, value] : dns.items()) {
    const std::string where = at("dns", key);
    if (key == "enable" || key == "use-hosts" || key == "ipv6") {
      if (!value.is_boolean()) return refuse(reason, where);
    } else if (key == "enhanced-mode") {
      if (!value.is_string() || !oneOf(kDnsModes, value.get_ref<const std::string&>())) return refuse(reason, where);
    } else if (key == "fake-ip-range") {
      if (!value.is_string()) return refuse(reason, where);
      const std::string& range = value.get_ref<const std::string&>();
      const auto slash = range.find('/');
      if (slash == std::string::npos || !isIpv4Address(std::string_view(range).substr(0, slash)) ||
          !digitsOnly(std::string_view(range).substr(slash + 1))) {
        return refuse(reason, where);
      }
    } else if (oneOf(kNameserverLists, key)) {
      if (!value.is_array()) return refuse(reason, where);
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string() || !nameserverOk(value[i].get_ref<const std::string&>(), cfg)) {
          return refuse(reason, at(where, i));
        }
      }
    } else {
      return refuse(reason, where);
    }
  }
  return true;
}

// ASCII letters and digits pass in any case, and allowed adds to them. Empty text is refused, so a
// device name cannot be empty.
bool charsWithin(std::string_view t, std::string_view allowed) {
  if (t.empty()) return false;
  for (const char c : t) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && allowed.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// The rule forms the app writes: DOMAIN, DOMAIN-SUFFIX, IP-CIDR and IP-CIDR6 (the last
// two with an optional no-resolve), and MATCH; each to DIRECT, REJECT or a proxy group
// or proxy of this configuration. Rule sets, geodata files, processes and scripts are
// none of them.
bool ruleOk(std::string_view rule, const json& cfg) {
  // Splits at each comma and keeps empty parts, so "DOMAIN,,DIRECT" has three parts with an empty
  // payload, refused further down. At least one part is pushed even for an empty rule, which is
  // what makes parts[0] valid. A proxy or group name that contains a comma can never match as a
  // target.
  std::vector<std::string_view> parts;
  for (std::size_t i = 0;;) {
    const auto comma = rule.find(',', i);
    parts.push_back(rule.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
    if (comma == std::string_view::npos) break;
    i = comma + 1;
  }
  const auto targetOk = [&](std::string_view t) {
    return t == "DIRECT" || t == "REJECT" || definesName(cfg, t);
  };
  // MATCH carries no payload, so its target is the second part; in the other forms it is the
  // third.
  if (parts[0] == "MATCH") return parts.size() == 2 && targetOk(parts[1]);
  if (parts.size() < 3 || parts.size() > 4) return false;
  const std::string_view type = parts[0], payload = parts[1];
  const bool cidr = type == "IP-CIDR" || type == "IP-CIDR6";
  if (parts.size() == 4 && !(cidr && parts[3] == "no-resolve")) return false;
  if (!targetOk(parts[2])) return false;
  if (type == "IP-CIDR") return !payload.empty() && payload.find_first_not_of("0123456789./") == std::string_view::npos;
  if (type == "IP-CIDR6") {
    return !payload.empty() && payload.find_first_not_of("0123456789abcdefABCDEF.:/") == std::string_view::npos;
  }
  if (type == "DOMAIN" || type == "DOMAIN-SUFFIX") return !payload.empty() && printableText(payload);
  return false;
}

// Top-level keys are checked before any value, so an unknown key is reported ahead of a bad value
// elsewhere. A section that is absent is skipped, and an empty object passes. The top level itself
// has no name, so its refusal leaves the reason empty.
bool checkConfig(const json& cfg, std::string* reason) {
  if (!cfg.is_object()) return refuse(reason, "");
  for (const auto& [key, value] : cfg.items()) {
    if (!oneOf(kTopLevelKeys, key)) return refuse(reason, key);
  }
  // The core's own proxy port: an unprivileged one, never one of the system's services.
  if (const auto port = cfg.find("mixed-port"); port != cfg.end()) {
    const auto n = integerOf(*port);
    if (!n || *n < 1024 || *n > 65535) return refuse(reason, "mixed-port");
  }
  if (const auto tun = cfg.find("tun"); tun != cfg.end()) {
    if (!tun->is_object()) return refuse(reason, "tun");
    if (!checkMembers(*tun, "tun", reason, {rules(kTunMembers)})) return false;
    // Reading the string here, and the device below, depends on checkMembers having run just
    // before.
    if (const auto stack = tun->find("stack"); stack != tun->end() && !oneOf(kTunStacks, stack->get_ref<const std::string&>())) {
      return refuse(reason, "tun.stack");
    }
    // The adapter the core creates: a plain name, never a path.
    if (const auto device = tun->find("device");
        device != tun->end() && (!charsWithin(device->get_ref<const std::string&>(), "-_") ||
                                 device->get_ref<const std::string&>().size() > 15)) {
      return refuse(reason, "tun.device");
    }
  }
  if (const auto dns = cfg.find("dns"); dns != cfg.end() && !checkDns(*dns, cfg, reason)) return false;
  if (const auto proxies = cfg.find("proxies"); proxies != cfg.end()) {
    if (!proxies->is_array()) return refuse(reason, "proxies");
    for (std::size_t i = 0; i < proxies->size(); ++i) {
      if (!checkProxy((*proxies)[i], at("proxies", i), reason)) return false;
    }
  }
  if (const auto groups = cfg.find("proxy-groups"); groups != cfg.end()) {
    if (!groups->is_array()) return refuse(reason, "proxy-groups");
    for (std::size_t i = 0; i < groups->size(); ++i) {
      const json& group = (*groups)[i];
      const std::string where = at("proxy-groups", i);
      if (!group.is_object()) return refuse(reason, where);
      if (!checkMembers(group, where, reason, {rules(kGroupMembers)})) return false;
      if (const auto type = group.find("type"); type != group.end() && type->get_ref<const std::string&>() != "select") {
        return refuse(reason, at(where, "type"));
      }
    }
  }
  if (const auto list = cfg.find("rules"); list != cfg.end()) {
    if (!list->is_array()) return refuse(reason, "rules");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const json& rule = (*list)[i];
      if (!rule.is_string() || !ruleOk(rule.get_ref<const std::string&>(), cfg)) return refuse(reason, at("rules", i));
    }
  }
  if (const auto hosts = cfg.find("hosts"); hosts != cfg.end()) {
    if (!hosts->is_object()) return refuse(reason, "hosts");
    for (const auto& [name, addresses] : hosts->items()) {
      const std::string where = at("hosts", name);
      // An empty list is refused as well as one that is too long; a host entry must give at least
      // one address.
      if (!addresses.is_array() || addresses.empty() || addresses.size() > kMaxHostAddresses) {
        return refuse(reason, where);
      }
      for (const auto& a : addresses) {
        if (!a.is_string()) return refuse(reason, where);
        const auto& text = a.get_ref<const std::string&>();
        if (!isIpv4Address(text) && !isIpv6Address(text)) return refuse(reason, where);
      }
    }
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

// Counts 16-bit groups from left to right and compares the count at the end. A "%" is refused at
// once, so no address can carry a zone that names an interface.
bool isIpv6Address(std::string_view text) {
  if (text.empty() || text.find('%') != std::string_view::npos) return false;
  int words = 0;        // 16-bit groups seen, an embedded IPv4 address counting two
  bool elided = false;  // "::" seen
  std::size_t i = 0;
  // A leading "::" is handled apart because the loop expects each round to begin with a group; a
  // single leading colon is no address.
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
    // A second colon marks the elision, which may occur once, since with two of them the split of
    // the zeros would be ambiguous. It may also end the text, as in "fe80::".
    if (i < text.size() && text[i] == ':') {
      if (elided) return false;
      elided = true;
      ++i;
      if (i == text.size()) break;
    } else if (i == text.size()) {
      return false;  // trailing single colon
    }
  }
  // The elision stands for at least one group, so at most seven may be written beside it; without
  // it all eight are needed.
  return elided ? words <= 7 : words == 8;
}

std::optional<std::string> sanitizeConfig(std::string_view text, std::uint16_t controllerPort,
                                          const std::string& controllerSecret, std::string* reason) {
  // Cleared first, so that a text refused as a whole leaves no reason from an earlier call behind.
  if (reason) reason->clear();
  // Too deep is refused before anything parses or walks it.
  if (text.empty() || !nestingWithin(text)) return std::nullopt;
  json cfg;
  try {
    cfg = json::parse(text);
  } catch (const json::exception&) {
    return std::nullopt;
  }
  if (!checkConfig(cfg, reason)) return std::nullopt;
  // Comes after the checks, which already accept integral floating values, so that an accepted
  // port of 7890.0 is written out as 7890.
  normaliseNumbers(cfg);
  // These assignments must come after checkConfig. They replace whatever controller address and
  // secret the app supplied, and "allow-lan" and "bind-address" are not among the permitted keys,
  // so setting them earlier would make the check refuse the configuration.
  cfg["external-controller"] = "127.0.0.1:" + std::to_string(controllerPort);
  cfg["secret"] = controllerSecret;
  cfg["allow-lan"] = false;
  cfg["bind-address"] = "127.0.0.1";
  // json keeps object members in a sorted map, which gives the alphabetical order; dump without an
  // indent is compact.
  return cfg.dump();
}

}  // namespace ostrel::svc
