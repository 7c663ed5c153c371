#include "speedlimits.h"

#include <nlohmann/json.hpp>

#include "engine.h"
#include "json_members.h"
#include "log.h"
#include "protocol.h"
#include "text.h"

namespace ostrel::svc {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxTable = 256;
constexpr std::size_t kMaxNeedles = 64;
constexpr std::size_t kMaxIpKeys = 64;
constexpr std::size_t kMaxIpsPerKey = 64;
constexpr std::size_t kMaxLimitKeys = 32;
constexpr std::chrono::milliseconds kSpeedLimitsTimeout{2000};

// A list of texts; null elements read as empty texts, a null list as empty.
bool textList(const json& v, std::size_t& count) {
  if (v.is_null()) {
    count = 0;
    return true;
  }
  if (!v.is_array()) return false;
  for (const auto& e : v) {
    if (!e.is_string() && !e.is_null()) return false;
  }
  count = v.size();
  return true;
}

std::optional<json> parse(std::string_view raw) {
  try {
    return json::parse(raw);
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

bool tableEntryOk(std::string_view raw) {
  const auto v = parse(raw);
  if (!v) return false;
  if (v->is_null()) return true;
  if (!v->is_object()) return false;
  const auto members = objectMembers(raw);
  std::string name;
  if (readText(findMember(members, "name"), name) == FieldRead::wrongType) return false;
  if (const auto needles = findMember(members, "needles")) {
    const auto list = parse(*needles);
    std::size_t count = 0;
    if (!list || !textList(*list, count) || count > kMaxNeedles) return false;
  }
  return true;
}

}  // namespace

std::optional<SpeedLimitsShape> validateSpeedLimits(std::string_view payload, std::string_view& trimmed) {
  trimmed = trimSpace(payload);
  if (trimmed.empty() || trimmed.size() > kMaxSpeedLimitsBytes || trimmed.front() != '{') return std::nullopt;
  if (!isJsonObject(trimmed)) return std::nullopt;
  SpeedLimitsShape shape;
  const auto members = objectMembers(trimmed);
  if (const auto table = findMember(members, "table")) {
    const auto v = parse(*table);
    if (!v || (!v->is_array() && !v->is_null())) return std::nullopt;
    if (v->is_array()) {
      if (v->size() > kMaxTable) return std::nullopt;
      for (const auto& entry : *v) {
        if (!tableEntryOk(entry.dump())) return std::nullopt;
      }
      shape.tableEntries = v->size();
    }
  }
  if (const auto ips = findMember(members, "ips")) {
    const auto v = parse(*ips);
    if (!v || (!v->is_object() && !v->is_null())) return std::nullopt;
    if (v->is_object()) {
      if (v->size() > kMaxIpKeys) return std::nullopt;
      for (const auto& [key, list] : v->items()) {
        std::size_t count = 0;
        if (!textList(list, count) || count > kMaxIpsPerKey) return std::nullopt;
      }
    }
  }
  if (const auto limits = findMember(members, "limits")) {
    const auto v = parse(*limits);
    if (!v || (!v->is_object() && !v->is_null())) return std::nullopt;
    if (v->is_object()) {
      if (v->size() > kMaxLimitKeys) return std::nullopt;
      shape.limitKeys = v->size();
    }
  }
  return shape;
}

Result<std::string> Engine::speedLimits(std::string_view payload) {
  std::string_view trimmed;
  const auto shape = validateSpeedLimits(payload, trimmed);
  if (!shape) {
    logLine("speedlimits: refused (bad payload, bytes=" + std::to_string(payload.size()) + ")");
    return {EngineError{std::string(code::configInvalid), "bad speed limits"}, {}};
  }
  const auto at = ctrl();
  if (at.error) return {at.error, {}};
  const HttpAnswer answer = controller_.putRaw(at.value, "/ostrel/speed-limits", trimmed, kSpeedLimitsTimeout);
  const std::string_view body = trimSpace(answer.body);
  logLine("speedlimits: table=" + std::to_string(shape->tableEntries) + " apps=" + std::to_string(shape->limitKeys) +
          " status=" + std::to_string(answer.answered ? answer.status : 0));
  if (!answer.answered) return {EngineError{std::string(code::internal), "mihomo speed limits unavailable"}, {}};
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
