#pragma once

#include "util/json_read.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrel::api {

enum class PushPlatform { ios, android, web };
QString wireName(PushPlatform platform);  // "ios"
QString toString(PushPlatform platform);  // "PushPlatform.ios"

// The three groups the app shows as switches, then the server's finer categories, each
// covered by one group.
enum class PushNotificationCategory {
    securityAlerts,
    billingRenewals,
    productNews,
    security,
    subscription,
    esimUsage,
    vpnStatus,
    product,
    marketing,
};
QString wireName(PushNotificationCategory category);  // "security_alerts"
QString toString(PushNotificationCategory category);  // "PushNotificationCategory.securityAlerts"
bool isGroup(PushNotificationCategory category);
// The finer categories a group covers, in order; empty for a finer category.
QList<PushNotificationCategory> coveredBy(PushNotificationCategory group);
std::optional<PushNotificationCategory> categoryFromWire(const QString &wire);

// One switch.
struct PushCategoryPreference {
    PushNotificationCategory category = PushNotificationCategory::securityAlerts;
    bool enabled = false;
    bool locked = false;

    // "category" must be a text (JsonReadError) and a known wire name (FormatError
    // "unknown push category: <text>"); "enabled" and "locked" booleans or null.
    static PushCategoryPreference fromJson(const Json &object);
};

// The account's notification switches.
struct PushPreferences {
    QList<PushCategoryPreference> preferences;

    // "data" or the whole answer: the groups of "preferences_v2" when it is a list, else the
    // three groups derived from the legacy "preferences" list.
    static PushPreferences fromJson(const Json &answer);
    // The three groups in their fixed order, each from these preferences (the last one wins)
    // or its default; other categories are dropped.
    PushPreferences withDefaults() const;
};

// The answer of a registration; nothing of it is used.
struct PushDevice {
    static PushDevice fromJson(const Json &answer);
};

}  // namespace ostrel::api
