// The engine's VPN settings and its per-device lists: loading, the setters, the recovery reset.
#include "features/vpn/application/v2ray_engine.h"

#include "features/vpn/data/monitor_throttle_mutes.h"
#include "vpn_errors.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace ostrel::vpn {

namespace {

// These strings are how saved settings are found again. Change one and the value stored under the
// old key is no longer read, so the setting falls back to its default at the next start.
const QString kKillSwitch = QStringLiteral("ostrel.vpn.kill_switch");
// Marks a one-time change as done. Without it a stored kill switch value is ignored and
// overwritten with off.
const QString kKillSwitchMigrated = QStringLiteral("ostrel.vpn.kill_switch_default_off_migrated");
const QString kRoutingMode = QStringLiteral("ostrel.vpn.routing_mode");
// Written alongside the routing mode, true for every mode but fullGlobal. Loading takes the mode
// from kRoutingMode, not from this flag.
const QString kSmartRoute = QStringLiteral("ostrel.vpn.smart_route");
const QString kRoutingMigrated = QStringLiteral("ostrel.vpn.routing_default_full_global_migrated");
const QString kIpv6 = QStringLiteral("ostrel.vpn.ipv6");
const QString kDnsServers = QStringLiteral("ostrel.vpn.dns_servers");
const QString kSmartRouteRules = QStringLiteral("ostrel.vpn.smart_route_rules");
const QString kBlockedDomains = QStringLiteral("ostrel.vpn.blocked_domains.v1");
const QString kBlockedApps = QStringLiteral("ostrel.vpn.blocked_apps.v1");
const QString kSpeedLimits = QStringLiteral("ostrel.vpn.app_speed_limits.v1");

// Retired at every start and at a reset.
const QStringList kRetiredKillSwitchKeys = {QStringLiteral("ostrel.vpn.kill_switch_allow_lan"),
                                            QStringLiteral("ostrel.vpn.kill_switch_dns_guard"),
                                            QStringLiteral("ostrel.vpn.kill_switch_notify")};
// Retired at a reset only.
const QStringList kRetiredAtReset = {QStringLiteral("ostrel.vpn.last_protocol_facts"),
                                     QStringLiteral("ostrel.vpn.kill_switch_mode"),
                                     QStringLiteral("ostrel.vpn.kill_switch_update_relax"),
                                     QStringLiteral("ostrel.vpn.kill_switch_profile_strict")};

// A QSet has no fixed order, so two equal sets can list their items differently. Sorting lets such
// lists be compared with == (as catchUpBlockedDomains does) and keeps the stored text stable.
QStringList sortedList(const QSet<QString> &set)
{
    QStringList sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Same apps with equal limits, whatever their order.
bool sameLimits(const AppSpeedLimits &a, const AppSpeedLimits &b)
{
    if (a.size() != b.size())
        return false;
    // With equal sizes, looking one way is enough as long as a repeats no entry: {x, y} against
    // {x, z} already fails on y.
    return std::all_of(a.begin(), a.end(), [&b](const auto &entry) {
        return std::any_of(b.begin(), b.end(), [&entry](const auto &other) { return other == entry; });
    });
}

// A refused write is only logged. The caller has already changed the setting in memory, and it
// stays changed.
void logFailedWrite(const QString &prefix, const platform::PrefsWriteResult &result)
{
    if (!result)
        qDebug().noquote() << prefix + result.error;
}

}  // namespace

void V2rayEngine::hydratePersistedSettings(bool killSwitchTestMode)
{
    if (!prefs_)
        return;
    platform::PreferencesStore &prefs = *prefs_;
    const platform::PreferencesStore::Untold untold(prefs);  // the start's own writes
    // With the marker set, the stored value counts. Without it a stored true still loads as off,
    // and the marker is written after the value, so a start cut short between the two writes does
    // this again.
    if (prefs.getBool(kKillSwitchMigrated).value_or(false)) {
        killSwitch_ = prefs.getBool(kKillSwitch).value_or(false);
    } else {
        killSwitch_ = false;
        prefs.setBool(kKillSwitch, false);
        prefs.setBool(kKillSwitchMigrated, true);
    }
    // Outside the test mode a stored true does not survive a start: it is turned off in memory and
    // in the store.
    if (killSwitch_ && !killSwitchTestMode) {
        killSwitch_ = false;
        prefs.setBool(kKillSwitch, false);
    }
    for (const QString &key : kRetiredKillSwitchKeys) {
        if (prefs.contains(key))
            prefs.remove(key);
    }

    // Same scheme as for the kill switch: until the marker is set, any stored mode is replaced by
    // fullGlobal, and the smart-route flag is set to match it.
    if (prefs.getBool(kRoutingMigrated).value_or(false)) {
        routingMode_ = vpnRoutingModeFromWire(prefs.getString(kRoutingMode).value_or(QString()));
    } else {
        routingMode_ = VpnRoutingMode::fullGlobal;
        prefs.setString(kRoutingMode, vpnRoutingModeWire(routingMode_));
        prefs.setBool(kSmartRoute, false);
        prefs.setBool(kRoutingMigrated, true);
    }
    ipv6_ = prefs.getBool(kIpv6).value_or(false);
    dnsServers_ = sanitizeDnsServers(prefs.getStringList(kDnsServers).value_or(defaultDnsServers()));
    // Blank text counts as no rules, so the label reads "Bundled". Other text is taken without
    // validation here; smartRouteRulesLabel validates it when asked.
    const QString rules = prefs.getString(kSmartRouteRules).value_or(QString()).trimmed();
    smartRouteRules_ = rules.isEmpty() ? std::nullopt : std::optional<QString>(rules);

    // Stored entries are normalised again: those that no longer pass are dropped, and two
    // spellings of one destination merge in the set.
    for (const QString &stored : prefs.getStringList(kBlockedDomains).value_or(QStringList())) {
        if (const std::optional<QString> destination = normalizeVpnBlockedDomain(stored))
            blockedDomains_.insert(*destination);
    }
    for (const QString &app : prefs.getStringList(kBlockedApps).value_or(QStringList())) {
        // Skipped entries do not count towards the limit. Once kMaxBlockedApps are taken the rest
        // of the list is ignored, so the stored order decides which apps stay.
        if (isUnlimitableApp(app) || blockedApps_.contains(app))
            continue;
        if (blockedApps_.size() >= kMaxBlockedApps)
            break;
        blockedApps_.insert(app);
    }
    appSpeedLimits_ = decodeSpeedLimits(prefs.getString(kSpeedLimits));
}

QStringList V2rayEngine::blockedApps() const
{
    return sortedList(blockedApps_);
}

// Nothing is awaited between the check and the write, so the plain setters need neither a turn nor
// a check that the engine still exists, unlike the list changes further down.
QCoro::Task<> V2rayEngine::setRoutingMode(VpnRoutingMode mode)
{
    if (mode == routingMode_)
        co_return;
    routingMode_ = mode;
    emit changed();
    if (!prefs_)
        co_return;
    logFailedWrite(QStringLiteral("[v2ray] persist routingMode failed: "), prefs_->setString(kRoutingMode, vpnRoutingModeWire(mode)));
    logFailedWrite(QStringLiteral("[v2ray] persist routingMode failed: "),
                   prefs_->setBool(kSmartRoute, mode != VpnRoutingMode::fullGlobal));
}

QCoro::Task<> V2rayEngine::setDnsServers(QStringList servers)
{
    // The comparison uses the sanitised list, so input that cleans up to the current servers
    // causes no signal and no write.
    const QStringList next = sanitizeDnsServers(servers);
    if (next == dnsServers_)
        co_return;
    dnsServers_ = next;
    emit changed();
    if (prefs_)
        logFailedWrite(QStringLiteral("[v2ray] persist dnsServers failed: "), prefs_->setStringList(kDnsServers, next));
}

QCoro::Task<> V2rayEngine::setIpv6(bool enabled)
{
    if (enabled == ipv6_)
        co_return;
    ipv6_ = enabled;
    emit changed();
    if (prefs_)
        logFailedWrite(QStringLiteral("[v2ray] persist ipv6 failed: "), prefs_->setBool(kIpv6, enabled));
}

QCoro::Task<VpnSmartRouteValidationResult> V2rayEngine::setSmartRouteRules(QString text)
{
    VpnSmartRouteValidationResult result = validateVpnSmartRouteRules(text);
    // Invalid text leaves the earlier rules in force. Text that differs only in ways the
    // normalising removes also ends here, with no signal and no write.
    if (!result.isValid() || smartRouteRules_ == result.normalizedRules)
        co_return result;
    smartRouteRules_ = result.normalizedRules;
    emit changed();
    if (prefs_)
        logFailedWrite(QStringLiteral("[v2ray] persist smartRouteRules failed: "),
                       prefs_->setString(kSmartRouteRules, result.normalizedRules));
    co_return result;
}

QCoro::Task<> V2rayEngine::resetSmartRouteRules()
{
    // The key is removed rather than emptied, and there is no check for a change: changed() goes
    // out even when no rules were set.
    smartRouteRules_.reset();
    emit changed();
    if (prefs_)
        logFailedWrite(QStringLiteral("[v2ray] reset smartRouteRules failed: "), prefs_->remove(kSmartRouteRules));
    co_return;
}

QString V2rayEngine::dnsServersLabel() const
{
    return dnsServers_.join(QStringLiteral(", "));
}

QString V2rayEngine::smartRouteRulesLabel() const
{
    if (!smartRouteRules_)
        return QStringLiteral("Bundled");
    // Validated on each call because rules loaded from the store were only trimmed. Twelve valid
    // rules give "12 rules".
    const VpnSmartRouteValidationResult result = validateVpnSmartRouteRules(*smartRouteRules_);
    return result.isValid() ? QString::number(result.ruleCount) + QStringLiteral(" rules") : QStringLiteral("Invalid rules");
}

QCoro::Task<> V2rayEngine::resetVpn()
{
    if (recovering_)
        throw StateError(QStringLiteral("VPN recovery is in progress"));
    // Set before the first wait. While it is set, stale() is true for every stamp and a second
    // reset is refused.
    recovering_ = true;
    ++connectIntent_;
    // Outdates all earlier stamps for good, so work begun before the reset stays stale even after
    // recovering_ is false again.
    generation_.bump();
    disarmRttProbe();
    // The engine can be destroyed during the wait. The pointer then turns null, and no member may
    // be touched after that.
    QPointer<V2rayEngine> self(this);
    try {
        // The local shared pointer keeps the bridge alive until its disconnect ends, even if the
        // engine is gone by then.
        auto bridge = bridge_;
        QCoro::Task<> disconnecting = bridge->disconnect();
        co_await std::move(disconnecting);
        if (!self)
            co_return;
        // Reached only when the disconnect succeeded. If it throws, the settings in memory and in
        // the store stay as they were.
        activeLabel_.reset();
        killSwitch_ = false;
        routingMode_ = VpnRoutingMode::fullGlobal;
        ipv6_ = false;
        dnsServers_ = defaultDnsServers();
        smartRouteRules_.reset();
        blockedDomains_.clear();
        blockedApps_.clear();
        appSpeedLimits_.clear();
        if (prefs_) {
            platform::PreferencesStore &prefs = *prefs_;
            // The results are collected first and judged together below, so one refused write does
            // not keep the others from being tried. The settings in memory are already at their
            // defaults by then.
            QList<platform::PrefsWriteResult> results{
                prefs.setBool(kKillSwitch, false),
                prefs.setString(kRoutingMode, vpnRoutingModeWire(VpnRoutingMode::fullGlobal)),
                prefs.setBool(kRoutingMigrated, true),
                prefs.setBool(kIpv6, false),
            };
            QStringList removed = kRetiredKillSwitchKeys + kRetiredAtReset;
            // These have no default written. With the key gone, the next load finds nothing and
            // takes the default servers, no rules and empty lists.
            removed << kDnsServers << kSmartRouteRules << kBlockedDomains << kBlockedApps << kSpeedLimits;
            for (const QString &key : removed)
                results.append(prefs.remove(key));
            if (std::any_of(results.begin(), results.end(), [](const auto &r) { return !r.ok(); }))
                throw StateError(QStringLiteral("Could not save VPN recovery defaults"));
        }
        publish(EngineSnapshot{});
        recovering_ = false;
    } catch (...) {
        // Cleared on failure too, or every later reset would be refused and every stamp would stay
        // stale. The error still goes to the caller.
        if (self)
            recovering_ = false;
        throw;
    }
}

void V2rayEngine::persistBlockedDomains(const QSet<QString> &domains, bool raise)
{
    if (!prefs_)
        return;
    const platform::PrefsWriteResult written = prefs_->setStringList(kBlockedDomains, sortedList(domains));
    if (written)
        return;
    // Only the fallback in replaceBlockedDomainsFromSync asks for this; an ordinary list change
    // just logs the failure.
    if (raise)
        throw platform::PreferencesWriteError(written.error);
    qDebug().noquote() << QStringLiteral("[v2ray] persist blocked domains failed: ") + written.error;
}

// Expects the caller to hold a turn of blockedDomainTurns_, since next was built from the list as
// it stood then. The tunnel comes first: if the reload throws, the list, the signal and the store
// are left untouched.
QCoro::Task<> V2rayEngine::replaceBlockedDomains(QSet<QString> next)
{
    QPointer<V2rayEngine> self(this);
    if (snapshot_.stage == EngineStage::connected) {
        auto bridge = bridge_;
        const QStringList sorted = sortedList(next);
        QCoro::Task<> reloading = bridge->setBlockedDomains(sorted);
        co_await std::move(reloading);
        if (!self)
            co_return;
        // Records what the tunnel was given, so that catchUpBlockedDomains can tell whether it is
        // behind.
        tunnelBlocked_ = sorted;
    }
    blockedDomains_ = next;
    emit changed();
    persistBlockedDomains(next, false);
}

QCoro::Task<> V2rayEngine::catchUpBlockedDomains(core::Generation::Stamp g)
{
    QPointer<V2rayEngine> self(this);
    auto turn = co_await blockedDomainTurns_.next();
    // The wait for the turn may outlast the session, so the stamp and the stage are checked only
    // now.
    if (!self || stale(g) || snapshot_.stage != EngineStage::connected)
        co_return;
    // Read after the turn is granted, so it includes changes that were queued ahead.
    const QStringList wanted = sortedBlockedDomains();
    // An unset tunnelBlocked_ never equals a list, not even an empty one, so a tunnel whose list
    // is not known is always sent the current one.
    if (tunnelBlocked_ == wanted)
        co_return;
    try {
        auto bridge = bridge_;
        QCoro::Task<> reloading = bridge->setBlockedDomains(wanted);
        co_await std::move(reloading);
        // A reload that ends after its session was overtaken must not be recorded as what the
        // present tunnel blocks.
        if (self && !stale(g))
            tunnelBlocked_ = wanted;
    } catch (...) {
        // The failure stops here as a log line. tunnelBlocked_ keeps its old value, so a later
        // call sees the difference and tries again.
        if (self)
            addDesktopLog(QStringLiteral("[desktop_vpn] blocked destinations reload failed: ")
                          + desktopFailureReason(std::current_exception()));
    }
}

QCoro::Task<> V2rayEngine::blockDomain(QString destination)
{
    const std::optional<QString> normalized = normalizeVpnBlockedDomain(destination);
    if (!normalized)
        throw FormatError(QStringLiteral("Invalid destination domain"));
    if (isProtectedDestination(*normalized))
        throw StateError(QStringLiteral("This protected system domain cannot be blocked"));
    QPointer<V2rayEngine> self(this);
    // The turn stays in scope to the end of the coroutine, so it also covers the live reload. The
    // list must be read after this line, not before.
    auto turn = co_await blockedDomainTurns_.next();
    // Two quick requests for the same destination both get past the checks above; the second finds
    // it listed here and causes no second reload.
    if (!self || blockedDomains_.contains(*normalized))
        co_return;
    // Comes after the duplicate check, so blocking a listed destination again is no error even
    // when the list is full.
    if (blockedDomains_.size() >= kMaxBlockedDomains)
        throw BlocklistFull();
    QSet<QString> next = blockedDomains_;
    next.insert(*normalized);
    QCoro::Task<> replacing = replaceBlockedDomains(std::move(next));
    co_await std::move(replacing);
}

QCoro::Task<> V2rayEngine::allowDomain(QString destination)
{
    const std::optional<QString> normalized = normalizeVpnBlockedDomain(destination);
    // Text that is no valid destination cannot be on the list, so there is nothing to remove and,
    // unlike in blockDomain, no error.
    if (!normalized)
        co_return;
    QPointer<V2rayEngine> self(this);
    auto turn = co_await blockedDomainTurns_.next();
    if (!self || !blockedDomains_.contains(*normalized))
        co_return;
    QSet<QString> next = blockedDomains_;
    next.remove(*normalized);
    QCoro::Task<> replacing = replaceBlockedDomains(std::move(next));
    co_await std::move(replacing);
}

QCoro::Task<> V2rayEngine::replaceBlockedDomainsFromSync(QSet<QString> destinations)
{
    QSet<QString> next;
    for (const QString &destination : destinations) {
        const std::optional<QString> normalized = normalizeVpnBlockedDomain(destination);
        // Unusable and protected entries are left out silently, so one bad entry does not cost the
        // whole synced list.
        if (normalized && !isProtectedDestination(*normalized))
            next.insert(*normalized);
    }
    QPointer<V2rayEngine> self(this);
    auto turn = co_await blockedDomainTurns_.next();
    if (!self || next == blockedDomains_)
        co_return;
    bool reloaded = true;
    try {
        // Passes a copy, because next is needed again below if the reload fails.
        QCoro::Task<> replacing = replaceBlockedDomains(next);
        co_await std::move(replacing);
    } catch (...) {
        reloaded = false;
        qDebug().noquote() << QStringLiteral("[v2ray] synced blocklist live reload failed: ")
                                  + exceptionTypeName(std::current_exception());
    }
    if (reloaded || !self)
        co_return;
    // The failed reload threw before replaceBlockedDomains adopted anything, so that is made up
    // for here. tunnelBlocked_ still holds the earlier value, and a refused write now goes to the
    // caller.
    blockedDomains_ = next;
    emit changed();
    persistBlockedDomains(next, true);
}

QCoro::Task<> V2rayEngine::setAppBlocked(QString app, bool blocked)
{
    if (isUnlimitableApp(app))
        co_return;
    QPointer<V2rayEngine> self(this);
    auto turn = co_await blockedAppTurns_.next();
    // Covers both directions: blocking an app already on the list and allowing one that is not on
    // it both end here.
    if (!self || blockedApps_.contains(app) == blocked)
        co_return;
    // Only adding can hit the limit; removing works on a full list too.
    if (blocked && blockedApps_.size() >= kMaxBlockedApps)
        throw BlocklistFull();
    QSet<QString> next = blockedApps_;
    if (blocked)
        next.insert(app);
    else
        next.remove(app);
    blockedApps_ = next;
    emit changed();
    if (prefs_)
        logFailedWrite(QStringLiteral("[v2ray] persist blocked apps failed: "), prefs_->setStringList(kBlockedApps, sortedList(next)));
}

QCoro::Task<> V2rayEngine::setAppSpeedLimit(QString app, AppSpeedLimit limit)
{
    if (isUnlimitableApp(app))
        co_return;
    QPointer<V2rayEngine> self(this);
    auto turn = co_await speedLimitTurns_.next();
    if (!self)
        co_return;
    const AppSpeedLimit clamped = limit.clamped();
    AppSpeedLimits next = appSpeedLimits_;
    // The app's old entry goes first, so changing a limit on a full list does not count as one too
    // many.
    next.removeIf([&app](const auto &entry) { return entry.first == app; });
    if (clamped.up != 0 || clamped.down != 0) {
        if (next.size() >= kMaxSpeedLimitEntries)
            throw BlocklistFull();
        next.append({app, clamped});
    }
    // The entry was appended again at the end, so the order may differ: setting A in [A, B] to its
    // present limit gives [B, A], which still counts as unchanged.
    if (sameLimits(next, appSpeedLimits_))
        co_return;
    // The tunnel is told before the new limits are adopted, so a push that throws leaves memory
    // and store as they were.
    if (snapshot_.stage == EngineStage::connected) {
        auto bridge = bridge_;
        QCoro::Task<> pushing = bridge->setSpeedLimits(speedLimitsWire(next));
        co_await std::move(pushing);
        if (!self)
            co_return;
    }
    appSpeedLimits_ = next;
    emit changed();
    if (prefs_)
        logFailedWrite(QStringLiteral("[v2ray] persist speed limits failed: "),
                       prefs_->setString(kSpeedLimits, QString::fromStdString(speedLimitsWire(next).dump())));
    // Reached whether a limit was set or removed, but not when nothing changed or the push failed.
    QCoro::Task<> unmuting = MonitorThrottleMutes::remove(prefs_, app);
    co_await std::move(unmuting);
}

}  // namespace ostrel::vpn
