#include "desktop_traffic_monitor.h"

#include "service_classifier.h"

#include <util/json_read.h>

#include <algorithm>
#include <map>

namespace ostrel::vpn {

namespace {

const Json *memberOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString textOf(const Json *value)
{
    return value ? api::jsonText(*value) : QString();
}

// A number cut to an integer, else the text form read as a decimal integer, else 0.
qint64 byteTotal(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number())
        return lenientInt(value);
    const Json text = api::jsonText(*value).toStdString();
    return lenientInt(&text);
}

QString destinationName(const QString &host, const QString &ip)
{
    QString name = (host.isEmpty() ? ip : host).toLower().trimmed();
    qsizetype start = 0, end = name.size();
    while (start < end && name[start] == u'.')
        ++start;
    while (end > start && name[end - 1] == u'.')
        --end;
    return name.mid(start, end - start);
}

}  // namespace

void DesktopTrafficMonitor::ingest(const Json &data, qint64 nowMs)
{
    const Json *connections = data.is_object() ? memberOf(data, "connections") : nullptr;
    if (!connections || !connections->is_array())
        return;

    for (Destination &destination : destinations_)
        destination.active = false;
    QHash<QString, Totals> newTotals;

    for (const Json &connection : *connections) {
        if (!connection.is_object())
            continue;
        const QString id = textOf(memberOf(connection, "id"));
        const Json *metadataValue = memberOf(connection, "metadata");
        const Json *metadata = metadataValue && metadataValue->is_object() ? metadataValue : nullptr;
        const QString ip = metadata ? textOf(memberOf(*metadata, "destinationIP")) : QString();
        const QString host = metadata ? textOf(memberOf(*metadata, "host")) : QString();
        const QString name = destinationName(host, ip);
        if (id.isEmpty() || name.isEmpty())
            continue;

        const Totals total{byteTotal(memberOf(connection, "upload")), byteTotal(memberOf(connection, "download"))};
        Totals delta = total;
        if (const auto previous = previousTotals_.constFind(id); previous != previousTotals_.constEnd()) {
            // A total below the previous one is a restarted counter and counts whole.
            if (total.up >= previous->up)
                delta.up = total.up - previous->up;
            if (total.down >= previous->down)
                delta.down = total.down - previous->down;
        }
        newTotals.insert(id, total);

        const QString rule = textOf(memberOf(connection, "rule"));
        bool direct = rule.toUpper() == QLatin1String("DIRECT");
        if (const Json *chains = memberOf(connection, "chains"); chains && chains->is_array()) {
            for (const Json &chain : *chains)
                direct = direct || api::jsonText(chain).toUpper() == QLatin1String("DIRECT");
        }
        const QString route = direct ? QStringLiteral("direct") : QStringLiteral("proxy");

        const QString key = name + u'|' + ip;
        if (const auto found = index_.constFind(key); found != index_.constEnd()) {
            Destination &destination = destinations_[*found];
            destination.upBytes += delta.up;
            destination.downBytes += delta.down;
            destination.route = route;
            destination.lastSeen = nowMs;
            destination.active = true;
            continue;
        }

        QStringList ruleParts;
        if (!rule.isEmpty())
            ruleParts.append(rule);
        if (const QString payload = textOf(memberOf(connection, "rulePayload")); !payload.isEmpty())
            ruleParts.append(payload);
        const ServiceClass service = ServiceClassifier::classify(name, ruleParts.join(u'/'));

        Destination destination;
        destination.key = key;
        destination.name = name;
        destination.ip = ip;
        destination.label = service.label;
        destination.iconKey = service.iconKey;
        destination.route = route;
        destination.upBytes = delta.up;
        destination.downBytes = delta.down;
        destination.lastSeen = nowMs;
        destination.active = true;
        if (metadata) {
            const QString network = textOf(memberOf(*metadata, "network")).toLower();
            destination.protocol = network == QLatin1String("tcp")   ? QStringLiteral("TCP")
                                   : network == QLatin1String("udp") ? QStringLiteral("UDP")
                                                                     : QString();
            const Json portText = textOf(memberOf(*metadata, "destinationPort")).toStdString();
            const qint64 port = portText.get_ref<const std::string &>().empty() ? 0 : lenientInt(&portText);
            destination.port = port >= 1 && port <= 65535 ? int(port) : 0;
        }
        index_.insert(key, destinations_.size());
        destinations_.push_back(std::move(destination));
    }

    previousTotals_ = std::move(newTotals);
    trim();
}

void DesktopTrafficMonitor::trim()
{
    if (destinations_.size() <= std::size_t(kMaxDestinations))
        return;
    std::vector<std::size_t> order(destinations_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Inactive before active, oldest first within each.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Destination &x = destinations_[a], &y = destinations_[b];
        if (x.active != y.active)
            return !x.active;
        return x.lastSeen < y.lastSeen;
    });
    std::vector<bool> drop(destinations_.size(), false);
    for (std::size_t i = 0; i < destinations_.size() - std::size_t(kMaxDestinations); ++i)
        drop[order[i]] = true;

    std::vector<Destination> kept;
    kept.reserve(kMaxDestinations);
    index_.clear();
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        if (drop[i])
            continue;
        index_.insert(destinations_[i].key, kept.size());
        kept.push_back(std::move(destinations_[i]));
    }
    destinations_ = std::move(kept);
}

QList<VpnTrafficService> DesktopTrafficMonitor::snapshot() const
{
    struct Group {
        QString label;
        std::vector<const Destination *> members;
        qint64 up = 0;
        qint64 down = 0;
        qint64 lastSeen = 0;
    };
    std::vector<Group> groups;
    QHash<QString, std::size_t> byLabel;
    for (const Destination &destination : destinations_) {
        auto found = byLabel.constFind(destination.label);
        std::size_t at;
        if (found == byLabel.constEnd()) {
            at = groups.size();
            byLabel.insert(destination.label, at);
            groups.push_back(Group{destination.label, {}, 0, 0, 0});
        } else {
            at = *found;
        }
        Group &group = groups[at];
        group.members.push_back(&destination);
        group.up += destination.upBytes;
        group.down += destination.downBytes;
        group.lastSeen = std::max(group.lastSeen, destination.lastSeen);
    }

    std::optional<Group> others;
    std::vector<Group> named;
    for (Group &group : groups) {
        if (group.label == QLatin1String("Others"))
            others = std::move(group);
        else
            named.push_back(std::move(group));
    }
    std::stable_sort(named.begin(), named.end(), [](const Group &a, const Group &b) {
        const qint64 totalA = a.up + a.down, totalB = b.up + b.down;
        if (totalA != totalB)
            return totalA > totalB;
        return a.lastSeen > b.lastSeen;
    });
    const std::size_t namedKept = std::min<std::size_t>(named.size(), others ? kMaxCards - 1 : kMaxCards);
    named.resize(namedKept);
    if (others)
        named.push_back(std::move(*others));

    QList<VpnTrafficService> cards;
    for (Group &group : named) {
        const bool isOthers = group.label == QLatin1String("Others");
        std::stable_sort(group.members.begin(), group.members.end(), [](const Destination *a, const Destination *b) {
            return a->upBytes + a->downBytes > b->upBytes + b->downBytes;
        });
        const std::size_t shown = std::min<std::size_t>(group.members.size(), isOthers ? 20 : 6);
        Json card = Json::object();
        card["name"] = group.label.toStdString();
        card["icon_key"] = group.members.front()->iconKey.toStdString();
        card["up_bytes"] = group.up;
        card["down_bytes"] = group.down;
        card["last_seen_ms"] = group.lastSeen;
        Json destinations = Json::array();
        for (std::size_t i = 0; i < shown; ++i) {
            const Destination &d = *group.members[i];
            Json item = Json::object();
            item["host"] = d.name.toStdString();
            item["ip"] = d.ip.toStdString();
            item["route"] = d.route.toStdString();
            item["up_bytes"] = d.upBytes;
            item["down_bytes"] = d.downBytes;
            item["last_seen_ms"] = d.lastSeen;
            if (!d.protocol.isEmpty())
                item["proto"] = d.protocol.toStdString();
            if (d.port > 0)
                item["port"] = d.port;
            destinations.push_back(std::move(item));
        }
        card["destinations"] = std::move(destinations);
        cards.append(VpnTrafficService::fromJson(card));
    }
    return cards;
}

void DesktopTrafficMonitor::reset()
{
    previousTotals_.clear();
    destinations_.clear();
    index_.clear();
}

}  // namespace ostrel::vpn
