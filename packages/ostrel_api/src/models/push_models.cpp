/*
 * Maps push platforms and notification categories to their texts and reads the notification
 * switches from two answer shapes. One table holds the category names, and lookups in both
 * directions go through it. PushPreferences::fromJson takes group switches directly from
 * "preferences_v2" or folds the finer categories of the older list into groups. Its result may be
 * empty or partial, so a caller that needs all three switches calls withDefaults afterwards.
 */
#include "push_models.h"

#include "client_errors.h"
#include "util/record_read.h"

#include <QMap>

#include <array>

namespace ostrel::api {

namespace {
using Category = PushNotificationCategory;

struct CategoryName {
    Category category;
    const char *wire;
    const char *member;
};

// The rows must stand in the order of the enum, because nameOf uses the category's numeric value
// as index: billingRenewals is 1 and finds row 1. A category added in only one of the two places
// would shift names or index past the end.
constexpr std::array<CategoryName, 9> kCategories{{
    {Category::securityAlerts, "security_alerts", "securityAlerts"},
    {Category::billingRenewals, "billing_renewals", "billingRenewals"},
    {Category::productNews, "product_news", "productNews"},
    {Category::security, "security", "security"},
    {Category::subscription, "subscription", "subscription"},
    {Category::esimUsage, "esim_usage", "esimUsage"},
    {Category::vpnStatus, "vpn_status", "vpnStatus"},
    {Category::product, "product", "product"},
    {Category::marketing, "marketing", "marketing"},
}};

const CategoryName &nameOf(Category category) { return kCategories[static_cast<std::size_t>(category)]; }

// The category of a list item, when the item is an object naming a known one.
std::optional<Category> itemCategory(const Json &item)
{
    if (!item.is_object())
        return std::nullopt;
    const Json *category = presentMember(item, "category");
    // An unknown name gives none and not an error, so one unfamiliar category does not fail the
    // list it stands in.
    return category ? categoryFromWire(jsonText(*category)) : std::nullopt;
}

PushCategoryPreference preference(Category category, bool enabled, bool locked)
{
    return PushCategoryPreference{category, enabled, locked};
}
}  // namespace

QString wireName(PushPlatform platform)
{
    switch (platform) {
    case PushPlatform::ios: return QStringLiteral("ios");
    case PushPlatform::android: return QStringLiteral("android");
    case PushPlatform::web: return QStringLiteral("web");
    }
    // Reached only by a value outside the enumerators, which then yields a null text.
    return {};
}

QString toString(PushPlatform platform) { return QStringLiteral("PushPlatform.") + wireName(platform); }

QString wireName(PushNotificationCategory category) { return QString::fromLatin1(nameOf(category).wire); }

QString toString(PushNotificationCategory category)
{
    return QStringLiteral("PushNotificationCategory.") + QString::fromLatin1(nameOf(category).member);
}

bool isGroup(PushNotificationCategory category)
{
    // The same three groups are spelled out in coveredBy, PushPreferences::fromJson and
    // withDefaults; a new group has to be added to all of them.
    return category == Category::securityAlerts || category == Category::billingRenewals
           || category == Category::productNews;
}

QList<PushNotificationCategory> coveredBy(PushNotificationCategory group)
{
    switch (group) {
    case Category::securityAlerts: return {Category::security, Category::vpnStatus};
    case Category::billingRenewals: return {Category::subscription, Category::esimUsage};
    case Category::productNews: return {Category::product, Category::marketing};
    default: return {};
    }
}

std::optional<PushNotificationCategory> categoryFromWire(const QString &wire)
{
    for (const auto &name : kCategories) {
        // The comparison is exact, so "Security" with a capital is unknown.
        if (wire == QLatin1String(name.wire))
            return name.category;
    }
    return std::nullopt;
}

PushCategoryPreference PushCategoryPreference::fromJson(const Json &object)
{
    const Json *category = presentMember(object, "category");
    // Tested before the lookup, so a number is reported as a wrong kind and not as an unknown
    // category.
    if (!category || !category->is_string())
        throw JsonReadError("\"category\" must be a string");
    const QString wire = jsonText(*category);
    const auto known = categoryFromWire(wire);
    if (!known)
        throw FormatError("unknown push category: " + wire.toStdString());
    return PushCategoryPreference{*known, readBool(object, "enabled").value_or(false),
                                  readBool(object, "locked").value_or(false)};
}

PushPreferences PushPreferences::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    PushPreferences result;
    // A list here settles the source even when it is empty: the result is then empty and
    // "preferences" is not read.
    if (const Json *v2 = presentMember(data, "preferences_v2"); v2 && v2->is_array()) {
        for (const auto &item : *v2) {
            const auto category = itemCategory(item);
            if (category && isGroup(*category))
                result.preferences.append(PushCategoryPreference::fromJson(item));
        }
        return result;
    }

    // Has to come before the loop, which would otherwise walk the values of an object as if they
    // were list items.
    checkListOrNull(data, "preferences");
    QMap<Category, bool> enabled;
    if (const Json *legacy = presentMember(data, "preferences")) {
        for (const auto &item : *legacy) {
            if (itemCategory(item)) {
                const PushCategoryPreference read = PushCategoryPreference::fromJson(item);
                // A repeated category overwrites the earlier one, and its "locked" is dropped.
                enabled[read.category] = read.enabled;
            }
        }
    }
    // Without a single known category no groups are derived; the list stays empty.
    if (enabled.isEmpty())
        return result;
    // A group is on only when both of its categories are on, and a missing one takes the group's
    // default, true for billing and false for news. Subscription true without esimUsage turns
    // billing on; product true without marketing leaves news off.
    const bool billing = enabled.value(Category::subscription, true) && enabled.value(Category::esimUsage, true);
    const bool news = enabled.value(Category::product, false) && enabled.value(Category::marketing, false);
    // Security alerts come out on and locked whatever the list says about security or vpnStatus.
    result.preferences = {preference(Category::securityAlerts, true, true),
                          preference(Category::billingRenewals, billing, false),
                          preference(Category::productNews, news, false)};
    return result;
}

PushPreferences PushPreferences::withDefaults() const
{
    PushPreferences result;
    result.preferences = {preference(Category::securityAlerts, true, true),
                          preference(Category::billingRenewals, true, false),
                          preference(Category::productNews, false, false)};
    for (PushCategoryPreference &slot : result.preferences) {
        for (const PushCategoryPreference &given : preferences) {
            // The whole slot is replaced, "locked" included, so a given securityAlerts that is off
            // and unlocked overrides the locked default.
            if (given.category == slot.category)
                slot = given;
        }
    }
    return result;
}

PushDevice PushDevice::fromJson(const Json &answer)
{
    checkObjectOrNull(answer, "data");
    if (const Json *data = presentMember(answer, "data")) {
        if (const Json *id = presentMember(*data, "device_id"))
            jsonText(*id);
        readBool(*data, "push_enabled");
    }
    return PushDevice{};
}

}  // namespace ostrel::api
