/*
 * Turns cumulative byte counters into rates per name, and formats rates and caps as the texts of
 * the limit rows, chips and tags. Both notifiers feed their service lists through ingest, one from
 * the engine snapshot and one from the monitor's cards, and each keeps its own samples. ingest
 * compares the newest counters with the oldest sample still in the window, so readings must come
 * with times from one monotonic clock.
 */
#include "features/network/application/monitor_speed_limits.h"

#include "features/network/application/monitor_regroup.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "l10n/translations.h"

#include <QElapsedTimer>
#include <QSet>

#include <cmath>

namespace ostrel::network {

namespace {

// Half away from zero, as the rate texts and rates are rounded.
qint64 roundHalfAway(double value) { return value < 0 ? -qint64(std::floor(-value + 0.5)) : qint64(std::floor(value + 0.5)); }
}  // namespace

QString monitorRateText(qint64 bytesPerSecond)
{
    const qint64 v = std::max<qint64>(bytesPerSecond, 0);
    if (v < 1048576)
        return QString::number(roundHalfAway(double(v) / 1024.0)) + QStringLiteral(" KB/s");
    // Counting in whole tenths decides the decimal: 1572864 gives 15 and reads "1.5 MB/s", while
    // 1048576 gives 10 and reads "1 MB/s".
    const qint64 tenths = roundHalfAway(double(v) / 1048576.0 * 10.0);
    const QString number = tenths % 10 == 0 ? QString::number(tenths / 10)
                                            : QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    return number + QStringLiteral(" MB/s");
}

MonitorRates MonitorRatesNotifier::ingest(const QList<vpn::VpnTrafficService> &services, qint64 nowUs)
{
    // An empty list is no reading: the samples and the last rates both stay.
    if (services.isEmpty())
        return rates_;
    MonitorRates next;
    QSet<QString> seen;
    for (const auto &service : services) {
        seen.insert(service.name);
        std::vector<Sample> &list = samples_[service.name];
        // If either counter falls, the samples of both directions go, as a difference across the
        // reset would be negative.
        if (!list.empty() && (service.upBytes < list.back().up || service.downBytes < list.back().down))
            list.clear();  // a counter went backwards: a new window
        list.push_back({nowUs, service.downBytes, service.upBytes});
        // The oldest sample goes only when the next one is itself 5 s old, so the window does not
        // shrink below 5 s once filled. With samples at 0, 2, 4 and 6 s and a reading at 7 s, the
        // one at 0 goes and the span is 5 s.
        while (list.size() > 2 && nowUs - list[1].at >= kWindowUs)
            list.erase(list.begin());
        const Sample &oldest = list.front();
        const qint64 span = nowUs - oldest.at;
        // Too short a span would give a jumpy rate, so the previous one is repeated. Without one
        // the name is left out, which means "not known yet" and not zero.
        if (span < kMinSpanUs) {
            if (const auto previous = rates_.constFind(service.name); previous != rates_.constEnd())
                next.insert(service.name, *previous);
            continue;
        }
        // For example, 786432 bytes over 3000000 µs is 3.0 s and gives 262144 bytes per second.
        const double seconds = double(span / 1000) / 1000.0;
        next.insert(service.name, MonitorRate{roundHalfAway(double(service.downBytes - oldest.down) / seconds),
                                              roundHalfAway(double(service.upBytes - oldest.up) / seconds)});
    }
    // A name missing from this reading loses its samples, so it starts a new window if it returns.
    for (auto it = samples_.begin(); it != samples_.end();) {
        if (seen.contains(it.key()))
            ++it;
        else
            it = samples_.erase(it);
    }
    rates_ = next;
    return next;
}

MonitorRates MonitorRatesNotifier::build(core::Ref &ref)
{
    const auto clock = ref.read(monitorRatesClockProvider);
    ref.listen(vpn::engineSnapshotProvider, [this, clock](const vpn::EngineSnapshot &snapshot) {
        setState(ingest(snapshot.trafficServices, clock()));
    });
    // The first reading of a new name has a span of 0, so rates appear only after about 3 s.
    return ingest(ref.read(vpn::engineSnapshotProvider).trafficServices, clock());
}

MonitorRates MonitorCardRatesNotifier::build(core::Ref &ref)
{
    const auto clock = ref.read(monitorRatesClockProvider);
    ref.listen(monitorServicesProvider, [this, clock](const QList<vpn::VpnTrafficService> &cards) {
        setState(ingest(cards, clock()));
    });
    return ingest(ref.read(monitorServicesProvider), clock());
}

const core::Provider<std::function<qint64()>> monitorRatesClockProvider{"monitorRatesClockProvider", [](core::Ref &) {
    // The returned function shares ownership of the timer, so it keeps working wherever it is
    // copied.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return std::function<qint64()>([timer] { return timer->nsecsElapsed() / 1000; });
}};

// Every reading notifies, also an unchanged map: the throttle watcher times runs at a steady cap.
const core::NotifierProvider<MonitorRatesNotifier> monitorRatesProvider{"monitorRatesProvider",
                                                                         {.autoDispose = true, .alwaysNotify = true}};

const core::NotifierProvider<MonitorCardRatesNotifier> monitorCardRatesProvider{"monitorCardRatesProvider",
                                                                                 {.autoDispose = true}};

MonitorLimitLine monitorLimitLine(qint64 rate, qint64 cap, bool disabled)
{
    const auto texts = l10n::tr().network().monitor();
    MonitorLimitLine line;
    line.nowLabel = texts.limitNow().toUpper() + u' ';
    // A disabled row reads 0 whatever the measured rate, but its cap is still shown.
    line.rate = monitorRateText(disabled ? 0 : rate);
    if (cap > 0) {
        line.capLabel = QStringLiteral(" \u00B7 ") + texts.limitCap().toUpper() + u' ';
        line.cap = monitorRateText(cap);
    }
    return line;
}

QString monitorLimitChipText(qint64 choice)
{
    return choice == 0 ? l10n::tr().network().monitor().limitOff() : monitorRateText(choice);
}

QString monitorLimitChipKey(const QString &label, qint64 choice)
{
    // The key uses the cap in bytes, not the translated chip text, so it is the same in every
    // language: "limit-ChatGPT-262144".
    return QStringLiteral("limit-%1-%2").arg(label).arg(choice);
}

QStringList monitorLimitTagTexts(const vpn::AppSpeedLimit &limit)
{
    QStringList tags;
    if (limit.up > 0)
        tags << QStringLiteral("\u2191 ") + monitorRateText(limit.up);
    if (limit.down > 0)
        tags << QStringLiteral("\u2193 ") + monitorRateText(limit.down);
    return tags;
}

}  // namespace ostrel::network
