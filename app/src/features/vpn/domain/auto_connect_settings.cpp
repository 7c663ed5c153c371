/*
 * Converts the auto-connect rule to and from its stored JSON text and keeps its list of trusted
 * names within limits. Decoding is lenient: each member that is missing or of the wrong type falls
 * back to its default on its own, so one bad member does not cost the others. Both decode and
 * copyWith pass names through cleanNames, but code that assigns the trusted field directly
 * bypasses it.
 */
#include "features/vpn/domain/auto_connect_settings.h"

namespace ostrel::vpn {

namespace {

using Json = nlohmann::ordered_json;

// The type check comes before get, so 1 or "true" gives the fallback instead of an exception.
bool boolOr(const Json &object, const char *key, bool fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

QString autoConnectWifiWire(AutoConnectWifi wifi)
{
    switch (wifi) {
    case AutoConnectWifi::all: return QStringLiteral("all");
    case AutoConnectWifi::untrusted: return QStringLiteral("untrusted");
    case AutoConnectWifi::never: return QStringLiteral("never");
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return QStringLiteral("untrusted");
}

AutoConnectWifi autoConnectWifiFromWire(const QString &wire)
{
    // Searches by way of autoConnectWifiWire, so the texts are spelled in one place. A new enum
    // value must be added to this list too, or its text will read back as untrusted. The match is
    // case-sensitive: "All" gives untrusted.
    for (const AutoConnectWifi wifi : {AutoConnectWifi::all, AutoConnectWifi::untrusted, AutoConnectWifi::never}) {
        if (autoConnectWifiWire(wifi) == wire)
            return wifi;
    }
    return AutoConnectWifi::untrusted;
}

QStringList AutoConnectSettings::cleanNames(const QStringList &names)
{
    QStringList cleaned;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        // Length is measured after trimming, in UTF-16 units, and a name of 33 is dropped, not
        // cut. For example {" Home ", "Home", "home"} becomes {"Home", "home"}, since duplicates
        // are compared with case.
        if (trimmed.isEmpty() || trimmed.size() > kMaxNameLength || cleaned.contains(trimmed))
            continue;
        cleaned.append(trimmed);
        // Counts kept names, so blanks and duplicates use up none of the 50 places.
        if (cleaned.size() >= kMaxTrusted)
            break;
    }
    return cleaned;
}

AutoConnectSettings AutoConnectSettings::decode(const std::optional<QString> &text)
{
    AutoConnectSettings settings;
    if (!text || text->isEmpty())
        return settings;
    // The false argument turns off parse exceptions; broken text yields a discarded value, which
    // fails the object check below.
    const Json object = Json::parse(text->toStdString(), nullptr, false);
    if (!object.is_object())
        return settings;
    const auto enabled = object.find("enabled");
    settings.enabled = enabled != object.end() && enabled->is_boolean() && enabled->get<bool>();
    const auto wifi = object.find("wifi");
    settings.wifi = autoConnectWifiFromWire(wifi != object.end() && wifi->is_string()
                                                ? QString::fromStdString(wifi->get<std::string>())
                                                : QString());
    settings.cellular = boolOr(object, "cellular", true);
    settings.onBoot = boolOr(object, "onBoot", true);
    if (const auto trusted = object.find("trusted"); trusted != object.end() && trusted->is_array()) {
        QStringList names;
        for (const Json &item : *trusted) {
            if (item.is_string())
                names.append(QString::fromStdString(item.get<std::string>()));
        }
        // Stored names are cleaned again, so a record edited elsewhere still meets the limits.
        settings.trusted = cleanNames(names);
    }
    return settings;
}

nlohmann::ordered_json AutoConnectSettings::toJson() const
{
    // Starts as an array so that an empty list is written as [] and not as null.
    Json names = Json::array();
    for (const QString &name : trusted)
        names.push_back(name.toStdString());
    return Json{{"enabled", enabled},
                {"wifi", autoConnectWifiWire(wifi).toStdString()},
                {"cellular", cellular},
                {"trusted", std::move(names)},
                {"onBoot", onBoot}};
}

QString AutoConnectSettings::encode() const
{
    return QString::fromStdString(toJson().dump());
}

AutoConnectSettings AutoConnectSettings::copyWith(const Changes &changes) const
{
    // Starts from the current rule, so an absent change keeps its value; a given false is still a
    // change.
    AutoConnectSettings next = *this;
    if (changes.enabled)
        next.enabled = *changes.enabled;
    if (changes.wifi)
        next.wifi = *changes.wifi;
    if (changes.cellular)
        next.cellular = *changes.cellular;
    if (changes.trusted)
        next.trusted = cleanNames(*changes.trusted);
    if (changes.onBoot)
        next.onBoot = *changes.onBoot;
    return next;
}

}  // namespace ostrel::vpn
