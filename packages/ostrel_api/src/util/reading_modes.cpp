/*
 * Combines the strict and lenient member readers into reading modes with defaults, fallback keys
 * and rounding. Most functions fetch through presentMember() or a reader built on it, then replace
 * a missing result with a default or try the next key.
 */
#include "util/reading_modes.h"

#include <cmath>

namespace ostrel::api {

std::optional<double> readNumber(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw JsonReadError("\"" + std::string(key) + "\" must be a number, not " + value->type_name());
    return value->get<double>();
}

QString anyValueText(const Json &object, std::string_view key, const QString &fallback)
{
    return anyValueTextOrNone(object, key).value_or(fallback);
}

// Keeps false as "false", 0 as "0" and an empty text as empty, so none of these gives way to the
// fallback of anyValueText().
std::optional<QString> anyValueTextOrNone(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    return jsonText(*value);
}

// The text "5" gives the fallback, and so does a number out of range.
qint64 lenientInteger(const Json &object, std::string_view key, qint64 fallback)
{
    return integerIfNumber(object, key).value_or(fallback);
}

bool trueOnly(const Json &object, std::string_view key) { return boolIfBool(object, key).value_or(false); }

QString upperCaseCurrency(const Json &object, std::string_view key)
{
    return nonEmptyText(object, key).value_or(QStringLiteral("USD")).toUpper();
}

QStringList nonEmptyTextItems(const Json &object, std::string_view key)
{
    QStringList texts = textItems(object, key);
    // A null QString equals an empty one, so this drops each empty item.
    texts.removeAll(QString());
    return texts;
}

// A key holding an empty text or another kind is passed over, not an error.
std::optional<QString> firstNonEmptyText(const Json &object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        if (auto text = nonEmptyText(object, key))
            return text;
    }
    return std::nullopt;
}

std::optional<double> firstNumber(const Json &object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        if (auto number = realIfNumber(object, key))
            return number;
    }
    return std::nullopt;
}

// `keys` must not be empty, since its first element is the result when no member is present.
std::string_view firstPresentKey(const Json &object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        if (presentMember(object, key))
            return key;
    }
    return *keys.begin();
}

std::optional<QDateTime> dateTimeOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QDateTime time = parseIsoDateTime(*text);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

const Json &objectOrEmpty(const Json &object, std::string_view key)
{
    // Static, so the returned reference stays valid after the call; otherwise the result refers
    // into `object` and must not outlive it.
    static const Json empty = Json::object();
    const Json *value = presentMember(object, key);
    return value && value->is_object() ? *value : empty;
}

std::optional<qint64> cutToInteger(double value)
{
    const double cut = std::trunc(value);
    // Written as a negation so that NaN also gives nothing. 2.9 gives 2 and -2.9 gives -2.
    if (!(cut >= -9.2e18 && cut <= 9.2e18))
        return std::nullopt;
    return static_cast<qint64>(cut);
}

std::optional<qint64> cutToInteger(const std::optional<double> &value)
{
    return value ? cutToInteger(*value) : std::nullopt;
}

// Rounding leaves no fraction, so cutToInteger() adds only the range check.
std::optional<qint64> roundHalfAway(double value) { return cutToInteger(std::round(value)); }

}  // namespace ostrel::api
