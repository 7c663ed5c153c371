/*
 * Turns the state of the container's providers and the VPN engine into one flat list of keyed
 * rows, plus small maps for the tile and section texts, and carries out the user's choice of
 * server. A change that touches the rows ends in update(), which filters the lists, looks after
 * the retry and latency timers, rebuilds the rows and then emits changed. Rows come from a cache
 * that compares each row's inputs, so a redraw remakes just those that differ. A selection
 * resolves a link, writes the active-selection providers, passes the link to commitSwitch() and
 * pops the page. Flows that wait on a fetch hold a QPointer to the model and stop after the wait
 * if it has gone.
 */
#include "features/vpn/presentation/vpn_locations_model.h"

#include "core/async/with_timeout.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/desktop_vpn_bridge.h"
#include "features/vpn/application/fastest_server.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/wireguard_pairing.h"
#include "features/vpn/presentation/vpn_byo_actions.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "features/vpn/presentation/vpn_texts.h"
#include "ui/ostrel/widgets/async_retry.h"
#include "ui/ostrel/widgets/friendly_error.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"
#include "ui/ostrel/widgets/ostrel_toast.h"
#include "vpn_place.h"
#include "vpn_uri.h"

#include <QDebug>
#include <QTimer>

namespace ostrel::vpn {

namespace {

// Stands in where a place has no title, a link has no host or the tile has no node to name.
const QString kDash = QStringLiteral("\u2014");

// Keys pass through fromLatin1, so they must be plain ASCII: UTF-8 bytes above 127 would turn into
// other characters.
QString t(const char *key, const QVariantMap &arguments = {})
{
    return vpnText(QString::fromLatin1(key), arguments);
}

// For steps started without waiting: callers drop the returned task, so an exception ends here in
// the debug log and does not disturb the choice just made. The work is taken by value so that it
// lives in this coroutine's frame until it finishes.
QCoro::Task<> quietly(QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (...) {
        qDebug().noquote() << "[vpn] locations step failed:" << ui::errorTextForm(std::current_exception());
    }
}

// The ellipsis stands for a first load alone. A reload that still holds a value keeps its number,
// and `shown` is the filtered count: a search that leaves 2 of 9 servers gives "2".
template <typename T>
QString countText(const core::AsyncValue<T> &value, qsizetype shown)
{
    return value.isLoading() && !value.hasValue() ? QStringLiteral("\u2026") : QString::number(shown);
}

// Loading with nothing held yet, an error, or entries.
template <typename T>
QString stateOf(const core::AsyncValue<T> &value)
{
    // The error is tested first, so a failed refetch reads as "error" even when an older list is
    // still held. byoSection() does not use this function, because it lets a running reload
    // outrank the error.
    if (value.hasError())
        return QStringLiteral("error");
    if (value.isLoading() && !value.hasValue())
        return QStringLiteral("loading");
    return QStringLiteral("rows");
}

// Gives back a list of its own and not a pointer into `value`, which lets callers pass the
// temporary that read() returns. An error or a first load with nothing held gives an empty list.
template <typename T>
QList<T> valueOr(const core::AsyncValue<QList<T>> &value)
{
    if (const QList<T> *held = value.valueOrNull())
        return *held;
    return {};
}

QString placeCode(const VpnPlace &place) { return place.countryCode.value_or(QString()); }

}  // namespace

// Subscribes first, then fills the rows with one update(), so the page has its content before the
// event loop runs again. The refetch of what is held waits for the zero timer.
VpnLocationsModel::VpnLocationsModel(core::ProviderContainer &container, VpnNavigation navigation, QObject *parent)
    : QObject(parent),
      m_container(container),
      m_navigation(std::move(navigation)),
      m_engine(container.read(v2rayEngineProvider)),
      m_clock(container.read(vpnEngineClockProvider))
{
    m_engineConnection = connect(m_engine.get(), &V2rayEngine::changed, this, [this] { engineChanged(); });
    const auto redraw = [this](const auto &) { update(); };
    m_watches.push_back(container.listen(meVpnServersProvider, [this](const auto &) {
        // The version goes up before update(), since the filter is given it and keepBuilt()
        // compares it. Raised afterwards, this pass would still run under the old number.
        ++m_meVersion;
        update();
    }));
    m_watches.push_back(container.listen(byoServersProvider, [this](const auto &) {
        ++m_byoVersion;
        update();
    }));
    m_watches.push_back(container.listen(localVpnNodesProvider, [this](const auto &) {
        ++m_localVersion;
        update();
    }));
    // The listeners of this provider and the next do nothing, as no row or text here is built from
    // either value. The subscriptions are held in m_watches with the rest.
    m_watches.push_back(container.listen(vpnSummaryProvider, [](const auto &) {}));
    m_watches.push_back(container.listen(activeVpnSelectionHydratorProvider, [](const auto &) {}));
    m_watches.push_back(container.listen(activeSublinkServerProvider, redraw));
    m_watches.push_back(container.listen(activeVpnSelectionProvider, redraw));
    m_watches.push_back(container.listen(activeDevServerProvider, redraw));
    m_watches.push_back(container.listen(activeVpnNodeIdProvider, redraw));
    m_watches.push_back(container.listen(activeByoSelectionProvider, redraw));
    m_watches.push_back(container.listen(vpnAutoPickProvider, redraw));
    m_watches.push_back(container.listen(vpnNodeLatencyProvider, redraw));
    m_watches.push_back(container.listen(auth::magicLinkSessionProvider, redraw));
    m_watches.push_back(container.listen(devModeProvider, redraw));
    // After the first frame: fetch again what is already held, and the latency when stale.
    QTimer::singleShot(0, this, [this] {
        refetchOnOpening();
        // The update() at the end of the constructor has already run by now and recorded the keys.
        // Without this reset latencyFreshness() would find them unchanged and return without
        // asking for a refresh.
        m_latencyKeys.reset();
        latencyFreshness();
    });
    update();
}

// QObject would drop the connection by itself, but not before its own destructor, when the members
// of this class are already gone. Cutting it here keeps a late engine signal from running
// engineChanged() on destroyed members.
VpnLocationsModel::~VpnLocationsModel() { disconnect(m_engineConnection); }

// The view anchors toasts and dialogs. screen() copies the pointer when a flow starts, so a flow
// under way keeps the view it began with.
void VpnLocationsModel::setView(QQuickItem *view)
{
    m_view = view;
    emit changed();
}

QVariantMap VpnLocationsModel::texts() const
{
    return {{QStringLiteral("title"), t("vpn.locations.title")},
            {QStringLiteral("searchHint"), t("vpn.locations.searchHint")},
            {QStringLiteral("smartHeader"), t("vpn.locations.smartHeader")},
            {QStringLiteral("disconnectToTest"), t("vpn.locations.disconnectToTest")},
            {QStringLiteral("autoFastest"), t("vpn.locations.autoFastest")},
            {QStringLiteral("add"), t("vpn.locations.addServerRow")},
            {QStringLiteral("remove"), t("vpn.byoManage.delete")}};
}

// A new search text leaves the list versions alone, so keepBuilt() drops nothing and rows that
// come back into sight can be taken from the cache.
void VpnLocationsModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    update();
}

bool VpnLocationsModel::signedIn() const { return m_container.read(auth::magicLinkSessionProvider)->isSignedIn(); }

// The node set in this session wins over the stored selection, which is the fallback while no node
// is set. The stored value can be missing at three levels: not loaded, no selection, or a
// selection without a link. Each ends in nullopt.
std::optional<QString> VpnLocationsModel::chosenLink() const
{
    if (const auto node = m_container.read(activeSublinkServerProvider))
        return node->rawUri;
    const auto stored = m_container.read(activeVpnSelectionProvider);
    if (const auto *value = stored.valueOrNull(); value && *value && (*value)->rawUri)
        return (*value)->rawUri;
    return std::nullopt;
}

// The flag alone is not enough: it counts when a link is chosen and no dev server has taken its
// place.
bool VpnLocationsModel::autoPickActive() const
{
    return m_container.read(vpnAutoPickProvider) && chosenLink() && !m_container.read(activeDevServerProvider);
}

// Empty in each stage but connected, so a latency left in the snapshot while the tunnel is
// starting or stopping is not shown.
std::optional<int> VpnLocationsModel::connectedLatency() const
{
    const EngineSnapshot &snapshot = m_engine->snapshot();
    return snapshot.stage == EngineStage::connected ? snapshot.latencyMs : std::nullopt;
}

const QList<api::MeVpnNode> &VpnLocationsModel::filteredNodes()
{
    return m_meFilter.apply(valueOr(m_container.read(meVpnServersProvider)), m_meVersion, m_search);
}

// The order matters: the filtered lists come first because syncRows() and the section maps read
// them, and changed comes last so that whoever listens finds the new rows in place.
void VpnLocationsModel::update()
{
    m_meShown = filteredNodes();
    // valueOrNull() points into the temporary that read() returns, which lives until the end of
    // this full expression. That is long enough to copy `servers`, but the pointer must not be
    // kept for a later statement.
    m_byoShown = m_byoFilter.apply(m_container.read(byoServersProvider).valueOrNull()
                                       ? m_container.read(byoServersProvider).valueOrNull()->servers
                                       : QList<api::ByoVpnServer>{},
                                   m_byoVersion, m_search);
    m_localShown = m_localFilter.apply(valueOr(m_container.read(localVpnNodesProvider)), m_localVersion, m_search);
    // The version is a constant 0 because the dev list is treated as unchanging. Outside dev mode
    // the list is empty, and that hides the whole section.
    m_devShown = m_container.read(devModeProvider) ? m_devFilter.apply(devTestServers(), 0, m_search) : QList<DevTestServer>{};
    followRetry();
    latencyFreshness();
    syncRows();
    emit changed();
}

void VpnLocationsModel::engineChanged()
{
    // Of the tunnel, the rows show only whether it is live and its latency: a tick that
    // changes neither redraws the top of the page alone.
    const auto facts = std::make_pair(m_engine->isLive(), connectedLatency());
    // With the tunnel up, a latency that stays at 40 ms takes this short way, while a step from 40
    // to 55 ms goes on to update() and redraws the chosen row.
    if (m_engineFacts == facts) {
        emit changed();
        return;
    }
    m_engineFacts = facts;
    update();
}

// Runs on each update(), so it must be harmless to repeat: it starts a timer when a retry is
// wanted and none is armed, and drops the timer when the reason for it has gone. A running fetch
// counts as no reason, so the wait starts afresh once that fetch has failed.
void VpnLocationsModel::followRetry()
{
    const auto services = m_container.read(meVpnServersProvider);
    if (services.hasValue() && !services.hasError())
        m_retries = 0;
    // An answer too large or unreadable would come back the same: it waits for a pull.
    const bool wanted = services.hasError() && !services.isLoading() && !locations::isUnavailableInCountry(services.error())
                        && !ui::isAnswerOfNoUse(services.error());
    // With m_retries at 3 the wait is 8 times kRetry. The exponent stops at 5, so the factor stays
    // at 32 and the shift stays in range however long the failure lasts, and kLongestRetry caps
    // the product.
    if (wanted && !retryArmed()) {
        // Each retry of a lasting failure waits twice as long as the one before.
        const auto delay = std::min(kRetry * (1 << std::min(m_retries, 5)), kLongestRetry);
        m_retry = m_clock->start(delay, false, [this] {
            // Counted before the invalidate, so that a failure of this very fetch is already met
            // with the longer wait.
            ++m_retries;
            m_container.invalidate(meVpnServersProvider);
        });
    } else if (!wanted && m_retry) {
        m_retry.reset();
    }
}

// Asks for a latency refresh when the pair of signed in and has servers changes to both true, not
// on each redraw. Going from (true, false) to (true, true) asks once. The list is read unfiltered,
// so a search that hides all servers does not count as a change.
void VpnLocationsModel::latencyFreshness()
{
    const auto keys = std::make_pair(signedIn(), !valueOr(m_container.read(meVpnServersProvider)).isEmpty());
    if (m_latencyKeys == keys)
        return;
    m_latencyKeys = keys;
    if (keys.first && keys.second) {
        // Put off to the event loop because this is called from inside update(), and a change of
        // the latency provider leads to update() again. With `this` as context the timer is
        // dropped if the model goes first.
        QTimer::singleShot(0, this, [this] { m_container.notifier(vpnNodeLatencyProvider)->refreshIfStale(kLatencyMaxAge); });
    }
}

// A provider that is still loading is left to finish, as invalidating it would start the same
// fetch over. runRefresh() differs here: it invalidates whatever the state.
void VpnLocationsModel::refetchOnOpening()
{
    if (!m_container.read(vpnSummaryProvider).isLoading())
        m_container.invalidate(vpnSummaryProvider);
    if (!m_container.read(meVpnServersProvider).isLoading())
        m_container.invalidate(meVpnServersProvider);
    if (!m_container.read(byoServersProvider).isLoading())
        m_container.invalidate(byoServersProvider);
}

// Bundles the toast and dialog calls for the flows. The callbacks hold a guarded pointer to the
// view and not the model, so a coroutine can still call them after the model has gone: without a
// view the toast does nothing and the confirmation answers false.
home::ConnectScreen VpnLocationsModel::screen()
{
    home::ConnectScreen screen;
    screen.screen = this;
    QPointer<QQuickItem> view = m_view;
    screen.toast = [view](const QString &message, const QString &kind) {
        if (!view)
            return;
        ui::showOstrelToast(view, message, ui::ostrelToastKindNamed(kind));
    };
    // A handler set in m_confirm takes the place of the built-in dialog.
    if (m_confirm) {
        screen.confirm = m_confirm;
    } else {
        screen.confirm = [view](QString title, QString body, QString cancel, QString confirm) -> QCoro::Task<bool> {
            if (!view)
                co_return false;
            // The order differs from the lambda's own parameters: cancel and confirm go first,
            // then body and title. All four are strings, so a swap would compile without a word.
            co_return co_await ui::showOstrelConfirm(view, cancel, confirm, body, title, true);
        };
    }
    return screen;
}

// The counterpart of testSpeed(): with a live tunnel the test is disabled, and this tells the page
// to ask for a disconnect. It goes by the filtered list, so it also disappears when a search hides
// all servers.
bool VpnLocationsModel::disconnectToTest() const
{
    return m_engine->isLive() && signedIn() && !m_meShown.isEmpty();
}

// runTestSpeed() reads "enabled" from this same map, so the button and the action follow one
// condition.
QVariantMap VpnLocationsModel::testSpeed() const
{
    const NodeLatencyState latency = m_container.read(vpnNodeLatencyProvider);
    return {{QStringLiteral("shown"), signedIn() && !m_meShown.isEmpty()},
            {QStringLiteral("running"), latency.running},
            {QStringLiteral("enabled"), !m_engine->isLive() && !latency.running},
            {QStringLiteral("label"), t("vpn.locations.testSpeed")}};
}

// Under auto pick the active node is wanted, otherwise the fastest one measured. If that node is
// unknown or hidden by the search, the first shown node stands in: with the fastest "b" hidden and
// "a", "c" shown, the tile names "a". Empty means that no node is shown at all.
std::optional<api::MeVpnNode> VpnLocationsModel::tileNode() const
{
    if (m_meShown.isEmpty())
        return std::nullopt;
    const std::optional<QString> wanted =
        autoPickActive() ? m_container.read(activeVpnNodeIdProvider) : m_container.read(vpnNodeLatencyProvider).fastestId();
    for (const api::MeVpnNode &node : m_meShown) {
        if (wanted && node.serverId == *wanted)
            return node;
    }
    return m_meShown.first();
}

QVariantMap VpnLocationsModel::tile() const
{
    const std::optional<api::MeVpnNode> node = tileNode();
    const auto services = m_container.read(meVpnServersProvider);
    // Busy covers a first load and a running auto pick. A reload over a held list does not count,
    // so the tile keeps its node meanwhile.
    const bool busy = (services.isLoading() && !services.hasValue()) || m_autoPickBusy;
    QVariantMap tile{{QStringLiteral("hasNode"), node.has_value()},
                     {QStringLiteral("title"), t("vpn.locations.autoFastest")},
                     {QStringLiteral("chosen"), autoPickActive() && node.has_value()},
                     {QStringLiteral("tappable"), node.has_value()}};
    // The branches are ordered: busy hides a known node behind the spinner, and the sign-in offer
    // is reached when there is neither a node nor work under way.
    if (node && !busy) {
        QString plan = VpnPlace::of(node->countryCode, node->city).title().value_or(kDash);
        // The engine's latency belongs to the connected server, so it is joined to this node's
        // name when auto pick is what chose it. The text then reads as title, middle dot, ping.
        if (autoPickActive() && connectedLatency())
            plan += QStringLiteral(" \u00b7 ") + t("vpn.home.pingMs", {{QStringLiteral("ping"), *connectedLatency()}});
        tile[QStringLiteral("second")] = t("vpn.locations.currentlyPlan", {{QStringLiteral("plan"), plan}});
        tile[QStringLiteral("trailing")] = autoPickActive() ? QStringLiteral("check") : QStringLiteral("chev");
    } else if (busy) {
        tile[QStringLiteral("second")] = t("vpn.locations.resolvingBestServer");
        tile[QStringLiteral("trailing")] = QStringLiteral("spinner");
    } else if (!signedIn()) {
        tile[QStringLiteral("second")] = t("vpn.locations.signInToPick");
        tile[QStringLiteral("trailing")] = QStringLiteral("cta");
        tile[QStringLiteral("cta")] = t("vpn.locations.signIn");
    } else {
        // Signed in with no node to show: the list is empty or the search hides it.
        tile[QStringLiteral("second")] = t("vpn.locations.currentlyPlan", {{QStringLiteral("plan"), kDash}});
        tile[QStringLiteral("trailing")] = QStringLiteral("none");
    }
    return tile;
}

QVariantMap VpnLocationsModel::devSection() const
{
    return {{QStringLiteral("shown"), !m_devShown.isEmpty()}, {QStringLiteral("count"), QString::number(m_devShown.size())}};
}

// Hidden when the list has settled without an error and is empty. A load or a failure keeps the
// section visible so that its spinner or notice has a place.
QVariantMap VpnLocationsModel::localSection() const
{
    const auto source = m_container.read(localVpnNodesProvider);
    const bool empty = valueOr(source).isEmpty();
    QVariantMap section{{QStringLiteral("shown"), !(empty && !source.isLoading() && !source.hasError())},
                        {QStringLiteral("header"), t("vpn.locations.localServersHeader")},
                        {QStringLiteral("count"), countText(source, m_localShown.size())}};
    QString state = stateOf(source);
    // The links exist but the search matches none of them: the box then holds a message in place
    // of rows.
    if (state == QLatin1String("rows") && m_localShown.isEmpty())
        state = QStringLiteral("message");
    section[QStringLiteral("state")] = state;
    section[QStringLiteral("message")] = state == QLatin1String("error")
                                             ? t("vpn.locations.localLoadFailed")
                                             : t("vpn.locations.noLocalServersMatch", {{QStringLiteral("query"), m_search}});
    return section;
}

// The states are tried in order. With 3 servers and a search that matches none the result is
// "message", while an empty list gives "none", for which appendByoRows() draws nothing. A first
// load also ends in "none", so this section has no spinner.
QVariantMap VpnLocationsModel::byoSection() const
{
    const auto source = m_container.read(byoServersProvider);
    const bool empty = !source.valueOrNull() || source.valueOrNull()->servers.isEmpty();
    QVariantMap section{{QStringLiteral("shown"), signedIn()},
                        {QStringLiteral("header"), t("vpn.locations.selfHostedHeader")},
                        {QStringLiteral("count"), countText(source, m_byoShown.size())},
                        {QStringLiteral("hint"), t("vpn.byoManage.swipeHint")}};
    QString state;
    // An error that is being fetched again is not shown as one, so the notice gives way as soon as
    // the retry starts.
    if (source.hasError() && !source.isLoading())
        state = QStringLiteral("error");
    else if (empty)
        state = QStringLiteral("none");
    else if (m_byoShown.isEmpty())
        state = QStringLiteral("message");
    else
        state = QStringLiteral("rows");
    section[QStringLiteral("state")] = state;
    section[QStringLiteral("message")] = state == QLatin1String("error")
                                             ? t("vpn.locations.byoLoadFailed")
                                             : t("vpn.locations.noServersMatch", {{QStringLiteral("query"), m_search}});
    return section;
}

// Has no "shown" entry: this section's header is drawn in every state. The count is part of the
// header text, which is why appendMeRows() passes no separate count.
QVariantMap VpnLocationsModel::meSection() const
{
    const auto source = m_container.read(meVpnServersProvider);
    QVariantMap section{{QStringLiteral("header"), t("vpn.locations.ostrelRegionsHeader",
                                                     {{QStringLiteral("count"), countText(source, m_meShown.size())}})}};
    QString state = stateOf(source);
    if (state == QLatin1String("rows") && m_meShown.isEmpty())
        state = QStringLiteral("message");
    section[QStringLiteral("state")] = state;
    if (source.hasError()) {
        const locations::ErrorNoticeCopy notice = locations::mapServicesError(source.error());
        section[QStringLiteral("errorTitle")] = notice.title;
        section[QStringLiteral("errorBody")] = notice.body;
    }
    // The unfiltered list decides the wording: no servers at all, or servers that the search
    // hides.
    section[QStringLiteral("message")] = valueOr(source).isEmpty()
                                             ? t("vpn.locations.noSublinkServers")
                                             : t("vpn.locations.noServersMatch", {{QStringLiteral("query"), m_search}});
    return section;
}

namespace {

ui::OstrelMapRow mapRow(const QString &key, const QString &kind, QVariantMap row)
{
    row[QStringLiteral("kind")] = kind;
    return {key, std::move(row)};
}

// The key is the section name with "-header", such as "me-header". Server keys use a colon, as in
// "me:" plus the id, so the two kinds cannot collide.
ui::OstrelMapRow headerRow(const QString &section, const QString &text, const QString &count, const QString &color,
                           const QString &countColor)
{
    return mapRow(section + QStringLiteral("-header"), QStringLiteral("header"),
                  {{QStringLiteral("text"), text},
                   {QStringLiteral("count"), count},
                   {QStringLiteral("color"), color},
                   {QStringLiteral("countColor"), countColor}});
}

// A section's message, spinner or notice: the only row of its box.
ui::OstrelMapRow stateRow(const QString &section, const QString &kind, QVariantMap row = {})
{
    return mapRow(section + QStringLiteral("-state"), kind, std::move(row));
}

// The rows of one bordered box, its first and last marked.
void appendBox(QList<ui::OstrelMapRow> &out, QList<ui::OstrelMapRow> box)
{
    // A box of one row is marked both first and last. Server rows do not pass through here:
    // builtRow() sets the same two marks from their place in the list.
    for (qsizetype i = 0; i < box.size(); ++i) {
        box[i].row[QStringLiteral("first")] = i == 0;
        box[i].row[QStringLiteral("last")] = i == box.size() - 1;
    }
    out.append(std::move(box));
}

// A section that shows no servers has one box of its state: `error` when it failed, else its
// message or its spinner. False when the section shows its servers.
bool appendStateBox(QList<ui::OstrelMapRow> &out, const QString &name, const QVariantMap &section, ui::OstrelMapRow error)
{
    // Any state outside the three tested counts as showing servers, so "none" of byoSection() has
    // to be turned away before this is called.
    const QString state = section.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("error"))
        appendBox(out, {std::move(error)});
    else if (state == QLatin1String("message"))
        appendBox(out, {stateRow(name, QStringLiteral("message"), {{QStringLiteral("text"), section.value(QStringLiteral("message"))}})});
    else if (state == QLatin1String("loading"))
        appendBox(out, {stateRow(name, QStringLiteral("loading"))});
    else
        return false;
    return true;
}

}  // namespace

// Dev, local, byo and me is the order on the page. A new pass number makes the use counters in the
// cache stale without walking over them, and keepBuilt() must come before the first builtRow(),
// since it erases and shortens what that function hands out.
void VpnLocationsModel::syncRows()
{
    ++m_pass;
    keepBuilt();
    QList<ui::OstrelMapRow> rows;
    rows.reserve(m_devShown.size() + m_localShown.size() + m_byoShown.size() + m_meShown.size() + 12);
    appendDevRows(rows);
    appendLocalRows(rows);
    appendByoRows(rows);
    appendMeRows(rows);
    m_rows.update(std::move(rows));
}

// The language is not among a row's inputs, so builtRow() could not notice the change and would
// return the old texts.
void VpnLocationsModel::retranslate()
{
    // The rows kept are in the language that was.
    m_built.clear();
    update();
}

// Returns the cached row for a key when its inputs and its place at the box's ends are unchanged,
// else builds it anew. The reference points into m_built and may be invalid after the next call,
// so callers copy the row into their list at once.
const ui::OstrelMapRow &VpnLocationsModel::builtRow(const QString &key, RowInputs inputs, qsizetype at, qsizetype of)
{
    BuiltRows &built = m_built[key];
    // The first use of this key in the current pass: counting its repeats starts again from zero.
    if (built.pass != m_pass) {
        built.pass = m_pass;
        built.used = 0;
    }
    // A list may give one id twice. The first call for "me:a" in a pass takes slot 0 and the
    // second slot 1, so the two rows do not overwrite each other on each redraw.
    const qsizetype repeat = built.used++;
    const bool first = at == 0;
    const bool last = at == of - 1;
    if (repeat < built.rows.size()) {
        const BuiltRow &kept = built.rows[repeat];
        // First and last are stored in the row itself, so a server that moves to the end of its
        // box needs a new row even with equal inputs.
        if (kept.first == first && kept.last == last && kept.inputs == inputs)
            return kept.row;
    } else {
        built.rows.resize(repeat + 1);
    }
    ++m_rowBuilds;
    BuiltRow &made = built.rows[repeat];
    // The last branch takes whatever the others did not, which is DevRowInputs. A new kind of
    // input needs a branch of its own above it.
    auto [kind, row] = std::visit(
        [](const auto &what) -> std::pair<QString, QVariantMap> {
            using Inputs = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<Inputs, MeRowInputs>)
                return {QStringLiteral("me"), meRow(what)};
            else if constexpr (std::is_same_v<Inputs, ByoRowInputs>)
                return {QStringLiteral("byo"), byoRow(what)};
            else if constexpr (std::is_same_v<Inputs, LocalRowInputs>)
                return {QStringLiteral("local"), localRow(what)};
            else
                return {QStringLiteral("dev"), devRow(what)};
        },
        inputs);
    made.row = mapRow(key, kind, std::move(row));
    made.row.row[QStringLiteral("first")] = first;
    made.row.row[QStringLiteral("last")] = last;
    // Moved away here at the earliest, because the visit above still reads the inputs.
    made.inputs = std::move(inputs);
    made.first = first;
    made.last = last;
    return made.row;
}

// Trims the cache to what the full lists contain, and does so after a list version has changed. It
// counts the unfiltered lists on purpose: rows hidden by a search stay cached until their server
// itself is gone.
void VpnLocationsModel::keepBuilt()
{
    const auto versions = std::make_tuple(m_meVersion, m_byoVersion, m_localVersion);
    if (m_builtVersions == versions)
        return;
    m_builtVersions = versions;
    // How often each list gives each key: the rows any search may show.
    QHash<QString, qsizetype> listed;
    for (const api::MeVpnNode &node : valueOr(m_container.read(meVpnServersProvider)))
        ++listed[QStringLiteral("me:") + node.serverId];
    // Held: the list lives in the value read, not past it.
    const auto ownServers = m_container.read(byoServersProvider);
    if (const api::ByoVpnServerList *own = ownServers.valueOrNull()) {
        for (const api::ByoVpnServer &server : own->servers)
            ++listed[QStringLiteral("byo:") + server.nodeId];
    }
    // Carries over just the links still listed, so the memory of resolved links does not grow with
    // links removed long ago.
    QHash<QString, QString> pastedLinks;
    for (const LocalVpnNode &link : valueOr(m_container.read(localVpnNodesProvider))) {
        ++listed[QStringLiteral("local:") + link.id];
        if (const auto known = m_pastedLinks.constFind(link.rawUri); known != m_pastedLinks.constEnd())
            pastedLinks.insert(link.rawUri, *known);
    }
    m_pastedLinks = std::move(pastedLinks);
    // The dev list has no version of its own, but its keys must be counted too, or its rows would
    // be erased whenever another list changes.
    for (const DevTestServer &server : devTestServers())
        ++listed[QStringLiteral("dev:") + QString::number(server.id)];
    for (auto it = m_built.begin(); it != m_built.end();) {
        const qsizetype times = listed.value(it.key());
        if (times == 0) {
            // erase() returns the next entry, so the loop goes on without stepping forward itself.
            it = m_built.erase(it);
            continue;
        }
        // An id that was listed 3 times and now twice keeps 2 slots.
        if (it->rows.size() > times)
            it->rows.resize(times);
        ++it;
    }
}

// Gives the link as it reads after parsing, because selectLocal() stores that form as the choice
// and the pasted text may differ from it. A link that does not parse stands for itself.
QString VpnLocationsModel::pastedLink(const LocalVpnNode &link)
{
    if (const auto known = m_pastedLinks.constFind(link.rawUri); known != m_pastedLinks.constEnd())
        return *known;
    QString dialled = link.rawUri;
    try {
        dialled = link.toVpnNode().rawUri;
    } catch (const FormatError &) {
    }
    // Failures are remembered as well, so a bad link is not parsed again on each redraw.
    m_pastedLinks.insert(link.rawUri, dialled);
    return dialled;
}

// Host "h", port 443, network "ws" and no security give "h:443 · WS · NO-TLS". Without a host the
// line starts at the network.
QVariantMap VpnLocationsModel::devRow(const DevRowInputs &inputs)
{
    const DevTestServer &server = inputs.server;
    QStringList second;
    if (!server.host.isEmpty())
        second.append(server.host + u':' + QString::number(server.port));
    second.append(server.network.toUpper());
    second.append(server.security.isEmpty() ? QStringLiteral("NO-TLS") : server.security.toUpper());
    return {{QStringLiteral("id"), server.id},
            {QStringLiteral("protocol"), server.protocol.toUpper()},
            {QStringLiteral("title"), server.label.isEmpty() ? QStringLiteral("(no label)") : server.label},
            {QStringLiteral("second"), second.join(QStringLiteral(" \u00b7 "))},
            {QStringLiteral("chosen"), inputs.chosen}};
}

void VpnLocationsModel::appendDevRows(QList<ui::OstrelMapRow> &out)
{
    if (m_devShown.isEmpty())
        return;
    out.append(headerRow(QStringLiteral("dev"), QStringLiteral("DEV \u00b7 TEST SERVERS"), QString::number(m_devShown.size()),
                         QStringLiteral("accent"), QString()));
    const std::optional<DevTestServer> chosen = m_container.read(activeDevServerProvider);
    for (qsizetype i = 0; i < m_devShown.size(); ++i) {
        const DevTestServer &server = m_devShown[i];
        out.append(builtRow(QStringLiteral("dev:") + QString::number(server.id),
                            DevRowInputs{server, chosen && chosen->id == server.id}, i, m_devShown.size()));
    }
}

// If parsing throws, neither text has been set: the label becomes the title and the second line
// stays a dash. A link that parses but has an empty remark shows as unnamed, its label unused.
QVariantMap VpnLocationsModel::localRow(const LocalRowInputs &inputs)
{
    const LocalVpnNode &link = inputs.link;
    QString title;
    QString second = kDash;
    try {
        const VpnNode node = link.toVpnNode();
        title = node.remark;
        if (!node.host.isEmpty())
            second = node.host + u':' + QString::number(node.port);
    } catch (const FormatError &) {
        title = link.label.trimmed();
    }
    return {{QStringLiteral("id"), link.id},
            {QStringLiteral("title"), title.isEmpty() ? t("vpn.locations.unnamedServer") : title},
            {QStringLiteral("second"), second},
            {QStringLiteral("chosen"), inputs.chosen}};
}

void VpnLocationsModel::appendLocalRows(QList<ui::OstrelMapRow> &out)
{
    const QVariantMap section = localSection();
    if (!section.value(QStringLiteral("shown")).toBool())
        return;
    const QString name = QStringLiteral("local");
    out.append(headerRow(name, section.value(QStringLiteral("header")).toString(),
                         section.value(QStringLiteral("count")).toString(), QStringLiteral("accent"), QString()));
    if (appendStateBox(out, name, section,
                       stateRow(name, QStringLiteral("message"),
                                {{QStringLiteral("text"), section.value(QStringLiteral("message"))},
                                 {QStringLiteral("color"), QStringLiteral("danger")},
                                 {QStringLiteral("border"), QStringLiteral("danger")}})))
        return;
    // Read once for the whole loop. Rows are matched by parsed link and not by id, so two entries
    // with the same link are both marked as chosen.
    const std::optional<QString> chosen = chosenLink();
    for (qsizetype i = 0; i < m_localShown.size(); ++i) {
        const LocalVpnNode &link = m_localShown[i];
        out.append(builtRow(QStringLiteral("local:") + link.id, LocalRowInputs{link, chosen && *chosen == pastedLink(link)}, i,
                            m_localShown.size()));
    }
}

// Ready needs both online and a config, the same two conditions that runSelectByoNode() checks
// before it fetches. An offline server at host "h" reads as the offline text, a middle dot and
// "h"; a ready one shows its host alone.
QVariantMap VpnLocationsModel::byoRow(const ByoRowInputs &inputs)
{
    const api::ByoVpnServer &server = inputs.server;
    const bool ready = server.online && server.hasConfig;
    QStringList second;
    if (!ready)
        second.append(server.online ? t("vpn.locations.nodeSettingUp") : t("vpn.locations.nodeOffline"));
    if (server.host && !server.host->isEmpty())
        second.append(*server.host);
    return {{QStringLiteral("id"), server.nodeId},
            {QStringLiteral("ready"), ready},
            {QStringLiteral("title"), server.name.isEmpty() ? server.nodeId : server.name},
            {QStringLiteral("second"), second.join(QStringLiteral(" \u00b7 "))},
            {QStringLiteral("chosen"), inputs.chosen},
            {QStringLiteral("mine"), t("vpn.locations.mineChip")},
            {QStringLiteral("rename"), t("vpn.byoManage.rename")},
            {QStringLiteral("delete"), t("vpn.byoManage.delete")}};
}

void VpnLocationsModel::appendByoRows(QList<ui::OstrelMapRow> &out)
{
    const QVariantMap section = byoSection();
    const QString state = section.value(QStringLiteral("state")).toString();
    // Leaves before the header is added, so an empty list shows no trace of the section.
    if (!section.value(QStringLiteral("shown")).toBool() || state == QLatin1String("none"))
        return;
    const QString name = QStringLiteral("byo");
    out.append(headerRow(name, section.value(QStringLiteral("header")).toString(),
                         section.value(QStringLiteral("count")).toString(), QString(), QStringLiteral("ok")));
    if (appendStateBox(out, name, section,
                       stateRow(name, QStringLiteral("message"),
                                {{QStringLiteral("text"), section.value(QStringLiteral("message"))},
                                 {QStringLiteral("color"), QStringLiteral("danger")},
                                 {QStringLiteral("border"), QStringLiteral("danger")},
                                 {QStringLiteral("retry"), true}})))
        return;
    const std::optional<ActiveByoSelection> chosen = m_container.read(activeByoSelectionProvider);
    const std::optional<QString> link = chosenLink();
    for (qsizetype i = 0; i < m_byoShown.size(); ++i) {
        const api::ByoVpnServer &server = m_byoShown[i];
        // The id alone would not do: selectLocal() and selectDev() leave the old
        // ActiveByoSelection in place, and it is the link no longer matching that takes the mark
        // off the row.
        const bool isChosen = chosen && link && chosen->nodeId == server.nodeId && chosen->raw == *link;
        out.append(builtRow(QStringLiteral("byo:") + server.nodeId, ByoRowInputs{server, isChosen}, i, m_byoShown.size()));
    }
    out.append(mapRow(QStringLiteral("byo-hint"), QStringLiteral("hint"), {{QStringLiteral("text"), section.value(QStringLiteral("hint"))}}));
}

// Gathers what all the rows share once per pass, and turns the list of times into a hash so that
// each node finds its own by id.
VpnLocationsModel::MeRowFacts VpnLocationsModel::meRowFacts() const
{
    MeRowFacts facts;
    facts.linkChosen = chosenLink().has_value();
    facts.activeNodeId = m_container.read(activeVpnNodeIdProvider);
    facts.connectedLatency = connectedLatency();
    const NodeLatencyState latency = m_container.read(vpnNodeLatencyProvider);
    facts.latencyRunning = latency.running;
    facts.live = m_engine->isLive();
    facts.times.reserve(latency.times.size());
    for (const auto &[id, ms] : latency.times) {
        if (!facts.times.contains(id))  // the first time of an id listed twice
            facts.times.insert(id, ms);
    }
    return facts;
}

// Puts into the inputs only what can change this node's row, since builtRow() compares them. The
// tunnel's latency goes to the chosen row alone, so a new ping rebuilds one row and not the whole
// list.
VpnLocationsModel::MeRowInputs VpnLocationsModel::meRowInputs(const api::MeVpnNode &node, const MeRowFacts &facts) const
{
    MeRowInputs inputs{.node = node};
    inputs.chosen = facts.linkChosen && facts.activeNodeId == node.serverId;
    if (inputs.chosen)
        inputs.connectedLatency = facts.connectedLatency;
    inputs.spinner = facts.latencyRunning && !facts.live;
    if (const auto measured = facts.times.constFind(node.serverId); measured != facts.times.constEnd()) {
        // Two levels of optional: the outer one says that a result exists, the inner one is empty
        // when the measurement timed out. `live` is set along with it because it affects nothing
        // but the colour of a measured time.
        inputs.measured = *measured;
        inputs.live = facts.live;
    }
    return inputs;
}

// The latency cell goes by rank: the connected tunnel's own latency, then the spinner of a running
// test, then the last measured time or its timeout text. With none of them the cell stays at kind
// "none".
QVariantMap VpnLocationsModel::meRow(const MeRowInputs &inputs)
{
    const api::MeVpnNode &node = inputs.node;
    const VpnPlace place = VpnPlace::of(node.countryCode, node.city);
    QVariantMap cell{{QStringLiteral("kind"), QStringLiteral("none")}};
    const auto ping = [](qint64 ms) { return vpnText(QStringLiteral("vpn.home.pingMs"), {{QStringLiteral("ping"), ms}}); };
    if (inputs.connectedLatency) {
        cell = {{QStringLiteral("kind"), QStringLiteral("text")},
                {QStringLiteral("text"), ping(*inputs.connectedLatency)},
                {QStringLiteral("color"), QStringLiteral("ink72")}};
    } else if (inputs.spinner) {
        cell = {{QStringLiteral("kind"), QStringLiteral("spinner")}};
    } else if (inputs.measured) {
        cell = {{QStringLiteral("kind"), QStringLiteral("text")},
                {QStringLiteral("text"), *inputs.measured ? ping(**inputs.measured) : t("vpn.locations.latencyTimeout")},
                {QStringLiteral("color"), locations::latencyColor(*inputs.measured, inputs.live)}};
    }
    // The load shown is clamped, while its colour is worked out from the raw figure. Without a
    // load the row gets 0 and no colour, and "hasLoad" tells the two cases apart.
    return {{QStringLiteral("id"), node.serverId},
            {QStringLiteral("flagCode"), placeCode(place)},
            {QStringLiteral("flag"), place.flag()},
            {QStringLiteral("title"), place.title().value_or(kDash)},
            {QStringLiteral("code"), placeCode(place)},
            {QStringLiteral("hasLoad"), node.load.has_value()},
            {QStringLiteral("load"), node.load ? locations::clampedLoad(*node.load) : 0.0},
            {QStringLiteral("loadColor"), node.load ? locations::loadColor(*node.load) : QString()},
            {QStringLiteral("latency"), cell},
            {QStringLiteral("dialable"), DesktopVpnBridge::dialsProtocolWord(node.protocol.value_or(QString()))},
            {QStringLiteral("chosen"), inputs.chosen}};
}

void VpnLocationsModel::appendMeRows(QList<ui::OstrelMapRow> &out)
{
    const QVariantMap section = meSection();
    const QString name = QStringLiteral("me");
    out.append(headerRow(name, section.value(QStringLiteral("header")).toString(), QString(), QString(), QString()));
    if (appendStateBox(out, name, section,
                       stateRow(name, QStringLiteral("error"),
                                {{QStringLiteral("title"), section.value(QStringLiteral("errorTitle"))},
                                 {QStringLiteral("body"), section.value(QStringLiteral("errorBody"))},
                                 {QStringLiteral("border"), QStringLiteral("danger")}})))
        return;
    // Gathered after the state box has been ruled out, as a section without server rows has no use
    // for them.
    const MeRowFacts facts = meRowFacts();
    for (qsizetype i = 0; i < m_meShown.size(); ++i) {
        const api::MeVpnNode &node = m_meShown[i];
        out.append(builtRow(QStringLiteral("me:") + node.serverId, meRowInputs(node, facts), i, m_meShown.size()));
    }
}

void VpnLocationsModel::back() { m_navigation.pop(); }

void VpnLocationsModel::add()
{
    if (signedIn())
        m_navigation.push(QStringLiteral("/vpn/byo/add"));
    else
        m_navigation.go(QStringLiteral("/onboard/welcome"));
}

void VpnLocationsModel::signIn() { m_navigation.go(QStringLiteral("/onboard/welcome")); }

void VpnLocationsModel::runTestSpeed()
{
    if (!testSpeed().value(QStringLiteral("enabled")).toBool())
        return;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in the
    // coroutine's frame, whereas captures would die with this temporary lambda at the first
    // suspension.
    [](QPointer<VpnLocationsModel> self, std::shared_ptr<VpnNodeLatencyNotifier> latency, home::ConnectScreen screen) -> QCoro::Task<> {
        try {
            co_await latency->measure();
        } catch (...) {
            if (self)
                screen.showToast(t("vpn.locations.serverLoadFailed"), QStringLiteral("error"));
        }
    }(this, m_container.notifier(vpnNodeLatencyProvider), screen());
}

// A pull during a running refresh is ignored; m_refreshing is cleared once all three fetches have
// settled.
void VpnLocationsModel::refresh()
{
    if (!m_refreshing)
        runRefresh();
}

QCoro::Task<> VpnLocationsModel::runRefresh()
{
    QPointer<VpnLocationsModel> self(this);
    // Taken as a local reference because the model may be gone after the first await, when reading
    // m_container would go through a dead `this`. The container itself must outlive this
    // coroutine.
    core::ProviderContainer &container = m_container;
    m_refreshing = true;
    emit changed();
    container.invalidate(byoServersProvider);
    container.invalidate(vpnSummaryProvider);
    container.invalidate(meVpnServersProvider);
    // A failed fetch counts as settled.
    try {
        co_await container.future(byoServersProvider);
    } catch (...) {
    }
    // Each wait has its own try, so that one failed fetch does not end the refresh while the
    // others are still running.
    try {
        co_await container.future(vpnSummaryProvider);
    } catch (...) {
    }
    try {
        co_await container.future(meVpnServersProvider);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_refreshing = false;
    emit changed();
}

void VpnLocationsModel::retryOwnServers() { m_container.invalidate(byoServersProvider); }

// Without a live tunnel nothing is dialled and the choice rests in the selection providers, so
// callers write those first.
void VpnLocationsModel::commitSwitch(const QString &link, const QString &label)
{
    // A tunnel that the user is stopping stays stopped: the choice waits for the next connect.
    if (m_engine->isLive() && m_engine->snapshot().stage != EngineStage::disconnecting)
        quietly(m_engine->switchServer(link, label));
}

void VpnLocationsModel::done() { m_navigation.pop(); }

void VpnLocationsModel::selectAutoFastest()
{
    // The tile stays tappable during a pick, so this check is what keeps a second tap from
    // starting a second run.
    if (!tileNode() || m_autoPickBusy)
        return;
    runSelectAutoFastest();
}

QCoro::Task<> VpnLocationsModel::runSelectAutoFastest()
{
    QPointer<VpnLocationsModel> self(this);
    // Fetched before the wait, so that a failure can be reported without touching the model.
    const home::ConnectScreen toasts = screen();
    m_autoPickBusy = true;
    emit changed();
    std::optional<AutoPickResult> result;
    try {
        // The pick runs on a provider's Ref of its own, kept only for this run.
        static const core::AsyncProvider<AutoPickResult> pickProvider{
            "locationsAutoPickProvider", [](core::Ref &ref) { return pickFastestOstrelNode(ref); }, {.autoDispose = true}};
        // The provider disposes itself when nobody listens, so this subscription keeps it alive
        // until the result is in. The invalidate that follows makes it pick anew rather than hand
        // back an earlier answer.
        core::Subscription hold = m_container.listen(pickProvider, [](const auto &) {});
        m_container.invalidate(pickProvider);
        result = co_await m_container.future(pickProvider);
    } catch (...) {
        toasts.showToast(t("vpn.locations.serverLoadFailed"), QStringLiteral("error"));
        if (self) {
            m_autoPickBusy = false;
            emit changed();
        }
        co_return;
    }
    if (!self)
        co_return;
    // Cleared before the selection is written, so redraws caused by those writes no longer show
    // the spinner.
    m_autoPickBusy = false;
    applyOstrelNodeSelection(m_container, true, result->winner.node, result->winner.id);
    commitSwitch(result->winner.node.rawUri, result->winner.node.remark);
    done();
}

void VpnLocationsModel::selectMeNode(const QString &serverId)
{
    for (const api::MeVpnNode &node : m_meShown) {
        if (node.serverId == serverId) {
            // The node is passed by value, since an update() during the fetch replaces m_meShown.
            // For the same reason the loop must not go on after the call.
            runSelectMeNode(node);
            return;
        }
    }
}

// Fetches the profile, takes its share link, parses it and checks that the bridge can dial it, all
// before any provider is written. A failure at any of these steps leaves the earlier choice as it
// was.
QCoro::Task<> VpnLocationsModel::runSelectMeNode(api::MeVpnNode service)
{
    QPointer<VpnLocationsModel> self(this);
    const home::ConnectScreen toasts = screen();
    core::ProviderContainer &container = m_container;
    std::optional<api::MeVpnProfile> profile;
    try {
        core::Subscription hold = container.listen(vpnProfileProvider(service.serverId), [](const auto &) {});
        profile = co_await container.future(vpnProfileProvider(service.serverId));
    } catch (...) {
        if (self)
            toasts.showToast(t("vpn.locations.serverLoadFailed"), QStringLiteral("error"));
        co_return;
    }
    // The user left the page during the fetch: the late answer must not change the choice or the
    // tunnel.
    if (!self)
        co_return;
    const QString link = profile->shareLink.value_or(QString()).trimmed();
    if (link.isEmpty()) {
        toasts.showToast(t("vpn.locations.serverTypeUnsupported"), QStringLiteral("error"));
        co_return;
    }
    VpnNode node;
    try {
        node = VpnNode::fromParsedVpnUri(parseVpnUri(link));
    } catch (const FormatError &) {
        toasts.showToast(t("vpn.locations.serverLinkInvalid"), QStringLiteral("error"));
        co_return;
    }
    // A link can parse well and still be of a kind the desktop bridge does not dial.
    if (!DesktopVpnBridge::dialsKind(node.kind)) {
        toasts.showToast(t("vpn.locations.serverTypeUnsupported"), QStringLiteral("error"));
        co_return;
    }
    // The node's own label replaces the name inside the link; if it is blank, the link's name
    // stays.
    const QString label = ostrelNodeLabel(service).trimmed();
    if (!label.isEmpty())
        node.remark = label;
    applyOstrelNodeSelection(container, false, node, service.serverId);
    commitSwitch(node.rawUri, label.isEmpty() ? node.remark : label);
    done();
}

// Signed out, a tap leads to onboarding. Otherwise the server is looked up among the shown ones,
// and an id that is not there does nothing.
void VpnLocationsModel::selectByoNode(const QString &nodeId)
{
    if (!signedIn()) {
        m_navigation.go(QStringLiteral("/onboard/welcome"));
        return;
    }
    for (const api::ByoVpnServer &server : m_byoShown) {
        if (server.nodeId == nodeId) {
            runSelectByoNode(server);
            return;
        }
    }
}

QCoro::Task<> VpnLocationsModel::runSelectByoNode(api::ByoVpnServer server)
{
    QPointer<VpnLocationsModel> self(this);
    const home::ConnectScreen toasts = screen();
    core::ProviderContainer &container = m_container;
    // Both checks use what the list already knows, so an unusable server is reported at once
    // without a fetch.
    if (!server.online) {
        toasts.showToast(t("vpn.locations.serverOffline"), QStringLiteral("error"));
        co_return;
    }
    if (!server.hasConfig) {
        toasts.showToast(t("vpn.locations.serverSettingUp"), QStringLiteral("info"));
        co_return;
    }
    std::optional<api::ByoServerConfig> config;
    try {
        core::Subscription hold = container.listen(byoServerConfigProvider(server.nodeId), [](const auto &) {});
        // A fetch that outlasts kByoLimit throws and ends in the same toast as a failed one.
        config = co_await core::withTimeoutOrThrow(container.future(byoServerConfigProvider(server.nodeId)), kByoLimit);
    } catch (...) {
        if (self)
            toasts.showToast(t("vpn.locations.serverLoadFailed"), QStringLiteral("error"));
        co_return;
    }
    if (!self)
        co_return;
    QString link = config->shareLink.value_or(QString());
    // When pairing is required, the link comes from the pairing service and replaces the one in
    // the config.
    if (config->pairRequired) {
        try {
            link = co_await container.read(wireguardPairingServiceProvider)->selectionUri(server.nodeId, server.name.trimmed());
        } catch (...) {
            toasts.showToast(home::wireguardPairErrorText(std::current_exception()), QStringLiteral("error"));
            co_return;
        }
    }
    // Checked a second time because pairing is another wait during which the page may have been
    // closed.
    if (!self)
        co_return;
    if (link.trimmed().isEmpty()) {
        toasts.showToast(t("vpn.locations.serverTypeUnsupported"), QStringLiteral("error"));
        co_return;
    }
    VpnNode node;
    try {
        node = VpnNode::fromParsedVpnUri(parseVpnUri(link.trimmed()));
    } catch (const FormatError &) {
        toasts.showToast(t("vpn.locations.serverLinkInvalid"), QStringLiteral("error"));
        co_return;
    }
    if (!server.name.trimmed().isEmpty())
        node.remark = server.name.trimmed();
    // Auto pick goes off first, so redraws caused by the writes below do not show the new node as
    // the automatic one.
    container.notifier(vpnAutoPickProvider)->set(false);
    container.set(activeSublinkServerProvider, std::optional<VpnNode>(node));
    // Not awaited: the switch and the return to the previous page do not wait for storage, and a
    // failed save is only logged.
    quietly(persistActiveVpnSublinkSelection(container, node));
    container.set(activeServiceProvider, std::optional<MobileService>());
    container.set(activeDevServerProvider, std::optional<DevTestServer>());
    // Emptied so that no row of the me section stays marked beside this server.
    container.set(activeVpnNodeIdProvider, std::optional<QString>());
    // The link stored here must be the same node.rawUri that chosenLink() will return, as
    // appendByoRows() compares the two.
    container.set(activeByoSelectionProvider, std::optional<ActiveByoSelection>(ActiveByoSelection{server.nodeId, node.rawUri}));
    commitSwitch(node.rawUri, node.remark);
    done();
}

void VpnLocationsModel::renameByoNode(const QString &nodeId) { m_navigation.push(QStringLiteral("/vpn/byo/") + nodeId); }

void VpnLocationsModel::deleteByoNode(const QString &nodeId)
{
    for (const api::ByoVpnServer &server : m_byoShown) {
        if (server.nodeId == nodeId) {
            // Parameters in place of captures, as in runTestSpeed(). The container comes by
            // reference and must outlive the flow, while the screen and the server are the flow's
            // own copies.
            [](core::ProviderContainer &container, home::ConnectScreen screen, api::ByoVpnServer chosen) -> QCoro::Task<> {
                co_await home::deleteByoServerFlow(container, std::move(screen), std::move(chosen));
            }(m_container, screen(), server);
            return;
        }
    }
}

void VpnLocationsModel::selectLocal(const QString &id)
{
    if (!signedIn()) {
        m_navigation.go(QStringLiteral("/onboard/welcome"));
        return;
    }
    for (const LocalVpnNode &link : m_localShown) {
        if (link.id != id)
            continue;
        VpnNode node;
        try {
            node = link.toVpnNode();
        } catch (const FormatError &) {
            screen().showToast(t("vpn.locations.serverLinkInvalid"), QStringLiteral("error"));
            return;
        }
        // From here on only `node` is used and not `link`: a write to a provider can lead to
        // update(), which replaces m_localShown and the entry that `link` refers to.
        m_container.notifier(vpnAutoPickProvider)->set(false);
        m_container.set(activeSublinkServerProvider, std::optional<VpnNode>(node));
        quietly(persistActiveVpnSublinkSelection(m_container, node));
        m_container.set(activeServiceProvider, std::optional<MobileService>());
        m_container.set(activeDevServerProvider, std::optional<DevTestServer>());
        m_container.set(activeVpnNodeIdProvider, std::optional<QString>());
        commitSwitch(node.rawUri, node.remark);
        done();
        return;
    }
}

void VpnLocationsModel::removeLocal(const QString &id)
{
    for (const LocalVpnNode &link : m_localShown) {
        if (link.id != id)
            continue;
        QString raw = link.rawUri;
        try {
            // The stored choice holds the parsed form of the link, so that is what must be
            // compared. If parsing fails, the pasted text is compared instead.
            raw = link.toVpnNode().rawUri;
        } catch (const FormatError &) {
        }
        if (chosenLink() == raw) {
            // Both places are cleared because chosenLink() falls back to the stored selection when
            // no node is set.
            m_container.set(activeSublinkServerProvider, std::optional<VpnNode>());
            quietly(clearActiveVpnSelection(m_container));
        }
        // The tunnel is left as it is.
        quietly(m_container.notifier(localVpnNodesProvider)->remove(id));
        return;
    }
}

// The reverse of the other selections: the dev server is set and the sublink node is emptied. The
// row's mark comes from the dev server's id, not from a link.
void VpnLocationsModel::selectDev(int id)
{
    for (const DevTestServer &server : m_devShown) {
        if (server.id != id)
            continue;
        m_container.notifier(vpnAutoPickProvider)->set(false);
        m_container.set(activeDevServerProvider, std::optional<DevTestServer>(server));
        quietly(persistActiveVpnDevSelection(m_container, server));
        m_container.set(activeServiceProvider, std::optional<MobileService>());
        m_container.set(activeVpnNodeIdProvider, std::optional<QString>());
        m_container.set(activeSublinkServerProvider, std::optional<VpnNode>());
        commitSwitch(server.rawUri, server.label);
        done();
        return;
    }
}

}  // namespace ostrel::vpn
