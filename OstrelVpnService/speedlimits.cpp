/*
 * Checks a speed limits payload against fixed bounds and, when it passes, sends its trimmed text
 * on to the core over HTTP. The parsed document serves only for checking and counting; what goes
 * out is the caller's own bytes, not a new encoding. Validation comes first, so a refused payload
 * costs no request. The core's answer is then mapped to a short text or an EngineError.
 */
#include "speedlimits.h"

#include <nlohmann/json.hpp>

#include "engine.h"
#include "json_members.h"
#include "log.h"
#include "protocol.h"
#include "text.h"

namespace ostrel::svc {
namespace {

using nlohmann::ordered_json;

constexpr std::size_t kMaxTable = 256;
constexpr std::size_t kMaxNeedles = 64;
constexpr std::size_t kMaxIpKeys = 64;
constexpr std::size_t kMaxIpsPerKey = 64;
constexpr std::size_t kMaxLimitKeys = 32;
constexpr std::chrono::milliseconds kSpeedLimitsTimeout{2000};

// The member named like name, matched without regard to ASCII case; the last one wins,
// as the protocol's decoder reads keys. Null reads as absent.
const ordered_json* member(const ordered_json& object, std::string_view name) {
  // The null test comes after the search, so a later null hides an earlier value: with "table":[]
  // followed by "TABLE":null the table reads as absent.
  const ordered_json* found = nullptr;
  for (const auto& [key, value] : object.items()) {
    if (equalsIgnoreAsciiCase(key, name)) found = &value;
  }
  return found && !found->is_null() ? found : nullptr;
}

// A list of texts; null elements read as empty texts, a missing or null list as empty.
bool textList(const ordered_json* v, std::size_t limit) {
  if (!v) return true;
  // Exactly limit elements still pass: 64 needles are accepted, 65 are refused.
  if (!v->is_array() || v->size() > limit) return false;
  for (const auto& e : *v) {
    if (!e.is_string() && !e.is_null()) return false;
  }
  return true;
}

// One row of `table`, read from the parsed value: nothing is encoded again.
bool tableEntryOk(const ordered_json& entry) {
  // A null row passes and still counts in tableEntries, which is the array's size.
  if (entry.is_null()) return true;
  if (!entry.is_object()) return false;
  const ordered_json* name = member(entry, "name");
  if (name && !name->is_string()) return false;
  return textList(member(entry, "needles"), kMaxNeedles);
}

}  // namespace

// trimmed is set even when the result is nullopt, and it points into payload, so that buffer must
// outlive it. Size and first character are checked before the nesting, and the nesting before the
// parse.
std::optional<SpeedLimitsShape> validateSpeedLimits(std::string_view payload, std::string_view& trimmed) {
  trimmed = trimSpace(payload);
  if (trimmed.empty() || trimmed.size() > kMaxSpeedLimitsBytes || trimmed.front() != '{') return std::nullopt;
  // Bounded before it is parsed: nothing below walks deeper than this.
  if (!nestingWithin(trimmed)) return std::nullopt;
  ordered_json doc;
  try {
    doc = ordered_json::parse(trimmed);
  } catch (const ordered_json::exception&) {
    return std::nullopt;
  }
  if (!doc.is_object()) return std::nullopt;
  SpeedLimitsShape shape;
  if (const ordered_json* table = member(doc, "table")) {
    if (!table->is_array() || table->size() > kMaxTable) return std::nullopt;
    for (const auto& entry : *table) {
      if (!tableEntryOk(entry)) return std::nullopt;
    }
    shape.tableEntries = table->size();
  }
  if (const ordered_json* ips = member(doc, "ips")) {
    if (!ips->is_object() || ips->size() > kMaxIpKeys) return std::nullopt;
    for (const auto& [key, list] : ips->items()) {
      // A null list becomes a null pointer here because textList refuses a value that is not an
      // array, null included.
      if (!textList(list.is_null() ? nullptr : &list, kMaxIpsPerKey)) return std::nullopt;
    }
  }
  if (const ordered_json* limits = member(doc, "limits")) {
    // Only the number of keys is bounded; their values go on as they came.
    if (!limits->is_object() || limits->size() > kMaxLimitKeys) return std::nullopt;
    shape.limitKeys = limits->size();
  }
  return shape;
}

Result<std::string> Engine::speedLimits(std::string_view payload, const SessionName& session) {
  std::string_view trimmed;
  const auto shape = validateSpeedLimits(payload, trimmed);
  if (!shape) {
    logLine("speedlimits: refused (bad payload, bytes=" + std::to_string(payload.size()) + ")");
    return {EngineError{std::string(code::configInvalid), "bad speed limits"}, {}};
  }
  const auto at = ctrl(session);
  if (at.error) return {at.error, {}};
  const HttpAnswer answer = controller_.putRaw(at.value, "/ostrel/speed-limits", trimmed, kSpeedLimitsTimeout);
  const std::string_view body = trimSpace(answer.body);
  logLine("speedlimits: table=" + std::to_string(shape->tableEntries) + " apps=" + std::to_string(shape->limitKeys) +
          " status=" + std::to_string(answer.answered ? answer.status : 0));
  if (!answer.answered) return {EngineError{std::string(code::internal), "mihomo speed limits unavailable"}, {}};
  // A 200 alone is not success: the body must also begin with OK, and any other 200 falls through
  // to the last return. body is a view of answer.body, so cutBytes makes the copy that outlives
  // it.
  if (answer.status == 200 && body.substr(0, 2) == "OK") return {std::nullopt, cutBytes(body, 253)};
  if (answer.status == 400) return {EngineError{std::string(code::configInvalid), "mihomo refused the speed limits"}, {}};
  if (answer.status == 404) {
    return {EngineError{std::string(code::internal), "mihomo has no speed limits — reinstall Ostrel"}, {}};
  }
  return {EngineError{std::string(code::internal),
                      "mihomo speed limits failed (HTTP " + std::to_string(answer.status) + ")"},
          {}};
}

}  // namespace ostrel::svc
