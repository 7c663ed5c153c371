#pragma once

#include "util/json_read.h"

#include <QString>

namespace ostrel::api {

// The downloaded texts of one locale.
struct I18nBundle {
    QString locale;
    qint64 version = 0;
    Json bundle = Json::object();

    // "locale" a text or null, "version" a number or null (JsonReadError otherwise);
    // "bundle" when it is an object, else empty.
    static I18nBundle fromJson(const Json &object);
    // Exactly "locale", "version" and "bundle".
    Json toJson() const;
};

}  // namespace ostrel::api
