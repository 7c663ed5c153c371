/*
 * Works out what the locations screen shows for given data: which entries of four server lists
 * match the typed search, how a failed service list is worded, and which colour token a load or a
 * latency gets. Each filter lower-cases the search and passes it, with a match of its own, to one
 * shared loop. Nothing is kept between calls, so the results depend on the arguments, the country
 * names and the texts; MemoFilter is what remembers a filter's last result.
 */
#include "features/vpn/presentation/vpn_locations_views.h"

#include "features/vpn/presentation/vpn_texts.h"
#include "l10n/country_region.h"
#include "vpn_node.h"
#include "vpn_place.h"
#include "vpn_uri.h"

#include <exceptions.h>

#include <QHash>

#include <algorithm>
#include <cmath>

namespace ostrel::vpn::locations {

namespace {

// The lower-cased text in the field, without copying the field.
bool has(const std::optional<QString> &field, const QString &lowered)
{
    return field && field->contains(lowered, Qt::CaseInsensitive);
}

// An empty search returns the source before any match runs, so the matches below only see
// non-empty text. Kept entries stay in source order, duplicates included.
template <typename T, typename Match>
QList<T> keep(const QList<T> &source, const QString &lowered, Match match)
{
    if (lowered.isEmpty())
        return source;
    QList<T> kept;
    for (const T &entry : source) {
        if (match(entry))
            kept.append(entry);
    }
    return kept;
}

}  // namespace

QList<api::MeVpnNode> filterServiceNodes(const QList<api::MeVpnNode> &nodes, const QString &search)
{
    const QString lowered = search.toLower();
    // Country names are looked up once per code and keystroke, not once per node.
    QHash<QString, QString> countryNames;
    // The node's own fields are tried first; the country name is looked up only when none of them
    // matches.
    return keep(nodes, lowered, [&](const api::MeVpnNode &node) {
        if (has(node.region, lowered) || has(node.city, lowered) || has(node.protocol, lowered))
            return true;
        if (!node.countryCode)
            return false;
        auto name = countryNames.find(*node.countryCode);
        if (name == countryNames.end()) {
            // A code that gives no place is stored with an empty name, so it too is looked up once
            // per run and then matches nothing.
            const VpnPlace place = VpnPlace::of(node.countryCode);
            name = countryNames.insert(*node.countryCode, place.countryCode ? l10n::esimCountryName(*place.countryCode).toLower() : QString());
        }
        return !name->isEmpty() && name->contains(lowered);
    });
}

QList<api::ByoVpnServer> filterOwnServers(const QList<api::ByoVpnServer> &servers, const QString &search)
{
    const QString lowered = search.toLower();
    return keep(servers, lowered, [&](const api::ByoVpnServer &server) {
        return server.name.toLower().contains(lowered) || has(server.region, lowered);
    });
}

QList<LocalVpnNode> filterPastedLinks(const QList<LocalVpnNode> &links, const QString &search)
{
    const QString lowered = search.toLower();
    return keep(links, lowered, [&](const LocalVpnNode &link) {
        if (link.label.toLower().contains(lowered))
            return true;
        // Host and protocol exist only inside the link, so it is parsed here, and only when the
        // label did not match. A link that cannot be parsed can still be found by its label.
        try {
            const VpnNode node = link.toVpnNode();
            return node.host.toLower().contains(lowered) || node.protocol.toLower().contains(lowered);
        } catch (const FormatError &) {
            return false;
        }
    });
}

QList<DevTestServer> filterDevServers(const QList<DevTestServer> &servers, const QString &search)
{
    const QString lowered = search.toLower();
    return keep(servers, lowered, [&](const DevTestServer &server) {
        return server.label.toLower().contains(lowered) || server.host.toLower().contains(lowered) ||
               server.protocol.toLower().contains(lowered);
    });
}

bool isUnavailableInCountry(const std::exception_ptr &error)
{
    // The pointer must hold an exception, since rethrowing a null one is undefined. Errors without
    // an HTTP status count as no refusal.
    try {
        std::rethrow_exception(error);
    } catch (const api::OstrelApiException &e) {
        return e.status() == 451;
    } catch (...) {
    }
    return false;
}

ErrorNoticeCopy mapServicesError(const std::exception_ptr &error)
{
    const auto text = [](const char *key) { return vpnText(QStringLiteral("vpn.locations.error.") + QLatin1String(key)); };
    // An error with a status is worded by it: 503 gives the unavailable notice, 404 the general
    // one. Anything else that was thrown falls through to the network wording.
    try {
        std::rethrow_exception(error);
    } catch (const api::OstrelApiException &e) {
        if (e.status() == 451)
            return {text("regionTitle"), vpnText(QStringLiteral("vpn.home.regionUnavailable"))};
        if (e.status() == 401)
            return {text("sessionExpiredTitle"), text("sessionExpiredBody")};
        if (e.status() == 502 || e.status() == 503)
            return {text("unavailableTitle"), text("unavailableBody")};
        return {text("loadFailedTitle"), text("loadFailedBody")};
    } catch (...) {
    }
    return {text("loadFailedTitle"), text("loadFailedNetworkBody")};
}

// NaN is tested first because std::clamp would hand it back unchanged; it counts as a full load.
// 1.7 becomes 1.0 and -0.2 becomes 0.0.
double clampedLoad(double load) { return std::isnan(load) ? 1.0 : std::clamp(load, 0.0, 1.0); }

QString loadColor(double load)
{
    if (std::isnan(load))
        return QStringLiteral("danger");
    const double clamped = clampedLoad(load);
    if (clamped < 0.3)
        return QStringLiteral("ok");
    if (clamped < 0.6)
        return QStringLiteral("accent");
    return QStringLiteral("danger");
}

QString latencyColor(std::optional<qint64> ms, bool live)
{
    // Being live outranks the time itself, so 450 ms or no answer is muted too. Otherwise 149 is
    // "ok", 150 "accent" and 300 "danger".
    if (live)
        return QStringLiteral("muted");
    if (!ms || *ms >= 300)
        return QStringLiteral("danger");
    if (*ms >= 150)
        return QStringLiteral("accent");
    return QStringLiteral("ok");
}

}  // namespace ostrel::vpn::locations
