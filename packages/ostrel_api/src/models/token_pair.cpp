/*
 * Reads a session's tokens and lifetimes from JSON, insisting on both tokens, and prints the pair
 * with the tokens masked.
 */
#include "token_pair.h"

namespace ostrel::api {

TokenPair TokenPair::fromJson(const Json &object)
{
    TokenPair pair;
    pair.accessToken = requireText(object, "access_token");
    pair.tokenType = readText(object, "token_type").value_or(QStringLiteral("Bearer"));
    // A missing lifetime becomes 0, so callers cannot tell it from a lifetime sent as 0.
    pair.expiresIn = readInteger(object, "expires_in").value_or(0);
    pair.refreshToken = requireText(object, "refresh_token");
    pair.refreshExpiresIn = readInteger(object, "refresh_expires_in").value_or(0);
    return pair;
}

QString TokenPair::toString() const
{
    return QStringLiteral("TokenPair(tokenType: %1, accessToken: <redacted>, refreshToken: <redacted>, "
                          "expiresIn: %2, refreshExpiresIn: %3)")
        .arg(tokenType, QString::number(expiresIn), QString::number(refreshExpiresIn));
}

}  // namespace ostrel::api
