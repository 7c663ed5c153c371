#include "mihomo_control.h"

#include "vpn_errors.h"
#include "windows_service_client.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace ostrel::vpn {

namespace {

class SystemControlClock final : public ControlClock {
public:
    qint64 nowMs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override { co_await QCoro::sleepFor(duration); }
};

constexpr qint64 kReadyWaitMs = 10000;
constexpr auto kReadyPollPause = std::chrono::milliseconds(250);
constexpr qint64 kProbeBudgetMs = 5000;

}  // namespace

std::shared_ptr<ControlClock> ControlClock::system()
{
    static const auto clock = std::make_shared<SystemControlClock>();
    return clock;
}

VpnProbeFailed::VpnProbeFailed(const QString &detail)
    : std::runtime_error(
          (QStringLiteral("connect_probe_failed: the internet isn't reachable through this server (") + detail + u')')
              .toStdString())
    , detail_(detail)
{
}

SpeedLimitsFailed::SpeedLimitsFailed(const QString &code)
    : std::runtime_error(
          (QStringLiteral("The running VPN could not apply the speed limits (") + code + u')').toStdString())
    , code_(code)
{
}

QCoro::Task<bool> MihomoControl::waitUntilReady()
{
    const auto clock = clock_;
    const qint64 deadline = clock->nowMs() + kReadyWaitMs;
    while (clock->nowMs() < deadline) {
        if (co_await isReady())
            co_return true;
        co_await clock->sleep(kReadyPollPause);
    }
    co_return false;
}

ServiceMihomoControl::ServiceMihomoControl(std::shared_ptr<OstrelVpnServiceClient> client,
                                           std::shared_ptr<ControlClock> clock, QString sessionId)
    : MihomoControl(std::move(clock)), client_(std::move(client)), sessionId_(std::move(sessionId))
{
}

QCoro::Task<bool> ServiceMihomoControl::isReady()
{
    auto self = shared_from_this();
    try {
        co_return co_await client_->ready();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<QString> ServiceMihomoControl::probeDelay(int timeoutMs, QString)
{
    auto self = shared_from_this();
    const qint64 started = clock_->nowMs();
    try {
        const qint64 status = co_await client_->probe(timeoutMs);
        co_return probeResultFor(status, clock_->nowMs() - started);
    } catch (...) {
        co_return QStringLiteral("ERR ms=%1 reason=other").arg(clock_->nowMs() - started);
    }
}

QCoro::Task<QString> ServiceMihomoControl::setSpeedLimits(Json payload)
{
    auto self = shared_from_this();
    QString reply;
    try {
        reply = co_await client_->speedLimits(std::move(payload), sessionId_);
    } catch (const VpnServiceException &e) {
        throw SpeedLimitsFailed(e.code());
    }
    if (!reply.startsWith(QStringLiteral("OK")))
        throw SpeedLimitsFailed(QString::fromLatin1(VpnErrorCode::internal));
    co_return reply;
}

QCoro::Task<Json> ServiceMihomoControl::connections()
{
    auto self = shared_from_this();
    co_return co_await client_->connections(sessionId_);
}

QString probeResultFor(qint64 status, qint64 elapsedMs)
{
    const QString ms = QString::number(elapsedMs);
    switch (status) {
    case 200: return QStringLiteral("OK ms=") + ms + QStringLiteral(" status=200");
    case 404: return QStringLiteral("ERR ms=") + ms + QStringLiteral(" reason=no_proxy");
    case 408: return QStringLiteral("ERR ms=") + ms + QStringLiteral(" reason=timeout");
    case 503: return QStringLiteral("ERR ms=") + ms + QStringLiteral(" reason=dial");
    default: return QStringLiteral("ERR ms=") + ms + QStringLiteral(" reason=other");
    }
}

QString connectProbeOutcomeText(ConnectProbeOutcome outcome)
{
    switch (outcome) {
    case ConnectProbeOutcome::passed: return QStringLiteral("ConnectProbeOutcome.passed");
    case ConnectProbeOutcome::failed: return QStringLiteral("ConnectProbeOutcome.failed");
    case ConnectProbeOutcome::superseded: return QStringLiteral("ConnectProbeOutcome.superseded");
    }
    return {};
}

QCoro::Task<ConnectProbeResult> runConnectProbe(ConnectProbeSteps steps, std::shared_ptr<ControlClock> clock)
{
    const qint64 started = clock->nowMs();
    QString detail;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (attempt == 2) {
            std::exception_ptr redoFailure;
            try {
                co_await steps.redo();
            } catch (...) {
                redoFailure = std::current_exception();
            }
            steps.log(redoFailure ? QStringLiteral("connect probe redo ERR ") + exceptionTypeName(redoFailure)
                                  : QStringLiteral("connect probe redo OK"));
            if (!steps.current())
                co_return ConnectProbeResult{ConnectProbeOutcome::superseded, {}};
        }
        const qint64 budget = kProbeBudgetMs - (clock->nowMs() - started);
        const qint64 timeout = attempt == 1 ? std::clamp<qint64>(budget, 1000, 3000) : std::max<qint64>(budget, 1000);
        const QString verdict = co_await steps.probe(int(timeout));
        if (!steps.current())
            co_return ConnectProbeResult{ConnectProbeOutcome::superseded, {}};
        const int blank = verdict.indexOf(u' ');
        detail = blank < 0 ? verdict : verdict.mid(blank + 1);
        if (verdict.startsWith(QStringLiteral("OK"))) {
            steps.log(QStringLiteral("connect probe ok attempt=%1 ").arg(attempt) + detail);
            co_return ConnectProbeResult{ConnectProbeOutcome::passed, detail};
        }
        steps.log(QStringLiteral("connect probe failed attempt=%1 ").arg(attempt) + detail);
    }
    steps.log(QStringLiteral("connect probe gave up user=true total_ms=%1").arg(clock->nowMs() - started));
    co_return ConnectProbeResult{ConnectProbeOutcome::failed, detail};
}

}  // namespace ostrel::vpn
