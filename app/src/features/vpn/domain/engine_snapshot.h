#pragma once

#include "traffic_cards.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ostrel::vpn {

// The engine's stage, in its declared order. This engine never publishes `initializing` or
// `reasserting`; readers treat them like `connecting`.
enum class EngineStage { idle, initializing, connecting, reasserting, connected, disconnecting, failed };

QString engineStageName(EngineStage stage);  // "connected"
// Everything but idle and failed.
bool isLiveStage(EngineStage stage);
// initializing, connecting, reasserting: the stages that keep the connect watchdog.
bool keepsWatchdog(EngineStage stage);
// The stages the server's VPN switch stops: the watchdog stages and connected.
bool isSuspendableStage(EngineStage stage);

// A failed snapshot's tunnel that this app does not run: another session's, found running at
// start, or this app's own that another session took over or stopped, or that a restart of
// the service ended.
enum class OtherSessionTunnel { none, running, tookOver, stopped, serviceRestarted };

// What the engine publishes about the tunnel, as one immutable value.
struct EngineSnapshot {
    EngineStage stage = EngineStage::idle;
    bool networkLocked = false;           // always false on this platform
    std::optional<QString> duration;      // "00:04:07" while telemetry runs
    std::optional<QString> error;         // of a failed snapshot
    std::optional<QString> activeRemark;  // the label of the server being connected
    qint64 uploadBps = 0;
    qint64 downloadBps = 0;
    qint64 uploadBytes = 0;
    qint64 downloadBytes = 0;
    std::optional<int> latencyMs;
    std::pair<qint64, qint64> hevPackets{0, 0};  // always 0 on this platform
    QList<VpnTrafficService> trafficServices;
    OtherSessionTunnel otherSession = OtherSessionTunnel::none;  // of a failed snapshot

    // The changes of a copy: each given value replaces the current one.
    struct Changes {
        std::optional<EngineStage> stage;
        std::optional<std::optional<QString>> activeRemark;
        std::optional<std::optional<QString>> duration;
        std::optional<qint64> uploadBps;
        std::optional<qint64> downloadBps;
        std::optional<qint64> uploadBytes;
        std::optional<qint64> downloadBytes;
        std::optional<int> latencyMs;
        std::optional<QList<VpnTrafficService>> trafficServices;
        bool clearError = false;    // the copy has no error (an error cannot be replaced)
        bool clearLatency = false;  // the copy has no latency, whatever latencyMs says
    };

    // networkLocked is kept without a stage or with stage idle, else false; hevPackets are 0.
    EngineSnapshot copyWith(const Changes &changes) const;

    // The default with a stage, a label and, for failed, an error.
    static EngineSnapshot fresh(EngineStage stage, std::optional<QString> activeRemark,
                                std::optional<QString> error = std::nullopt);
    // Failed, for a tunnel that another session holds or ended.
    static EngineSnapshot ofOtherSession(OtherSessionTunnel other, std::optional<QString> activeRemark, QString error);
};

}  // namespace ostrel::vpn
