#include "features/network/presentation/monitor_panel_model.h"

#include "features/network/application/monitor_ban_cards.h"
#include "features/network/application/monitor_geosite.h"
#include "features/network/application/monitor_ip_owners.h"
#include "features/network/application/monitor_regroup.h"
#include "features/network/presentation/monitor_panel.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/domain/smart_route_rules.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "l10n/translations.h"

#include <QMetaObject>

namespace ostrel::network {

namespace {

auto monitorTexts() { return l10n::tr().network().monitor(); }

QVariantMap destinationRow(const vpn::VpnTrafficDestination &destination, const QString &key, bool last, bool hostBanned,
                           bool appBlocked, const std::optional<QString> &banCard, MonitorGeoSite *geoSite,
                           MonitorIpOwners *owners)
{
    const auto texts = monitorTexts();
    const bool blocked = hostBanned || appBlocked;
    QString tag = texts.proxyTag();
    QString tone = QStringLiteral("accent");
    if (blocked) {
        tag = texts.blockedTag();
        tone = QStringLiteral("danger");
    } else if (destination.isDirect()) {
        tag = texts.directTag();
        tone = QStringLiteral("ok");
    }
    QString banTarget;
    if (banCard) {
        if (const auto target = monitorBanTarget(destination))
            banTarget = *target;
    }
    QString note;
    if (blocked)
        note = appBlocked ? texts.appBlockedRow() : texts.blockedNote();
    return {{QStringLiteral("key"), key},
            {QStringLiteral("host"), destination.host.isEmpty() ? QStringLiteral("unknown host") : destination.host},
            {QStringLiteral("recent"), destination.upBytes == 0 && destination.downBytes == 0},
            {QStringLiteral("recentText"), texts.recent()},
            {QStringLiteral("upText"), QStringLiteral("↑ ") + _bytes(destination.upBytes)},
            {QStringLiteral("downText"), QStringLiteral("↓ ") + _bytes(destination.downBytes)},
            {QStringLiteral("routeTag"), tag},
            {QStringLiteral("routeTone"), tone},
            {QStringLiteral("ip"), _shownIp(destination.ip).value_or(QString())},
            {QStringLiteral("labelLine"), monitorDestinationLabel(geoSite, owners, destination).value_or(QString())},
            {QStringLiteral("note"), note},
            {QStringLiteral("blocked"), blocked},
            {QStringLiteral("last"), last},
            {QStringLiteral("banTarget"), banTarget},
            {QStringLiteral("banCard"), banCard.value_or(QString())},
            {QStringLiteral("banned"), hostBanned}};
}

}  // namespace

MonitorPanelModel::MonitorPanelModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container), m_cards(this), m_proof(new RoutingProofModel(container, this))
{
    const auto onChange = [this](const auto &) { scheduleRebuild(); };
    m_watches.push_back(m_container.listen(vpn::engineSnapshotProvider, onChange));
    m_watches.push_back(m_container.listen(vpn::v2rayEngineProvider, onChange));
    m_watches.push_back(m_container.listen(monitorServicesProvider, onChange));
    m_watches.push_back(m_container.listen(vpn::devModeProvider, onChange));
    m_watches.push_back(m_container.listen(monitorGeoSiteProvider, onChange));
    m_watches.push_back(m_container.listen(monitorIpOwnersProvider, onChange));
    rebuild();
}

QString MonitorPanelModel::uploadLabel() const { return monitorTexts().upload(); }
QString MonitorPanelModel::downloadLabel() const { return monitorTexts().download(); }
QString MonitorPanelModel::blockedLabel() const { return monitorTexts().blockedTotal(); }
QString MonitorPanelModel::perAppLabel() const { return monitorTexts().perApp(); }
QString MonitorPanelModel::tapForLimitsLabel() const { return monitorTexts().tapForLimits(); }
QString MonitorPanelModel::noTrafficText() const { return monitorTexts().noTraffic(); }
QString MonitorPanelModel::noActiveFlowText() const { return monitorTexts().noActiveFlow(); }
QString MonitorPanelModel::othersSubtitle() const { return monitorTexts().othersSubtitle(); }
QString MonitorPanelModel::noteText() const { return monitorTexts().note(); }

void MonitorPanelModel::openApp(const QString &label)
{
    if (label == kMonitorOthersCard || !m_openApp)
        return;
    m_openApp(label);
}

void MonitorPanelModel::scheduleRebuild()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void MonitorPanelModel::rebuild()
{
    m_pending = false;
    const vpn::EngineSnapshot snapshot = m_container.read(vpn::engineSnapshotProvider);
    const auto engine = m_container.read(vpn::v2rayEngineProvider);
    const auto order = m_container.read(monitorOrderProvider);
    if (snapshot.trafficServices.isEmpty())
        order->clear();
    const QStringList blockedAppList = engine->blockedApps();
    const QSet<QString> blockedApps(blockedAppList.begin(), blockedAppList.end());
    const QSet<QString> &blockedDomains = engine->blockedDomains();
    const vpn::AppSpeedLimits limits = engine->appSpeedLimits();
    const auto geoValue = m_container.read(monitorGeoSiteProvider);
    const auto ownersValue = m_container.read(monitorIpOwnersProvider);
    MonitorGeoSite *geoSite = geoValue.valueOrNull() ? geoValue.valueOrNull()->get() : nullptr;
    MonitorIpOwners *owners = ownersValue.valueOrNull() ? ownersValue.valueOrNull()->get() : nullptr;

    const bool connected = snapshot.stage == vpn::EngineStage::connected;
    m_uploadValue = connected ? _bytesValue(snapshot.uploadBytes) : QStringLiteral("—");
    m_uploadUnit = connected ? _bytesUnit(snapshot.uploadBytes) : monitorTexts().idle();
    m_downloadValue = connected ? _bytesValue(snapshot.downloadBytes) : QStringLiteral("—");
    m_downloadUnit = connected ? _bytesUnit(snapshot.downloadBytes) : monitorTexts().idle();
    const qint64 blockedDestinations = blockedDomains.size();
    const qint64 blockedAppCount = blockedApps.size();
    m_blockedValue = QString::number(blockedDestinations + blockedAppCount);
    m_blockedText = monitorBlockedText(blockedDestinations, blockedAppCount);
    m_blockedActive = blockedDestinations + blockedAppCount > 0;
    m_devMode = m_container.read(vpn::devModeProvider);

    const QList<vpn::VpnTrafficService> cards =
        order->cards(_withBlockedApps(m_container.read(monitorServicesProvider), blockedApps));
    QList<QVariantMap> cardRows;
    QSet<QString> shown;
    for (const auto &card : cards) {
        const bool others = card.name == kMonitorOthersCard;
        const bool appBlocked = blockedApps.contains(card.name);
        vpn::AppSpeedLimit limit;
        for (const auto &[app, value] : limits) {
            if (app == card.name)
                limit = value;
        }
        MonitorRowsModel *&hosts = m_hosts[card.name];
        if (!hosts)
            hosts = new MonitorRowsModel(this);
        shown.insert(card.name);
        const QList<vpn::VpnTrafficDestination> destinations = order->hosts(card);
        QList<QVariantMap> hostRows;
        QHash<QString, int> seen;
        for (qsizetype i = 0; i < destinations.size(); ++i) {
            const auto &destination = destinations[i];
            const int n = seen[destination.host]++;
            const QString key = n == 0 ? destination.host : destination.host + QLatin1Char('#') + QString::number(n);
            const QString banKey = destination.host.isEmpty() ? destination.ip : destination.host;
            const auto normalized = vpn::normalizeVpnBlockedDomain(banKey);
            const bool hostBanned = normalized && blockedDomains.contains(*normalized);
            hostRows.append(destinationRow(destination, key, i == destinations.size() - 1, hostBanned, appBlocked,
                                           others ? std::optional<QString>(kMonitorOthersCard) : std::nullopt, geoSite,
                                           owners));
        }
        hosts->update(hostRows);
        cardRows.append({{QStringLiteral("key"), card.name},
                         {QStringLiteral("label"), _serviceLabel(card.name)},
                         {QStringLiteral("glyph"), monitorServiceGlyph(card.iconKey)},
                         {QStringLiteral("blocked"), appBlocked},
                         {QStringLiteral("tappable"), !others},
                         {QStringLiteral("others"), others},
                         {QStringLiteral("upText"), QStringLiteral("↑ ") + _bytes(card.upBytes)},
                         {QStringLiteral("downText"), QStringLiteral("↓ ") + _bytes(card.downBytes)},
                         {QStringLiteral("limitUp"), appBlocked ? 0 : limit.up},
                         {QStringLiteral("limitDown"), appBlocked ? 0 : limit.down},
                         {QStringLiteral("hosts"), QVariant::fromValue(static_cast<QObject *>(hosts))}});
    }
    m_cards.update(cardRows);
    for (auto it = m_hosts.begin(); it != m_hosts.end();) {
        if (shown.contains(it.key())) {
            ++it;
        } else {
            it.value()->deleteLater();
            it = m_hosts.erase(it);
        }
    }
    emit changed();
}

}  // namespace ostrel::network
