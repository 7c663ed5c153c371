#pragma once

#include <QString>

#include <optional>

namespace ostrel::onboarding {

// The token of a pasted sign-in link: any address whose path contains "/login/verify" and
// whose query has a non-empty "token" (decoded). Scheme and host play no part.
std::optional<QString> extractMagicToken(const QString &text);

// "/login/verify?token=" and the token, percent-encoded so that it stays one query value.
QString verifyLocationFor(const QString &token);

}  // namespace ostrel::onboarding
