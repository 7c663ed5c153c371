// Speed limits: the controller's last table, addresses and caps, and the pacing that holds
// each capped service's connections together to its rate in each direction.
#include <algorithm>
#include <thread>

#include "standin.h"

namespace standin {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// One service's caps, one per direction. A direction at 0 is left unpaced: chunkFor() and
// throttle() both treat any rate of 0 or less as no limit.
struct Cap {
  std::int64_t up = 0;    // bytes a second; 0 for none
  std::int64_t down = 0;
};

// All state here is guarded by mu, because each relayed connection runs on its own thread and
// reads it while the controller may replace it.
struct Limits {
  std::mutex mu;
  std::vector<std::pair<std::string, std::vector<std::string>>> table;  // in the payload's order
  std::map<std::string, std::vector<std::string>> ips;
  std::map<std::string, Cap> caps;
  // The moment at which the bytes already granted to a service in one direction are paid off. It
  // is keyed by service and not by connection, so parallel connections share one rate.
  std::map<std::pair<std::string, Direction>, Clock::time_point> nextFree;
};

Limits& limits() {
  static Limits state;
  return state;
}

// Splits a name at its dots and drops empty labels, so "a..b." gives "a" and "b", and an empty
// host gives no labels. Without a further dot the end of the string closes the last label, and i
// then passes host.size() to end the loop.
std::vector<std::string> labels(const std::string& host) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= host.size()) {
    const std::size_t j = std::min(host.find('.', i), host.size());
    if (j > i) out.push_back(host.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// A needle without a dot matches inside any single label: "video" matches "myvideos.example.com".
// A dotted needle must equal a run of whole labels: "example.com" matches "a.example.com" but not
// "myexample.com". The comparison is exact, so both sides must already be in lower case.
bool needleMatches(const std::vector<std::string>& hostLabels, const std::string& needle) {
  if (needle.find('.') == std::string::npos) {
    for (const auto& l : hostLabels) {
      if (l.find(needle) != std::string::npos) return true;
    }
    return false;
  }
  const auto parts = labels(needle);
  // A needle made only of dots has no parts and would otherwise match at the first position, as
  // there would be nothing to compare.
  if (parts.empty() || parts.size() > hostLabels.size()) return false;
  for (std::size_t start = 0; start + parts.size() <= hostLabels.size(); ++start) {
    bool all = true;
    for (std::size_t k = 0; k < parts.size() && all; ++k) all = hostLabels[start + k] == parts[k];
    if (all) return true;
  }
  return false;
}

bool isTextList(const json& v) {
  if (!v.is_array()) return false;
  for (const auto& e : v) {
    if (!e.is_string()) return false;
  }
  return true;
}

std::int64_t capOf(const Cap& cap, Direction direction) { return direction == Direction::up ? cap.up : cap.down; }

}  // namespace

// Parses the whole payload into local copies first, so a refusal at any point leaves the limits in
// force untouched. "table", "ips" and "limits" are each optional, and a missing one replaces the
// earlier value with an empty one.
std::optional<std::string> applySpeedLimits(std::string_view text) {
  json p;
  try {
    p = json::parse(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!p.is_object()) return std::nullopt;
  std::vector<std::pair<std::string, std::vector<std::string>>> table;
  std::map<std::string, std::vector<std::string>> ips;
  if (p.contains("table")) {
    if (!p["table"].is_array()) return std::nullopt;
    for (const auto& row : p["table"]) {
      if (!row.is_object() || !row.contains("name") || !row["name"].is_string() ||
          (row.contains("needles") && !isTextList(row["needles"]))) {
        return std::nullopt;
      }
      // Rows are appended in payload order because serviceOf() returns the first row that matches.
      // A row without needles is valid but can never match by name.
      auto& entry = table.emplace_back(row["name"].get<std::string>(), std::vector<std::string>{});
      if (row.contains("needles")) {
        for (const auto& n : row["needles"]) entry.second.push_back(lower(n.get<std::string>()));
      }
    }
  }
  if (p.contains("ips")) {
    if (!p["ips"].is_object()) return std::nullopt;
    for (const auto& [label, list] : p["ips"].items()) {
      if (!isTextList(list)) return std::nullopt;
      for (const auto& ip : list) ips[label].push_back(ip.get<std::string>());
    }
  }
  std::map<std::string, Cap> caps;
  if (p.contains("limits")) {
    if (!p["limits"].is_object()) return std::nullopt;
    for (const auto& [label, cap] : p["limits"].items()) {
      if (!cap.is_object()) return std::nullopt;
      // Both values are checked before they are read below: a fraction, a text or a negative
      // number refuses the whole payload, while a missing key later becomes 0.
      for (const char* key : {"up", "down"}) {
        if (cap.contains(key) && (!cap[key].is_number_integer() || cap[key].get<std::int64_t>() < 0)) return std::nullopt;
      }
      caps[label] = {cap.value("up", std::int64_t{0}), cap.value("down", std::int64_t{0})};
    }
  }
  {
    Limits& state = limits();
    std::lock_guard lock(state.mu);
    state.table = table;
    state.ips = ips;
    state.caps = caps;
    // Time booked under the old rates is dropped, so the new caps start with no backlog.
    state.nextFree.clear();
  }
  // Open connections of a newly limited service are closed so that they reconnect under the cap.
  const std::size_t closed = connections().closeIf([&](const Connection& c) {
    const auto hostLabels = labels(lower(c.host));
    for (const auto& [label, cap] : caps) {
      for (const auto& [row, needles] : table) {
        if (row != label) continue;
        for (const auto& n : needles) {
          if (needleMatches(hostLabels, n)) return true;
        }
      }
      // The lookup adds an empty list for a label without addresses, but only in the local map,
      // since the shared state was copied earlier.
      for (const auto& ip : ips[label]) {
        if (ip == c.destinationIP) return true;
      }
    }
    return false;
  });
  log(Level::info, "speed limits applied: apps=" + std::to_string(caps.size()));
  return "OK apps=" + std::to_string(caps.size()) + " closed=" + std::to_string(closed);
}

std::string serviceOf(const std::string& host, const std::string& ip) {
  Limits& state = limits();
  std::lock_guard lock(state.mu);
  // Names are tried before addresses, so a needle match wins even if another label lists the
  // address. An IP literal arrives with an empty host and goes straight to the address lists,
  // which are compared as exact text.
  if (!host.empty()) {
    const auto hostLabels = labels(lower(host));
    for (const auto& [row, needles] : state.table) {
      for (const auto& n : needles) {
        if (needleMatches(hostLabels, n)) return row;
      }
    }
  }
  for (const auto& [label, list] : state.ips) {
    if (std::find(list.begin(), list.end(), ip) != list.end()) return label;
  }
  return {};
}

// Books the bytes on the service's timeline and sleeps until they are paid for. At 100000 bytes a
// second, two connections that each bring 10000 bytes at the same moment wake after 100 ms and 200
// ms.
void throttle(const std::string& service, Direction direction, std::size_t bytes) {
  if (service.empty()) return;
  Clock::time_point due;
  {
    Limits& state = limits();
    std::lock_guard lock(state.mu);
    const auto cap = state.caps.find(service);
    const std::int64_t rate = cap == state.caps.end() ? 0 : capOf(cap->second, direction);
    if (rate <= 0) return;
    // Each chunk takes its share of the service's time, after the chunks before it.
    auto& next = state.nextFree[{service, direction}];
    // Starting from now when the booked time has passed means that an idle service saves up no
    // credit for a later burst.
    next = std::max(next, Clock::now()) +
           std::chrono::microseconds(static_cast<std::int64_t>(bytes) * 1000000 / rate);
    due = next;
  }
  // The sleep comes after the lock is released; otherwise one paced connection would hold up every
  // other lookup of the limits.
  std::this_thread::sleep_until(due);
}

std::size_t chunkFor(const std::string& service, Direction direction, std::size_t most) {
  if (service.empty()) return most;
  Limits& state = limits();
  std::lock_guard lock(state.mu);
  const auto cap = state.caps.find(service);
  const std::int64_t rate = cap == state.caps.end() ? 0 : capOf(cap->second, direction);
  if (rate <= 0) return most;
  // About a tenth of a second of traffic per read: a cap of 100000 gives 10000 bytes, a cap of
  // 5000 is raised to 1024, and a cap of 1000000 is cut to the 16384 that relay() passes. The
  // caller's most must be at least 1024, as std::clamp needs ordered bounds.
  return std::clamp<std::size_t>(static_cast<std::size_t>(rate / 10), 1024, most);
}

}  // namespace standin
