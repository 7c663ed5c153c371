/*
 * Sorts engine stages into groups and builds the snapshots that describe the tunnel. New snapshots
 * come from fresh or ofOtherSession, and copyWith derives the next one from the current one
 * without changing it. These functions also keep some fields tied to the stage: fresh takes an
 * error only for failed, and copyWith clears otherSession outside failed.
 */
#include "features/vpn/domain/engine_snapshot.h"

namespace ostrel::vpn {

QString engineStageName(EngineStage stage)
{
    switch (stage) {
    case EngineStage::idle: return QStringLiteral("idle");
    case EngineStage::initializing: return QStringLiteral("initializing");
    case EngineStage::connecting: return QStringLiteral("connecting");
    case EngineStage::reasserting: return QStringLiteral("reasserting");
    case EngineStage::connected: return QStringLiteral("connected");
    case EngineStage::disconnecting: return QStringLiteral("disconnecting");
    case EngineStage::failed: return QStringLiteral("failed");
    }
    // Reached only by a value outside the enum. Leaving out a default case lets compilers warn
    // when a new stage has no name.
    return {};
}

bool isLiveStage(EngineStage stage)
{
    // disconnecting counts as live, because the tunnel has not yet reached idle.
    return stage != EngineStage::idle && stage != EngineStage::failed;
}

bool keepsWatchdog(EngineStage stage)
{
    return stage == EngineStage::initializing || stage == EngineStage::connecting || stage == EngineStage::reasserting;
}

bool isSuspendableStage(EngineStage stage)
{
    // disconnecting is left out, unlike in isLiveStage: that tunnel is already on its way down.
    return keepsWatchdog(stage) || stage == EngineStage::connected;
}

EngineSnapshot EngineSnapshot::copyWith(const Changes &changes) const
{
    EngineSnapshot copy = *this;
    if (changes.stage) {
        copy.stage = *changes.stage;
        // Tests the requested stage, so a copy that changes only counters keeps the current flag.
        if (*changes.stage != EngineStage::idle)
            copy.networkLocked = false;
    }
    // The optional is nested: an absent outer value keeps the remark, while a present outer value
    // holding none removes it. duration works the same way.
    if (changes.activeRemark)
        copy.activeRemark = *changes.activeRemark;
    if (changes.duration)
        copy.duration = *changes.duration;
    if (changes.uploadBps)
        copy.uploadBps = *changes.uploadBps;
    if (changes.downloadBps)
        copy.downloadBps = *changes.downloadBps;
    if (changes.uploadBytes)
        copy.uploadBytes = *changes.uploadBytes;
    if (changes.downloadBytes)
        copy.downloadBytes = *changes.downloadBytes;
    if (changes.latencyMs)
        copy.latencyMs = *changes.latencyMs;
    if (changes.trafficServices)
        copy.trafficServices = *changes.trafficServices;
    // A stage change alone keeps the old error text, so a caller leaving failed has to set
    // clearError to drop it.
    if (changes.clearError)
        copy.error.reset();
    // Runs after latencyMs was applied so that clearing wins: latencyMs 40 together with
    // clearLatency leaves none.
    if (changes.clearLatency)
        copy.latencyMs.reset();
    // Tests the resulting stage, so the mark survives a copy that stays failed and goes away with
    // any other stage.
    if (copy.stage != EngineStage::failed)
        copy.otherSession = OtherSessionTunnel::none;
    copy.hevPackets = {0, 0};
    return copy;
}

EngineSnapshot EngineSnapshot::fresh(EngineStage stage, std::optional<QString> activeRemark, std::optional<QString> error)
{
    EngineSnapshot snapshot;
    snapshot.stage = stage;
    snapshot.activeRemark = std::move(activeRemark);
    if (stage == EngineStage::failed)
        snapshot.error = std::move(error);
    return snapshot;
}

EngineSnapshot EngineSnapshot::ofOtherSession(OtherSessionTunnel other, std::optional<QString> activeRemark, QString error)
{
    // Must pass failed, since fresh would drop the error for another stage.
    EngineSnapshot snapshot = fresh(EngineStage::failed, std::move(activeRemark), std::move(error));
    snapshot.otherSession = other;
    return snapshot;
}

}  // namespace ostrel::vpn
