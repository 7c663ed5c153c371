#pragma once

#include "util/json_read.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace ostrel::api {

// The token pair of the signed-in session. Never printed: toString() redacts both tokens.
struct MobileTokenPair {
    QString accessToken;   // the bearer token of every authenticated call
    QString refreshToken;  // used only to refresh and to revoke the session

    // "access_token" and "refresh_token", both required texts (JsonReadError otherwise).
    static MobileTokenPair fromJson(const Json &object);
    Json toJson() const;

    // "MobileTokenPair(accessToken=<redacted>, refreshToken=<redacted>)"
    QString toString() const;

    friend bool operator==(const MobileTokenPair &, const MobileTokenPair &) = default;
};

// A signed-in user with its tokens: the answer of a link verification, a completed
// registration or an approved device login, and the record the session keeps.
struct MobileAuthBundle {
    MobileTokenPair tokens;
    QString userId;
    QString email;
    std::optional<qint64> whmcsClientId;  // the user's id at the billing platform

    // The tokens from the top level, the user from the object "user" ("id" and "email"
    // required texts, "whmcs_client_id" an optional number cut to an integer). Throws
    // JsonReadError when a member is missing or of the wrong kind.
    static MobileAuthBundle fromJson(const Json &object);
    // {"access_token", "refresh_token", "user": {"id", "email", "whmcs_client_id"}}; the
    // billing id only when present.
    Json toJson() const;

    MobileAuthBundle copyWith(MobileTokenPair newTokens) const;

    // "MobileAuthBundle(userId=u1, email=a@b.c, whmcsClientId=null, tokens=<redacted>)"
    QString toString() const;

    friend bool operator==(const MobileAuthBundle &, const MobileAuthBundle &) = default;
};

// What the server hands out when an unknown address signs in for the first time: the
// registration to complete before the token lapses.
struct PendingRegistration {
    QString registrationToken;   // never printed
    QString declarationVersion;  // the declaration the user must confirm
    QDateTime expiresAt;         // local time
    std::optional<QString> email;

    // A registration only when "code" is "auth.registration_required", "registration_token"
    // a non-empty text and "declaration_version" a text; it lapses "expires_in" seconds
    // (900 when absent) after `now`. A non-text "email" throws JsonReadError.
    static std::optional<PendingRegistration> fromProblem(const Json *problem, const QDateTime &now);

    bool expiredAt(const QDateTime &now) const { return now > expiresAt; }
    bool expired() const { return expiredAt(QDateTime::currentDateTime()); }

    // "PendingRegistration(version=2025-01, token=<redacted>)"
    QString toString() const;
};

struct MagicLinkRequestResult {
    bool sent = false;
};

// A device-code grant of the desktop sign-in: the QR code shows the verification address,
// the user code is typed on the phone instead. Both approve a sign-in: never print them.
struct DeviceLoginGrant {
    QString deviceCode;
    QString userCode;
    QString verificationUriComplete;
    std::chrono::seconds interval{5};  // between polls; at least 1 s
};

enum class DeviceLoginState { pending, expired, denied, signedIn };

// "DeviceLoginState.signedIn"
QString toString(DeviceLoginState state);

struct DeviceLoginPoll {
    DeviceLoginState state = DeviceLoginState::pending;
    std::optional<MobileAuthBundle> bundle;  // only for signedIn
};

}  // namespace ostrel::api
