// One keystroke of the real contacts tab at 2,000 contacts, QML included: the home page built
// offscreen over fixed phone-line data, the search changed the way the field changes it, and
// the longest time the event loop was held up until the rows were drawn again.
#include "call_bench_contacts.h"
#include "call_bench_line.h"
#include "call_bench_screens.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_home_model.h"
#include "features/call/presentation/call_screens.h"

#include <page_bench.h>
#include <qml_harness.h>

#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::call;

QList<CallContact> contacts() { return bench::twoThousandContacts(); }

std::vector<core::Override> lineData()
{
    std::vector<core::Override> line = bench::connectedLine();
    line.push_back(smsThreadsProvider.overrideWithValue(QList<SmsThread>{}));
    line.push_back(voicemailsProvider.overrideWithValue(QList<Voicemail>{}));
    line.push_back(callContactsProvider.overrideWithValue(contacts()));
    return line;
}

void contactsPageKeystroke(benchmark::State &state)
{
    bench::registeredLine(lineData);
    QmlHarness harness;
    QQuickItem *page = harness.showPage(callHomeScreenUrl(), {{QStringLiteral("segment"), QStringLiteral("contacts")}},
                                        QSize(400, 800));
    auto *vm = pageModel<CallHomeModel>(page);
    if (!vm) {
        state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
        return;
    }
    for (int i = 0; i < 200 && !vm->contacts().value(QStringLiteral("loaded")).toBool(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    harness.waitForFrame();
    int rows = 0;
    for (auto _ : state) {
        vm->setContactsQuery(QStringLiteral("ada lovelace 1"));
        harness.waitForFrame();
        // The keystroke that clears the search and brings all 2,000 back.
        const double stall = pagebench::longestStallMs([&] { vm->setContactsQuery(QString()); });
        state.SetIterationTime(stall / 1000);
        rows = pagebench::itemsNamed(page, QStringLiteral("call-contact-"));
    }
    state.counters["rowsBuilt"] = rows;
}
BENCHMARK(contactsPageKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
