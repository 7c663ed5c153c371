/*
 * Splits a JSON object into its top-level members without building a tree, and converts single
 * values on request. The values are views into the caller's text, which must outlive them. The
 * scanning follows only quotes, brackets and separators and ends early on malformed text, so
 * validity has to be established separately with isJsonObject. The typed readers then tell a
 * missing value from one of the wrong type.
 */
#include "json_members.h"

#include <nlohmann/json.hpp>

#include "text.h"

namespace ostrel::svc {
namespace {

bool isWs(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipWs(std::string_view t, std::size_t i) {
  while (i < t.size() && isWs(t[i])) ++i;
  return i;
}

// i at the opening quote; returns the index after the closing quote.
std::size_t skipString(std::string_view t, std::size_t i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') {
      // Steps over the escaped character, so the inner quote of "a\"b" does not end the string. An
      // unterminated string ends at the end of the text.
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    }
  }
  return t.size();
}

// Iterative, so that deep nesting costs no stack.
std::size_t skipValue(std::string_view t, std::size_t i) {
  if (i >= t.size()) return i;
  const char c = t[i];
  if (c == '"') return skipString(t, i);
  if (c == '{' || c == '[') {
    std::size_t depth = 0;
    while (i < t.size()) {
      const char d = t[i];
      if (d == '"') {
        // Brackets inside strings must not count, as in {"a":"}"}.
        i = skipString(t, i);
        continue;
      }
      if (d == '{' || d == '[') {
        ++depth;
      } else if (d == '}' || d == ']') {
        // The first character is an opening bracket, so depth is at least 1 here and cannot wrap.
        // Braces and square brackets are counted alike; a mismatched pair is not noticed.
        if (--depth == 0) return i + 1;
      }
      ++i;
    }
    return i;
  }
  while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && !isWs(t[i])) ++i;
  return i;
}

// The text of a JSON string written without escapes and in printable ASCII, as keys and
// most values are: read without a parser. Nullopt for any other value.
std::optional<std::string_view> plainString(std::string_view raw) {
  // The size test keeps a lone quote from serving as both ends.
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::nullopt;
  const std::string_view inner = raw.substr(1, raw.size() - 2);
  for (const char c : inner) {
    // Bytes above ASCII fail whether char is signed (negative) or unsigned (above 0x7e). They and
    // escapes are left to the parser.
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return std::nullopt;
  }
  return inner;
}

std::optional<nlohmann::json> parseValue(std::string_view raw) {
  try {
    return nlohmann::json::parse(raw);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

bool nestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      i = skipString(text, i);
      continue;
    }
    if (c == '{' || c == '[') {
      // With a limit of 2, [[1]] passes and [[[1]]] fails at its third bracket.
      if (++depth > maxDepth) return false;
    } else if ((c == '}' || c == ']') && depth > 0) {
      // Stray closing brackets do not take depth below zero, which would allow extra nesting
      // later.
      --depth;
    }
    ++i;
  }
  return true;
}

bool isJsonObject(std::string_view text) {
  // Checks the whole text without throwing; the first character after white space then tells an
  // object from other values.
  if (!nlohmann::json::accept(text)) return false;
  const std::size_t i = skipWs(text, 0);
  return i < text.size() && text[i] == '{';
}

std::vector<RawMember> objectMembers(std::string_view text) {
  std::vector<RawMember> out;
  std::size_t i = skipWs(text, 0);
  if (i >= text.size() || text[i] != '{') return out;
  ++i;
  while (true) {
    i = skipWs(text, i);
    // An empty object ends here, at its closing brace.
    if (i >= text.size() || text[i] != '"') break;
    const std::size_t keyEnd = skipString(text, i);
    const std::string_view rawKey = text.substr(i, keyEnd - i);
    std::optional<std::string> key;
    if (const auto plain = plainString(rawKey)) {
      key = std::string(*plain);
    } else if (const auto parsed = parseValue(rawKey); parsed && parsed->is_string()) {
      key = parsed->get<std::string>();
    }
    i = skipWs(text, keyEnd);
    // A key that cannot be decoded ends the listing; the members found before it are still
    // returned.
    if (i >= text.size() || text[i] != ':' || !key) break;
    i = skipWs(text, i + 1);
    const std::size_t valueEnd = skipValue(text, i);
    out.push_back({std::move(*key), text.substr(i, valueEnd - i)});
    i = skipWs(text, valueEnd);
    if (i >= text.size() || text[i] != ',') break;
    ++i;
  }
  return out;
}

std::optional<std::string_view> findMember(const std::vector<RawMember>& members, std::string_view name) {
  std::optional<std::string_view> found;
  for (const auto& m : members) {
    // No early exit, so the last match wins: {"Port":1,"port":2} gives 2 for "port".
    if (equalsIgnoreAsciiCase(m.key, name)) found = m.value;
  }
  return found;
}

// out changes only on ok, so a default set by the caller survives. A JSON null counts as absent.
FieldRead readText(std::optional<std::string_view> raw, std::string& out) {
  if (!raw) return FieldRead::absent;
  if (const auto plain = plainString(*raw)) {
    out = std::string(*plain);
    return FieldRead::ok;
  }
  const auto v = parseValue(*raw);
  if (!v) return FieldRead::wrongType;
  if (v->is_null()) return FieldRead::absent;
  if (!v->is_string()) return FieldRead::wrongType;
  out = v->get<std::string>();
  return FieldRead::ok;
}

FieldRead readInt(std::optional<std::string_view> raw, std::int64_t& out) {
  if (!raw) return FieldRead::absent;
  const auto v = parseValue(*raw);
  if (!v) return FieldRead::wrongType;
  if (v->is_null()) return FieldRead::absent;
  // The parser stores non-negative integers as unsigned, and the library counts those as integers
  // too. This branch is thus for negative numbers: -5 is read here, 7 below.
  if (v->is_number_integer() && !v->is_number_unsigned()) {
    out = v->get<std::int64_t>();
    return FieldRead::ok;
  }
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    // 9223372036854775807 still fits; one more would turn negative in the cast.
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return FieldRead::wrongType;
    out = static_cast<std::int64_t>(u);
    return FieldRead::ok;
  }
  // Fractions and exponents end here, even 1.0, and so do integers too large for 64 bits, which
  // the parser turns into floating point.
  return FieldRead::wrongType;
}

}  // namespace ostrel::svc
