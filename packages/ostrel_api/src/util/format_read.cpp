/*
 * Reads JSON members strictly by two routes: text, integer and boolean wrap the shared readers and
 * translate their errors, while number, object and list check the kind through ofKind. The
 * required variants build on the optional ones and throw when these find nothing.
 */
#include "util/format_read.h"

#include "util/reading_modes.h"
#include "util/record_read.h"

namespace ostrel::api::format {

namespace {
// Runs the reader and rethrows its JsonReadError as a FormatError with the same message; other
// exceptions pass through unchanged.
template <typename Read>
auto asFormatError(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const JsonReadError &error) {
        throw FormatError(error.what());
    }
}

// Never returns, which is what makes the dereference after each call to it sound.
[[noreturn]] void missing(std::string_view key) { throw missingMember(key); }

// The predicate is a Json member function such as &Json::is_array. An absent or null member skips
// the check and comes back as a null pointer.
const Json *ofKind(const Json &object, std::string_view key, bool (Json::*is)() const noexcept, const char *kind)
{
    const Json *value = presentMember(object, key);
    if (value && !(value->*is)())
        throw FormatError("\"" + std::string(key) + "\" must be " + kind + ", not " + value->type_name());
    return value;
}
}  // namespace

FormatError missingMember(std::string_view key)
{
    // Appended rather than "literal" + string, which g++ 12 at -O3 warns about wrongly (-Wrestrict).
    std::string text(1, '"');
    text.append(key).append("\" is required");
    return FormatError(text);
}

std::optional<QString> text(const Json &object, std::string_view key)
{
    return asFormatError([&] { return readText(object, key); });
}

QString requiredText(const Json &object, std::string_view key)
{
    auto value = text(object, key);
    if (!value)
        missing(key);
    return *value;
}

std::optional<qint64> integer(const Json &object, std::string_view key)
{
    return asFormatError([&] { return readInteger(object, key); });
}

qint64 requiredInteger(const Json &object, std::string_view key)
{
    auto value = integer(object, key);
    if (!value)
        missing(key);
    return *value;
}

std::optional<double> number(const Json &object, std::string_view key)
{
    const Json *value = ofKind(object, key, &Json::is_number, "a number");
    if (!value)
        return std::nullopt;
    // Keeps the fraction, unlike integer: 2.5 stays 2.5.
    return value->get<double>();
}

std::optional<bool> boolean(const Json &object, std::string_view key)
{
    return asFormatError([&] { return readBool(object, key); });
}

std::optional<QDateTime> dateTime(const Json &object, std::string_view key)
{
    return dateTimeOrNone(text(object, key));
}

QStringList textList(const Json &object, std::string_view key)
{
    // Called only for its kind check, so a member that is not a list throws before its items are
    // read.
    list(object, key);
    return textItems(object, key);
}

const Json *object(const Json &object, std::string_view key)
{
    return ofKind(object, key, &Json::is_object, "an object");
}

const Json *list(const Json &object, std::string_view key)
{
    return ofKind(object, key, &Json::is_array, "a list");
}

// The result refers into answer, so answer must outlive it; do not pass a temporary and keep the
// reference.
const Json &requiredData(const Json &answer)
{
    const Json *data = object(answer, "data");
    if (!data)
        missing("data");
    return *data;
}

}  // namespace ostrel::api::format
