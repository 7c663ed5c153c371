#pragma once

#include "service_health.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ostrel::vpn {

class OstrelVpnServiceClient;

// Time as the core control sees it; tests give a fake one.
class ControlClock {
public:
    virtual ~ControlClock() = default;
    // Milliseconds on a clock that never goes back.
    virtual qint64 nowMs() const = 0;
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

    static std::shared_ptr<ControlClock> system();
};

// The connect probe found no way to the internet through the new tunnel.
class VpnProbeFailed : public std::runtime_error {
public:
    explicit VpnProbeFailed(const QString &detail);
    const QString &detail() const { return detail_; }
    QString toString() const { return QString::fromStdString(what()); }

private:
    QString detail_;
};

// The running core refused a speed-limit push, or the push failed on its way.
class SpeedLimitsFailed : public std::runtime_error {
public:
    explicit SpeedLimitsFailed(const QString &code);
    const QString &code() const { return code_; }
    QString toString() const { return QString::fromStdString(what()); }

private:
    QString code_;
};

// The control plane of the running tunnel core.
class MihomoControl {
public:
    explicit MihomoControl(std::shared_ptr<ControlClock> clock) : clock_(std::move(clock)) {}
    virtual ~MihomoControl() = default;

    // Never fails: any failure reads as not ready.
    virtual QCoro::Task<bool> isReady() = 0;
    // True at the first ready answer; false after 10 s of asking every 250 ms.
    QCoro::Task<bool> waitUntilReady();
    // A one-line verdict ("OK ms=120 status=200", "ERR ms=3000 reason=timeout"); never fails.
    virtual QCoro::Task<QString> probeDelay(int timeoutMs, QString checkUrl) = 0;
    // The core's reply, which begins "OK"; SpeedLimitsFailed otherwise.
    virtual QCoro::Task<QString> setSpeedLimits(Json payload) = 0;
    virtual QCoro::Task<Json> connections() = 0;

protected:
    std::shared_ptr<ControlClock> clock_;
};

// The control plane reached through the service's pipe commands. Made with make_shared;
// calls keep it alive until they end.
class ServiceMihomoControl final : public MihomoControl, public std::enable_shared_from_this<ServiceMihomoControl> {
public:
    // Speed limits and connections name sessionId, so that they reach only its tunnel.
    ServiceMihomoControl(std::shared_ptr<OstrelVpnServiceClient> client,
                         std::shared_ptr<ControlClock> clock = ControlClock::system(), QString sessionId = {});

    QCoro::Task<bool> isReady() override;
    QCoro::Task<QString> probeDelay(int timeoutMs, QString checkUrl) override;
    QCoro::Task<QString> setSpeedLimits(Json payload) override;
    QCoro::Task<Json> connections() override;

private:
    std::shared_ptr<OstrelVpnServiceClient> client_;
    QString sessionId_;
};

// "OK ms=… status=200", or "ERR ms=… reason=" no_proxy (404), timeout (408), dial (503), other.
QString probeResultFor(qint64 status, qint64 elapsedMs);

enum class ConnectProbeOutcome { passed, failed, superseded };
// "ConnectProbeOutcome.passed"
QString connectProbeOutcomeText(ConnectProbeOutcome outcome);

struct ConnectProbeResult {
    ConnectProbeOutcome outcome;
    QString detail;
};

struct ConnectProbeSteps {
    std::function<void(const QString &)> log;
    std::function<QCoro::Task<QString>(int timeoutMs)> probe;  // gives the verdict
    std::function<QCoro::Task<>()> redo;                       // resets the core's connections
    std::function<bool()> current;                             // false once the connect was overtaken
};

// Two probe attempts within about 5 s, the second after a reset of the core's connections.
QCoro::Task<ConnectProbeResult> runConnectProbe(ConnectProbeSteps steps, std::shared_ptr<ControlClock> clock);

}  // namespace ostrel::vpn
