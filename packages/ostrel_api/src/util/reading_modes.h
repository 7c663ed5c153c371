#pragma once

#include "util/json_read.h"
#include "util/record_read.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace ostrel::api {

// The reading modes of the eSIM and affiliate records beyond those of json_read.h (the strict
// ones, which throw JsonReadError) and record_read.h (the lenient ones). Absent and null count
// alike unless a reader says otherwise.

// A JSON number (integer or real) unchanged; nothing when absent; JsonReadError otherwise.
std::optional<double> readNumber(const Json &object, std::string_view key);

// Absent or null gives the default; any other value its text form (a number in decimal).
QString anyValueText(const Json &object, std::string_view key, const QString &fallback = {});
std::optional<QString> anyValueTextOrNone(const Json &object, std::string_view key);

// A number cut to an integer; anything else gives the default.
qint64 lenientInteger(const Json &object, std::string_view key, qint64 fallback = 0);

// True exactly when the value is the JSON boolean true.
bool trueOnly(const Json &object, std::string_view key);

// The value as a non-empty text, "USD" when there is none, in upper case.
QString upperCaseCurrency(const Json &object, std::string_view key);

// The non-empty text items of a list; empty when the member is not a list.
QStringList nonEmptyTextItems(const Json &object, std::string_view key);

// The first member that is a non-empty text / a JSON number.
std::optional<QString> firstNonEmptyText(const Json &object, std::initializer_list<std::string_view> keys);
std::optional<double> firstNumber(const Json &object, std::initializer_list<std::string_view> keys);

// The key of the first member that is present and not null; the first key when none is.
std::string_view firstPresentKey(const Json &object, std::initializer_list<std::string_view> keys);

// The text parsed as an ISO-8601 date and time; nothing when there is no text or it does not parse.
std::optional<QDateTime> dateTimeOrNone(const std::optional<QString> &text);

// The member when it is an object, else an empty object.
const Json &objectOrEmpty(const Json &object, std::string_view key);

// The object items of a list member, each read by Record::fromJson, in order; empty when
// the member is not a list.
template <typename Record>
QList<Record> objectItems(const Json &object, std::string_view key)
{
    QList<Record> records;
    const Json *items = presentMember(object, key);
    if (!items || !items->is_array())
        return records;
    for (const Json &item : *items) {
        if (item.is_object())
            records.append(Record::fromJson(item));
    }
    return records;
}

// The same where a page shows the list: empty when the member is absent or null, and any
// other kind is an answer of the wrong shape (JsonReadError), which read as empty would be
// shown as the fact that there is nothing.
template <typename Record>
QList<Record> listedObjectItems(const Json &object, std::string_view key)
{
    const Json *items = presentMember(object, key);
    if (items && !items->is_array())
        throw JsonReadError(std::string(key) + " is not a list");
    return objectItems<Record>(object, key);
}

// The same for the list an answer is about, which must be there.
template <typename Record>
QList<Record> requiredObjectItems(const Json &object, std::string_view key)
{
    if (!presentMember(object, key))
        throw JsonReadError(std::string(key) + " is missing");
    return listedObjectItems<Record>(object, key);
}

// The number without its fraction (toward zero); nothing when it lies beyond 64 bits.
std::optional<qint64> cutToInteger(double value);
std::optional<qint64> cutToInteger(const std::optional<double> &value);
// Rounds halves away from zero: 12.5 gives 13, -12.5 gives -13; nothing beyond 64 bits.
std::optional<qint64> roundHalfAway(double value);

}  // namespace ostrel::api
