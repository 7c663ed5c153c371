/*
 * Opens a TCP connection to each target and asks the tunnel core which route it chose for that
 * address. The probes run side by side; once all have ended and a settle time has passed, the
 * core's decisions are read once and matched to the results by address and start time. A probe
 * fills in whether the target was reached and how long that took, while withDecision adds route
 * and rule, so a target can be reached and still have an unknown route. fromResults then counts
 * the results by route.
 */
#include "features/network/application/monitor_routing_proof.h"

#include "core/async/detail/wake_event.h"
#include "core/async/sleep.h"
#include "features/vpn/application/v2ray_engine.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace ostrel::network {

QString proofRouteLabel(_ProofRoute route)
{
    switch (route) {
    case _ProofRoute::direct:
        return QStringLiteral("DIRECT");
    case _ProofRoute::proxy:
        return QStringLiteral("PROXY");
    case _ProofRoute::unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

_ProofResult _ProofResult::withDecision(const std::optional<vpn::VpnRouteDecision> &decision) const
{
    // No decision leaves the route as it was, which after a probe is unknown.
    if (!decision)
        return *this;
    _ProofResult next = *this;
    // There is no third outcome: a decision that is not direct counts as proxy.
    next.route = decision->isDirect() ? _ProofRoute::direct : _ProofRoute::proxy;
    QStringList parts;
    if (!decision->rule.isEmpty())
        parts << decision->rule;
    if (!decision->rulePayload.isEmpty())
        parts << decision->rulePayload;
    // Rule "GeoIP" with payload "CN" gives "GeoIP/CN"; if one of them is empty, the other stands
    // alone without a slash.
    next.ruleText = parts.join(u'/');
    return next;
}

_ProofSummary _ProofSummary::fromResults(const QList<_ProofResult> &results)
{
    _ProofSummary summary;
    for (const auto &result : results) {
        if (result.route == _ProofRoute::direct)
            ++summary.direct;
        else if (result.route == _ProofRoute::proxy)
            ++summary.proxy;
        else
            ++summary.unknown;
    }
    summary.total = int(results.size());
    return summary;
}

QList<_ProofTarget> defaultProofTargets()
{
    const QString region = QStringLiteral("Direct-region target");
    return {
        {_ProofGroup::cn, QStringLiteral("223.5.5.5"), 80, region},
        {_ProofGroup::cn, QStringLiteral("119.29.29.29"), 80, region},
        {_ProofGroup::cn, QStringLiteral("180.76.76.76"), 80, region},
        {_ProofGroup::cn, QStringLiteral("223.6.6.6"), 443, region},
        {_ProofGroup::cn, QStringLiteral("1.12.12.12"), 443, region},
        {_ProofGroup::cn, QStringLiteral("114.114.114.114"), 80, region},
        {_ProofGroup::overseas, QStringLiteral("1.1.1.1"), 443, QStringLiteral("Cloudflare")},
        {_ProofGroup::overseas, QStringLiteral("8.8.8.8"), 443, QStringLiteral("Google DNS")},
    };
}

const core::Provider<QList<_ProofTarget>> proofTargetsProvider{"proofTargetsProvider",
                                                               [](core::Ref &) { return defaultProofTargets(); }};

QCoro::Task<_ProofResult> _probeTarget(_ProofTarget target, std::chrono::milliseconds timeout)
{
    _ProofResult result{target.group, target.address, target.port, target.label};
    auto socket = std::make_unique<QTcpSocket>();
    // The callbacks hold their own references to the event and the flag. Success, error and
    // deadline all fire the same event; only success sets the flag.
    auto done = std::make_shared<core::detail::WakeEvent>();
    auto reached = std::make_shared<bool>(false);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [done, reached] {
        *reached = true;
        done->fire();
    });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(), [done] { done->fire(); });
    QObject::connect(&deadline, &QTimer::timeout, &deadline, [done] { done->fire(); });
    QElapsedTimer stopwatch;
    stopwatch.start();
    deadline.start(timeout);
    // The address is parsed as a literal, so no name lookup adds to the time. The signals and the
    // deadline are set up first, so an early outcome is not missed.
    socket->connectToHost(QHostAddress(target.address), quint16(target.port));
    // The event may already have fired during the connect call; then there is nothing to wait for.
    if (!done->fired())
        co_await done->wait();
    // Read before the teardown, so closing is not timed. After a time-out it is about the timeout,
    // and only reached tells that from a slow success.
    result.elapsedMs = stopwatch.elapsed();
    result.reached = *reached;
    deadline.stop();
    // This cuts the signal connections, not the network one; abort then closes the socket without
    // calling the lambdas again.
    socket->disconnect();
    socket->abort();
    co_return result;
}

namespace {

QCoro::Task<QList<_ProofResult>> runProof(std::function<QCoro::Task<QList<vpn::VpnRouteDecision>>()> decisions,
                                          QList<_ProofTarget> targets, std::chrono::milliseconds settle)
{
    // The second of slack admits decisions stamped slightly early: a run begun at 12:00:05 accepts
    // starts later than 12:00:04.
    const QDateTime since = QDateTime::currentDateTimeUtc().addMSecs(-1000);
    std::vector<QCoro::Task<_ProofResult>> probes;
    probes.reserve(std::size_t(targets.size()));
    // A QCoro task runs as soon as it is called, up to its first wait, so this loop starts every
    // probe. Eight silent targets take about 3 s together, not 24 s.
    for (const auto &target : targets)
        probes.push_back(_probeTarget(target));
    QList<_ProofResult> results;
    // Awaited in the order of the targets, so the results keep that order whichever probe ends
    // first.
    for (auto &probe : probes)
        results.append(co_await std::move(probe));
    QCoro::Task<> waiting = core::sleepFor(settle);
    co_await std::move(waiting);
    QCoro::Task<QList<vpn::VpnRouteDecision>> reading = decisions();
    const QList<vpn::VpnRouteDecision> recent = co_await std::move(reading);
    for (auto &result : results) {
        std::optional<vpn::VpnRouteDecision> newest;
        for (const auto &decision : recent) {
            if (decision.start <= since)
                continue;
            if (decision.destinationIp != result.address && decision.host != result.address)
                continue;
            // Among decisions with the same start, the first in the list wins.
            if (!newest || decision.start > newest->start)
                newest = decision;
        }
        result = result.withDecision(newest);
    }
    co_return results;
}
}  // namespace

QCoro::Task<QList<_ProofResult>> runProofWith(std::function<QCoro::Task<QList<vpn::VpnRouteDecision>>()> decisions,
                                              QList<_ProofTarget> targets, std::chrono::milliseconds settle)
{
    QCoro::Task<QList<_ProofResult>> running = runProof(std::move(decisions), std::move(targets), settle);
    co_return co_await std::move(running);
}

QCoro::Task<QList<_ProofResult>> _runExternalProof(vpn::V2rayEngine &engine, QList<_ProofTarget> targets)
{
    // The engine is read only after the probes and the settle time, so it must outlive the
    // returned task.
    vpn::V2rayEngine *source = &engine;
    auto decisions = [source]() { return source->readRecentRouteDecisions(); };
    QCoro::Task<QList<_ProofResult>> running = runProof(std::move(decisions), std::move(targets), std::chrono::milliseconds(400));
    co_return co_await std::move(running);
}

}  // namespace ostrel::network
