#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace ostrel::api {

// Decoded answers keep member order and integers apart from floating numbers.
using Json = nlohmann::ordered_json;

// A JSON value of the wrong kind (or a missing required member) where a record is read.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Readers of one member of a JSON object. Absent and null count alike; a value of another
// kind throws JsonReadError naming the key.
std::optional<QString> readText(const Json &object, std::string_view key);
QString requireText(const Json &object, std::string_view key);
std::optional<bool> readBool(const Json &object, std::string_view key);
// Any JSON number, cut to its integer part.
std::optional<qint64> readInteger(const Json &object, std::string_view key);
// ISO-8601 date and time text; nothing when absent; JsonReadError when not text or not parsable.
std::optional<QDateTime> readDateTime(const Json &object, std::string_view key);

// The text form of a JSON value: a string as itself, anything else as written in JSON.
QString jsonText(const Json &value);
// The JSON name of a value's kind ("object", "array", "string", "number", "boolean", "null").
QString jsonKindName(const Json &value);

// ISO-8601 text to a date and time; invalid when it does not parse.
QDateTime parseIsoDateTime(const QString &text);

}  // namespace ostrel::api
