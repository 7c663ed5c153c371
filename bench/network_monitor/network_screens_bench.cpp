#include "features/network/application/monitor_throttle_alert.h"
#include "features/network/presentation/monitor_panel.h"
#include "features/network/presentation/monitor_rows_model.h"
#include "features/network/presentation/usage_month.h"
#include "network_test_support.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace ostrel;
using namespace ostrel::network;

namespace {

QList<vpn::VpnTrafficService> twelveCards(int tick)
{
    QList<vpn::VpnTrafficService> cards;
    for (int c = 0; c < 12; ++c) {
        QList<vpn::VpnTrafficDestination> rows;
        for (int d = 0; d < 100; ++d)
            rows.append(testing::dest(QStringLiteral("host%1.card%2.example").arg(d).arg(c), tick + d, 2 * tick + d,
                                      QStringLiteral("203.0.113.%1").arg(d)));
        cards.append(testing::card(c == 11 ? QStringLiteral("Others") : QStringLiteral("App %1").arg(c), tick, tick, rows));
    }
    return cards;
}

// One rebuild of the panel's lists: the stable order of cards and hosts, the rows, and the
// keyed lists updated by difference (the bytes of every row change, as they do each second).
void BM_PanelRebuild(benchmark::State &state)
{
    MonitorOrder order;
    MonitorRowsModel cardsModel;
    std::vector<std::unique_ptr<MonitorRowsModel>> hostModels;
    for (int i = 0; i < 12; ++i)
        hostModels.push_back(std::make_unique<MonitorRowsModel>());
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto input = twelveCards(++tick);
        state.ResumeTiming();
        const auto cards = order.cards(input);
        QList<QVariantMap> cardRows;
        for (qsizetype c = 0; c < cards.size(); ++c) {
            QList<QVariantMap> rows;
            for (const auto &d : order.hosts(cards[c]))
                rows.append({{QStringLiteral("key"), d.host},
                             {QStringLiteral("upText"), _bytes(d.upBytes)},
                             {QStringLiteral("downText"), _bytes(d.downBytes)},
                             {QStringLiteral("ip"), _shownIp(d.ip).value_or(QString())}});
            hostModels[c]->update(rows);
            cardRows.append({{QStringLiteral("key"), cards[c].name}, {QStringLiteral("upText"), _bytes(cards[c].upBytes)}});
        }
        cardsModel.update(cardRows);
    }
}
BENCHMARK(BM_PanelRebuild)->Unit(benchmark::kMicrosecond);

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

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
