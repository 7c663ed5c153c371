#pragma once

#include "core/providers/providers.h"

#include <traffic_cards.h>

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel::network {

inline const QString kMonitorOthersCard = QStringLiteral("Others");
inline const QString kMonitorOstrelCard = QStringLiteral("Ostrel");

// A card of the card table: its name and the key of its glyph.
struct MonitorCard {
    QString name;
    QString iconKey;
    friend bool operator==(const MonitorCard &, const MonitorCard &) = default;
};

// The card of a service label ("OpenAI"), or of a card name ("ChatGPT"); none for labels
// without a card ("GitLab").
std::optional<MonitorCard> monitorCardFor(const std::optional<QString> &label);
// The glyph of a card name; "globe" for names outside the table.
QString monitorCardIcon(const QString &name);

using MonitorClassifier = std::function<std::optional<QString>(const QString &host)>;

// Moves each destination of "Others" that the classifier names into its card (an existing
// one, or a new one after the input's cards), with its bytes; "Others" stays last with what
// is left, or goes when nothing is.
QList<vpn::VpnTrafficService> regroupOthersByGeoSite(const QList<vpn::VpnTrafficService> &cards,
                                                     const MonitorClassifier &classifier);

// The card pipeline: "Others" regrouped by site tags, then by the owner's service, then the
// rows of blocked destinations. Watches what it reads.
QList<vpn::VpnTrafficService> _monitorCards(core::Ref &ref, const QList<vpn::VpnTrafficService> &cards);

// The engine's blocked destinations; dependents hear only of changes.
extern const core::Provider<QSet<QString>> monitorBlockedDomainsProvider;
// The live cards of the monitor panel.
extern const core::Provider<QList<vpn::VpnTrafficService>> monitorServicesProvider;
// The live cards with the month's earlier destinations, for the app sheet.
extern const core::Provider<QList<vpn::VpnTrafficService>> monitorSheetServicesProvider;

}  // namespace ostrel::network
