/*
 * Builds the monitor panel's totals, cards and rows from the engine's state and keeps them
 * current. Provider changes reach scheduleRebuild(), which folds a burst into one queued
 * rebuild(); that reads the providers, sets the totals and hands ordered cards with a
 * MonitorRowContext to MonitorPanelLists. The lists cache facts per destination, work out missing
 * ones in place or, from kFactsInPool up, in the background, and then fill the card models and the
 * flat row list. Input that arrives while background work is out is only stored, and applied when
 * that work ends.
 */
#include "features/network/presentation/monitor_panel_model.h"

#include "features/network/application/monitor_ban_cards.h"
#include "features/network/application/monitor_geosite.h"
#include "features/network/application/monitor_ip_owners.h"
#include "features/network/application/monitor_regroup.h"
#include "features/network/domain/background_work.h"
#include "features/network/presentation/monitor_panel.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/domain/smart_route_rules.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "l10n/translations.h"

#include <QMetaObject>

namespace ostrel::network {

namespace {

auto monitorTexts() { return l10n::tr().network().monitor(); }

// The texts every row may show, read once per rebuild.
struct RowTexts {
    QString proxyTag;
    QString blockedTag;
    QString directTag;
    QString appBlockedRow;
    QString blockedNote;
};

// The facts of a row that only its host, address and port decide, under the context's tables
// and bans.
template <typename Facts>
Facts factsOf(const vpn::VpnTrafficDestination &destination, bool banRow, const MonitorRowContext &context)
{
    // This runs both in place and in the background, so it may use only its arguments, and it
    // takes the labels from the uncached look-ups.
    Facts facts;
    facts.ip = _shownIp(destination.ip).value_or(QString());
    MonitorDestinationLabels labels = monitorDestinationLabels(context.geoSite.get(), context.owners.get(), destination);
    facts.labelLine = std::move(labels.line).value_or(QString());
    facts.labelCountry = std::move(labels.country).value_or(QString());
    facts.banned = monitorBanTargetBlocked(destination, context.blockedDomains);
    // Only rows of the "Others" card carry a ban target; elsewhere, or when the destination yields
    // none, it stays at its default.
    if (banRow) {
        if (const auto target = monitorBanTarget(destination))
            facts.banTarget = *target;
    }
    return facts;
}

template <typename Facts>
void fillFacts(MonitorDestinationItem &item, const Facts &facts)
{
    item.ip = facts.ip;
    item.labelLine = facts.labelLine;
    item.labelCountry = facts.labelCountry;
    item.banTarget = facts.banTarget;
    item.banned = facts.banned;
}

template <typename Facts>
MonitorDestinationItem destinationItem(const vpn::VpnTrafficDestination &destination, QString key, bool last,
                                       bool appBlocked, bool banRow, const RowTexts &texts, const Facts &facts)
{
    MonitorDestinationItem item;
    item.key = std::move(key);
    // The facts have to be filled in first, because the blocked state below reads item.banned.
    fillFacts(item, facts);
    const bool blocked = item.banned || appBlocked;
    // Only the shown text is replaced for an empty host; item.key keeps the raw value.
    item.host = destination.host.isEmpty() ? QStringLiteral("unknown host") : destination.host;
    item.recent = destination.upBytes == 0 && destination.downBytes == 0;
    item.upText = monitorArrowBytes(u'↑', destination.upBytes);
    item.downText = monitorArrowBytes(u'↓', destination.downBytes);
    // A block outranks the route: a direct destination that is banned, or whose app is blocked,
    // shows the blocked tag.
    if (blocked) {
        item.routeTag = texts.blockedTag;
        item.routeTone = QStringLiteral("danger");
    } else if (destination.isDirect()) {
        item.routeTag = texts.directTag;
        item.routeTone = QStringLiteral("ok");
    } else {
        item.routeTag = texts.proxyTag;
        item.routeTone = QStringLiteral("accent");
    }
    // When both the app and the destination are blocked, the note speaks of the app.
    if (blocked)
        item.note = appBlocked ? texts.appBlockedRow : texts.blockedNote;
    item.blocked = blocked;
    item.last = last;
    if (banRow)
        item.banCard = kMonitorOthersCard;
    return item;
}

// Facts worked out under one context hold under another with the same tables and bans.
bool sameFactsInputs(const MonitorRowContext &a, const MonitorRowContext &b)
{
    // The tables are compared by pointer, so a newly loaded table counts as a change even with
    // equal contents. Blocked apps and speed limits are left out because apply() reads them afresh
    // on each pass and no cached fact depends on them.
    return a.geoSite == b.geoSite && a.owners == b.owners && a.blockedDomains == b.blockedDomains;
}

}  // namespace

MonitorPanelLists::MonitorPanelLists(QObject *parent) : QObject(parent), m_cards(this), m_rows(this) {}

// Stores the newest input and applies it at once unless background work is out. The order is kept
// as a plain pointer and used again when that work ends, so it has to live at least that long.
void MonitorPanelLists::update(const QList<vpn::VpnTrafficService> &cards, MonitorOrder &order,
                               const MonitorRowContext &context)
{
    m_input = cards;
    m_order = &order;
    m_context = context;
    if (!m_working)
        apply();
}

// Works out the asked facts off the object's thread, then stores them and applies the newest
// input. The context is taken by value because m_context may be replaced while the work runs; the
// copy also holds the table pointers the work reads.
QCoro::Task<> MonitorPanelLists::workOutFacts(Asked asked, MonitorRowContext context)
{
    // The object may be deleted during the wait; after co_await this pointer has to be tested
    // before any member is touched.
    QPointer<MonitorPanelLists> self(this);
    // Set before the wait so that update() only stores its input and no second batch starts
    // alongside this one.
    m_working = true;
    auto work = [asked = std::move(asked), context]() mutable {
        QList<std::pair<FactsKey, DestinationFacts>> found;
        found.reserve(asked.size());
        for (auto &[key, destination] : asked) {
            // key.banRow is read here, before the next statement moves the key away.
            DestinationFacts facts = factsOf<DestinationFacts>(destination, key.banRow, context);
            found.append({std::move(key), std::move(facts)});
        }
        return found;
    };
    QCoro::Task<QList<std::pair<FactsKey, DestinationFacts>>> working = inBackground(std::move(work));
    QList<std::pair<FactsKey, DestinationFacts>> found = co_await std::move(working);
    if (!self)
        co_return;
    // Has to be reset before apply(), which may start another batch and set it again.
    m_working = false;
    // Facts of tables or bans that changed meanwhile are dropped and asked for again.
    if (sameFactsInputs(context, m_context)) {
        for (auto &[key, facts] : found)
            m_facts.insert(std::move(key), std::move(facts));
    }
    apply();
}

// Runs in two stages: find the destinations without cached facts, then build all models once none
// are missing. If the missing ones go to the background, it returns early and is called again when
// they arrive, so the first stage must be harmless to repeat.
void MonitorPanelLists::apply()
{
    const QList<vpn::VpnTrafficService> &cards = m_input;
    const MonitorRowContext &context = m_context;
    // Facts worked out under other tables or bans are worked out again.
    if (!sameFactsInputs(context, m_built))
        m_facts.clear();
    // Records the tables and bans that m_facts now stands for, so the next pass can tell whether
    // they still hold.
    m_built = context;
    QList<QList<vpn::VpnTrafficDestination>> ordered;
    ordered.reserve(cards.size());
    Asked asked;
    // Stops a destination that occurs twice in this pass from being asked for twice.
    QSet<FactsKey> askedKeys;
    for (const auto &card : cards) {
        const bool others = card.name == kMonitorOthersCard;
        ordered.append(m_order->hosts(card));
        for (const auto &destination : ordered.back()) {
            // The card kind is part of the key, since only "Others" rows get a ban target: the
            // same destination under a named card and under "Others" has two entries.
            FactsKey key{destination.host, destination.ip, destination.proto, destination.port, others};
            if (m_facts.contains(key) || askedKeys.contains(key))
                continue;
            // The key is copied into the set before the next line moves it.
            askedKeys.insert(key);
            asked.append({std::move(key), destination});
        }
    }
    if (asked.size() >= kFactsInPool) {
        // The rows stay as they are until the pool has them all.
        workOutFacts(std::move(asked), context);
        // Leaving before the new pass number is taken means no cached fact is swept out, so the
        // next pass asks only for what is still missing.
        return;
    }
    for (auto &[key, destination] : asked)
        m_facts.insert(key, factsOf<DestinationFacts>(destination, key.banRow, context));

    const auto monitor = monitorTexts();
    const RowTexts texts{monitor.proxyTag(), monitor.blockedTag(), monitor.directTag(), monitor.appBlockedRow(),
                         monitor.blockedNote()};
    // Each pass has its own number. Facts used below are stamped with it, and the sweep after the
    // loop erases those with an older stamp, so the cache does not grow with destinations long
    // gone.
    ++m_rebuild;
    QList<MonitorCardItem> cardItems;
    cardItems.reserve(cards.size());
    QSet<QString> shown;
    for (qsizetype c = 0; c < cards.size(); ++c) {
        const auto &card = cards[c];
        const bool others = card.name == kMonitorOthersCard;
        const bool appBlocked = context.blockedApps.contains(card.name);
        vpn::AppSpeedLimit limit;
        // There is no early exit, so if an app were listed twice the later entry would count; an
        // app without an entry keeps the default limit.
        for (const auto &[app, value] : context.limits) {
            if (app == card.name)
                limit = value;
        }
        // A reference to the hash slot, so the new model is stored by assigning through it.
        // Another insertion into m_hosts could move the slot, so none may happen while it is in
        // use. Reusing the model for a card name keeps the same object from pass to pass.
        MonitorDestinationRows *&hosts = m_hosts[card.name];
        if (!hosts)
            hosts = new MonitorDestinationRows(this);
        shown.insert(card.name);
        const QList<vpn::VpnTrafficDestination> &destinations = ordered[c];
        QList<MonitorDestinationItem> hostItems;
        hostItems.reserve(destinations.size());
        for (qsizetype i = 0; i < destinations.size(); ++i) {
            const auto &destination = destinations[i];
            QString key = destination.host;
            // The look-up cannot miss: the first stage built the same key from the same list, and
            // each one was either cached or has been inserted since.
            const auto known = m_facts.find(
                FactsKey{destination.host, destination.ip, destination.proto, destination.port, others});
            known->rebuild = m_rebuild;
            // The `others` flag goes in as banRow, and the last row of the card is marked by its
            // index.
            hostItems.append(destinationItem(destination, std::move(key), i == destinations.size() - 1, appBlocked,
                                             others, texts, *known));
        }
        hosts->update(std::move(hostItems));
        MonitorCardItem item;
        item.key = card.name;
        item.label = _serviceLabel(card.name);
        item.glyph = monitorServiceGlyph(card.iconKey);
        item.blocked = appBlocked;
        item.tappable = !others;
        item.others = others;
        item.upText = monitorArrowBytes(u'↑', card.upBytes);
        item.downText = monitorArrowBytes(u'↓', card.downBytes);
        // A blocked app shows no limits, even if some are set for it.
        item.limitUp = appBlocked ? 0 : limit.up;
        item.limitDown = appBlocked ? 0 : limit.down;
        item.hosts = hosts;
        cardItems.append(std::move(item));
    }
    // Only the destinations still listed are kept.
    for (auto it = m_facts.begin(); it != m_facts.end();)
        it = it->rebuild == m_rebuild ? std::next(it) : m_facts.erase(it);
    // The cards are replaced before old host models are released, so the new card items no longer
    // refer to a model about to go. deleteLater() puts the deletion off until control returns to
    // the event loop.
    m_cards.update(std::move(cardItems));
    for (auto it = m_hosts.begin(); it != m_hosts.end();) {
        if (shown.contains(it.key())) {
            ++it;
        } else {
            it.value()->deleteLater();
            it = m_hosts.erase(it);
        }
    }
    // Comes last because it reads back the card and host models filled above.
    updateRows();
}

// Flattens the cards into one list, a header row followed by its host rows. Each card in m_cards
// must have its model in m_hosts, which apply() ensures, because the pointer is used without a
// test.
void MonitorPanelLists::updateRows()
{
    const QList<MonitorCardItem> &cards = m_cards.rows();
    QList<MonitorPanelRow> rows;
    for (qsizetype c = 0; c < cards.size(); ++c) {
        const bool lastCard = c == cards.size() - 1;
        const QList<MonitorDestinationItem> &hosts = m_hosts.value(cards[c].key)->rows();
        MonitorPanelRow header;
        header.key = QStringLiteral("card/") + cards[c].key;
        header.header = true;
        header.card = cards[c];
        // The hosts follow as rows of their own, so the header's copy of the card carries no
        // pointer to their model.
        header.card.hosts = nullptr;
        header.cardKey = cards[c].key;
        header.cardBlocked = cards[c].blocked;
        header.hasHosts = !hosts.isEmpty();
        // The last row of a card closes it, and a gap follows unless it is the last card. With two
        // hosts only the second closes; with none the header does so itself.
        header.closes = hosts.isEmpty();
        header.gapAfter = header.closes && !lastCard;
        rows.append(std::move(header));
        for (qsizetype h = 0; h < hosts.size(); ++h) {
            MonitorPanelRow row;
            // The card name keeps the same host under two cards apart, and the separator keeps the
            // parts from running together: card "a" with host "bc" differs from card "ab" with
            // host "c".
            row.key = QStringLiteral("host/") + cards[c].key + QChar(0x1f) + hosts[h].key;
            row.destination = hosts[h];
            row.cardKey = cards[c].key;
            row.cardBlocked = cards[c].blocked;
            row.closes = h == hosts.size() - 1;
            row.gapAfter = row.closes && !lastCard;
            rows.append(std::move(row));
        }
    }
    m_rows.update(std::move(rows));
}

MonitorPanelModel::MonitorPanelModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container), m_lists(this), m_proof(new RoutingProofModel(container, this))
{
    const auto onChange = [this](const auto &) { scheduleRebuild(); };
    m_watches.push_back(m_container.listen(vpn::engineSnapshotProvider, onChange));
    m_watches.push_back(m_container.listen(vpn::v2rayEngineProvider, onChange));
    m_watches.push_back(m_container.listen(monitorServicesProvider, onChange));
    m_watches.push_back(m_container.listen(vpn::devModeProvider, onChange));
    m_watches.push_back(m_container.listen(monitorGeoSiteProvider, onChange));
    m_watches.push_back(m_container.listen(monitorIpOwnersProvider, onChange));
    // Called directly, not queued, so the values are filled in when the constructor returns.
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
    // Expects the card's raw name, not its translated label, or the test for "Others" would not
    // match. Without a callback set the call does nothing.
    if (label == kMonitorOthersCard || !m_openApp)
        return;
    m_openApp(label);
}

// The first change queues a rebuild and later ones find m_pending set, so several provider changes
// in a row cost one pass, which reads the latest values. Qt drops the queued call if this object
// is destroyed first.
void MonitorPanelModel::scheduleRebuild()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void MonitorPanelModel::rebuild()
{
    // Reset at the start so that a change arriving during the rebuild queues another one.
    m_pending = false;
    const vpn::EngineSnapshot snapshot = m_container.read(vpn::engineSnapshotProvider);
    const auto engine = m_container.read(vpn::v2rayEngineProvider);
    const auto order = m_container.read(monitorOrderProvider);
    // With no traffic the remembered places are forgotten, and the next cards and hosts are
    // ordered anew. This has to come before order->cards() below.
    if (snapshot.trafficServices.isEmpty())
        order->clear();
    MonitorRowContext context;
    // Held in a local so that begin and end belong to the same list.
    const QStringList blockedAppList = engine->blockedApps();
    context.blockedApps = QSet<QString>(blockedAppList.begin(), blockedAppList.end());
    context.blockedDomains = engine->blockedDomains();
    context.limits = engine->appSpeedLimits();
    const auto geoValue = m_container.read(monitorGeoSiteProvider);
    const auto ownersValue = m_container.read(monitorIpOwnersProvider);
    // A table without a value becomes null and its labels stay empty. When it arrives, the
    // listener triggers a rebuild, and the changed pointer makes the lists drop the facts worked
    // out without it.
    context.geoSite = geoValue.valueOrNull() ? *geoValue.valueOrNull() : nullptr;
    context.owners = ownersValue.valueOrNull() ? *ownersValue.valueOrNull() : nullptr;

    const bool connected = snapshot.stage == vpn::EngineStage::connected;
    m_uploadValue = connected ? _bytesValue(snapshot.uploadBytes) : QStringLiteral("—");
    m_uploadUnit = connected ? _bytesUnit(snapshot.uploadBytes) : monitorTexts().idle();
    m_downloadValue = connected ? _bytesValue(snapshot.downloadBytes) : QStringLiteral("—");
    m_downloadUnit = connected ? _bytesUnit(snapshot.downloadBytes) : monitorTexts().idle();
    const qint64 blockedDestinations = context.blockedDomains.size();
    const qint64 blockedAppCount = context.blockedApps.size();
    // The number counts domains and apps together: 3 domains and 2 apps give "5".
    m_blockedValue = QString::number(blockedDestinations + blockedAppCount);
    m_blockedText = monitorBlockedText(blockedDestinations, blockedAppCount);
    m_blockedActive = blockedDestinations + blockedAppCount > 0;
    m_devMode = m_container.read(vpn::devModeProvider);

    // Empty cards for blocked apps are added before the ordering, so they take remembered places
    // too and do not jump when their traffic starts.
    m_lists.update(order->cards(_withBlockedApps(m_container.read(monitorServicesProvider), context.blockedApps)),
                   *order, context);
    // Sent even when the lists have put their update off, so the totals can be new while the rows
    // are still the former ones.
    emit changed();
}

}  // namespace ostrel::network
