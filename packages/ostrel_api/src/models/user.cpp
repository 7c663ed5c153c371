/*
 * Builds the signed-in user from one JSON object, choosing between two key names for the creation
 * time and for the full name, and filling gaps with fixed defaults where a field is not optional.
 */
#include "user.h"

namespace ostrel::api {

namespace {
bool present(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}
}  // namespace

User User::fromJson(const Json &object)
{
    if (!object.is_object())
        throw JsonReadError(std::string("a user must be a JSON object, not ") + object.type_name());
    User user;
    const auto id = object.find("id");
    user.id = id == object.end() ? QStringLiteral("null") : jsonText(*id);
    user.email = requireText(object, "email");
    user.emailVerified = readBool(object, "email_verified");
    user.provider = readText(object, "provider");
    user.locale = readText(object, "locale").value_or(QStringLiteral("en"));

    // A null "created_at" counts as missing and lets "joined_at" step in. An unparsable
    // "created_at" does not: it ends at the epoch even when "joined_at" is good.
    const auto created = readText(object, present(object, "created_at") ? "created_at" : "joined_at");
    const QDateTime parsed = created ? parseIsoDateTime(*created) : QDateTime();
    user.createdAt = parsed.isValid() ? parsed : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

    user.fullName = readText(object, present(object, "full_name") ? "full_name" : "name");
    user.avatarUrl = readText(object, "avatar_url");
    user.lastActiveAt = readDateTime(object, "last_active_at");
    return user;
}

}  // namespace ostrel::api
