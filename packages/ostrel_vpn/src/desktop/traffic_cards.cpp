#include "traffic_cards.h"

#include <cmath>
#include <limits>

namespace ostrel::vpn {

namespace {
const Json *memberOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::optional<qint64> decimalInteger(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return text[0] == '-' ? -value : value;
}

qint64 lenientInt(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number_float()) {
        const double cut = std::trunc(value->get<double>());
        return cut >= -9.2e18 && cut <= 9.2e18 ? qint64(cut) : 0;
    }
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()) ? 0 : value->get<qint64>();
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_string())
        return decimalInteger(value->get_ref<const std::string &>()).value_or(0);
    return 0;
}

QString lenientText(const Json *value, const QString &fallback)
{
    if (!value || !value->is_string())
        return fallback;
    const QString text = QString::fromStdString(value->get_ref<const std::string &>()).trimmed();
    return text.isEmpty() ? fallback : text;
}

VpnTrafficDestination VpnTrafficDestination::fromJson(const Json &json)
{
    VpnTrafficDestination destination;
    destination.host = lenientText(memberOf(json, "host"));
    destination.ip = lenientText(memberOf(json, "ip"));
    destination.route = lenientText(memberOf(json, "route"), QStringLiteral("proxy")).toLower();
    destination.upBytes = lenientInt(memberOf(json, "up_bytes"));
    destination.downBytes = lenientInt(memberOf(json, "down_bytes"));
    const QString proto = lenientText(memberOf(json, "proto")).toUpper();
    destination.proto = proto == QLatin1String("TCP") || proto == QLatin1String("UDP") ? proto : QString();
    const qint64 port = lenientInt(memberOf(json, "port"));
    destination.port = port >= 1 && port <= 65535 ? int(port) : 0;
    return destination;
}

QList<VpnTrafficDestination> VpnTrafficDestination::listFromJson(const Json &json)
{
    QList<VpnTrafficDestination> list;
    if (!json.is_array())
        return list;
    for (const Json &item : json) {
        if (item.is_object())
            list.append(fromJson(item));
    }
    return list;
}

VpnTrafficService VpnTrafficService::fromJson(const Json &json)
{
    VpnTrafficService service;
    service.name = lenientText(memberOf(json, "name"), QStringLiteral("Unknown"));
    service.iconKey = lenientText(memberOf(json, "icon_key"), QStringLiteral("globe"));
    service.upBytes = lenientInt(memberOf(json, "up_bytes"));
    service.downBytes = lenientInt(memberOf(json, "down_bytes"));
    if (const Json *destinations = memberOf(json, "destinations"))
        service.destinations = VpnTrafficDestination::listFromJson(*destinations);
    return service;
}

}  // namespace ostrel::vpn
