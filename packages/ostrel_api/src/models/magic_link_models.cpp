/*
 * Reads and writes the sign-in records and renders them for printing with the tokens left out. A
 * bundle is one flat object: the token pair reads its two members from the top level and the user
 * sits in a nested object, and toJson rebuilds that layout so that fromJson can read it again. A
 * pending registration is instead recognised inside a problem answer, where not matching is a
 * normal result and not an error.
 */
#include "magic_link_models.h"

namespace ostrel::api {

MobileTokenPair MobileTokenPair::fromJson(const Json &object)
{
    MobileTokenPair pair;
    pair.accessToken = requireText(object, "access_token");
    pair.refreshToken = requireText(object, "refresh_token");
    return pair;
}

Json MobileTokenPair::toJson() const
{
    Json json = Json::object();
    json["access_token"] = accessToken.toStdString();
    json["refresh_token"] = refreshToken.toStdString();
    return json;
}

QString MobileTokenPair::toString() const
{
    return QStringLiteral("MobileTokenPair(accessToken=<redacted>, refreshToken=<redacted>)");
}

MobileAuthBundle MobileAuthBundle::fromJson(const Json &object)
{
    MobileAuthBundle bundle;
    // The pair reads from the same object as the bundle, so a bad token is reported before a bad
    // user.
    bundle.tokens = MobileTokenPair::fromJson(object);
    const auto user = object.is_object() ? object.find("user") : object.end();
    if (user == object.end() || !user->is_object())
        throw JsonReadError("\"user\" must be an object");
    bundle.userId = requireText(*user, "id");
    bundle.email = requireText(*user, "email");
    bundle.whmcsClientId = readInteger(*user, "whmcs_client_id");
    return bundle;
}

Json MobileAuthBundle::toJson() const
{
    Json user = Json::object();
    user["id"] = userId.toStdString();
    user["email"] = email.toStdString();
    if (whmcsClientId)
        user["whmcs_client_id"] = *whmcsClientId;
    Json json = tokens.toJson();
    json["user"] = std::move(user);
    return json;
}

// Replaces both tokens at once and keeps the user id, email and billing id, as a token refresh
// needs.
MobileAuthBundle MobileAuthBundle::copyWith(MobileTokenPair newTokens) const
{
    MobileAuthBundle copy = *this;
    copy.tokens = std::move(newTokens);
    return copy;
}

QString MobileAuthBundle::toString() const
{
    // The one call with all three values fills the places in a single pass, so a "%3" inside an
    // email is not expanded again.
    return QStringLiteral("MobileAuthBundle(userId=%1, email=%2, whmcsClientId=%3, tokens=<redacted>)")
        .arg(userId, email, whmcsClientId ? QString::number(*whmcsClientId) : QStringLiteral("null"));
}

std::optional<PendingRegistration> PendingRegistration::fromProblem(const Json *problem, const QDateTime &now)
{
    if (!problem || !problem->is_object())
        return std::nullopt;
    // The pointer refers to the text inside `problem`, without a copy. The is_string test comes
    // first because get_ref throws on another kind.
    const auto textAt = [problem](const char *key) -> const std::string * {
        const auto it = problem->find(key);
        return it != problem->end() && it->is_string() ? &it->get_ref<const std::string &>() : nullptr;
    };
    const std::string *code = textAt("code");
    const std::string *token = textAt("registration_token");
    const std::string *version = textAt("declaration_version");
    // An empty token is refused, while an empty version passes. The members below are read only
    // after this test, so an unrelated problem with an odd "email" gives nothing and does not
    // throw.
    if (!code || *code != "auth.registration_required" || !token || token->empty() || !version)
        return std::nullopt;
    PendingRegistration pending;
    pending.registrationToken = QString::fromStdString(*token);
    pending.declarationVersion = QString::fromStdString(*version);
    // With "expires_in" 600 and `now` at 12:00:00, the registration lapses at 12:10:00; without
    // it, at 12:15:00.
    pending.expiresAt = now.addSecs(readInteger(*problem, "expires_in").value_or(900));
    pending.email = readText(*problem, "email");
    return pending;
}

QString PendingRegistration::toString() const
{
    return QStringLiteral("PendingRegistration(version=%1, token=<redacted>)").arg(declarationVersion);
}

QString toString(DeviceLoginState state)
{
    switch (state) {
    case DeviceLoginState::pending:
        return QStringLiteral("DeviceLoginState.pending");
    case DeviceLoginState::expired:
        return QStringLiteral("DeviceLoginState.expired");
    case DeviceLoginState::denied:
        return QStringLiteral("DeviceLoginState.denied");
    case DeviceLoginState::signedIn:
        return QStringLiteral("DeviceLoginState.signedIn");
    }
    // Reached only by a value outside the four enumerators, such as a cast integer.
    return {};
}

}  // namespace ostrel::api
