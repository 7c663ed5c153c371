// The smart-route rules page with its QML over 1,000 rules, offscreen: the longest stall of
// the event loop while the page opens with them, takes one keystroke (the whole text checked
// again), and saves them.
#include "engine_pages.h"
#include "features/settings/presentation/smart_route_rules_model.h"

#include <page_bench.h>
#include <page_rounds.h>
#include <qml_harness.h>

#include <QQuickItem>

#include <optional>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;

constexpr int kRules = 1000;

// 999 destinations of every kind, then the final rule.
QString rules()
{
    static const char *kinds[] = {"DOMAIN-SUFFIX", "DOMAIN", "DOMAIN-KEYWORD", "IP-CIDR"};
    static const char *targets[] = {"DIRECT", "PROXY"};
    QString text;
    // Stops one short of kRules to leave room for the FINAL line, so 999 + 1 rules come out.
    for (int i = 0; i + 1 < kRules; ++i) {
        const char *kind = kinds[i % 4];
        const QString value = i % 4 == 3 ? QStringLiteral("10.%1.%2.0/24").arg(i / 256).arg(i % 256)
                                         : QStringLiteral("site-%1.example.com").arg(i);
        text += QStringLiteral("%1,%2,%3\n").arg(QString::fromLatin1(kind), value, QString::fromLatin1(targets[i % 2]));
    }
    return text + QStringLiteral("FINAL,PROXY\n");
}

struct Page : pagebench::EnginePages {
    // Holds the engine's task beyond the constructor. Its result is not read here; ready() looks
    // at what the engine holds instead.
    std::optional<QCoro::Task<vpn::VpnSmartRouteValidationResult>> pending;

    Page()
    {
        // The base class has already built the engine and registered the QML types when this runs.
        pending.emplace(engine->setSmartRouteRules(rules()));
        ostrel::testing::settleEvents();
    }
};

Page &page()
{
    // One page object for the run, because its base registers the QML types with its own screens.
    static Page made;
    return made;
}

QQuickItem *openRules(QmlHarness &harness)
{
    return harness.showPage(settings::smartRouteRulesScreenUrl(), {}, QSize(400, 800));
}

// The engine holds the rules, and they pass the check.
bool ready(benchmark::State &state)
{
    const std::optional<QString> held = page().engine->smartRouteRules();
    if (!held || !vpn::validateVpnSmartRouteRules(*held).isValid() || vpn::validateVpnSmartRouteRules(*held).ruleCount != kRules) {
        state.SkipWithError("the engine did not take the rules");
        return false;
    }
    return true;
}

void smartRouteRulesPageOpen(benchmark::State &state)
{
    if (ready(state))
        pagebench::timeOpening<QmlHarness>(state, openRules, QStringLiteral("rules.editor"));
}

// A letter typed into the first destination, at the editor's cursor.
void smartRouteRulesPageKeystroke(benchmark::State &state)
{
    if (!ready(state))
        return;
    // In round 0 the letter goes to position 20, after the 14 characters of "DOMAIN-SUFFIX," and
    // the six of "site-0", which makes the value site-0x.example.com. The rule keeps its form, so
    // the text must stay valid.
    pagebench::timeRoundsOn<QmlHarness>(state, openRules, QStringLiteral("rules.editor"), [&state](QQuickItem *shown, int round) {
        QQuickItem *editor = findNamedItem(shown, QStringLiteral("rules.editor"));
        auto *vm = pageModel<settings::SmartRouteRulesModel>(shown);
        // Taken before the insert, since the result of invokeMethod is ignored. One more character
        // in the model, still valid, proves that the edit went from the editor through to the
        // check.
        const qsizetype before = vm->text().size();
        QMetaObject::invokeMethod(editor, "insert", Q_ARG(int, 20 + round), Q_ARG(QString, QStringLiteral("x")));
        if (vm->text().size() != before + 1 || !vm->valid())
            state.SkipWithError("the keystroke did not reach the checked rules");
    });
}

// Nothing is edited first, so it saves the rules that the page opened with.
void smartRouteRulesPageSave(benchmark::State &state)
{
    if (!ready(state))
        return;
    pagebench::timeRoundsOn<QmlHarness>(state, openRules, QStringLiteral("rules.editor"), [](QQuickItem *shown, int) {
        pageModel<settings::SmartRouteRulesModel>(shown)->save(shown);
    });
}

// The helpers supply the measured time, and the round counts are fixed instead of being chosen by
// the library.
BENCHMARK(smartRouteRulesPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(smartRouteRulesPageKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(smartRouteRulesPageSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
