#pragma once

#include "core/providers/providers.h"
#include "features/vpn/domain/vpn_route_decision.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace ostrel::vpn {
class V2rayEngine;
}

namespace ostrel::network {

enum class _ProofGroup { cn, overseas };
enum class _ProofRoute { direct, proxy, unknown };

// "DIRECT", "PROXY", "UNKNOWN".
QString proofRouteLabel(_ProofRoute route);

struct _ProofTarget {
    _ProofGroup group = _ProofGroup::cn;
    QString address;  // an IPv4 literal
    int port = 0;
    QString label;
};

struct _ProofResult {
    _ProofGroup group = _ProofGroup::cn;
    QString address;
    int port = 0;
    QString label;
    bool reached = false;
    qint64 elapsedMs = 0;
    _ProofRoute route = _ProofRoute::unknown;
    QString ruleText;

    // The route and rule of the tunnel core's decision; unchanged without one.
    _ProofResult withDecision(const std::optional<vpn::VpnRouteDecision> &decision) const;
};

struct _ProofSummary {
    int direct = 0;
    int proxy = 0;
    int unknown = 0;
    int total = 0;
    static _ProofSummary fromResults(const QList<_ProofResult> &results);
};

// The eight targets: six inside the direct region, then two public resolvers abroad.
QList<_ProofTarget> defaultProofTargets();
// The targets the proof probes; a setting, so tests point it at loopback.
extern const core::Provider<QList<_ProofTarget>> proofTargetsProvider;

// One TCP connect, bounded by `timeout`, timed on a monotonic stopwatch; nothing is sent.
QCoro::Task<_ProofResult> _probeTarget(_ProofTarget target, std::chrono::milliseconds timeout = std::chrono::seconds(3));
// Probes every target at once, waits 400 ms for the core to list them, and matches each to
// the newest decision for its address that started after the run began (less a second).
QCoro::Task<QList<_ProofResult>> _runExternalProof(vpn::V2rayEngine &engine, QList<_ProofTarget> targets);
// The same over any source of decisions, for tests.
QCoro::Task<QList<_ProofResult>> runProofWith(std::function<QCoro::Task<QList<vpn::VpnRouteDecision>>()> decisions,
                                              QList<_ProofTarget> targets, std::chrono::milliseconds settle);

}  // namespace ostrel::network
