#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace ostrel::vpn {

using Json = nlohmann::ordered_json;

// Lenient readers of card JSON: a number is cut to an integer, a decimal text is parsed,
// anything else is 0; a text is trimmed, an empty or missing one gives the fallback.
qint64 lenientInt(const Json *value);
// Optional sign and decimal digits, nothing else; none on overflow.
std::optional<qint64> decimalInteger(std::string_view text);
QString lenientText(const Json *value, const QString &fallback = {});

// One destination of a traffic card.
struct VpnTrafficDestination {
    QString host;
    QString ip;
    QString route = QStringLiteral("proxy");  // "direct" or "proxy"
    qint64 upBytes = 0;
    qint64 downBytes = 0;
    QString proto;  // "TCP", "UDP" or empty
    int port = 0;   // 1..65535, 0 when unknown
    std::optional<QDateTime> historyLastSeen;  // set only on rows the network monitor makes from its month history

    bool isDirect() const { return route.toLower() == QLatin1String("direct"); }

    static VpnTrafficDestination fromJson(const Json &json);
    // Not a list: empty; elements that are not objects are skipped.
    static QList<VpnTrafficDestination> listFromJson(const Json &json);
};

// One traffic card: the bytes of one service and its busiest destinations.
struct VpnTrafficService {
    QString name = QStringLiteral("Unknown");
    QString iconKey = QStringLiteral("globe");
    qint64 upBytes = 0;
    qint64 downBytes = 0;
    QList<VpnTrafficDestination> destinations;

    static VpnTrafficService fromJson(const Json &json);
};

}  // namespace ostrel::vpn
