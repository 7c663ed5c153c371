/*
 * Reads single members of a JSON object strictly. Lookups go through member(), which turns an
 * absent or null value into nothing, and a value of the wrong kind ends in wrongKind(), which
 * throws JsonReadError. requireText() and readDateTime() build on readText() and add one check
 * each.
 */
#include "json_read.h"

#include <cmath>
#include <limits>

namespace ostrel::api {

namespace {
// The pointer refers into `object` and is good only while that stays alive and unchanged. A value
// that is not an object counts as having no members.
const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Being noreturn, it lets readInteger() end in this call without a return value.
[[noreturn]] void wrongKind(std::string_view key, const char *expected, const Json &value)
{
    throw JsonReadError("\"" + std::string(key) + "\" must be " + expected + ", not " + value.type_name());
}
}  // namespace

std::optional<QString> readText(const Json &object, std::string_view key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, "a string", *value);
    return QString::fromStdString(value->get_ref<const std::string &>());
}

// An empty text satisfies this; only absent or null counts as missing.
QString requireText(const Json &object, std::string_view key)
{
    auto text = readText(object, key);
    if (!text)
        throw JsonReadError("\"" + std::string(key) + "\" is required");
    return *text;
}

std::optional<bool> readBool(const Json &object, std::string_view key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongKind(key, "a boolean", *value);
    return value->get<bool>();
}

std::optional<qint64> readInteger(const Json &object, std::string_view key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        // An unsigned value can reach 2^64-1; one above 9223372036854775807 would turn negative in
        // a qint64.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw JsonReadError("\"" + std::string(key) + "\" is out of range");
        return value->get<qint64>();
    }
    if (value->is_number_float()) {
        // 3.9 gives 3 and -3.9 gives -3. The negated test below also refuses NaN, which fails both
        // comparisons.
        const double cut = std::trunc(value->get<double>());
        // Beyond this range the cast would be undefined.
        if (!(cut >= -9.2e18 && cut <= 9.2e18))
            throw JsonReadError("\"" + std::string(key) + "\" is out of range");
        return static_cast<qint64>(cut);
    }
    wrongKind(key, "a number", *value);
}

// An empty text is present but does not parse, so it throws.
std::optional<QDateTime> readDateTime(const Json &object, std::string_view key)
{
    auto text = readText(object, key);
    if (!text)
        return std::nullopt;
    QDateTime parsed = parseIsoDateTime(*text);
    if (!parsed.isValid())
        throw JsonReadError("\"" + std::string(key) + "\" is not an ISO-8601 date and time");
    return parsed;
}

QString jsonText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

QString jsonKindName(const Json &value) { return QString::fromLatin1(value.type_name()); }

QDateTime parseIsoDateTime(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The second format is tried only after the first fails; if both fail, callers get an invalid
    // value to test.
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    return parsed;
}

}  // namespace ostrel::api
