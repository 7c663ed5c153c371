#pragma once

#include "util/json_read.h"

#include <QByteArrayView>

#include <optional>

namespace ostrel::api {

// The deepest nesting of arrays and objects an answer may have. Every answer of the back end
// stays far below it; a document nested deeper costs the parser seconds to build and free.
inline constexpr int kMaxJsonDepth = 128;

// Whether the JSON text nests arrays and objects deeper than `maxDepth`: one pass over the
// bytes, strings skipped, nothing allocated.
bool jsonNestsDeeperThan(QByteArrayView text, int maxDepth = kMaxJsonDepth);

// The document of a UTF-8 JSON text. Throws Json::parse_error when the text is not JSON or
// nests deeper than kMaxJsonDepth; the deeper text is refused before any of it is built.
// Members keep their order; the cost is linear in the text's size, however wide an object.
Json parseJson(QByteArrayView utf8);

// parseJson(), or nothing when the text is not JSON or nests too deep.
std::optional<Json> parseJsonOrNone(QByteArrayView utf8);

}  // namespace ostrel::api
