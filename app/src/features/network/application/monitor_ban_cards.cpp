/*
 * Keeps blocked destinations in view when no live row stands for them. MonitorBanCards remembers
 * the card each target was banned from, and withBannedRows uses that map to add placeholder rows
 * to the live cards. Everything is matched by the normal form that monitorBanTarget yields, so the
 * blocked set and the remembered targets must be in that form too. The map lives in the notifier's
 * state and is written to the preferences as one JSON object on each change; without preferences
 * it works in memory alone.
 */
#include "features/network/application/monitor_ban_cards.h"

#include "core/platform/platform_providers.h"
#include "features/network/application/monitor_regroup.h"
#include "features/vpn/domain/smart_route_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel::network {

namespace {

const QString kOthers = QStringLiteral("Others");

// Four dot-separated numbers of one to three digits, each at most 255; read in place, since
// every blocked destination without a row is asked.
bool isIpv4Literal(const QString &text)
{
    int parts = 0;
    int digits = 0;
    int value = 0;
    for (QChar c : text) {
        if (c == u'.') {
            // Refuses an empty group, as in "1..2.3", and a fourth dot.
            if (digits == 0 || ++parts > 3)
                return false;
            digits = value = 0;
        } else if (c >= u'0' && c <= u'9' && digits < 3) {
            ++digits;
            value = value * 10 + (c.unicode() - u'0');
            if (value > 255)
                return false;
        } else {
            return false;
        }
    }
    // The last group has no dot after it, so it is checked here: "1.2.3." has three dots but no
    // digits left.
    return parts == 3 && digits > 0;
}

vpn::VpnTrafficDestination placeholderRow(const QString &target)
{
    vpn::VpnTrafficDestination row;
    row.host = target;
    // A colon cannot occur in a host name, so such a text is taken as an IPv6 address.
    if (isIpv4Literal(target) || target.contains(u':'))
        row.ip = target;
    row.route = QStringLiteral("proxy");
    return row;
}

// Lower-case letters, digits, dots and hyphens, not ending in a dot: the normal form of such
// a text is the text itself or nothing, so it can be compared with normal forms as it is.
bool isAlreadyNormal(const QString &text)
{
    if (text.isEmpty() || text.back() == u'.')
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
    });
}

std::shared_ptr<platform::PreferencesStore> prefsOrNull(const core::Ref &ref)
{
    // A provider that throws becomes null, which lets the callers treat missing preferences as one
    // plain case.
    try {
        return ref.read(platform::sharedPreferencesProvider);
    } catch (...) {
        return nullptr;
    }
}
}  // namespace

std::optional<QString> monitorBanTarget(const vpn::VpnTrafficDestination &destination)
{
    const QString source = destination.host.isEmpty() ? destination.ip : destination.host;
    if (source.isEmpty())
        return std::nullopt;
    return vpn::normalizeVpnBlockedDomain(source);
}

bool monitorBanTargetBlocked(const vpn::VpnTrafficDestination &destination, const QSet<QString> &blocked)
{
    if (blocked.isEmpty())
        return false;
    // The same choice of host or IP as in monitorBanTarget; if the two differed, the shortcut
    // below would judge another text than the full check.
    const QString &source = destination.host.isEmpty() ? destination.ip : destination.host;
    // A text in normal form can only stand for itself.
    if (isAlreadyNormal(source) && !blocked.contains(source))
        return false;
    const auto target = monitorBanTarget(destination);
    return target && blocked.contains(*target);
}

MonitorBanCardMap MonitorBanCards::parse(const QString &text)
{
    MonitorBanCardMap map;
    // With exceptions turned off, malformed text gives a discarded value, which is no object and
    // so leads to an empty map. The ordered type keeps the keys as stored, oldest first; the
    // default one would sort them and change which entry is dropped first.
    const auto json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return map;
    for (const auto &[key, value] : json.items()) {
        if (!value.is_string())
            continue;
        const QString target = QString::fromStdString(key);
        // `order` lists a target once, so that it and `labels` hold the same keys.
        if (!map.labels.contains(target))
            map.order.append(target);
        map.labels.insert(target, QString::fromStdString(value.get<std::string>()));
    }
    return map;
}

QString MonitorBanCards::serialize(const MonitorBanCardMap &map)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const QString &target : map.order)
        json[target.toStdString()] = map.labels.value(target).toStdString();
    return QString::fromStdString(json.dump());
}

MonitorBanCardMap MonitorBanCards::build(core::Ref &ref)
{
    const auto prefs = prefsOrNull(ref);
    if (!prefs)
        return {};
    const std::optional<QString> text = prefs->getString(QLatin1String(kKey));
    return text ? parse(*text) : MonitorBanCardMap{};
}

void MonitorBanCards::remember(const QString &target, const QString &cardLabel)
{
    MonitorBanCardMap next = state();
    // A target that is already known takes the new label but keeps its old place, so banning it
    // again does not make it younger.
    if (!next.labels.contains(target))
        next.order.append(target);
    next.labels.insert(target, cardLabel);
    // A call adds at most one entry, so dropping the oldest one is enough to bring 1,001 back to
    // 1,000.
    if (next.order.size() > kMaxEntries)
        next.labels.remove(next.order.takeFirst());
    save(std::move(next));
}

void MonitorBanCards::forget(const QString &target)
{
    // An unknown target causes neither a state change nor a write.
    if (!state().labels.contains(target))
        return;
    MonitorBanCardMap next = state();
    next.order.removeOne(target);
    next.labels.remove(target);
    save(std::move(next));
}

void MonitorBanCards::save(MonitorBanCardMap next)
{
    // Serialised first, because the next line moves `next` away.
    const QString text = serialize(next);
    setState(std::move(next));
    // A failed write is not reported: the state in memory stays changed.
    if (const auto prefs = prefsOrNull(ref()))
        (void)prefs->setString(QLatin1String(kKey), text);
}

const core::NotifierProvider<MonitorBanCards> monitorBanCardsProvider{"monitorBanCardsProvider"};

QList<vpn::VpnTrafficService> withBannedRows(const QList<vpn::VpnTrafficService> &cards, const QSet<QString> &blocked,
                                             const MonitorBanCardMap &banCards)
{
    if (blocked.isEmpty())
        return cards;
    // Only the blocked targets that some row stands for matter. A row whose text is already
    // in normal form can only stand for itself, so the full normalisation runs only for the
    // few that might be blocked or that are not in that form.
    QSet<QString> shown;
    for (const auto &card : cards) {
        for (const auto &destination : card.destinations) {
            const QString &source = destination.host.isEmpty() ? destination.ip : destination.host;
            if (isAlreadyNormal(source) && !blocked.contains(source))
                continue;
            if (auto target = monitorBanTarget(destination))
                shown.insert(std::move(*target));
        }
    }
    QStringList missing;
    for (const QString &target : blocked) {
        if (!shown.contains(target))
            missing.append(target);
    }
    if (missing.isEmpty())
        return cards;
    // A QSet has no defined order; sorting keeps the added rows from changing places between
    // calls.
    std::sort(missing.begin(), missing.end());

    // The hash has no order either, so `groupOrder` records the labels as they are first met. With
    // b.com remembered under "Video" and c.com not remembered, the groups are Video with b.com and
    // Others with c.com.
    QStringList groupOrder;
    QHash<QString, QList<vpn::VpnTrafficDestination>> groups;
    for (const QString &target : missing) {
        const QString label = banCards.labelOf(target).value_or(kOthers);
        auto found = groups.find(label);
        if (found == groups.end()) {
            groupOrder.append(label);
            found = groups.insert(label, {});
        }
        found->append(placeholderRow(target));
    }

    QList<vpn::VpnTrafficService> result;
    result.reserve(cards.size() + groupOrder.size());
    for (const auto &card : cards) {
        const auto found = groups.find(card.name);
        if (found == groups.end()) {
            result.append(card);
            continue;
        }
        vpn::VpnTrafficService copy = card;
        copy.destinations.append(*found);
        result.append(std::move(copy));
        // Taken out once used: a second card of the same name does not get the rows again, and
        // what remains after the loop are the labels without a live card.
        groups.erase(found);
    }
    for (const QString &label : groupOrder) {
        // Labels already served by a live card are gone from `groups`; "Others" is held back so
        // that it comes last.
        if (label == kOthers || !groups.contains(label))
            continue;
        vpn::VpnTrafficService card;
        card.name = label;
        card.iconKey = monitorCardIcon(label);
        card.destinations = groups.value(label);
        result.append(std::move(card));
    }
    // Still present only when no live card is called "Others", since such a card would have taken
    // these rows in the first loop.
    if (const auto others = groups.constFind(kOthers); others != groups.constEnd()) {
        vpn::VpnTrafficService card;
        card.name = kOthers;
        card.iconKey = QStringLiteral("ellipsis.circle");
        card.destinations = *others;
        result.append(std::move(card));
    }
    return result;
}

}  // namespace ostrel::network
