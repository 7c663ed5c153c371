#pragma once

#include "core/providers/providers.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace ostrel::vpn {

// One step of the system probe: its short result ("FAIL" when it failed) and the compacted
// error.
struct VpnProbeStep {
    bool ok = false;
    QString value;
    std::optional<QString> error;

    static VpnProbeStep failed(QString error) { return {false, QStringLiteral("FAIL"), std::move(error)}; }
    // The value, then " error=" and the error when there is one.
    QString logValue() const;
};

// The four steps of the system's network path. The packet counters belong to a tunnel-device
// bridge this platform does not have: always 0.
struct VpnSystemProbeReport {
    qint64 hevPacketsFirst = 0;
    qint64 hevPacketsSecond = 0;
    VpnProbeStep dns;
    VpnProbeStep directIp;
    VpnProbeStep connectivity;
    VpnProbeStep egressIp;

    // OK when the lookup, the trace page and the egress address all are; the connectivity
    // check does not count.
    QString logLine() const;
};

// Where the probe goes: the connectivity-check host (looked up, and asked for its
// /generate_204 over plain HTTP) and the resolver's trace page. Build settings; tests give
// loopback servers.
// The IPv4 addresses of a name; throws on a failed lookup and core::TimeoutError past the limit.
using HostLookup = std::function<QCoro::Task<QList<QHostAddress>>(QString host, std::chrono::milliseconds limit)>;
QCoro::Task<QList<QHostAddress>> systemIpv4Lookup(QString host, std::chrono::milliseconds limit);

struct VpnProbeEndpoints {
    QString connectivityHost;
    QUrl connectivityUrl;
    QUrl traceUrl;
    std::chrono::milliseconds timeout{6000};
    HostLookup lookup = systemIpv4Lookup;

    static VpnProbeEndpoints fromSettings();
};

// The steps one after another; never fails, a step's error becomes a failed step.
QCoro::Task<VpnSystemProbeReport> runVpnSystemProbe(VpnProbeEndpoints endpoints = VpnProbeEndpoints::fromSettings());

// The error's type name, ": ", and its text on one line, cut to 117 characters and "...".
QString compactVpnProbeError(const std::exception_ptr &error);

// The native tunnel probe channel. This platform has no handler, so the call fails.
class XRayProbe {
public:
    // The native side's version text, empty when it answers nothing.
    static QCoro::Task<QString> version();
};

// The probe the live diagnostics cards run; tests give one of their own.
using VpnSystemProbe = std::function<QCoro::Task<VpnSystemProbeReport>()>;
extern const core::Provider<VpnSystemProbe> vpnSystemProbeProvider;

// The reconnect count the diagnostics card shows; the card sets it back to 0, nothing here
// raises it.
extern const core::StateProvider<int> vpnReconnectCountProvider;

}  // namespace ostrel::vpn
