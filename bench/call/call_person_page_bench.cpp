// A contact's page with 2,000 calls with them, QML included: the page built offscreen over fixed
// data, timed by the longest time the event loop was held up while it opened, scrolled a page
// height and took the live pull of every 15 s with nothing new, with the number of rows built.
#include "call_bench_contacts.h"
#include "call_bench_line.h"
#include "call_bench_screens.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_screens.h"

#include <page_rounds.h>
#include <qml_harness.h>

#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace ostrel;
using namespace ostrel::call;

constexpr int kCount = 2000;
const QDateTime kNow = QDateTime::currentDateTimeUtc();
const QString kRow = QStringLiteral("call-detail-recent-");

// Every call with the first contact, the newest first, now and then with a stranger between.
QList<RecentCall> callsWithOneContact(const CallContact &contact)
{
    QList<RecentCall> out;
    for (int n = 0; n < kCount + kCount / 10; ++n) {
        RecentCall call;
        call.id = QStringLiteral("call_%1").arg(n);
        call.counterpart = n % 11 == 10 ? QStringLiteral("+14155559999") : contact.phones.first();
        call.counterpartCountry = QStringLiteral("US");
        call.ownNumber = QStringLiteral("+14155550123");
        call.direction = n % 4 == 0 ? CallDirection::missed : n % 4 == 1 ? CallDirection::incoming : CallDirection::outgoing;
        call.startedAt = kNow.addSecs(-600LL * n);
        call.duration = std::chrono::seconds(n % 4 == 0 ? 0 : 30 + n % 300);
        out.append(call);
    }
    return out;
}

std::vector<core::Override> lineData()
{
    const QList<CallContact> contacts = bench::twoThousandContacts();
    std::vector<core::Override> line = bench::connectedLine();
    line.push_back(recentCallsProvider.overrideWithValue(callsWithOneContact(contacts.first())));
    line.push_back(callContactsProvider.overrideWithValue(contacts));
    line.push_back(callContactProvider(contacts.first().id).overrideWithValue(std::optional<CallContact>(contacts.first())));
    return line;
}

core::ProviderContainer &line() { return bench::registeredLine(lineData); }

QQuickItem *openPerson(QmlHarness &harness)
{
    return harness.showPage(callContactScreenUrl(), {{QStringLiteral("contactId"), QStringLiteral("ct_0")}}, QSize(400, 800));
}

void personOpen(benchmark::State &state)
{
    line();
    pagebench::timeOpening<QmlHarness>(state, openPerson, kRow);
}

void onPerson(benchmark::State &state, const std::function<void(core::ProviderContainer &, QQuickItem *, int)> &act)
{
    core::ProviderContainer &container = line();
    pagebench::timeRoundsOn<QmlHarness>(state, openPerson, kRow, [&](QQuickItem *page, int round) { act(container, page, round); });
}

// One page height down, back to the top every fifth round.
void personScroll(benchmark::State &state)
{
    onPerson(state, [](core::ProviderContainer &, QQuickItem *page, int round) {
        QQuickItem *list = findNamedItem(page, QStringLiteral("call-detail-list"));
        list->setProperty("contentY", round % 5 == 4 ? list->property("originY").toReal()
                                                     : list->property("contentY").toReal() + list->height());
    });
}

// The live pull: the calls and contacts read again, the same.
void personLivePull(benchmark::State &state)
{
    onPerson(state, [](core::ProviderContainer &container, QQuickItem *, int) {
        container.invalidate(recentCallsProvider);
        container.invalidate(callContactsProvider);
    });
}

BENCHMARK(personOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(personScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(personLivePull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
