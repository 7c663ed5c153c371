/*
 * Turns the VPN engine's snapshots and a set of watched providers into what the home screen shows,
 * and its button presses into engine calls. An engine change or a provider change ends in
 * refresh(), which rebuilds the derived state and emits changed(); the getters compute their texts
 * from m_snapshot and the providers when asked. Entering or leaving the connected stage starts or
 * stops the two periodic timers behind the traffic graph and the clock. A press goes through
 * toggle(), which first checks that the action on screen is still the current one, then stops the
 * tunnel, connects or navigates. Engine work started here is not awaited, so its outcome comes
 * back through the engine's changed signal.
 */
#include "features/vpn/presentation/vpn_home_model.h"

#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/fastest_server.h"
#include "features/vpn/application/tunnel_ping.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_usage_reporter.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "features/vpn/presentation/vpn_diagnostics_models.h"
#include "features/vpn/presentation/vpn_log_panel_model.h"
#include "features/vpn/presentation/vpn_texts.h"
#include "l10n/translations.h"
#include "ui/ostrel/primitives/ostrel_tokens.h"
#include "ui/ostrel/widgets/friendly_error.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include <QDebug>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace ostrel::vpn {

namespace {

// A task nobody awaits: its failure is logged, never thrown into the loop.
QCoro::Task<> quietly(QCoro::Task<> work, const char *what)
{
    // The work is taken by value so that it lives in this coroutine's frame across the suspension.
    // Only the pointer of what is kept, so callers pass string literals.
    try {
        co_await std::move(work);
    } catch (...) {
        qDebug().noquote() << "[vpn]" << what << "failed:" << ui::errorTextForm(std::current_exception());
    }
}

QCoro::Task<> prefetchSubscriptions(core::ProviderContainer &container)
{
    // The container is held by reference across the await, so it must outlive the fetch. The
    // result is not used here.
    try {
        co_await container.future(myVpnSubscriptionsProvider);
    } catch (...) {
        // An error reads as an empty list; the connect asks again.
    }
}

// The graph lists start at full length, so sample() can drop the oldest value without checking for
// an empty list.
QList<qreal> zeros() { return QList<qreal>(VpnHomeModel::kSamples, 0.0); }

}  // namespace

// m_snapshot and m_now are initialised through m_engine and m_clock, and members are built in the
// order of their declaration, so the engine and the clock must stay declared before them.
VpnHomeModel::VpnHomeModel(core::ProviderContainer &container, VpnNavigation navigation, QObject *parent)
    : QObject(parent),
      m_container(container),
      m_navigation(std::move(navigation)),
      m_engine(container.read(v2rayEngineProvider)),
      m_clock(container.read(vpnEngineClockProvider)),
      m_snapshot(m_engine->snapshot()),
      m_down(zeros()),
      m_up(zeros()),
      m_now(m_clock->now())
{
    m_engineConnection = connect(m_engine.get(), &V2rayEngine::changed, this, &VpnHomeModel::onEngineChanged);
    // The new value is ignored: refresh() reads the providers again, so one callback serves them
    // all.
    const auto rebuild = [this](const auto &) { refresh(); };
    // Watched only to keep them alive while the screen is shown.
    m_watches.push_back(container.listen(vpnUsageReporterProvider, [](const auto &) {}));
    m_watches.push_back(container.listen(activeVpnSelectionHydratorProvider, [](const auto &) {}));
    m_watches.push_back(container.listen(activePicksResetOnSignOutProvider, [](const auto &) {}));
    m_watches.push_back(container.listen(activeServiceProvider, rebuild));
    m_watches.push_back(container.listen(activeDevServerProvider, rebuild));
    m_watches.push_back(container.listen(activeSublinkServerProvider, rebuild));
    m_watches.push_back(container.listen(vpnAutoPickProvider, rebuild));
    m_watches.push_back(container.listen(magicLinkSessionAccessToken, rebuild));
    m_watches.push_back(container.listen(devModeProvider, rebuild));
    m_watches.push_back(container.listen(vpnUsageProvider, rebuild));
    m_watches.push_back(container.listen(vpnUsageUnreportedBytesProvider, rebuild));
    m_watches.push_back(container.listen(ui::ostrelThemeProvider, rebuild));
    prefetchSubscriptions(container);
    // The engine may already be connected when the screen opens, and no change would then announce
    // it. The clock of such a tunnel counts from here.
    if (connected())
        onConnectedChanged(true);
    // Without a QQuickItem as parent no window is followed here, m_window stays unset and toggle()
    // skips its check of the drawn frame.
    if (auto *page = qobject_cast<QQuickItem *>(parent)) {
        followWindow(page->window());
        connect(page, &QQuickItem::windowChanged, this, &VpnHomeModel::followWindow);
    }
    // Comes last so that usage, developer views and button state are filled in from the snapshot
    // and providers before the first changed().
    refresh();
}

VpnHomeModel::ButtonAction VpnHomeModel::buttonAction() const
{
    // A connection attempt counts as something to stop, so a press during it cancels. The result
    // is connect or stop, not none; toggle() relies on that.
    return connecting() || connected() || offersForeignDisconnect() ? ButtonAction::stop : ButtonAction::connect;
}

void VpnHomeModel::followWindow(QQuickWindow *window)
{
    // The item may move to another window or to none, so the old window's slots go first;
    // otherwise two windows would write the same frame state.
    disconnect(m_syncConnection);
    disconnect(m_swapConnection);
    m_window = window;
    // All three stages start equal, so a press before the new window's first swap is compared with
    // the current action and not with one left from the old window.
    m_frames->shown = buttonAction();
    m_frames->synced = m_frames->shown.load();
    m_frames->drawn = m_frames->shown.load();
    if (!window)
        return;
    // A frame takes the items' state at its sync (on the render thread, while this thread
    // waits) and reaches the screen at its swap; this thread handles presses in between. The
    // slots hold the state, not the model: a swap's slot may still run while the model goes.
    const std::shared_ptr<ButtonFrames> frames = m_frames;
    // A direct connection runs the slot on the emitting thread, at the moment of the sync. A
    // queued one would run later and could copy an action that the frame does not contain.
    m_syncConnection = connect(window, &QQuickWindow::beforeSynchronizing, this,
                               [frames] { frames->synced = frames->shown.load(); }, Qt::DirectConnection);
    // Copies synced, not shown: if the action goes from connect to stop after the sync, the frame
    // being swapped still shows connect, so drawn becomes connect until the next frame.
    m_swapConnection = connect(window, &QQuickWindow::frameSwapped, this,
                               [frames] { frames->drawn = frames->synced.load(); }, Qt::DirectConnection);
}

VpnHomeModel::~VpnHomeModel()
{
    // The connection is cut before members are destroyed. QObject's own destructor would cut it
    // only afterwards, leaving time for a change to reach a half-destroyed model.
    disconnect(m_engineConnection);
    cancelConnectTimeout();
}

bool VpnHomeModel::connecting() const
{
    // Both stages read as one attempt, so moving between them changes neither the button nor the
    // running timeout.
    return m_snapshot.stage == EngineStage::connecting || m_snapshot.stage == EngineStage::initializing;
}

int VpnHomeModel::tone() const
{
    return int(m_container.notifier(ui::ostrelThemeProvider)->prefsOrDefault().tone);
}

bool VpnHomeModel::killSwitchBlocked() const { return m_engine->killSwitchSwitchBlocked(); }

QVariantMap VpnHomeModel::killSwitchTexts() const
{
    const auto text = [](const char *key) { return vpnText(QStringLiteral("killSwitchPage.") + QLatin1String(key)); };
    return {{QStringLiteral("notice"), text("blockingNotice")},
            {QStringLiteral("title"), text("blockingTitle")},
            {QStringLiteral("body"), text("blockingBody")},
            {QStringLiteral("disconnect"), text("blockingDisconnect")},
            {QStringLiteral("pick"), text("blockingPick")}};
}

QString VpnHomeModel::eyebrow() const
{
    // Only a tunnel of another session that is running now replaces the eyebrow. For stopped and
    // serviceRestarted the usual text stays, and the headline and notice tell what happened.
    const OtherSessionTunnel other = otherSession();
    if (other == OtherSessionTunnel::running || other == OtherSessionTunnel::tookOver)
        return vpnText(QStringLiteral("vpn.home.eyebrowOtherSession"));
    return home::eyebrowText(connected(), connecting(), m_snapshot.networkLocked, m_snapshot.latencyMs);
}

QString VpnHomeModel::tunnelNotice() const
{
    // No other session leaves the switch and gives an empty string, which means no notice. Only
    // the running case words it differently for a guest.
    switch (otherSession()) {
    case OtherSessionTunnel::none:
        break;
    case OtherSessionTunnel::running:
        return vpnText(signedIn() ? QStringLiteral("vpn.home.otherSession.runningNotice")
                                  : QStringLiteral("vpn.home.otherSession.runningGuestNotice"));
    case OtherSessionTunnel::tookOver:
        return vpnText(QStringLiteral("vpn.home.otherSession.tookOverNotice"));
    case OtherSessionTunnel::stopped:
        return vpnText(QStringLiteral("vpn.home.otherSession.stoppedNotice"));
    case OtherSessionTunnel::serviceRestarted:
        return vpnText(QStringLiteral("vpn.home.serviceRestartedNotice"));
    }
    return {};
}

namespace {

home::Tone homeTone(int tone)
{
    // Technical shares the final return with any number that matches no enumerator, so an
    // unexpected value still gives a valid tone.
    switch (ui::OstrelTone(tone)) {
    case ui::OstrelTone::Editorial:
        return home::Tone::editorial;
    case ui::OstrelTone::Bold:
        return home::Tone::bold;
    case ui::OstrelTone::Technical:
        break;
    }
    return home::Tone::technical;
}

}  // namespace

QVariantList VpnHomeModel::headline() const
{
    // Whose tunnel runs, in every tone: traffic goes through another session's tunnel, or
    // through none once it stopped this one.
    const auto one = [](const char *key, const char *color) {
        // Builds a list with a single run, using the same three keys as the loop below, so the
        // view handles both alike.
        return QVariantList{QVariantMap{{QStringLiteral("text"), vpnText(QStringLiteral("vpn.home.") + QLatin1String(key))},
                                        {QStringLiteral("color"), QString::fromLatin1(color)},
                                        {QStringLiteral("emphasis"), false}}};
    };
    switch (otherSession()) {
    case OtherSessionTunnel::none: break;
    case OtherSessionTunnel::running: return one("otherSession.runningHeadline", "ink");
    case OtherSessionTunnel::tookOver: return one("otherSession.tookOverHeadline", "ink");
    case OtherSessionTunnel::stopped: return one("otherSession.stoppedHeadline", "danger");
    case OtherSessionTunnel::serviceRestarted: return one("serviceRestartedHeadline", "danger");
    }
    QVariantList runs;
    for (const home::HeadlineRun &run :
         home::toneHeadline(connected(), connecting(), m_snapshot.networkLocked, homeTone(tone()), location().title)) {
        runs.append(QVariantMap{{QStringLiteral("text"), run.text},
                                {QStringLiteral("color"), run.color},
                                {QStringLiteral("emphasis"), run.emphasis}});
    }
    return runs;
}

int VpnHomeModel::headlineWeight() const { return homeTone(tone()) == home::Tone::editorial ? 500 : 700; }

QString VpnHomeModel::lockedBody() const
{
    // Shown only while the network is locked with no tunnel up or on its way. During a connection
    // attempt it is empty, although the lock may still hold.
    return m_snapshot.networkLocked && !connected() && !connecting() ? vpnText(QStringLiteral("vpn.home.lockedBody")) : QString();
}

QVariantList VpnHomeModel::drawerCells() const
{
    home::DrawerInputs inputs;
    // m_ping is empty while the drawer is closed and until a first sample arrives; ping and jitter
    // then keep the defaults of DrawerInputs.
    if (m_ping) {
        inputs.tunnelPingMs = m_ping->lastMs;
        inputs.jitterMs = m_ping->jitterMs;
    }
    // The desktop reports no MTU, DNS or IPv6 facts and never a WireGuard tunnel protocol (no
    // rekey countdown); the kill-switch row is not passed.
    inputs.uptime = m_snapshot.duration.value_or(timerText());
    // Upload and download are added into one total for the connection.
    inputs.connectionBytes = m_snapshot.uploadBytes + m_snapshot.downloadBytes;
    inputs.latencyMs = m_snapshot.latencyMs;
    inputs.egressCountry = location().countryCode;
    inputs.killSwitchOnText = vpnText(QStringLiteral("killSwitchPage.on"));
    return home::drawerCells(inputs);
}

QVariantList VpnHomeModel::drawerFacts() const
{
    home::DrawerInputs inputs;
    if (m_ping)
        inputs.jitterMs = m_ping->jitterMs;
    return home::drawerFacts(inputs);
}

QString VpnHomeModel::buttonLabel() const
{
    // Connecting is tested first, so an attempt reads as Cancel even if the disconnect offer also
    // holds. Both upper labels belong to ButtonAction::stop, and the conditions here must stay in
    // step with buttonAction().
    if (connecting())
        return vpnText(QStringLiteral("common.cancel"));
    if (connected() || offersForeignDisconnect())
        return vpnText(QStringLiteral("vpn.home.disconnect"));
    return vpnText(QStringLiteral("vpn.home.connect"));
}

QString VpnHomeModel::egressCountry() const
{
    const home::LocationView place = location();
    const QString code = place.countryCode.value_or(QString());
    // The length is checked first so that both indexes are valid. isLetter() also accepts letters
    // outside ASCII, hence the limit of 128: "de" passes and becomes "DE", while "d1", "deu" and
    // "дe" give an empty string.
    const bool letters = code.size() == 2 && code[0].isLetter() && code[1].isLetter() && code[0].unicode() < 128 &&
                         code[1].unicode() < 128;
    // An automatic pick gives no country here even when its location carries a code.
    return place.hasSelection && !place.isAuto && letters ? code.toUpper() : QString();
}

QObject *VpnHomeModel::liveDiag() const { return m_liveDiag; }
QObject *VpnHomeModel::logPanel() const { return m_logPanel; }

home::LocationView VpnHomeModel::location() const
{
    // A tunnel of this app taken over at start runs on the server of its own label, whatever
    // has been chosen since.
    if (m_engine->tunnelFoundAtStart() == RunningTunnel::Owner::thisApp && isLiveStage(m_snapshot.stage)
        && m_snapshot.activeRemark) {
        // Only the remark of the running tunnel is known here, so the node carries nothing else.
        // It is passed without a developer server or a service, which keeps later choices out of
        // the result.
        VpnNode running;
        running.remark = *m_snapshot.activeRemark;
        return home::resolveLocation(std::nullopt, std::nullopt, running, m_container.read(vpnAutoPickProvider));
    }
    // Signed out, the account's server and service are not shown (the remembered choice stays
    // for the next sign-in); a developer server needs no account.
    if (!signedIn()) {
        // The developer server and the auto-pick flag are still passed, so a guest sees those two
        // choices.
        return home::resolveLocation(m_container.read(activeDevServerProvider), std::nullopt, std::nullopt,
                                     m_container.read(vpnAutoPickProvider));
    }
    return home::resolveLocation(m_container.read(activeDevServerProvider), m_container.read(activeServiceProvider),
                                 m_container.read(activeSublinkServerProvider), m_container.read(vpnAutoPickProvider));
}

bool VpnHomeModel::signedIn() const { return m_container.read(magicLinkSessionAccessToken).has_value(); }

bool VpnHomeModel::connectTimeoutRunning() const { return m_connectTimeout && m_connectTimeout->active(); }

void VpnHomeModel::refresh()
{
    m_devMode = m_container.read(devModeProvider);
    const core::AsyncValue<api::VpnUsage> usage = m_container.read(vpnUsageProvider);
    std::optional<api::VpnUsage> value;
    // The last account's figure outlives its sign-out in the provider; a guest has none.
    const bool account = signedIn();
    // While usage reloads, a value that is still held is used, so the figure does not vanish.
    if (const api::VpnUsage *v = usage.valueOrNull(); v && account)
        value = *v;
    const QString month = home::usageMonth(value ? value->quotaPeriodStart : std::nullopt, m_clock->now(), QLocale().name());
    // The loading flag is set only for a signed-in account without a value. A guest therefore gets
    // no loading bar, and a reload behind an existing figure does not show one.
    m_usage = home::usageBar(value, account && !value && usage.isLoading(), m_container.read(vpnUsageUnreportedBytesProvider), month);
    // The child models and the ping watch are brought in line before changed() is emitted, so a
    // binding that reads liveDiag() or logPanel() then gets the current pointer or null.
    updateDevViews();
    followDrawer();
    latencyRefresh();
    // The next sync carries this value into the frame, and the swap after it makes it the drawn
    // action that toggle() compares with.
    m_frames->shown = buttonAction();
    emit changed();
}

void VpnHomeModel::followDrawer()
{
    // The tunnel ping runs only while the drawer is shown.
    if (drawerShown() && !m_pingWatch) {
        // Called on each refresh, so the test of m_pingWatch keeps an open drawer from being
        // subscribed twice.
        m_pingWatch = m_container.listen(tunnelPingProvider, [this](const std::optional<TunnelPingSample> &sample) {
            m_ping = sample;
            emit changed();
        });
    } else if (!drawerShown() && m_pingWatch) {
        // The last sample goes together with the watch; otherwise the drawer would open next time
        // with an old ping.
        m_pingWatch.reset();
        m_ping.reset();
    }
}

void VpnHomeModel::updateDevViews()
{
    // The developer card and log panel live while developer mode is on.
    if (m_devMode && !m_liveDiag) {
        auto *card = new VpnLiveDiagModel(m_container, VpnLiveDiagModel::Place::home, this);
        // A card for the home place is told the state by this model. One created while the tunnel
        // is up must hear it now, since onEngineChanged() passes it on only with a later engine
        // change.
        card->setConnected(connected());
        m_liveDiag = card;
    } else if (!m_devMode && m_liveDiag) {
        delete m_liveDiag;
        m_liveDiag = nullptr;
    }
    if (m_devMode && !m_logPanel) {
        auto *panel = new VpnLogPanelModel(m_container, this);
        // The panel's toast carries a duration as its third argument; the home screen's signal has
        // none, so it is dropped.
        connect(panel, &VpnLogPanelModel::toast, this, [this](const QString &message, const QString &kind, int) {
            emit toast(message, kind);
        });
        m_logPanel = panel;
    } else if (!m_devMode && m_logPanel) {
        delete m_logPanel;
        m_logPanel = nullptr;
    }
}

void VpnHomeModel::onEngineChanged()
{
    // A copy, because the next line overwrites m_snapshot and the comparisons below need both
    // states.
    const EngineSnapshot previous = m_snapshot;
    m_snapshot = m_engine->snapshot();
    // connecting() already reads the new snapshot. Going from initializing to connecting keeps the
    // timeout, while reaching connected, failed or idle ends it. A change within the same stage,
    // such as new byte counts, leaves it alone.
    if (previous.stage != m_snapshot.stage && !connecting())
        cancelConnectTimeout();
    const bool wasConnected = previous.stage == EngineStage::connected;
    // Acts only on the edge. Running it on each engine change would restart the timers and set the
    // connection clock back to zero.
    if (wasConnected != connected())
        onConnectedChanged(connected());
    if (auto *card = qobject_cast<VpnLiveDiagModel *>(m_liveDiag))
        card->setConnected(connected());
    refresh();
}

void VpnHomeModel::onConnectedChanged(bool isConnected)
{
    if (isConnected) {
        // Drops a pending graph reset. On a reconnect within kSampleReset it would otherwise fire
        // later and wipe the new connection's samples.
        m_reset.reset();
        m_connectionStart = m_clock->now();
        // Start and current time are set equal, so the clock begins at zero and not at minus the
        // age of the previous m_now.
        m_now = *m_connectionStart;
        m_engine->consumeBackgroundThroughput();
        // Repeats every kTick until the timer is released on disconnect. It feeds the graph
        // through samplesChanged(), while the second timer moves the clock through changed().
        m_sampler = m_clock->start(kTick, true, [this] { sample(); });
        m_ticker = m_clock->start(kTick, true, [this] {
            m_now = m_clock->now();
            emit changed();
        });
        return;
    }
    m_sampler.reset();
    m_ticker.reset();
    m_connectionStart.reset();
    m_now = m_clock->now();
    // The graph keeps its last samples for kSampleReset after a disconnect and is then flattened
    // once.
    m_reset = m_clock->start(kSampleReset, false, [this] {
        m_down = zeros();
        m_up = zeros();
        emit samplesChanged();
    });
}

void VpnHomeModel::sample()
{
    // Read from the engine itself, because m_snapshot moves on only when the engine signals a
    // change.
    const EngineSnapshot &now = m_engine->snapshot();
    // One value leaves at the front and one joins at the end, so the length stays kSamples with
    // the oldest first: 0, 4, 9 followed by a reading of 7 becomes 4, 9, 7.
    m_down.removeFirst();
    m_down.append(qreal(now.downloadBps));
    m_up.removeFirst();
    m_up.append(qreal(now.uploadBps));
    emit samplesChanged();
}

void VpnHomeModel::latencyRefresh()
{
    const bool autoPick = m_container.read(vpnAutoPickProvider);
    const bool idleOrFailed = m_snapshot.stage == EngineStage::idle || m_snapshot.stage == EngineStage::failed;
    const bool noDev = !m_container.read(activeDevServerProvider).has_value();
    const auto keys = std::make_tuple(autoPick, signedIn(), idleOrFailed, noDev);
    // refresh() runs often, so only a change in one of the four conditions goes further.
    // Connecting and disconnecting turns idleOrFailed off and on again, which asks for a new
    // check; a usage update does not.
    if (m_latencyKeys == keys)
        return;
    // Stored even when the conditions fail, so that their next change is noticed.
    m_latencyKeys = keys;
    if (!(autoPick && signedIn() && idleOrFailed && noDev))
        return;
    // Put off to the next turn of the event loop, because refresh() may itself be running inside a
    // provider's callback. With this as the context, the call is dropped if the model is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { m_container.notifier(vpnNodeLatencyProvider)->refreshIfStale(kLatencyMaxAge); });
}

void VpnHomeModel::startConnectTimeout()
{
    // A running timeout is kept, not extended, so a second start during the same attempt does not
    // give it more time.
    if (m_connectTimeout && m_connectTimeout->active())
        return;
    m_connectTimeout = m_clock->start(kConnectTimeout, false, [this] { connectTimedOut(); });
}

void VpnHomeModel::cancelConnectTimeout()
{
    if (m_connectTimeout)
        m_connectTimeout->cancel();
    m_connectTimeout.reset();
}

void VpnHomeModel::connectTimedOut()
{
    m_connectTimeout.reset();
    // The engine is asked again, since the attempt may have ended by the time the timer fires; a
    // tunnel that is up must not be cut.
    const EngineStage stage = m_engine->snapshot().stage;
    if (stage != EngineStage::connecting && stage != EngineStage::initializing)
        return;
    // Unlike a press on the button, the timeout does not clear the chosen server here.
    quietly(m_engine->disconnect(QStringLiteral("home_connect_timeout")), "disconnect");
    emit toast(vpnText(QStringLiteral("vpn.home.connectionTimedOut")), QStringLiteral("error"));
}

home::ConnectScreen VpnHomeModel::connectScreen()
{
    home::ConnectScreen screen;
    screen.screen = this;
    // These callbacks capture the model, so they may be called only while it is alive.
    screen.toast = [this](const QString &message, const QString &kind) { emit toast(message, kind); };
    screen.startTimeout = [this] { startConnectTimeout(); };
    screen.cancelTimeout = [this] { cancelConnectTimeout(); };
    return screen;
}

void VpnHomeModel::toggle()
{
    if (m_window) {
        // The engine may have moved on before the next frame is on screen: a double click on
        // Disconnect would otherwise read the second press as Connect.
        const ButtonAction drawnAction = m_frames->drawn.exchange(ButtonAction::none);
        // The press has just replaced the drawn action with none, and only a new swap fills it
        // again. If nothing on screen changed, no frame might come by itself and later presses
        // would stay ignored, so one is requested.
        m_window->update();
        // A second press before the next swap finds none, which equals neither connect nor stop,
        // and is ignored. So is a press on a drawn Connect when the tunnel has come up meanwhile:
        // connect is compared with stop.
        if (drawnAction != buttonAction())
            return;
    }
    const EngineSnapshot &drawn = m_snapshot;
    // Tested before the stages, because the branch below also clears the stored selection.
    if (offersForeignDisconnect()) {
        // Not this app's choice: the stored selection stays for the next connect.
        cancelConnectTimeout();
        quietly(m_engine->disconnect(QStringLiteral("home_toggle")), "disconnect");
        return;
    }
    if (drawn.stage == EngineStage::connected || drawn.stage == EngineStage::connecting ||
        drawn.stage == EngineStage::initializing) {
        // The timeout ends first, so it cannot fire while the stop is under way and show a timeout
        // error for an attempt the user cancelled.
        cancelConnectTimeout();
        quietly(clearActiveVpnSelection(m_container), "clear selection");
        quietly(m_engine->disconnect(QStringLiteral("home_toggle")), "disconnect");
        return;
    }
    const std::optional<VpnNode> node = m_container.read(activeSublinkServerProvider);
    const std::optional<DevTestServer> devServer = m_container.read(activeDevServerProvider);
    const std::optional<MobileService> service = m_container.read(activeServiceProvider);
    const std::optional<QString> token = m_container.read(magicLinkSessionAccessToken);
    // Automatic choice applies only without a chosen node or developer server; a stored service
    // does not prevent it. It needs an account, so a guest is sent to the welcome page.
    if (!node && !devServer && m_container.read(vpnAutoPickProvider)) {
        if (token)
            home::connectAutoFastest(m_container, connectScreen());
        else
            m_navigation.go(QStringLiteral("/onboard/welcome"));
        return;
    }
    // A chosen node takes precedence over a developer server. No token is tested here, so this
    // path also works for a guest.
    if (!node && devServer) {
        m_engine->markConnectingPreflight(devServer->label);
        startConnectTimeout();
        // Saving and connecting are not awaited, so a slow or failed save does not hold up the
        // connection; a failure is only logged.
        quietly(persistActiveVpnDevSelection(m_container, *devServer), "remember developer server");
        quietly(m_engine->connectByUri(devServer->rawUri, devServer->label), "connect");
        return;
    }
    // With nothing to connect to, the user picks a location first, whether signed in or not.
    if (!node && !service) {
        m_navigation.push(QStringLiteral("/vpn/locations"));
        return;
    }
    if (!node && token) {
        home::ConnectContext context;
        context.container = &m_container;
        context.engine = m_engine;
        // The service is present here: without a node, the branch above has already returned if it
        // was missing.
        context.service = *service;
        context.accessToken = *token;
        context.intent = m_engine->beginConnectIntent();
        m_engine->markConnectingPreflight(service->label);
        startConnectTimeout();
        // The stored selection must be loaded before the next statement starts saving the new
        // service, or previous could already hold the new choice.
        context.previous = home::PendingSelection::load(m_container.read(activeVpnSelectionStoreProvider));
        quietly(persistActiveVpnServiceSelection(m_container, *service), "remember service");
        context.screen = connectScreen();
        // The context is moved into the connect flow and must not be used here afterwards.
        home::typedRailConnect(std::move(context));
        return;
    }
    if (node && token) {
        m_engine->markConnectingPreflight(node->remark);
        startConnectTimeout();
        quietly(persistActiveVpnSublinkSelection(m_container, *node), "remember server");
        quietly(m_engine->connectByUri(node->rawUri, node->remark), "connect");
        return;
    }
    // Reached with a node or a service but no token: both need an account, so the user is sent to
    // sign in.
    m_navigation.go(QStringLiteral("/onboard/welcome"));
}

void VpnHomeModel::toggleDetails()
{
    if (!connected())
        return;
    m_detailsOpen = !m_detailsOpen;
    // Opening or closing the details does not go through refresh(), so the ping watch is started
    // or stopped here.
    followDrawer();
    emit changed();
}

void VpnHomeModel::openLocations() { m_navigation.push(QStringLiteral("/vpn/locations")); }

void VpnHomeModel::openUsage() { m_navigation.push(QStringLiteral("/network")); }

void VpnHomeModel::killSwitchChoice(const QString &choice)
{
    // The strings match the disconnect and pick keys of killSwitchTexts(). Any other choice does
    // nothing.
    if (choice == QLatin1String("disconnect"))
        quietly(m_engine->stopKillSwitchBlock(), "stop kill-switch block");
    else if (choice == QLatin1String("pick"))
        m_navigation.push(QStringLiteral("/vpn/locations"));
}

}  // namespace ostrel::vpn
