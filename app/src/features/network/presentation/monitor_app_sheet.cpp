/*
 * Turns one app's traffic card into the sheet's header values and destination rows, and opens the
 * sheet on them. Changes from six providers lead to one queued rebuild(), which recomputes flags,
 * limits, rates and rows together and then emits changed(). A picked cap goes through setLimit()
 * to the engine and is not written to m_limit, which rebuild() alone fills from the engine. The
 * model has no parent when opened by showMonitorAppSheet(), which deletes it once the sheet's task
 * has finished.
 */
#include "features/network/presentation/monitor_app_sheet.h"

#include "features/network/application/monitor_ban_cards.h"
#include "features/network/application/monitor_geosite.h"
#include "features/network/application/monitor_ip_owners.h"
#include "features/network/application/monitor_regroup.h"
#include "features/network/application/monitor_speed_limits.h"
#include "features/network/presentation/monitor_panel.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/domain/smart_route_rules.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>

#include <algorithm>

namespace ostrel::network {

namespace {

auto monitorTexts() { return l10n::tr().network().monitor(); }

}  // namespace

MonitorAppSheetModel::MonitorAppSheetModel(core::ProviderContainer &container, QString app, QObject *parent)
    : QObject(parent), m_container(container), m_app(std::move(app)), m_rows(this)
{
    const auto onChange = [this](const auto &) { scheduleRebuild(); };
    m_watches.push_back(m_container.listen(monitorSheetServicesProvider, onChange));
    m_watches.push_back(m_container.listen(vpn::v2rayEngineProvider, onChange));
    m_watches.push_back(m_container.listen(monitorServicesProvider, onChange));
    m_watches.push_back(m_container.listen(monitorCardRatesProvider, onChange));
    m_watches.push_back(m_container.listen(monitorGeoSiteProvider, onChange));
    m_watches.push_back(m_container.listen(monitorIpOwnersProvider, onChange));
    // The first build runs directly, so the sheet finds its values and rows filled when it binds
    // to the model.
    rebuild();
}

QString MonitorAppSheetModel::label() const { return _serviceLabel(m_app); }

bool MonitorAppSheetModel::showsRates() const { return m_app != kMonitorOstrelCard && m_app != kMonitorOthersCard; }

QString MonitorAppSheetModel::speedLimitsLabel() const { return monitorTexts().speedLimits(); }
QString MonitorAppSheetModel::uploadLabel() const { return monitorTexts().upload(); }
QString MonitorAppSheetModel::downloadLabel() const { return monitorTexts().download(); }
QString MonitorAppSheetModel::destinationsLabel() const { return monitorTexts().destinations(); }
QString MonitorAppSheetModel::earlierText() const { return monitorTexts().earlierThisMonth().toUpper(); }
QString MonitorAppSheetModel::noFlowText() const { return monitorTexts().noActiveFlow(); }
QString MonitorAppSheetModel::footnote() const { return monitorTexts().matchFootnote(); }

// Merges bursts of changes: the first one queues a rebuild and later ones return early until it
// has run, so three providers changing in one turn of the event loop cost one rebuild. With this
// as the context object, Qt drops the queued call if the model is destroyed first.
void MonitorAppSheetModel::scheduleRebuild()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void MonitorAppSheetModel::rebuild()
{
    // Cleared before anything is read, so a change that arrives during the rebuild queues another
    // one.
    m_pending = false;
    const auto engine = m_container.read(vpn::v2rayEngineProvider);
    const QList<vpn::VpnTrafficService> cards = m_container.read(monitorSheetServicesProvider);
    // Stands in when no card carries the app's name, for instance after its traffic has gone; the
    // sheet then shows zero bytes of history rather than stale values.
    vpn::VpnTrafficService card;
    card.name = m_app;
    card.iconKey = QStringLiteral("globe");
    card.upBytes = 0;
    card.downBytes = 0;
    for (const auto &candidate : cards) {
        if (candidate.name == m_app) {
            card = candidate;
            break;
        }
    }
    const QSet<QString> &blocked = engine->blockedDomains();
    m_appBlocked = engine->blockedApps().contains(m_app);
    m_glyph = monitorServiceGlyph(card.iconKey);
    // Reset first, because the code below assigns these only when it finds an entry; a removed
    // limit would otherwise stay on show.
    m_limit = {};
    m_rate = {};
    m_canLimit = showsRates() && !madeFromOthers();
    if (m_canLimit) {
        for (const auto &[name, limit] : engine->appSpeedLimits()) {
            if (name == m_app)
                m_limit = limit;
        }
    }
    if (showsRates()) {
        const MonitorRates rates = m_container.read(monitorCardRatesProvider);
        // Rate declares down before up, the reverse of the {up, down} order used for AppSpeedLimit
        // in pickUp() and pickDown().
        if (rates.contains(m_app))
            m_rate = {rates.value(m_app).down, rates.value(m_app).up};
    }
    const auto geoValue = m_container.read(monitorGeoSiteProvider);
    const auto ownersValue = m_container.read(monitorIpOwnersProvider);
    // Null while the provider has no value; the label and country lookups below are given the null
    // pointer.
    MonitorGeoSite *geoSite = geoValue.valueOrNull() ? geoValue.valueOrNull()->get() : nullptr;
    MonitorIpOwners *owners = ownersValue.valueOrNull() ? ownersValue.valueOrNull()->get() : nullptr;

    const auto hosts = m_container.read(monitorOrderProvider)->hosts(card);
    const auto texts = monitorTexts();
    const qsizetype n = hosts.size();
    // The singular form is for exactly one destination; zero takes the other form, as does two.
    m_countText = (n == 1 ? texts.destinationOne() : texts.destinationOther(n)).toUpper();
    const bool showBans = !m_appBlocked && showsRates();
    bool earlierShown = false;
    const QString blockedTag = texts.blockedTag();
    const QString directTag = texts.directTag();
    const QString proxyTag = texts.proxyTag();
    QList<MonitorSheetItem> rows;
    rows.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const auto &destination = hosts[i];
        const auto target = monitorBanTarget(destination);
        // A destination without a ban target never counts as banned on its own, but is still
        // dimmed when the whole app is blocked.
        const bool banned = target && blocked.contains(*target);
        const bool dimmed = banned || m_appBlocked;
        // Blocked wins over the route: a direct destination that is banned shows the blocked tag,
        // and tagTone below follows the same order.
        const QString &tag = dimmed ? blockedTag : destination.isDirect() ? directTag : proxyTag;
        const auto ip = _shownIp(destination.ip);
        const bool earlier = destination.historyLastSeen.has_value();
        MonitorSheetItem item;
        // The prefix keeps keys apart when one host is both live and in the history: "live:a" and
        // "earlier:a" are two rows.
        item.key = (earlier ? QStringLiteral("earlier:") : QStringLiteral("live:")) + destination.host;
        item.host = destination.host.isEmpty() ? QStringLiteral("unknown host") : destination.host;
        item.line2 = ip ? *ip + QStringLiteral(" · ") + tag : tag;
        item.tagTone = dimmed ? QStringLiteral("danger") : destination.isDirect() ? QStringLiteral("ok") : QStringLiteral("accent");
        item.labelLine = monitorDestinationLabel(geoSite, owners, destination).value_or(QString());
        item.labelCountry = monitorDestinationCountry(geoSite, owners, destination).value_or(QString());
        item.lastSeen = earlier ? monitorLastSeenText(*destination.historyLastSeen) : QString();
        item.dimmed = dimmed;
        item.last = i == n - 1;
        // Marks only the first earlier row, where the heading belongs: live, earlier, earlier
        // gives false, true, false. This relies on hosts() putting live destinations first.
        item.earlierBefore = earlier && !earlierShown;
        // Without this both fields stay empty, and MonitorHostBanModel ignores a tap that has no
        // target.
        if (showBans) {
            item.banTarget = target.value_or(QString());
            item.banCard = m_app;
        }
        item.banned = banned;
        rows.append(std::move(item));
        earlierShown = earlierShown || earlier;
    }
    // The rows are replaced before changed() goes out, so a listener sees rows that match the new
    // header values.
    m_rows.update(std::move(rows));
    emit changed();
}

// Compares the monitor's cards with those in the engine's own snapshot. An app found in neither
// list gives false, so its limit can still be set while it has no traffic.
bool MonitorAppSheetModel::madeFromOthers() const
{
    const auto named = [this](const QList<vpn::VpnTrafficService> &cards) {
        return std::any_of(cards.begin(), cards.end(), [this](const auto &card) { return card.name == m_app; });
    };
    return named(m_container.read(monitorServicesProvider))
        && !named(m_container.read(vpn::engineSnapshotProvider).trafficServices);
}

// With 100 up and 300 down, pickUp(200) sends 200 and 300.
void MonitorAppSheetModel::pickUp(qint64 value) { setLimit({value, m_limit.down}); }

void MonitorAppSheetModel::pickDown(qint64 value) { setLimit({m_limit.up, value}); }

QCoro::Task<> MonitorAppSheetModel::setLimit(vpn::AppSpeedLimit limit)
{
    // Checked here as well as in the sheet, since a pick can arrive after the card has lost its
    // right to a limit.
    if (m_limitBusy || !canLimit())
        co_return;
    // Set before the first wait, so a second pick made meanwhile returns at the check above.
    m_limitBusy = true;
    emit changed();
    QPointer<MonitorAppSheetModel> self(this);
    QPointer<ui::OstrelToastMessenger> messenger = m_toastContext ? ui::OstrelToastMessenger::of(m_toastContext) : nullptr;
    const auto engine = m_container.read(vpn::v2rayEngineProvider);
    bool failed = false;
    try {
        QCoro::Task<> applying = engine->setAppSpeedLimit(m_app, limit);
        co_await std::move(applying);
    } catch (...) {
        failed = true;
    }
    // The sheet may have closed during the wait; from here on members are used, so a closed sheet
    // ends the work without a toast.
    if (!self)
        co_return;
    if (failed) {
        const QString message = l10n::tr().vpn().blocklist().failed();
        if (messenger)
            messenger->showOstrelToast(message, ui::OstrelToastKind::Error);
        emit toast(message);
    }
    // Reached after success and failure alike, or the rows would stay busy and refuse further
    // picks.
    m_limitBusy = false;
    emit changed();
}

QUrl monitorAppSheetUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/MonitorAppSheet.qml")); }

void showMonitorAppSheet(QQuickItem *context, core::ProviderContainer &container, const QString &app)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine)
        return;
    // The lambda captures nothing because it is a temporary: captures would die with it at the
    // first suspension, while parameters live in the coroutine's frame. The container is passed by
    // reference and must outlive the sheet.
    [](QPointer<QQuickItem> item, QQmlEngine *qml, core::ProviderContainer &providers, QString name) -> QCoro::Task<> {
        auto *component = new QQmlComponent(qml, monitorAppSheetUrl(), QQmlComponent::PreferSynchronous);
        QPointer<QQmlComponent> guard(component);
        auto *model = new MonitorAppSheetModel(providers, std::move(name));
        // A parentless object handed to QML could be taken by the JavaScript garbage collector;
        // C++ ownership leaves the deletion to the code below.
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        QVariantMap properties;
        properties.insert(QStringLiteral("vm"), QVariant::fromValue<QObject *>(model));
        const std::optional<QColor> barrier = QColor::fromRgbF(0, 0, 0, 0.55f);
        QCoro::Task<QVariant> showing = ui::showOstrelScrollSheet(item, component, std::move(properties), barrier);
        co_await std::move(showing);
        model->deleteLater();
        // The component may already be gone after the wait, so it is reached through the guard.
        if (guard)
            guard->deleteLater();
    }(context, engine, container, app);
}

}  // namespace ostrel::network
