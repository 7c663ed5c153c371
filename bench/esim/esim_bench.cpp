/*
 * Times four pieces of eSIM work with no page involved: mapping API plans to market plans,
 * grouping those into destinations, trimming a large JSON answer for offline use and drawing a QR
 * picture with its caption. The inputs are generated from a running index, so each run works on
 * the same data, and they are prepared outside the timed loops. The program has its own main
 * because the picture needs a QGuiApplication before any benchmark runs.
 */
#include "features/esim/application/esim_market_summary.h"
#include "features/esim/application/esim_qr_actions.h"
#include "features/esim/data/esim_offline.h"
#include "features/esim/domain/esim_market_plan.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using namespace ostrel;

// The fields repeat in cycles of different lengths, so neighbouring plans differ. Plan 8 is named
// "Turkey & Europe 8 GB", costs 207 cents, has 4608 MB, lasts "9 days" and covers four countries.
QList<api::OstrelEsimPlan> catalogue(int count)
{
    QList<api::OstrelEsimPlan> plans;
    for (int i = 0; i < count; ++i) {
        api::OstrelEsimPlan plan;
        plan.id = QStringLiteral("plan-%1").arg(i);
        plan.planCode = plan.id;
        // Plans 0, 7, 14 and so on have a null name, so the mapping also meets plans without one.
        plan.name = i % 7 == 0 ? QString() : QStringLiteral("Turkey & Europe %1 GB").arg(i % 20);
        plan.priceCents = 199 + i;
        plan.dataMb = double(512 * (i % 40 + 1));
        plan.validityLabel = QStringLiteral("%1 days").arg(i % 30 + 1);
        plan.countries = i % 3 == 0 ? QStringList{QStringLiteral("FR")}
                                    : QStringList{QStringLiteral("FR"), QStringLiteral("DE"), QStringLiteral("ES"), QStringLiteral("IT")};
        plan.groupName = QStringLiteral("Europe");
        plan.carriers = {QStringLiteral("Orange"), QStringLiteral("Telekom")};
        plans.append(plan);
    }
    return plans;
}

void FromBff2000Plans(benchmark::State &state)
{
    const QList<api::OstrelEsimPlan> plans = catalogue(2000);
    for (auto _ : state) {
        // The vector is made anew in each iteration, so its one allocation and its release are
        // part of the measured time.
        std::vector<esim::EsimMarketPlan> market;
        market.reserve(std::size_t(plans.size()));
        for (const api::OstrelEsimPlan &plan : plans)
            market.push_back(esim::EsimMarketPlan::fromBff(plan));
        benchmark::DoNotOptimize(market);
    }
}
BENCHMARK(FromBff2000Plans)->Unit(benchmark::kMillisecond);

// The market's destinations of 2,000 plans over many countries: goal below 20 ms.
void MarketGroup2000Plans(benchmark::State &state)
{
    static const QStringList codes = QStringLiteral("FR DE ES IT JP KR US CA MX BR AU NZ TH VN EG MA ZA GB IE PT").split(QLatin1Char(' '));
    QList<esim::EsimMarketPlan> plans;
    for (const api::OstrelEsimPlan &plan : catalogue(2000)) {
        esim::EsimMarketPlan market = esim::EsimMarketPlan::fromBff(plan);
        // plans.size() is the index of the plan being built. Plan 3 gets codes 3 and 21 % 20 = 1,
        // IT and DE. The two codes coincide only when the index is a multiple of 10, and such even
        // plans lose the second one below, so no plan lists a country twice.
        market.countries = {{codes[plans.size() % codes.size()], {}}, {codes[(plans.size() * 7) % codes.size()], {}}};
        if (plans.size() % 2 == 0)
            market.countries.removeLast();
        // The countries were just replaced, so a count set by the mapping must not stay beside
        // them.
        market.countryCount.reset();
        plans.append(market);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(esim::esimMarketGroup(plans, QString(), std::nullopt));
}
BENCHMARK(MarketGroup2000Plans)->Unit(benchmark::kMillisecond);

// About 1 MiB of owned eSIMs with their install data.
QString ownedAnswer()
{
    nlohmann::json list = nlohmann::json::array();
    std::size_t size = 0;
    for (int i = 0; size < 1024 * 1024; ++i) {
        nlohmann::json esim{{"iccid", "89445000" + std::to_string(100000000000 + i)},
                            {"lpa", "LPA:1$smdp.example.net$" + std::to_string(i)},
                            {"activationCode", std::to_string(i) + "-ACT"},
                            {"qr", {{"source", "base64"}, {"src", std::string(200, 'A')}}},
                            {"apn", "nimbus"},
                            {"plan", {{"name", "France 5 GB"}, {"carriers", {"Orange", "SFR"}}, {"kyc_url", "https://k"}}}};
        // Measured before the move, which leaves esim without its content. Commas and the outer
        // object are not counted, so the text ends up a little over 1 MiB.
        size += esim.dump().size();
        list.push_back(std::move(esim));
    }
    return QString::fromStdString(nlohmann::json{{"data", list}, {"meta", {{"count", list.size()}}}}.dump());
}

void TrimOneMebibyte(benchmark::State &state)
{
    const QString body = ownedAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(esim::esimOfflineTrim(body));
    // The body is held as UTF-16, so the rate is based on its UTF-8 size, the bytes of the JSON
    // text.
    state.SetBytesProcessed(state.iterations() * body.toUtf8().size());
}
BENCHMARK(TrimOneMebibyte)->Unit(benchmark::kMillisecond);

void OneQrPicture(benchmark::State &state)
{
    // Built with two null arguments, so only calls that need neither of them can be timed on this
    // object.
    const esim::EsimQrActions actions(nullptr, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(actions.render(QStringLiteral("LPA:1$smdp.nimbus.example.net$12345678-ACT"),
                                                QStringLiteral("Paris trip · ICCID …8901")));
}
BENCHMARK(OneQrPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name while the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the caption
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
