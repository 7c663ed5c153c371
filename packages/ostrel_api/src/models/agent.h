#pragma once

#include "util/json_read.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::api {

// One of the user's API agents. A missing "id" or a member of the wrong kind throws
// FormatError. The token is a secret: it shows once, when the server includes it.
struct Agent {
    qint64 id = 0;
    QString name;
    QStringList scopes;  // each item in its text form
    qint64 spendCapCents = 0;
    qint64 spentCents = 0;
    bool active = false;
    std::optional<QString> token;

    static Agent fromJson(const Json &object);
    // "Agent(id: 3, name: CI bot, scopes: [read], active: true, token: <redacted>)"
    QString toString() const;
};

}  // namespace ostrel::api
