#pragma once

#include "core/providers/providers.h"

#include <traffic_cards.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ostrel::network {

class MonitorGeoSite;
class MonitorIpOwners;

// The first-seen order of cards and of each card's hosts, shared by the panel and the app
// sheet so a card's hosts read the same in both. Lives for the run; UI thread only.
class MonitorOrder {
public:
    // Past this many known keys, keys missing from the input are dropped.
    static constexpr qsizetype kPruneAbove = 400;

    // Cards in stable order, "Others" last.
    QList<vpn::VpnTrafficService> cards(const QList<vpn::VpnTrafficService> &cards);
    // A card's live destinations in stable order, then its history rows newest first.
    QList<vpn::VpnTrafficDestination> hosts(const vpn::VpnTrafficService &card);
    void clear();

    const QStringList &cardOrder() const { return cardOrder_; }
    const QHash<QString, QStringList> &hostOrder() const { return hostOrder_; }

    // Sorts items by the position their key first took in `order`, appending new keys and
    // pruning absent ones once the list holds more than kPruneAbove.
    template <typename T>
    static QList<T> _stable(const QList<T> &items, const std::function<QString(const T &)> &key, QStringList &order);

private:
    // _stable with the places of `order`'s keys kept from call to call.
    template <typename T>
    static QList<T> _stableAt(const QList<T> &items, const std::function<QString(const T &)> &key, QStringList &order,
                              QHash<QString, qsizetype> &places);

    QStringList cardOrder_;
    QHash<QString, QStringList> hostOrder_;
    QHash<QString, QHash<QString, qsizetype>> hostPlaces_;
};

// The order for the run: a plain provider, never disposed.
extern const core::Provider<std::shared_ptr<MonitorOrder>> monitorOrderProvider;

// One empty card per blocked app that has none, sorted, after the named cards and before
// "Others".
QList<vpn::VpnTrafficService> _withBlockedApps(const QList<vpn::VpnTrafficService> &cards, const QSet<QString> &blockedApps);

// The shown label of a card: the translated "Others", else the label.
QString _serviceLabel(const QString &label);
// Powers of 1024: "1023 B", "2 KB", "1.0 MB", "1.00 GB".
QString _bytes(qint64 count);
// The same after an arrow and a blank: "↑ 2 KB".
QString monitorArrowBytes(char16_t arrow, qint64 count);
QString _bytesValue(qint64 count);  // before the first blank
QString _bytesUnit(qint64 count);   // after the last blank
// The trimmed text when it is an IPv4 or IPv6 address.
std::optional<QString> _shownIp(const QString &text);
// The owner text and "TCP/443" joined by " · "; none when both are empty.
std::optional<QString> monitorIpRowLine(const QString &ownerText, const vpn::VpnTrafficDestination &destination);
// The grey line under a host: the site's service, else for an IP host its owner and
// protocol/port. Either table may be absent (still loading).
// The country of the address's owner, for the flag badge before the label line: none for a
// known service or an owner without a country.
std::optional<QString> monitorDestinationCountry(MonitorGeoSite *geoSite, MonitorIpOwners *owners,
                                                 const vpn::VpnTrafficDestination &destination);
std::optional<QString> monitorDestinationLabel(MonitorGeoSite *geoSite, MonitorIpOwners *owners,
                                               const vpn::VpnTrafficDestination &destination);
// Both of the above from one look-up in each table, past the tables' caches, so that the
// pool may work them out.
struct MonitorDestinationLabels {
    std::optional<QString> line;
    std::optional<QString> country;
};
MonitorDestinationLabels monitorDestinationLabels(const MonitorGeoSite *geoSite, const MonitorIpOwners *owners,
                                                  const vpn::VpnTrafficDestination &destination);
// "14:05" for today, else "3/8", in the interface locale's skeletons "Hm" and "Md".
QString monitorLastSeenText(const QDateTime &time, const QDateTime &now = QDateTime::currentDateTime());
// The card's glyph: one of twelve shapes, else the globe.
QString monitorServiceGlyph(const QString &iconKey);
// The blocked cell's sub-label: "1 dest · 2 apps".
QString monitorBlockedText(qint64 destinations, qint64 apps);

}  // namespace ostrel::network
