/*
 * Drives the desktop tunnel through a bridge and publishes each change of state as a whole
 * snapshot. A connect or stop takes a new generation stamp, and the coroutines compare their stamp
 * after a wait, so that work overtaken by a newer action gives up quietly. A successful connect
 * yields a feed of tunnel states; the connected state starts the telemetry and latency timers, and
 * publishing another stage stops them. The telemetry poll also notices a dead tunnel or one that
 * another session ended, and may leave a slower service watch behind. Since the engine can be
 * destroyed during a wait, coroutines hold a QPointer to it and their own copy of the bridge.
 */
#include "features/vpn/application/v2ray_engine.h"

#include "features/vpn/domain/wireguard_link.h"

#include "core/async/sleep.h"
#include "core/async/with_timeout.h"
#include "core/platform/quit_wait.h"
#include "mihomo_control.h"
#include "vpn_errors.h"

#include <exceptions.h>
#include <util/record_read.h>

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace ostrel::vpn {

namespace {

using namespace std::chrono_literals;

EngineStage stageOf(DesktopVpnState state)
{
    switch (state) {
    case DesktopVpnState::disconnected: return EngineStage::idle;
    case DesktopVpnState::connecting: return EngineStage::connecting;
    case DesktopVpnState::connected: return EngineStage::connected;
    }
    // Reached when the value is none of the named states; it then counts as idle.
    return EngineStage::idle;
}

// Not a number, or one past 64 bits, counts as 0.
qint64 totalOf(const Json &reply, const char *key) { return api::integerIfNumber(reply, key).value_or(0); }

// The service's session of the latest tunnel and its label, to take it over after a restart.
const QString kTunnelSession = QStringLiteral("ostrel.vpn.desktop_session");

// An already completed step: the rest runs on a later turn of the event loop.
QCoro::Task<> yieldOnce()
{
    co_await core::sleepFor(0ms);
}

}  // namespace

V2rayEngine::V2rayEngine(Dependencies dependencies)
    : bridge_(std::move(dependencies.bridge))
    , clock_(dependencies.clock ? std::move(dependencies.clock) : EngineClock::system())
    , client_(std::move(dependencies.client))
    , healthProbe_(std::move(dependencies.healthProbe))
{
    prefs_ = std::move(dependencies.prefs);
    hydratePersistedSettings(dependencies.killSwitchTestMode);
    // The switch is read again after every change the engine publishes.
    QObject::connect(this, &V2rayEngine::changed, this, [this] { enforceVpnServiceSwitch(); });
}

V2rayEngine::~V2rayEngine()
{
    dispose();
}

QString V2rayEngine::formatDuration(qint64 elapsedMs)
{
    // A negative time is shown as zero. Hours are not wrapped into days: 3725000 ms gives
    // "01:02:05", and 100 hours give "100:00:00".
    const qint64 seconds = std::max<qint64>(0, elapsedMs / 1000);
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(seconds / 3600) + u':' + two((seconds / 60) % 60) + u':' + two(seconds % 60);
}

QString V2rayEngine::failureReasonText(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("[a-z0-9+]+://\\S+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression secret(QStringLiteral("secret\\S*"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString reason = text;
    // Links and secrets are replaced before the text is shortened, so the cut cannot leave half a
    // link that the pattern would no longer match. Line breaks count as blanks, which makes the
    // result a single line.
    reason.replace(link, QStringLiteral("<link>"));
    reason.replace(secret, QStringLiteral("<secret>"));
    reason.replace(blanks, QStringLiteral(" "));
    reason = reason.trimmed();
    // 157 characters and the three dots make 160 again, so a shortened reason is as long as the
    // longest uncut one.
    if (reason.size() > 160)
        reason = reason.left(157) + QStringLiteral("...");
    return reason;
}

QString V2rayEngine::desktopFailureReason(const std::exception_ptr &error)
{
    // Rethrowing is how the type behind the pointer is recovered. Known types supply their own
    // text, others go through exceptionText, and whichever text comes out is then masked and
    // shortened.
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const StateError &e) {
        text = e.message();
    } catch (const api::OstrelApiException &e) {
        text = e.toString();
    } catch (const api::OstrelTransportException &e) {
        text = e.toString();
    } catch (const MobileVpnException &e) {
        text = e.toString();
    } catch (...) {
        text = exceptionText(error);
    }
    return failureReasonText(text);
}

void V2rayEngine::addLog(const QString &text)
{
    if (log_)
        log_->add(text);
}

void V2rayEngine::addDesktopLog(const QString &text)
{
    addLog(text);
    // The clock time is added to the kept lines only; log_ receives the bare text. One line is
    // appended per call, so removing one is enough to hold the limit.
    desktopLog_.append(clock_->now().time().toString(QStringLiteral("HH:mm:ss")) + u' ' + text);
    if (desktopLog_.size() > kDesktopLogLines)
        desktopLog_.removeFirst();
}

QCoro::Task<QString> V2rayEngine::readNativeVpnLog()
{
    co_return desktopLog_.join(u'\n');
}

QCoro::Task<> V2rayEngine::clearNativeVpnLog()
{
    desktopLog_.clear();
    co_return;
}

QStringList V2rayEngine::sortedBlockedDomains() const
{
    // The fixed order lets two lists be compared with != in onDesktopState, where a mere
    // difference in order would otherwise look like a change.
    QStringList sorted(blockedDomains_.begin(), blockedDomains_.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void V2rayEngine::publish(EngineSnapshot next)
{
    // The single place where the shown state changes, so timers tied to a stage are ended here
    // rather than by each caller. A stage that does not keep the watchdog cancels it, which is why
    // callers arm it after publishing and not before.
    if (!keepsWatchdog(next.stage) && watchdog_) {
        watchdog_->cancel();
        watchdog_.reset();
    }
    if (next.stage != EngineStage::connected) {
        stopDesktopTelemetry();
        disarmRttProbe();
        // A latency belongs to a connected tunnel, so one copied over from an earlier snapshot is
        // removed before the new stage is shown.
        if (next.latencyMs)
            next = next.copyWith({.clearLatency = true});
    }
    // Stored before the signal, so that listeners read the new state. The engine listens too: the
    // switch check may start a disconnect, which publishes again inside this emit, so the state
    // can have moved on by the time publish returns.
    snapshot_ = std::move(next);
    emit changed();
}

void V2rayEngine::assertAppVpnEnabled() const
{
    // Throws rather than publishing, and the connect methods call it before they touch any state,
    // so a refused connect leaves the shown stage as it was. Without a switch check installed the
    // VPN counts as turned on.
    if (recovering_)
        throw StateError(QStringLiteral("VPN recovery is in progress"));
    if (vpnSwitchCheck_ && !vpnSwitchCheck_())
        throw EngineRefusedException(EngineRefusedReason::subscriptionDisabled);
}

void V2rayEngine::markConnectingPreflight(std::optional<QString> label)
{
    // Shows the connect before its address is known. No generation is taken, so this cancels
    // nothing; the watchdog already limits the preparation, and connectByUri starts it afresh.
    publish(EngineSnapshot::fresh(EngineStage::connecting, std::move(label)));
    armConnectWatchdog();
}

QCoro::Task<> V2rayEngine::connectByUri(QString uri, std::optional<QString> label)
{
    assertAppVpnEnabled();
    // Taking a new generation makes every earlier connect, stop or poll stale, so the latest
    // request wins. The label is cleared until this connect is ready to dial, so the old server's
    // name is not shown for it.
    const core::Generation::Stamp g = generation_.bump();
    activeLabel_.reset();
    QPointer<V2rayEngine> self(this);
    co_await yieldOnce();
    if (!self || stale(g))
        co_return;
    publish(EngineSnapshot::fresh(EngineStage::connecting, label));
    armConnectWatchdog();

    std::exception_ptr failure;
    try {
        QString dial = uri;
        // Only a stored WireGuard link that carries a node id goes through the resolver; other
        // links, or an engine without a resolver, are dialled as given.
        if (dialResolver_ && byoNodeIdOfStoredWireguardUri(uri)) {
            QCoro::Task<QString> resolving = dialResolver_(uri);
            dial = co_await std::move(resolving);
        }
        if (!self || stale(g))
            co_return;
        activeLabel_ = label;
        auto bridge = bridge_;
        attachDesktopLog();
        addDesktopLog(QStringLiteral("[desktop_vpn] connect start"));
        // Passed as a function, not a value, so that the speed limit is read when the bridge asks
        // for it. After the engine is gone it answers with an empty object.
        auto wire = [self] { return self ? self->speedLimitWireMap() : Json::object(); };
        // Remembers the list this tunnel was started with. If the user changes it while the
        // connect is under way, onDesktopState sees the difference and catches up.
        tunnelBlocked_ = sortedBlockedDomains();
        QCoro::Task<std::shared_ptr<TunnelStateFeed>> connecting = bridge->connect(dial, *tunnelBlocked_, std::move(wire));
        std::shared_ptr<TunnelStateFeed> feed = co_await std::move(connecting);
        if (!self || stale(g))
            co_return;
        listenToTunnel(std::move(feed), g);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success ends here without publishing: the connected stage comes from the feed. Failures are
    // sorted below, where an overtaken connect may still write to the desktop log but no longer
    // changes the shown state.
    if (!failure || !self)
        co_return;

    try {
        std::rethrow_exception(failure);
    } catch (const FormatError &) {
        if (stale(g))
            co_return;
        qDebug().noquote() << QStringLiteral("[desktop_vpn] connectByUri failed: ") + exceptionTypeName(failure)
                                  + QStringLiteral(" (uri-parse)");
        // A link that cannot be read gets a fixed text, and the debug line names the exception
        // type only, so no part of the link appears in either.
        publish(EngineSnapshot::fresh(EngineStage::failed, label, QStringLiteral("Server link is invalid")));
    } catch (const VpnProbeFailed &e) {
        addDesktopLog(QStringLiteral("[desktop_vpn] connect probe failed: ") + failureReasonText(e.detail()));
        if (stale(g))
            co_return;
        publish(EngineSnapshot::fresh(EngineStage::failed, label, failureReasonText(e.toString())));
    } catch (...) {
        const QString reason = desktopFailureReason(failure);
        addDesktopLog(QStringLiteral("[desktop_vpn] connect failed: ") + reason);
        if (stale(g))
            co_return;
        qDebug().noquote() << QStringLiteral("[desktop_vpn] connectByUri failed: ") + exceptionTypeName(failure);
        publish(EngineSnapshot::fresh(EngineStage::failed, label, QStringLiteral("Connection failed \u00b7 ") + reason));
    }
}

QCoro::Task<> V2rayEngine::connectByService(MobileService service, QString accessToken)
{
    assertAppVpnEnabled();
    // A disconnect during the fetch stops both the connect and the report of its failure.
    const core::Generation::Stamp g = generation_.stamp();
    QPointer<V2rayEngine> self(this);
    co_await yieldOnce();
    if (!self || stale(g))
        co_return;
    // Shown while the list of links is being fetched; connectByUri publishes the same stage again
    // once it takes over.
    publish(EngineSnapshot::fresh(EngineStage::connecting, service.label));

    std::exception_ptr failure;
    try {
        auto client = client_;
        if (!client)
            throw StateError(QStringLiteral("the VPN account client is missing"));
        QCoro::Task<MobileSublink> fetching = client->fetchSublink(accessToken, 0);
        const MobileSublink sublink = co_await std::move(fetching);
        if (!self || stale(g))
            co_return;
        const QStringList lines = sublink.uriLines();
        if (lines.isEmpty()) {
            publish(EngineSnapshot::fresh(EngineStage::failed, service.label, QStringLiteral("No tunnels in subscription")));
            co_return;
        }
        // Only the first link is tried. connectByUri takes a new generation, so the stamp taken
        // above is stale afterwards and a failure it has already published is not reported again.
        // What it throws before that, such as a refusal by the switch, is still reported below.
        QCoro::Task<> connecting = connectByUri(lines.first(), service.label);
        co_await std::move(connecting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || stale(g))
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const api::OstrelApiException &e) {
        publish(EngineSnapshot::fresh(EngineStage::failed, service.label,
                                      QStringLiteral("Sublink: ") + failureReasonText(e.message())));
    } catch (const MobileVpnException &e) {
        publish(EngineSnapshot::fresh(EngineStage::failed, service.label,
                                      QStringLiteral("Sublink: ") + failureReasonText(e.message())));
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[v2ray] connectByService failed: ") + exceptionTypeName(failure);
        publish(EngineSnapshot::fresh(EngineStage::failed, service.label, desktopFailureReason(failure)));
    }
}

QCoro::Task<> V2rayEngine::connectByUris(QStringList uris, std::optional<QString> label)
{
    assertAppVpnEnabled();
    if (uris.isEmpty()) {
        // Published for the screen and thrown for the caller, who thus can tell a refusal from a
        // connect that was tried and failed.
        publish(EngineSnapshot::fresh(EngineStage::failed, label, QStringLiteral("No tunnels in subscription")));
        throw EngineRefusedException(EngineRefusedReason::emptyUris, label);
    }
    // A disconnect or reset during the yield cancels the connect.
    const core::Generation::Stamp g = generation_.stamp();
    QPointer<V2rayEngine> self(this);
    co_await yieldOnce();
    if (!self || stale(g))
        co_return;
    publish(EngineSnapshot::fresh(EngineStage::connecting, label));
    QCoro::Task<> connecting = connectByUri(uris.first(), label);
    co_await std::move(connecting);
}

QCoro::Task<> V2rayEngine::connectByConfig(api::OstrelVpnConfig config, std::optional<QString> label)
{
    assertAppVpnEnabled();
    QCoro::Task<> connecting = connectByUris(config.uris, std::move(label));
    co_await std::move(connecting);
}

QCoro::Task<> V2rayEngine::switchServer(QString uri, std::optional<QString> label)
{
    QPointer<V2rayEngine> self(this);
    // Once the old tunnel is stopped, a quit waits for the new one, so that the next start has
    // a tunnel to attach to.
    const platform::QuitWait::Hold quitWaits = platform::QuitWait::instance().hold();
    // With no live tunnel there is nothing to stop, so the switch goes straight to the connect.
    // Otherwise the order is stop, a short pause, then connect, with the connecting stage shown
    // throughout.
    if (isLive()) {
        // Connecting to the new server from the tap on: a press during the stop or the pause
        // cancels the switch rather than starting a connect of its own.
        QCoro::Task<> stopping = stopTunnel(QStringLiteral("switch_server"), EngineSnapshot::fresh(EngineStage::connecting, label));
        // The stop has taken its generation before its first wait: a disconnect, reset or
        // connect that comes while the switch waits moves it on, and the switch gives up.
        const core::Generation::Stamp g = generation_.stamp();
        // Armed after the stop has published the connecting stage. It covers the stop and the
        // pause; connectByUri restarts it for the dial itself.
        armConnectWatchdog();
        co_await std::move(stopping);
        if (!self || stale(g))
            co_return;
        QCoro::Task<> pause = clock_->sleep(300ms);
        co_await std::move(pause);
        if (!self || stale(g))
            co_return;
    }
    QCoro::Task<> connecting = connectByUri(std::move(uri), std::move(label));
    co_await std::move(connecting);
}

QCoro::Task<> V2rayEngine::disconnect(QString reason)
{
    QCoro::Task<> stopping = stopTunnel(std::move(reason), std::nullopt);
    co_await std::move(stopping);
}

QCoro::Task<> V2rayEngine::stopTunnel(QString reason, std::optional<EngineSnapshot> switching)
{
    // Read before anything is published, so that the log names the stage in which the stop was
    // asked for and not the disconnecting stage set below.
    const QString stage = engineStageName(snapshot_.stage);
    addLog(QStringLiteral("disconnect requested reason=") + reason + QStringLiteral(" stage=") + stage);
    qDebug().noquote() << QStringLiteral("[vpn-debug] disconnect requested reason=") + reason + QStringLiteral(" stage=")
                              + stage + QStringLiteral(" useOstrelPlugin=false");
    ++connectIntent_;
    // The new generation and the dropped subscription come before the publish, so a late state
    // from the old tunnel cannot overwrite the disconnecting or connecting stage.
    const core::Generation::Stamp g = generation_.bump();
    disarmRttProbe();
    subscription_.reset();
    feed_.reset();
    publish(switching ? *switching : EngineSnapshot::fresh(EngineStage::disconnecting, activeLabel_));

    QPointer<V2rayEngine> self(this);
    auto bridge = bridge_;
    std::exception_ptr failure;
    try {
        QCoro::Task<> stopping = bridge->disconnect();
        co_await std::move(stopping);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A newer connect or disconnect owns the published state by now.
    if (!failure) {
        // A plain stop ends in an empty snapshot. A switch publishes nothing here, since its
        // connecting stage must stay until the new connect reports.
        if (generation_.isCurrent(g) && !switching)
            publish(EngineSnapshot());
        co_return;
    }
    if (generation_.isCurrent(g)) {
        publish(EngineSnapshot::fresh(EngineStage::failed, activeLabel_,
                                      QStringLiteral("Disconnect failed \u00b7 ") + desktopFailureReason(failure)));
    }
    // The caller gets the failure even when a newer action owns the state and nothing was
    // published; a waiting switch thereby ends before it dials.
    std::rethrow_exception(failure);
}

QCoro::Task<> V2rayEngine::stopKillSwitchBlock()
{
    QCoro::Task<> stopping = disconnect(QStringLiteral("kill_switch_notice"));
    co_await std::move(stopping);
}

void V2rayEngine::listenToTunnel(std::shared_ptr<TunnelStateFeed> feed, core::Generation::Stamp g)
{
    QPointer<V2rayEngine> self(this);
    // The old subscription goes before the feed is replaced. The stamp caught by the callback is a
    // second guard: states of this feed count only until the next connect or stop.
    subscription_.reset();
    feed_ = feed;
    subscription_ = feed->listen([self, g](DesktopVpnState state) {
        if (self && !self->stale(g))
            self->onDesktopState(state);
    });
}

void V2rayEngine::attachDesktopLog()
{
    QPointer<V2rayEngine> self(this);
    bridge_->setLogWriter([self](const QString &line) {
        if (self)
            self->addDesktopLog(line);
    });
}

void V2rayEngine::onDesktopState(DesktopVpnState state)
{
    const EngineStage stage = stageOf(state);
    // Published first because the telemetry and latency polls started below look at the shown
    // stage and would return at once if it were not yet connected.
    publish(EngineSnapshot::fresh(stage, activeLabel_));
    if (stage == EngineStage::connected) {
        rememberTunnelSession();
        startDesktopTelemetry();
        if (tunnelBlocked_ && *tunnelBlocked_ != sortedBlockedDomains())
            catchUpBlockedDomains(generation_.stamp());
    }
}

void V2rayEngine::rememberTunnelSession()
{
    const QString session = bridge_->tunnelSessionId();
    // Without a store or a session id the earlier record stays untouched.
    if (!prefs_ || session.isEmpty())
        return;
    Json stored{{"sessionId", session.toStdString()}};
    if (activeLabel_)
        stored["label"] = activeLabel_->toStdString();
    const QString text = QString::fromStdString(stored.dump());
    // The connected state can arrive more than once, so an unchanged record is not written again.
    if (prefs_->getString(kTunnelSession) != text)
        prefs_->setString(kTunnelSession, text);  // a failed write only loses the take-over
}

QCoro::Task<> V2rayEngine::attachRunningTunnel()
{
    // Runs only from the idle stage, so it cannot replace a connect or a notice that is already
    // shown.
    if (recovering_ || snapshot_.stage != EngineStage::idle)
        co_return;
    QString session;
    std::optional<QString> label;
    if (const std::optional<QString> text = prefs_ ? prefs_->getString(kTunnelSession) : std::nullopt) {
        try {
            // Both fields are checked for their type, so a record that is no object, or holds a
            // number in place of a text, leaves them unset. The bridge is asked even without a
            // stored session, since another session's tunnel may be running.
            const Json stored = Json::parse(text->toStdString());
            if (stored.is_object() && stored.value("sessionId", Json()).is_string())
                session = QString::fromStdString(stored["sessionId"].get<std::string>());
            if (stored.is_object() && stored.value("label", Json()).is_string())
                label = QString::fromStdString(stored["label"].get<std::string>());
        } catch (const Json::exception &) {
            // an unreadable record takes nothing over
        }
    }
    // A stamp is read here but no new generation is taken: asking must not cancel anything, while
    // any action that starts meanwhile makes the answer void.
    const core::Generation::Stamp g = generation_.stamp();
    QPointer<V2rayEngine> self(this);
    auto bridge = bridge_;
    attachDesktopLog();
    QCoro::Task<RunningTunnel> asking = bridge->attachRunningTunnel(session);
    const RunningTunnel running = co_await std::move(asking);
    // A connect, disconnect or reset that began meanwhile owns the state.
    if (!self || stale(g) || snapshot_.stage != EngineStage::idle)
        co_return;
    found_ = running.owner;
    foundAt_ = g;
    switch (running.owner) {
    case RunningTunnel::Owner::none: co_return;
    case RunningTunnel::Owner::thisApp:
        addDesktopLog(QStringLiteral("[desktop_vpn] the tunnel of the last session is still running"));
        activeLabel_ = label;
        // It is not known which block list the running tunnel was started with, so none is noted
        // and onDesktopState makes no comparison. The stage itself is published when the feed
        // delivers a state.
        tunnelBlocked_.reset();
        listenToTunnel(running.feed, g);
        co_return;
    case RunningTunnel::Owner::otherSession:
        addDesktopLog(QStringLiteral("[desktop_vpn] a tunnel of another session is running"));
        publish(EngineSnapshot::ofOtherSession(OtherSessionTunnel::running, std::nullopt,
                                               QStringLiteral("A tunnel of another session is running")));
        // Started after the notice is published, because the poll goes on only while that notice
        // is shown.
        watchService(ServiceWatch::otherSessionTunnel, g);
        co_return;
    }
}

void V2rayEngine::armConnectWatchdog()
{
    // Arming again restarts the full delay, so at most one watchdog runs at a time.
    if (watchdog_)
        watchdog_->cancel();
    QPointer<V2rayEngine> self(this);
    watchdog_ = clock_->start(kWatchdogDelay, false, [self] {
        if (self)
            self->watchdogFired();
    });
}

QCoro::Task<> V2rayEngine::watchdogFired()
{
    watchdog_.reset();
    // The stage may have moved on before the timer's call arrives; a connect that has settled must
    // not be torn down.
    if (!keepsWatchdog(snapshot_.stage))
        co_return;
    qDebug().noquote() << QStringLiteral("[vpn] connect watchdog: stuck dialing \u2014 aborting");
    // Kept aside because the disconnect replaces the snapshot, and the name is needed for the
    // message at the end.
    const std::optional<QString> remembered = snapshot_.activeRemark;
    QPointer<V2rayEngine> self(this);
    QCoro::Task<> stopping = disconnect(QStringLiteral("connect_watchdog"));
    // The disconnect has taken its generation before its first wait: a connect that starts
    // while it waits owns the state from then on.
    const core::Generation::Stamp g = generation_.stamp();
    try {
        co_await std::move(stopping);
    } catch (...) {
        // the timed-out connect is reported whatever the disconnect did
    }
    if (!self || stale(g))
        co_return;
    // The disconnect has just shown its own result, idle or failed; this replaces it, so that the
    // user learns why the connect ended.
    publish(EngineSnapshot::fresh(EngineStage::failed, remembered,
                                  QStringLiteral("Connection timed out \u2014 server did not respond")));
}

void V2rayEngine::startDesktopTelemetry()
{
    // A repeated connected state must not restart the running time or forget the last sample, so a
    // running timer ends the call.
    if (telemetryTimer_)
        return;
    telemetryRuns_.bump();
    telemetryStart_ = clock_->now();
    previousSample_.reset();
    trafficMonitor_.reset();
    QPointer<V2rayEngine> self(this);
    telemetryTimer_ = clock_->start(kTelemetryPeriod, true, [self] {
        if (self)
            self->pollDesktopTelemetry();
    });
    // The first poll runs at once instead of a period later. It has no earlier sample to compare
    // with, so its rates are 0.
    pollDesktopTelemetry();
    if (!latencyTimer_)
        armRttProbe();
}

void V2rayEngine::stopDesktopTelemetry()
{
    // publish calls this for every stage other than connected, mostly with nothing running.
    if (!telemetryTimer_ && !telemetryStart_)
        return;
    if (telemetryTimer_)
        telemetryTimer_->cancel();
    telemetryTimer_.reset();
    // Moves the run on, so a poll still waiting for its reply finds itself out of date and does
    // not write into the cleared state.
    telemetryRuns_.bump();
    telemetryStart_.reset();
    previousSample_.reset();
    trafficMonitor_.reset();
}

QCoro::Task<> V2rayEngine::pollDesktopTelemetry()
{
    // One poll at a time: if the service answers more slowly than the period, ticks are skipped
    // rather than piled up.
    if (pollInFlight_ || snapshot_.stage != EngineStage::connected)
        co_return;
    pollInFlight_ = true;
    const core::Generation::Stamp run = telemetryRuns_.stamp();
    const core::Generation::Stamp g = generation_.stamp();
    QPointer<V2rayEngine> self(this);
    auto bridge = bridge_;
    // Checked anew after each wait. The run stamp tells a restarted telemetry from the old one,
    // the generation tells a newer connect or stop, and the stage covers the rest.
    const auto current = [this, run, g] {
        return telemetryRuns_.isCurrent(run) && snapshot_.stage == EngineStage::connected && !stale(g);
    };
    // Whose tunnel the service runs, before its numbers count as this session's.
    QCoro::Task<TunnelHealth> checking = bridge->tunnelHealth();
    const TunnelHealth health = co_await std::move(checking);
    if (!self)
        co_return;
    if (!health.alive && current()) {
        // Released before the teardown, which waits for the bridge, so that a tunnel connected
        // meanwhile can be polled.
        pollInFlight_ = false;
        if (health.other != TunnelHealth::Other::none) {
            tunnelEndedElsewhere(health.other);
            co_return;
        }
        QCoro::Task<> losing = tunnelLost(g, health);
        co_await std::move(losing);
        co_return;
    }
    std::optional<Json> reply;
    if (current()) {
        try {
            QCoro::Task<std::optional<Json>> asking = bridge->connectionsSnapshot();
            reply = co_await std::move(asking);
        } catch (const std::exception &e) {
            // A failed reading costs one sample; the tunnel stays connected and the next tick
            // tries again.
            qWarning().noquote() << QStringLiteral("[v2ray] telemetry poll failed: ") + failureReasonText(QString::fromUtf8(e.what()));
        }
        if (!self)
            co_return;
    }
    if (reply && current())
        applyDesktopTelemetry(*reply, clock_->now());
    pollInFlight_ = false;
}

void V2rayEngine::tunnelEndedElsewhere(TunnelHealth::Other other)
{
    // Late states of the tunnel count no more, and nothing of this app reaches the other's.
    generation_.bump();
    subscription_.reset();
    feed_.reset();
    tunnelBlocked_.reset();
    // The bridge is released and not told to disconnect, as the service may now be running a
    // tunnel that belongs to someone else.
    bridge_->release();
    OtherSessionTunnel tunnel = OtherSessionTunnel::stopped;
    QString what = QStringLiteral("Another session stopped the tunnel");
    if (other == TunnelHealth::Other::tookOver) {
        tunnel = OtherSessionTunnel::tookOver;
        what = QStringLiteral("Another session took over the tunnel");
    } else if (other == TunnelHealth::Other::serviceRestarted) {
        tunnel = OtherSessionTunnel::serviceRestarted;
        what = QStringLiteral("The VPN service restarted");
    }
    addDesktopLog(QStringLiteral("[desktop_vpn] ") + what.toLower());
    publish(EngineSnapshot::ofOtherSession(tunnel, activeLabel_, what));
}

void V2rayEngine::watchService(ServiceWatch what, core::Generation::Stamp g)
{
    QPointer<V2rayEngine> self(this);
    // Assigning the timer replaces an earlier watch, so one service watch runs at a time. The
    // first look comes after one period, not at once.
    serviceWatchTimer_ = clock_->start(kOtherSessionPeriod, true, [self, what, g] {
        if (self)
            self->pollService(what, g);
    });
}

QCoro::Task<> V2rayEngine::pollService(ServiceWatch what, core::Generation::Stamp g)
{
    const bool otherTunnel = what == ServiceWatch::otherSessionTunnel;
    // A connect, disconnect, sign-out or reset since owns the state.
    const auto shown = [this, g, otherTunnel] {
        return !stale(g) && snapshot_.stage == EngineStage::failed
            && snapshot_.otherSession == (otherTunnel ? OtherSessionTunnel::running : OtherSessionTunnel::none);
    };
    if (!shown()) {
        serviceWatchTimer_.reset();
        co_return;
    }
    if (serviceWatchPollInFlight_)
        co_return;
    serviceWatchPollInFlight_ = true;
    QPointer<V2rayEngine> self(this);
    auto bridge = bridge_;
    QCoro::Task<TunnelHealth> asking = otherTunnel ? bridge->tunnelHealth() : bridge->serviceHealth();
    const TunnelHealth health = co_await std::move(asking);
    if (!self)
        co_return;
    serviceWatchPollInFlight_ = false;
    // Asked again, since the user may have acted during the wait. The timer is left to the next
    // tick, which finds the notice gone and ends it.
    if (!shown())
        co_return;
    if (!otherTunnel) {
        // Still away, or an answer that says nothing: the notice stays.
        if (health.other == TunnelHealth::Other::none)
            co_return;
        serviceWatchTimer_.reset();
        tunnelEndedElsewhere(health.other);
        co_return;
    }
    // A service that does not answer says nothing of the tunnel.
    if (health.anyTunnelRuns.value_or(true))
        co_return;
    serviceWatchTimer_.reset();
    // The new generation voids whatever still holds the old stamp before the engine goes back to
    // idle, from where a connect starts as usual.
    generation_.bump();
    bridge_->release();
    addDesktopLog(QStringLiteral("[desktop_vpn] the tunnel of another session has ended"));
    publish(EngineSnapshot());
}

QCoro::Task<> V2rayEngine::tunnelLost(core::Generation::Stamp stamp, TunnelHealth health)
{
    if (stale(stamp))
        co_return;
    // Late states of the dead tunnel count no more.
    const core::Generation::Stamp g = generation_.bump();
    subscription_.reset();
    feed_.reset();
    const QString reason = failureReasonText(health.detail + QStringLiteral(" (") + health.code + u')');
    addDesktopLog(QStringLiteral("[desktop_vpn] tunnel lost: ") + reason);
    // Told as the service's absence, not as a server that cannot be reached.
    const QString what = health.serviceUnreachable ? QStringLiteral("Connection failed \u00b7 VPN service unavailable: ")
                                                   : QStringLiteral("Connection failed \u00b7 ");
    // The loss is shown before the teardown, which may take a while or fail; a failure there goes
    // to the desktop log and does not change the shown reason.
    publish(EngineSnapshot::fresh(EngineStage::failed, activeLabel_, what + reason));
    if (health.serviceUnreachable)
        watchService(ServiceWatch::serviceReturn, g);
    QPointer<V2rayEngine> self(this);
    auto bridge = bridge_;
    try {
        QCoro::Task<> stopping = bridge->disconnect();
        co_await std::move(stopping);
    } catch (...) {
        if (self && generation_.isCurrent(g))
            addDesktopLog(QStringLiteral("[desktop_vpn] teardown after a lost tunnel failed: ")
                          + desktopFailureReason(std::current_exception()));
    }
}

void V2rayEngine::applyDesktopTelemetry(const Json &reply, const QDateTime &time)
{
    const qint64 upload = totalOf(reply, "uploadTotal");
    const qint64 download = totalOf(reply, "downloadTotal");
    qint64 upRate = 0;
    qint64 downRate = 0;
    if (previousSample_) {
        const qint64 elapsed = previousSample_->time.msecsTo(time);
        // Two samples within the same millisecond, or a clock set back, would give a zero or
        // negative divisor; the rates then stay 0.
        if (elapsed >= 1) {
            // Totals of 1000000 and then 1500000 bytes, 2000 ms apart, give 250000 bytes a second.
            // A total that fell, as after a counter restart, gives 0 instead of a negative rate.
            if (upload > previousSample_->upload)
                upRate = (upload - previousSample_->upload) * 1000 / elapsed;
            if (download > previousSample_->download)
                downRate = (download - previousSample_->download) * 1000 / elapsed;
        }
    }
    previousSample_ = Sample{time, download, upload};
    trafficMonitor_.ingest(reply, time.toMSecsSinceEpoch());
    const qint64 connectedMs = telemetryStart_ ? telemetryStart_->msecsTo(time) : 0;
    // Copied from the current snapshot, so the stage, label and last latency stay while the
    // numbers change.
    publish(snapshot_.copyWith({.duration = std::optional<QString>(formatDuration(connectedMs)),
                                .uploadBps = upRate,
                                .downloadBps = downRate,
                                .uploadBytes = upload,
                                .downloadBytes = download,
                                .trafficServices = trafficMonitor_.snapshot()}));
}

QCoro::Task<QList<VpnRouteDecision>> V2rayEngine::readRecentRouteDecisions()
{
    // Without a connected tunnel the bridge is not asked and the list is empty.
    if (snapshot_.stage != EngineStage::connected)
        co_return QList<VpnRouteDecision>{};
    auto bridge = bridge_;
    QCoro::Task<QList<VpnRouteDecision>> reading = bridge->routeDecisions();
    co_return co_await std::move(reading);
}

void V2rayEngine::armRttProbe()
{
    // Stops a previous timer first, so arming twice does not double the probes. The first probe
    // starts at once and the timer repeats it.
    disarmRttProbe();
    QPointer<V2rayEngine> self(this);
    probeRtt();
    latencyTimer_ = clock_->start(kLatencyPeriod, true, [self] {
        if (self)
            self->probeRtt();
    });
}

void V2rayEngine::disarmRttProbe()
{
    if (latencyTimer_)
        latencyTimer_->cancel();
    latencyTimer_.reset();
}

QCoro::Task<> V2rayEngine::probeRtt()
{
    if (snapshot_.stage != EngineStage::connected || !healthProbe_)
        co_return;
    QPointer<V2rayEngine> self(this);
    auto probe = healthProbe_;
    // The clock is monotonic, so a change of the system time cannot distort the measured latency.
    const qint64 started = clock_->monotonicMs();
    std::optional<int> status;
    try {
        QCoro::Task<int> asking = probe();
        status = co_await core::withTimeout(std::move(asking), kLatencyTimeout);
    } catch (...) {
        status.reset();  // dropped: the last latency stays
    }
    // No status means a time-out or an error. Such a probe, like one with a status outside 200 to
    // 399, leaves the last latency shown.
    if (!self || !status || snapshot_.stage != EngineStage::connected)
        co_return;
    if (*status >= 200 && *status < 400)
        publish(snapshot_.copyWith({.latencyMs = int(clock_->monotonicMs() - started)}));
}

void V2rayEngine::enforceVpnServiceSwitch()
{
    if (vpnSwitchCheck_ && !vpnSwitchCheck_())
        stopForServiceSuspension();
}

QCoro::Task<> V2rayEngine::stopForServiceSuspension()
{
    // The disconnect publishes, the signal runs the switch check again, and that leads back here
    // while the first stop is under way; suspending_ breaks this circle.
    if (suspending_ || recovering_ || !isSuspendableStage(snapshot_.stage))
        co_return;
    suspending_ = true;
    addLog(QStringLiteral("[vpn] service turned off by Ostrel -> disconnect"));
    QPointer<V2rayEngine> self(this);
    try {
        QCoro::Task<> stopping = disconnect(QStringLiteral("service_suspended"));
        co_await std::move(stopping);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("[vpn] suspension stop failed: ")
                                    + desktopFailureReason(std::current_exception());
    }
    // Cleared after a failed stop as well, so that a later change can try again.
    if (self)
        suspending_ = false;
}

void V2rayEngine::dispose()
{
    // Called from the destructor, and harmless to call again: each step accepts a timer that is
    // already gone.
    serviceWatchTimer_.reset();
    disarmRttProbe();
    stopDesktopTelemetry();
}

}  // namespace ostrel::vpn
