/*
 * Times a small GET request on a repeating timer and publishes each answered time together with
 * the jitter of the recent ones. Building the notifier creates one shared Run, held by the timer
 * callback, the running sample and the dispose hook. The sample looks at it again after its wait,
 * so an answer that arrives after disposal is dropped.
 */
#include "features/vpn/application/tunnel_ping.h"

#include "core/async/with_timeout.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <http_client.h>
#include <ostrel/build_settings.h>
#include <tunnel_aware_client.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ostrel::vpn {

QUrl tunnelPingUrl()
{
    return QUrl(QString::fromUtf8(build::kTunnelPingUrl.data(), qsizetype(build::kTunnelPingUrl.size())));
}

std::optional<int> jitterOf(const QList<int> &times)
{
    const QList<int> last = times.size() > kTunnelPingWindow ? times.mid(times.size() - kTunnelPingWindow) : times;
    if (last.size() < 2)
        return std::nullopt;
    double sum = 0;
    for (qsizetype i = 1; i < last.size(); ++i)
        sum += std::abs(last[i] - last[i - 1]);
    // n times have n - 1 steps, and the size check above keeps that divisor at 1 or more. Times
    // 40, 50, 45 give steps 10 and 5, a mean of 7.5, and so 8.
    return int(std::lround(sum / double(last.size() - 1)));
}

std::optional<qint64> uptimeSeconds(const QString &uptime)
{
    const QStringList parts = uptime.split(u':');
    if (parts.size() > 3)
        return std::nullopt;
    qint64 total = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 n = part.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Each further part moves the earlier ones up by a factor of sixty: "1:02:03" runs through
        // 1, 62 and 3723. An empty text splits into one empty part, which is not a number and
        // gives none.
        total = total * 60 + n;
    }
    return total;
}

QString wireguardRekeyIn(qint64 seconds)
{
    // The second modulo lifts a negative remainder: -5 becomes 115, which leaves 5 seconds. On an
    // exact multiple the full 120 is left, shown as "2:00".
    const qint64 left = 120 - ((seconds % 120) + 120) % 120;
    return QString::number(left / 60) + u':' + QStringLiteral("%1").arg(left % 60, 2, 10, QLatin1Char('0'));
}

VpnPlatformFacts vpnPlatformFacts(const QString &, const QStringList &, bool)
{
    return {};
}

namespace {

QCoro::Task<std::optional<int>> sendPing(std::shared_ptr<api::HttpClient> client, QUrl url)
{
    api::HttpRequest request;
    request.method = "GET";
    request.url = url;
    QElapsedTimer stopwatch;
    stopwatch.start();
    try {
        auto sending = core::withTimeout(client->send(request), kTunnelPingLimit);
        std::optional<std::unique_ptr<api::HttpResponse>> response = co_await std::move(sending);
        if (!response)
            co_return std::nullopt;
        const int status = (*response)->status;
        // Read before the response is cancelled, so that closing it does not count as travel time.
        const qint64 elapsed = stopwatch.elapsed();
        (*response)->cancel();
        if (status < 200 || status > 399)
            co_return std::nullopt;
        co_return int(elapsed);
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace

TunnelPingProbe tunnelPingProbeTo(QUrl url)
{
    // A client of its own, dropped with the probe.
    std::shared_ptr<api::HttpClient> client(api::createOstrelHttpClient());
    return [client, url] { return sendPing(client, url); };
}

const core::Provider<TunnelPingProbe> tunnelPingProbeProvider{"tunnelPingProbeProvider", [](core::Ref &) -> TunnelPingProbe {
    return tunnelPingProbeTo(tunnelPingUrl());
}, {.autoDispose = true}};

struct TunnelPingNotifier::Run {
    QList<int> times;
    bool busy = false;
    bool closed = false;
    std::unique_ptr<EngineTimer> timer;
};

QCoro::Task<> TunnelPingNotifier::sample(std::weak_ptr<TunnelPingNotifier> weak, std::shared_ptr<Run> run, TunnelPingProbe probe)
{
    // A tick that finds the previous request still running is skipped, so samples of one Run do
    // not overlap and their times stay in order.
    if (run->busy || run->closed)
        co_return;
    run->busy = true;
    QCoro::Task<std::optional<int>> probing = probe();
    const std::optional<int> ms = co_await std::move(probing);
    run->busy = false;
    // The notifier is held weakly during the wait, so a slow request does not keep it alive. A
    // failed probe leaves the last sample shown.
    auto self = weak.lock();
    if (!ms || run->closed || !self || !self->mounted())
        co_return;
    run->times.append(*ms);
    if (run->times.size() > kTunnelPingWindow)
        run->times.removeFirst();
    self->setState(TunnelPingSample{*ms, jitterOf(run->times)});
}

std::optional<TunnelPingSample> TunnelPingNotifier::build(core::Ref &ref)
{
    auto run = std::make_shared<Run>();
    TunnelPingProbe probe = ref.watch(tunnelPingProbeProvider);
    std::weak_ptr<TunnelPingNotifier> weak = std::static_pointer_cast<TunnelPingNotifier>(shared_from_this());
    auto once = [weak, run, probe] { sample(weak, run, probe); };
    run->timer = ref.read(vpnEngineClockProvider)->start(kTunnelPingPeriod, true, once);
    // The callback holds run while run owns the timer; dropping the timer here undoes that ring.
    // The closed flag covers a request that is still waiting.
    ref.onDispose([run] {
        run->closed = true;
        run->timer.reset();
    });
    // The first sample at once, after the build (which cannot publish).
    QTimer::singleShot(0, once);
    return std::nullopt;
}

const core::NotifierProvider<TunnelPingNotifier> tunnelPingProvider{"tunnelPingProvider", {.autoDispose = true}};

}  // namespace ostrel::vpn
