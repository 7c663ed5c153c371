/*
 * Turns the JSON text of a history into entries, and entries back into the same short-keyed rows.
 * readMonitorHistory parses the text, notes the account and the presence of a row list in the
 * caller's struct, then hands each row that tryParse accepts to the callback. tryParse and toJson
 * are two ends of one row layout, so a key or type changed in one must change in the other. An
 * entry's key is not stored but derived from host and IP, so seenAgain can change it by filling in
 * or replacing the host.
 */
#include "features/network/domain/history_rows.h"

#include <stdexcept>

namespace ostrel::network {

namespace {

using Json = nlohmann::json;

// The widest range of times the history accepts, as milliseconds from the epoch.
constexpr qint64 kMaxEpochMs = 8640000000000000;

// A value of the wrong type counts like a missing key, so an optional text field cannot reject a
// row.
QString textOr(const Json &object, const char *key, const QString &fallback)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : fallback;
}

QDateTime localTime(const Json &value)
{
    // An unsigned value too large for qint64 would wrap when read as signed: 2^64 - 1 would become
    // -1, a valid time. It is replaced by the first value past the limit, which the check below
    // refuses.
    const qint64 ms = value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(kMaxEpochMs)
                          ? kMaxEpochMs + 1
                          : value.get<qint64>();
    if (ms > kMaxEpochMs || ms < -kMaxEpochMs)
        throw std::out_of_range("time out of range");
    return QDateTime::fromMSecsSinceEpoch(ms);
}
}  // namespace

QString monitorHistoryKey(const QString &host, const QString &ip)
{
    const QString byHost = host.trimmed().toLower();
    return byHost.isEmpty() ? ip.trimmed().toLower() : byHost;
}

QString MonitorHistoryEntry::key() const { return monitorHistoryKey(host, ip); }

std::optional<MonitorHistoryEntry> MonitorHistoryEntry::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto h = value.find("h");
    const auto c = value.find("c");
    const auto f = value.find("f");
    const auto l = value.find("l");
    if (h == value.end() || !h->is_string() || c == value.end() || !c->is_string() || c->get<std::string>().empty())
        return std::nullopt;
    if (f == value.end() || !f->is_number_integer() || l == value.end() || !l->is_number_integer())
        return std::nullopt;
    MonitorHistoryEntry entry;
    entry.host = QString::fromStdString(h->get<std::string>());
    entry.ip = textOr(value, "i", QString());
    if (entry.host.isEmpty() && entry.ip.isEmpty())
        return std::nullopt;
    entry.cardLabel = QString::fromStdString(c->get<std::string>());
    entry.iconKey = textOr(value, "k", QStringLiteral("globe"));
    entry.route = textOr(value, "r", QString()) == QLatin1String("direct") ? QStringLiteral("direct") : QStringLiteral("proxy");
    const QString protocol = textOr(value, "p", QString());
    if (protocol == QLatin1String("TCP") || protocol == QLatin1String("UDP"))
        entry.protocol = protocol;
    if (const auto o = value.find("o"); o != value.end() && o->is_number_integer()) {
        // The unsigned branch tests only the upper bound, and the next condition catches 0. A port
        // of 0 or 70000 leaves `port` at 0 and keeps the row.
        const bool inRange = o->is_number_unsigned() ? o->get<std::uint64_t>() <= 65535 : o->get<qint64>() >= 1 && o->get<qint64>() <= 65535;
        if (inRange && o->get<qint64>() >= 1)
            entry.port = int(o->get<qint64>());
    }
    // Unlike the checks above, a time out of range throws instead of returning nothing, which ends
    // the whole read.
    entry.firstSeen = localTime(*f);
    entry.lastSeen = localTime(*l);
    return entry;
}

Json MonitorHistoryEntry::toJson() const
{
    Json row = Json::object();
    row["h"] = host.toStdString();
    row["i"] = ip.toStdString();
    row["c"] = cardLabel.toStdString();
    row["k"] = iconKey.toStdString();
    row["r"] = route.toStdString();
    // Unknown protocol and port are left out; tryParse then falls back to the same defaults.
    if (!protocol.isEmpty())
        row["p"] = protocol.toStdString();
    if (port > 0)
        row["o"] = port;
    row["f"] = firstSeen.toMSecsSinceEpoch();
    row["l"] = lastSeen.toMSecsSinceEpoch();
    return row;
}

MonitorHistoryEntry MonitorHistoryEntry::seenAgain(const QDateTime &now, const QString &label,
                                                   const vpn::VpnTrafficDestination &live, const QString &icon) const
{
    // Starting from a copy keeps firstSeen, and lets empty live facts leave the older host, IP,
    // protocol or port in place.
    MonitorHistoryEntry next = *this;
    if (!live.host.isEmpty())
        next.host = live.host;
    if (!live.ip.isEmpty())
        next.ip = live.ip;
    next.route = live.route;
    if (!live.proto.isEmpty())
        next.protocol = live.proto;
    if (live.port >= 1)
        next.port = live.port;
    next.lastSeen = now;
    next.cardLabel = label;
    next.iconKey = icon;
    return next;
}

void readMonitorHistory(const QByteArray &text, MonitorHistoryFile &file, const std::function<void(MonitorHistoryEntry)> &row)
{
    const Json document = Json::parse(text.constData(), text.constData() + text.size());
    if (!document.is_object())
        return;
    if (const auto account = document.find("u"); account != document.end() && account->is_string())
        file.account = QString::fromStdString(account->get<std::string>());
    const auto rows = document.find("rows");
    if (rows == document.end() || !rows->is_array())
        return;
    // Set before the rows are looked at, so it is true even for an empty list or one without a
    // valid row.
    file.hasRows = true;
    for (const Json &item : *rows) {
        if (auto entry = MonitorHistoryEntry::tryParse(item))
            row(std::move(*entry));
    }
}

}  // namespace ostrel::network
