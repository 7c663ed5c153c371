#pragma once

#include "client_errors.h"
#include "util/json_read.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// Strict readers for the records whose bad members fail the call with FormatError (the mail,
// vault, agent, billing and drive records). Absent and null count alike; a value of another
// kind throws FormatError naming the key. Numbers are cut to their integer part.
namespace ostrel::api::format {

std::optional<QString> text(const Json &object, std::string_view key);
QString requiredText(const Json &object, std::string_view key);
std::optional<qint64> integer(const Json &object, std::string_view key);
qint64 requiredInteger(const Json &object, std::string_view key);
std::optional<double> number(const Json &object, std::string_view key);
std::optional<bool> boolean(const Json &object, std::string_view key);
// A text parsed as ISO-8601; one that does not parse gives nothing.
std::optional<QDateTime> dateTime(const Json &object, std::string_view key);
// The text items of a list, others skipped.
QStringList textList(const Json &object, std::string_view key);
// The member when it is an object or a list; nothing when absent.
const Json *object(const Json &object, std::string_view key);
const Json *list(const Json &object, std::string_view key);
// The error of a required member that is missing.
FormatError missingMember(std::string_view key);
// The object "data" of an answer (FormatError when it is missing or not an object).
const Json &requiredData(const Json &answer);
}  // namespace ostrel::api::format
