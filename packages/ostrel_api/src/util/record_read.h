#pragma once

#include "util/json_read.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace ostrel::api {

// Lenient readers for record members whose odd values take the default instead of failing.
// Absent and null count alike. See json_read.h for the strict ones.

// The member "data" when it is an object, else the whole value.
const Json &dataOrWhole(const Json &answer);

// The member's value, or null when it is absent or null.
const Json *presentMember(const Json &object, std::string_view key);

// The text when the member is a text.
std::optional<QString> textIfText(const Json &object, std::string_view key);
// The text when the member is a text that is not empty.
std::optional<QString> nonEmptyText(const Json &object, std::string_view key);
// The text, trimmed, when the member is a text that is not empty after trimming.
std::optional<QString> trimmedText(const Json &object, std::string_view key);
// The number cut to an integer when the member is a number.
std::optional<qint64> integerIfNumber(const Json &object, std::string_view key);
// The number when the member is a number.
std::optional<double> realIfNumber(const Json &object, std::string_view key);
// The boolean when the member is one.
std::optional<bool> boolIfBool(const Json &object, std::string_view key);
// The time when the member is a text that parses as ISO-8601.
std::optional<QDateTime> timeIfParses(const Json &object, std::string_view key);
// The text items of a list member, in order; empty when it is not a list.
QStringList textItems(const Json &object, std::string_view key);

// Checks that read members and drop them: a member of another kind throws JsonReadError.
void checkObjectOrNull(const Json &object, std::string_view key);
void checkListOrNull(const Json &object, std::string_view key);

// A time as the app sends it: UTC, milliseconds, "Z" ("2025-01-02T03:04:05.678Z").
QString isoUtcText(const QDateTime &time);

// The instant 1970-01-01 00:00:00 UTC as a local time.
QDateTime epochLocal();

}  // namespace ostrel::api
