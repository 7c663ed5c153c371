#pragma once

#include "util/json_read.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::api {

// A scheduled deletion of the account.
struct AccountDeletion {
    QDateTime eraseAt;
    qint64 daysLeft = 0;

    // None unless the value is an object whose "erase_at" parses as an ISO-8601 time.
    static std::optional<AccountDeletion> tryParse(const Json &value);
};

// The signed-in account's profile. Text members must be texts or null (JsonReadError
// otherwise); user type and features are read leniently.
struct Profile {
    QString id;
    bool emailVerified = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastSeenAt;
    QString email;
    QString name;
    QString locale;
    bool marketingOptIn = false;
    QString firstname;
    QString lastname;
    QString company;
    QString address1;
    QString address2;
    QString city;
    QString state;
    QString postcode;
    QString country;
    QString billingCountry;
    QString phone;
    QString taxId;
    QString userType;
    QStringList features;  // the granted features, without repeats, in the order first met
    std::optional<AccountDeletion> deletion;

    // The members from "data" when it is an object, else from the whole answer; user type and
    // features from the top level when it has "features" or "user_type", else from "data".
    static Profile fromJson(const Json &answer);

    // The name, else first and last name joined by a blank, trimmed.
    QString displayName() const;
};

// The live-activity choices of the account.
struct LiveActivitiesPicks {
    std::optional<QString> lockScreen;
    std::optional<QString> dynamicIsland;

    // "data" or the whole answer; a member that is not a non-empty text counts as none.
    static LiveActivitiesPicks fromJson(const Json &answer);
};

// The places a live-activity update changes: an absent place is not sent, a place set to
// none is sent as null.
struct LiveActivitiesChange {
    std::optional<std::optional<QString>> lockScreen;
    std::optional<std::optional<QString>> dynamicIsland;

    Json toJson() const;  // "lock_screen" and/or "dynamic_island"
};

}  // namespace ostrel::api
