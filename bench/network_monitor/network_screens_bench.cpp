#include "features/network/application/monitor_geosite.h"
#include "features/network/application/monitor_throttle_alert.h"
#include "features/network/presentation/monitor_panel.h"
#include "features/network/presentation/monitor_panel_model.h"
#include "features/network/presentation/usage_month.h"
#include "network_test_support.h"
#include "packaged_geosite.h"


#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

using namespace ostrel;
using namespace ostrel::network;

namespace {

using bench::packagedIndexes;

// Twelve cards of 100 destinations, the last one "Others"; hosts under known and unknown
// domains, a few shown by address.
QList<vpn::VpnTrafficService> twelveCards(int tick)
{
    static const char *const kDomains[] = {"youtube.com", "googlevideo.com", "netflix.com", "zoom.us", "unknown.example"};
    QList<vpn::VpnTrafficService> cards;
    for (int c = 0; c < 12; ++c) {
        QList<vpn::VpnTrafficDestination> rows;
        for (int d = 0; d < 100; ++d) {
            const QString ip = QStringLiteral("203.0.113.%1").arg(d);
            const QString host = d % 10 == 9 ? ip
                                             : QStringLiteral("h%1.card%2.%3").arg(d).arg(c).arg(QLatin1String(kDomains[d % 5]));
            rows.append(testing::dest(host, tick + d, 2 * tick + d, ip));
        }
        cards.append(testing::card(c == 11 ? QStringLiteral("Others") : QStringLiteral("App %1").arg(c), tick, tick, rows));
    }
    return cards;
}

// One rebuild of the panel's lists: the stable order of cards and hosts, every row as the
// panel shows it (site labels from a warm cache, ban targets on "Others") and the keyed
// lists updated by difference (the bytes of every row change, as they do each second).

// The first rebuild leaves its facts to the pool; the ticks timed are the ones after it.
void firstRebuild(MonitorPanelLists &lists, MonitorOrder &order, const MonitorRowContext &context)
{
    lists.update(order.cards(twelveCards(0)), order, context);
    const QDeadlineTimer deadline(10000);
    while (lists.rows()->count() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents();
}

void BM_PanelRebuild(benchmark::State &state)
{
    MonitorRowContext context;
    context.geoSite = std::make_shared<MonitorGeoSite>(packagedIndexes());
    context.blockedApps = {QStringLiteral("App 3")};
    context.blockedDomains = {QStringLiteral("h5.card11.youtube.com")};
    context.limits = {{QStringLiteral("App 1"), vpn::AppSpeedLimit{1048576, 0}}};
    MonitorOrder order;
    MonitorPanelLists lists;
    firstRebuild(lists, order, context);
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto input = twelveCards(++tick);
        state.ResumeTiming();
        lists.update(order.cards(input), order, context);
    }
}
BENCHMARK(BM_PanelRebuild)->Unit(benchmark::kMicrosecond);

// The same rebuild while every other tick a card's first destination is missing, so the rows
// after it move by one place and back.
void BM_PanelRebuildRowsMove(benchmark::State &state)
{
    MonitorRowContext context;
    context.geoSite = std::make_shared<MonitorGeoSite>(packagedIndexes());
    context.blockedDomains = {QStringLiteral("h5.card11.youtube.com")};
    MonitorOrder order;
    MonitorPanelLists lists;
    firstRebuild(lists, order, context);
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto input = twelveCards(++tick);
        if (tick % 2 == 0) {
            for (auto &card : input)
                card.destinations.removeFirst();
        }
        state.ResumeTiming();
        lists.update(order.cards(input), order, context);
    }
}
BENCHMARK(BM_PanelRebuildRowsMove)->Unit(benchmark::kMicrosecond);

void BM_ThrottleEvaluation(benchmark::State &state)
{
    vpn::AppSpeedLimits limits;
    MonitorRates rates;
    for (int i = 0; i < 32; ++i) {
        const QString app = QStringLiteral("App %1").arg(i);
        limits.append({app, vpn::AppSpeedLimit{1048576, 1048576}});
        rates.insert(app, MonitorRate{900000, 900000});
    }
    MonitorThrottleTracker tracker;
    qint64 now = 0;
    for (auto _ : state) {
        now += 1000000;
        benchmark::DoNotOptimize(tracker.update(limits, now, rates, {}));
    }
}
BENCHMARK(BM_ThrottleEvaluation)->Unit(benchmark::kMicrosecond);

void BM_UsageMonthFrom35Days(benchmark::State &state)
{
    const QDateTime now(QDate(2026, 12, 31), QTime(12, 0));
    QList<UsageDay> days;
    for (int i = 34; i >= 0; --i)
        days.append(UsageDay{QDateTime(now.date().addDays(-i), QTime(0, 0)), 1000LL * i, 2000LL * i, {}});
    for (auto _ : state)
        benchmark::DoNotOptimize(UsageMonth::from(days, now));
}
BENCHMARK(BM_UsageMonthFrom35Days)->Unit(benchmark::kMicrosecond);

}  // namespace
