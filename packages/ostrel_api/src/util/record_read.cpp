/*
 * Reads record members leniently: a value of an unexpected kind becomes nothing or an empty list
 * instead of an error. presentMember() does the lookup, textIfText() adds the kind check for
 * texts, and the narrower text and time readers filter its result. The two check functions are the
 * exception and throw JsonReadError.
 */
#include "record_read.h"

#include <cmath>

namespace ostrel::api {

namespace {
[[noreturn]] void wrongKind(std::string_view key, const char *expected, const Json &value)
{
    throw JsonReadError("\"" + std::string(key) + "\" must be " + expected + ", not " + value.type_name());
}
}  // namespace

// The result refers into `answer`, so it must not outlive it. {"data": {"a": 1}} gives the inner
// object, while {"data": [1]} gives the whole answer.
const Json &dataOrWhole(const Json &answer)
{
    if (answer.is_object()) {
        const auto data = answer.find("data");
        if (data != answer.end() && data->is_object())
            return *data;
    }
    return answer;
}

// The pointer refers into `object` and ends with it. A value that is not an object has no members,
// so the readers built on this give nothing for it.
const Json *presentMember(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> textIfText(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string &>());
}

// A text of blanks alone passes here but not in trimmedText().
std::optional<QString> nonEmptyText(const Json &object, std::string_view key)
{
    auto text = textIfText(object, key);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> trimmedText(const Json &object, std::string_view key)
{
    auto text = textIfText(object, key);
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<qint64> integerIfNumber(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    // Other kinds leave here, so the only JsonReadError that readInteger() can still throw below
    // is the one for range.
    if (!value || !value->is_number())
        return std::nullopt;
    try {
        return readInteger(object, key);
    } catch (const JsonReadError &) {
        return std::nullopt;  // out of range
    }
}

std::optional<double> realIfNumber(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<bool> boolIfBool(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

// Text that does not parse gives nothing, where readDateTime() would throw.
std::optional<QDateTime> timeIfParses(const Json &object, std::string_view key)
{
    const auto text = textIfText(object, key);
    if (!text)
        return std::nullopt;
    QDateTime time = parseIsoDateTime(*text);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QStringList textItems(const Json &object, std::string_view key)
{
    QStringList texts;
    const Json *value = presentMember(object, key);
    if (!value || !value->is_array())
        return texts;
    for (const auto &item : *value) {
        // Items of another kind are skipped, so places can shift: ["a", 1, "b"] gives "a" and "b".
        if (item.is_string())
            texts.append(QString::fromStdString(item.get_ref<const std::string &>()));
    }
    return texts;
}

// Absent and null pass; the value itself is not handed back.
void checkObjectOrNull(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    if (value && !value->is_object())
        wrongKind(key, "an object", *value);
}

void checkListOrNull(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    if (value && !value->is_array())
        wrongKind(key, "a list", *value);
}

QString isoUtcText(const QDateTime &time)
{
    // The "Z" is a quoted literal in the format, so the conversion to UTC must come first or local
    // hours would be labelled as UTC.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// West of Greenwich the calendar date of this value can read 1969-12-31.
QDateTime epochLocal() { return QDateTime::fromSecsSinceEpoch(0).toLocalTime(); }

}  // namespace ostrel::api
