#pragma once

#include "util/json_read.h"

#include <QString>

namespace ostrel::api {

// Tokens of the older session.
struct TokenPair {
    QString accessToken;
    QString tokenType = QStringLiteral("Bearer");
    qint64 expiresIn = 0;
    QString refreshToken;
    qint64 refreshExpiresIn = 0;

    // Throws JsonReadError on a missing token or a value of the wrong kind.
    static TokenPair fromJson(const Json &object);

    // The tokens never show: "TokenPair(tokenType: Bearer, accessToken: <redacted>, ...)".
    QString toString() const;
};

}  // namespace ostrel::api
