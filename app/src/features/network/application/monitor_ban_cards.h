#pragma once

#include "core/providers/providers.h"

#include <traffic_cards.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::network {

// The blocklist text a destination row would ban: its host, or its IP when the host is
// empty, normalised; none when that is no valid destination.
std::optional<QString> monitorBanTarget(const vpn::VpnTrafficDestination &destination);
// Whether that target is in `blocked` (a set of normal forms).
bool monitorBanTargetBlocked(const vpn::VpnTrafficDestination &destination, const QSet<QString> &blocked);

// Ban target to the card label it was banned from, oldest first.
struct MonitorBanCardMap {
    QStringList order;
    QHash<QString, QString> labels;

    std::optional<QString> labelOf(const QString &target) const
    {
        const auto found = labels.constFind(target);
        return found == labels.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    friend bool operator==(const MonitorBanCardMap &a, const MonitorBanCardMap &b)
    {
        return a.order == b.order && a.labels == b.labels;
    }
};

// The card each target was banned from, so that its row stays in that card while it is
// blocked; at most 1,000, kept under "ostrel.monitor.ban_cards.v1" in their order.
class MonitorBanCards : public core::Notifier<MonitorBanCardMap> {
public:
    static constexpr auto kKey = "ostrel.monitor.ban_cards.v1";
    static constexpr int kMaxEntries = 1000;

    void remember(const QString &target, const QString &cardLabel);
    void forget(const QString &target);

    static MonitorBanCardMap parse(const QString &text);
    static QString serialize(const MonitorBanCardMap &map);

protected:
    MonitorBanCardMap build(core::Ref &ref) override;

private:
    void save(MonitorBanCardMap next);
};

extern const core::NotifierProvider<MonitorBanCards> monitorBanCardsProvider;

// The cards with a row added for every blocked destination that no card shows: in the card
// it was banned from (a new card when none is live), else in "Others". The same list when
// nothing is missing.
QList<vpn::VpnTrafficService> withBannedRows(const QList<vpn::VpnTrafficService> &cards, const QSet<QString> &blocked,
                                             const MonitorBanCardMap &banCards);

}  // namespace ostrel::network
