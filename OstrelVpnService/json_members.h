// Reading JSON objects the way the pipe protocol wants them: members in document
// order, keys matched without regard to ASCII case (the last match wins), and raw
// value text kept where a value is passed on unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::svc {

struct RawMember {
  std::string key;          // decoded key
  std::string_view value;   // the value's JSON text, a view into the scanned text
};

// The deepest nesting of arrays and objects that the service takes in any JSON value it
// is sent; deeper values are refused before anything parses them.
inline constexpr int kMaxJsonDepth = 128;

// True when no array or object in text nests deeper than maxDepth levels. Scans the
// text without parsing it, so deep input costs no stack.
bool nestingWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// True when text is one complete JSON value whose value is an object.
bool isJsonObject(std::string_view text);

// Members of a JSON object text that isJsonObject accepted, in document order.
std::vector<RawMember> objectMembers(std::string_view text);

// The value text of the last member named like name (ASCII case-insensitive).
std::optional<std::string_view> findMember(const std::vector<RawMember>& members, std::string_view name);

enum class FieldRead { absent, ok, wrongType };

// A text member; null reads as absent.
FieldRead readText(std::optional<std::string_view> raw, std::string& out);
// An integer member written without fraction or exponent; null reads as absent.
FieldRead readInt(std::optional<std::string_view> raw, std::int64_t& out);

}  // namespace ostrel::svc
