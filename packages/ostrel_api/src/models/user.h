#pragma once

#include "util/json_read.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel::api {

// The signed-in user of the older session.
struct User {
    QString id;  // any JSON value, as its text form; "null" when absent
    QString email;
    std::optional<bool> emailVerified;
    std::optional<QString> provider;
    QString locale = QStringLiteral("en");
    QDateTime createdAt;  // the start of the epoch when absent or not parsable
    std::optional<QString> fullName;
    std::optional<QString> avatarUrl;
    std::optional<QDateTime> lastActiveAt;

    // Throws JsonReadError on a missing e-mail or a value of the wrong kind.
    static User fromJson(const Json &object);
};

}  // namespace ostrel::api
