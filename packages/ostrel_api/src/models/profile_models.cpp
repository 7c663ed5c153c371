/*
 * Reads the account profile, a scheduled deletion and the live-activity picks from answers that
 * may be wrapped in "data", and writes a picks update as JSON. Profile::fromJson works with two
 * scopes of the same answer, one for the personal members and one for user type and features.
 * Missing texts become empty and unparsable times become none, so most gaps show up as plain
 * values and not as errors.
 */
#include "profile_models.h"

#include "util/record_read.h"

namespace ostrel::api {

namespace {
QString text(const Json &object, std::string_view key) { return readText(object, key).value_or(QString()); }

// The first key when it is a non-empty text, else the second (empty when missing).
QString preferNonEmpty(const Json &object, std::string_view first, std::string_view second)
{
    // Both members are read before the choice, so a wrong kind in the second throws even when the
    // first is used.
    const QString preferred = text(object, first);
    const QString other = text(object, second);
    return preferred.isEmpty() ? other : preferred;
}

std::optional<QDateTime> optionalTime(const Json &object, std::string_view key)
{
    const auto value = readText(object, key);
    if (!value)
        return std::nullopt;
    const QDateTime time = parseIsoDateTime(*value);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

const Json &accessScope(const Json &answer)
{
    // One of the two keys at the top level settles the scope for both: {"user_type": "pro",
    // "data": {"features": ["a"]}} gives no features, as "data" is then not consulted.
    if (answer.is_object() && (answer.contains("features") || answer.contains("user_type")))
        return answer;
    return dataOrWhole(answer);
}

QStringList featureKeys(const Json &scope)
{
    QStringList keys;
    const Json *features = presentMember(scope, "features");
    if (!features || !features->is_array())
        return keys;
    for (const auto &item : *features) {
        if (!item.is_string())
            continue;
        const QString key = QString::fromStdString(item.get<std::string>());
        // Empty texts and repeats are dropped while the order stays: ["a", "", "b", "a"] gives a,
        // b.
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

// Trimming removes the blank left over when one part is empty, so "" and "Lee" give "Lee".
QString joinedName(const QString &first, const QString &last) { return (first + QLatin1Char(' ') + last).trimmed(); }

Json textOrNull(const std::optional<QString> &value) { return value ? Json(value->toStdString()) : Json(); }
}  // namespace

std::optional<AccountDeletion> AccountDeletion::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json *eraseAt = presentMember(value, "erase_at");
    const QDateTime time = parseIsoDateTime(eraseAt ? jsonText(*eraseAt) : QString());
    if (!time.isValid())
        return std::nullopt;
    timeIfParses(value, "requested_at");
    // A missing "days_left" becomes 0, so 0 alone does not prove that the time has run out;
    // eraseAt is the dependable member.
    return AccountDeletion{time, integerIfNumber(value, "days_left").value_or(0)};
}

Profile Profile::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    Profile profile;
    profile.id = text(data, "id");
    profile.emailVerified = boolIfBool(data, "email_verified").value_or(false);
    profile.createdAt = optionalTime(data, "created_at");
    profile.lastSeenAt = optionalTime(data, "last_seen_at");
    profile.email = text(data, "email");
    profile.firstname = text(data, "firstname");
    profile.lastname = text(data, "lastname");
    const QString name = text(data, "name");
    profile.name = name.isEmpty() ? joinedName(profile.firstname, profile.lastname) : name;
    profile.locale = text(data, "locale");
    profile.marketingOptIn = boolIfBool(data, "marketing_opt_in").value_or(false);
    profile.company = preferNonEmpty(data, "company", "companyname");
    profile.address1 = text(data, "address1");
    profile.address2 = text(data, "address2");
    profile.city = text(data, "city");
    profile.state = text(data, "state");
    profile.postcode = text(data, "postcode");
    profile.country = text(data, "country");
    profile.billingCountry = preferNonEmpty(data, "billing_country", "country");
    profile.phone = preferNonEmpty(data, "phone", "phonenumber");
    profile.taxId = text(data, "tax_id");
    const Json &scope = accessScope(answer);
    profile.userType = textIfText(scope, "user_type").value_or(QString());
    profile.features = featureKeys(scope);
    if (const Json *deletion = presentMember(data, "deletion"))
        profile.deletion = AccountDeletion::tryParse(*deletion);
    return profile;
}

// After fromJson the name already holds the joined form, so the fallback matters for a Profile
// whose fields were set another way.
QString Profile::displayName() const { return name.isEmpty() ? joinedName(firstname, lastname) : name; }

LiveActivitiesPicks LiveActivitiesPicks::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    return LiveActivitiesPicks{nonEmptyText(data, "lock_screen"), nonEmptyText(data, "dynamic_island")};
}

Json LiveActivitiesChange::toJson() const
{
    Json json = Json::object();
    // The outer optional is tested here and the inner one in textOrNull: lockScreen "a" with
    // dynamicIsland set to an inner none gives {"lock_screen": "a", "dynamic_island": null}.
    if (lockScreen)
        json["lock_screen"] = textOrNull(*lockScreen);
    if (dynamicIsland)
        json["dynamic_island"] = textOrNull(*dynamicIsland);
    return json;
}

}  // namespace ostrel::api
