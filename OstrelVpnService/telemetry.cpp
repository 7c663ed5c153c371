/*
 * Asks the core over HTTP for its connections, totals, version and proxy delay, and turns the
 * answers into typed results. rawConnections fetches and strictly decodes the list for both stats,
 * which derives rates from the previous call's totals, and connections, which caps the list and
 * cleans its texts. connectionsData encodes such a list within a byte limit. The cap and the byte
 * limit share one oldest-first order, so both drop the newest connections first. The previous
 * totals live in the engine and are read and replaced under mu_.
 */
#include "telemetry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "protocol.h"
#include "text.h"

namespace ostrel::svc {
namespace {

using nlohmann::json;

constexpr std::chrono::milliseconds kReadyTimeout{2000};
constexpr std::chrono::milliseconds kConnectionsTimeout{2000};

// The rate between two totals; none when the total went down, the largest rate when it
// does not fit. The core's totals may lie anywhere in 64 bits.
std::int64_t bytesPerSecond(std::int64_t before, std::int64_t now, std::int64_t elapsedMs) {
  // elapsedMs must be above zero, as it is the divisor below; stats checks that before the call.
  if (now <= before) return 0;
  // Unsigned subtraction gives the right distance even when the totals are more than INT64_MAX
  // apart, where a signed one would overflow.
  const auto delta = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(before);
  const auto elapsed = static_cast<std::uint64_t>(elapsedMs);
  // Whole and remainder are scaled apart so that delta * 1000 is never formed, which could
  // overflow: 1500 bytes in 400 ms give whole 3 and remainder 300, so 3000 + 750 = 3750 bytes per
  // second.
  const std::uint64_t whole = delta / elapsed;
  if (whole > static_cast<std::uint64_t>(INT64_MAX) / 1000) return INT64_MAX;
  const std::uint64_t rate = whole * 1000 + delta % elapsed * 1000 / elapsed;
  return rate > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(rate);
}

EngineError unreadable() { return {std::string(code::internal), "mihomo connections unreadable"}; }

std::string cleanText(std::string_view text) { return cutBytes(trimSpace(text), kMaxConnTextBytes); }

// Text member of a core record: absent or null is empty, anything else not text fails.
bool textOf(const json& obj, const char* key, std::string& out) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Absent or null succeeds and leaves out as it was. Unsigned values are tested first because the
// library also counts them as integers, and one above INT64_MAX would turn negative. Fractions and
// texts fail.
bool intOf(const json& obj, const char* key, std::int64_t& out) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return false;
    out = static_cast<std::int64_t>(u);
    return true;
  }
  if (!it->is_number_integer()) return false;
  out = it->get<std::int64_t>();
  return true;
}

std::string portText(const json& meta) {
  const auto it = meta.find("destinationPort");
  if (it == meta.end() || it->is_null()) return "<nil>";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_float()) {
    // The bound lies just below the top of the 64-bit range, since casting a double beyond that
    // range to long long is undefined.
    const double d = it->get<double>();
    // Whole numbers in the integer's range as integers; the rest as the number's own text.
    if (std::trunc(d) == d && std::fabs(d) < 9.2e18) return std::to_string(static_cast<long long>(d));
  }
  return it->dump();
}

// Returns false at the first member of the wrong type; out may then be partly filled, so the
// caller must drop it. A null record succeeds and leaves out untouched.
bool decodeConn(const json& c, Conn& out) {
  if (c.is_null()) return true;
  if (!c.is_object()) return false;
  if (!textOf(c, "id", out.id) || !intOf(c, "upload", out.upload) || !intOf(c, "download", out.download) ||
      !textOf(c, "start", out.start) || !textOf(c, "rule", out.rule) || !textOf(c, "rulePayload", out.rulePayload)) {
    return false;
  }
  if (const auto chains = c.find("chains"); chains != c.end() && !chains->is_null()) {
    if (!chains->is_array()) return false;
    for (const auto& link : *chains) {
      if (link.is_null()) {
        out.chains.emplace_back();
      } else if (link.is_string()) {
        out.chains.push_back(link.get<std::string>());
      } else {
        return false;
      }
    }
  }
  if (const auto meta = c.find("metadata"); meta != c.end() && !meta->is_null()) {
    if (!meta->is_object()) return false;
    if (!textOf(*meta, "host", out.metadata.host) || !textOf(*meta, "destinationIP", out.metadata.destinationIP) ||
        !textOf(*meta, "network", out.metadata.network)) {
      return false;
    }
    out.metadata.destinationPort = portText(*meta);
  } else {
    out.metadata.destinationPort = "<nil>";
  }
  return true;
}

// Members are encoded in the order written here, as ordered_json keeps insertion order. The chains
// array is made explicitly so that a connection without links encodes [] and not null.
nlohmann::ordered_json connJson(const Conn& c) {
  nlohmann::ordered_json chains = nlohmann::ordered_json::array();
  for (const auto& link : c.chains) chains.push_back(link);
  return {{"id", c.id},
          {"upload", c.upload},
          {"download", c.download},
          {"start", c.start},
          {"chains", std::move(chains)},
          {"rule", c.rule},
          {"rulePayload", c.rulePayload},
          {"metadata",
           {{"host", c.metadata.host},
            {"destinationIP", c.metadata.destinationIP},
            {"destinationPort", c.metadata.destinationPort},
            {"network", c.metadata.network}}}};
}

bool digits(std::string_view t, std::size_t at, std::size_t n, int& out) {
  if (at + n > t.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    out = out * 10 + (t[i] - '0');
  }
  return true;
}

// Days since 1970-01-01 in the Gregorian calendar. The year is taken to begin in March, so a leap
// day is its last day and needs no special case. For 1970-01-01, y becomes 1969, era 4, yoe 369,
// doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
std::int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// Indices of the connections, oldest first. The order must not change from one poll to
// the next while the connections live: ties (and start times that do not read) go by id,
// never by the core's listing order, which may differ from poll to poll.
std::vector<std::size_t> oldestFirst(const std::vector<Conn>& connections) {
  std::vector<std::int64_t> started(connections.size());
  for (std::size_t i = 0; i < connections.size(); ++i) {
    // A start time that does not read sorts before the valid ones, so such a connection counts as
    // old and is among the last to be dropped.
    started[i] = parseRfc3339(connections[i].start).value_or(INT64_MIN);
  }
  std::vector<std::size_t> order(connections.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (started[a] != started[b]) return started[a] < started[b];
    return connections[a].id < connections[b].id;
  });
  return order;
}

}  // namespace

// Reads the fixed-width date and time, then an optional fraction, then the required zone; anything
// left over fails. 1970-01-01T01:00:00.5+01:00 gives secs 0 and nanos 500000000.
std::optional<std::int64_t> parseRfc3339(std::string_view t) {
  int year, month, day, hour, minute, second;
  if (!digits(t, 0, 4, year) || t.size() < 19 || t[4] != '-' || !digits(t, 5, 2, month) || t[7] != '-' ||
      !digits(t, 8, 2, day) || (t[10] != 'T' && t[10] != 't' && t[10] != ' ') || !digits(t, 11, 2, hour) ||
      t[13] != ':' || !digits(t, 14, 2, minute) || t[16] != ':' || !digits(t, 17, 2, second)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::size_t i = 19;
  std::int64_t nanos = 0;
  if (i < t.size() && t[i] == '.') {
    // The first digit is worth 100000000 ns. After nine digits scale is 0, so further digits are
    // accepted but add nothing.
    std::int64_t scale = 100000000;
    std::size_t start = ++i;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      nanos += (t[i] - '0') * scale;
      scale /= 10;
    }
    if (i == start) return std::nullopt;
  }
  std::int64_t offset = 0;
  if (i < t.size() && (t[i] == 'Z' || t[i] == 'z')) {
    ++i;
  } else {
    int oh, om;
    if (i + 6 != t.size() || (t[i] != '+' && t[i] != '-') || !digits(t, i + 1, 2, oh) || t[i + 3] != ':' ||
        !digits(t, i + 4, 2, om)) {
      return std::nullopt;
    }
    // The offset is subtracted below, since local time is UTC plus the offset: 12:00+02:00 is
    // 10:00 UTC.
    offset = (oh * 3600 + om * 60) * (t[i] == '-' ? -1 : 1);
    i += 6;
  }
  if (i != t.size()) return std::nullopt;
  const std::int64_t secs = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  return secs * 1000000000 + nanos;
}

// Takes the URL apart by hand into scheme, authority, host and port. An authority of u@[h]:80
// loses the part up to the @ and leaves host h and port 80.
bool probeUrlAcceptable(std::string_view url) {
  if (url.empty() || url.size() > 256) return false;
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
  }
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = asciiLower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") return false;
  std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  // Brackets are handled first because an IPv6 host has colons of its own, which the search for
  // the port's colon would split.
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port = after.substr(1);
    }
  } else if (const auto pc = authority.rfind(':'); pc != std::string_view::npos) {
    host = authority.substr(0, pc);
    port = authority.substr(pc + 1);
  }
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
  }
  return !host.empty() && host.find(' ') == std::string_view::npos;
}

// Each entry is encoded once to learn its size, and the total is then kept by arithmetic. By
// default dump throws on text that is not valid UTF-8, so the texts must be repaired beforehand,
// as connections does through cleanText.
nlohmann::ordered_json connectionsData(const ConnectionsInfo& info, std::size_t maxBytes) {
  std::vector<nlohmann::ordered_json> entries;
  std::vector<std::size_t> sizes;
  entries.reserve(info.connections.size());
  for (const auto& c : info.connections) {
    entries.push_back(connJson(c));
    sizes.push_back(entries.back().dump().size());
  }
  nlohmann::ordered_json data = {{"uploadTotal", info.uploadTotal},
                                 {"downloadTotal", info.downloadTotal},
                                 {"connections", nlohmann::ordered_json::array()}};
  const std::size_t base = data.dump().size();
  // A list of n entries needs n - 1 commas. With base 60 and three entries of 100 bytes the total
  // is 60 + 300 + 2 = 362.
  std::size_t total = base + std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}) +
                      (entries.empty() ? 0 : entries.size() - 1);
  // Trimmed from the newest: a connection sent once stays in the reply while it lives, so
  // that the app never sees it leave and come back (and count its totals twice).
  std::vector<bool> keep(entries.size(), true);
  if (total > maxBytes) {
    const std::vector<std::size_t> order = oldestFirst(info.connections);
    std::size_t kept = entries.size();
    for (auto it = order.rbegin(); it != order.rend() && total > maxBytes; ++it) {
      keep[*it] = false;
      // Dropping an entry also drops one comma, except for the last one left, which has none. In
      // the example above 362 becomes 261, which fits a limit of 300.
      total -= sizes[*it] + (kept > 1 ? 1 : 0);
      --kept;
    }
  }
  auto& list = data["connections"];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (keep[i]) list.push_back(std::move(entries[i]));
  }
  return data;
}

// One record that does not decode refuses the whole reply, so a caller does not get a list with
// silent gaps. A body of null counts as an empty list.
Result<ConnectionsInfo> Engine::rawConnections(const SessionName& session) {
  const auto at = ctrl(session);
  if (at.error) return {at.error, {}};
  const HttpAnswer answer = controller_.get(at.value, "/connections", kConnectionsTimeout);
  if (!answer.answered || answer.status != 200) {
    return {EngineError{std::string(code::internal), "mihomo connections unavailable"}, {}};
  }
  json body;
  try {
    body = json::parse(answer.body);
  } catch (const json::exception&) {
    return {unreadable(), {}};
  }
  ConnectionsInfo info;
  if (body.is_null()) return {std::nullopt, info};
  if (!body.is_object() || !intOf(body, "uploadTotal", info.uploadTotal) ||
      !intOf(body, "downloadTotal", info.downloadTotal)) {
    return {unreadable(), {}};
  }
  if (const auto list = body.find("connections"); list != body.end() && !list->is_null()) {
    if (!list->is_array()) return {unreadable(), {}};
    for (const auto& c : *list) {
      Conn conn;
      if (!decodeConn(c, conn)) return {unreadable(), {}};
      info.connections.push_back(std::move(conn));
    }
  }
  return {std::nullopt, std::move(info)};
}

// No answer, or a status other than 200, is a plain false without an error; an error here comes
// from ctrl.
Result<bool> Engine::ready() {
  const auto at = ctrl();
  if (at.error) return {at.error, false};
  const HttpAnswer answer = controller_.get(at.value, "/version", kReadyTimeout);
  return {std::nullopt, answer.answered && answer.status == 200};
}

// The value is the HTTP status of the core's answer, or 0 when none came; neither case sets an
// error.
Result<int> Engine::probe(const std::string& url, std::int64_t timeoutMs) {
  if (!probeUrlAcceptable(url)) return {EngineError{std::string(code::configInvalid), "bad probe url"}, 0};
  const auto at = ctrl();
  if (at.error) return {at.error, 0};
  const std::int64_t clamped = std::clamp<std::int64_t>(timeoutMs, 100, 10000);
  const std::string target =
      "/proxies/PROXY/delay?timeout=" + std::to_string(clamped) + "&url=" + queryEscape(url);
  // The request waits one second longer than the timeout given to the core, so the core can still
  // report its own timeout: a timeoutMs of 50 becomes 100, with a wait of 1100 ms.
  const HttpAnswer answer = controller_.get(at.value, target, std::chrono::milliseconds(clamped + 1000));
  return {std::nullopt, answer.answered ? answer.status : 0};
}

Result<StatsInfo> Engine::stats(const SessionName& session) {
  const auto raw = rawConnections(session);
  if (raw.error) return {raw.error, {}};
  // The time is taken right after the reply, close to the totals it belongs to. The lock below is
  // taken only after the request, so it is not held while waiting for the core.
  const auto now = clocks_.steady();
  StatsInfo s;
  s.uploadTotal = raw.value.uploadTotal;
  s.downloadTotal = raw.value.downloadTotal;
  std::lock_guard lock(mu_);
  // The first call only stores its totals and leaves the rates at their defaults. Totals of 10000
  // and then 25000 after 2000 ms give 7500 bytes per second.
  if (lastStatsAt_) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - *lastStatsAt_).count();
    if (elapsed > 0) {
      s.upBps = bytesPerSecond(lastStatsUp_, s.uploadTotal, elapsed);
      s.downBps = bytesPerSecond(lastStatsDown_, s.downloadTotal, elapsed);
    }
  }
  lastStatsAt_ = now;
  lastStatsUp_ = s.uploadTotal;
  lastStatsDown_ = s.downloadTotal;
  return {std::nullopt, s};
}

Result<ConnectionsInfo> Engine::connections(const SessionName& session) {
  auto raw = rawConnections(session);
  if (raw.error) return raw;
  ConnectionsInfo out;
  out.uploadTotal = raw.value.uploadTotal;
  out.downloadTotal = raw.value.downloadTotal;
  // Above the cap the oldest are kept, in the core's order, for the same reason as in the
  // size trimming.
  std::vector<bool> keep(raw.value.connections.size(), true);
  if (raw.value.connections.size() > kMaxConnections) {
    const std::vector<std::size_t> order = oldestFirst(raw.value.connections);
    // Places from kMaxConnections on hold the newest: of 1003 connections the last three in this
    // order are dropped.
    for (std::size_t k = kMaxConnections; k < order.size(); ++k) keep[order[k]] = false;
  }
  out.connections.reserve(std::min(raw.value.connections.size(), kMaxConnections));
  for (std::size_t i = 0; i < raw.value.connections.size(); ++i) {
    if (!keep[i]) continue;
    const Conn& c = raw.value.connections[i];
    Conn t;
    t.id = cleanText(c.id);
    t.upload = c.upload;
    t.download = c.download;
    t.start = cleanText(c.start);
    for (std::size_t k = 0; k < std::min(c.chains.size(), kMaxChains); ++k) t.chains.push_back(cleanText(c.chains[k]));
    t.rule = cleanText(c.rule);
    t.rulePayload = cleanText(c.rulePayload);
    t.metadata = {cleanText(c.metadata.host), cleanText(c.metadata.destinationIP),
                  cleanText(c.metadata.destinationPort), cleanText(c.metadata.network)};
    out.connections.push_back(std::move(t));
  }
  return {std::nullopt, std::move(out)};
}

}  // namespace ostrel::svc
