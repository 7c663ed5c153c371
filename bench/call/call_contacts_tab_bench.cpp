#include "call_bench_contacts.h"
#include "features/call/domain/call_contact_list.h"
#include "features/call/presentation/call_contact_rows.h"
#include "features/call/presentation/call_rows.h"


#include <benchmark/benchmark.h>

namespace {

using namespace ostrel::call;

QList<CallContact> contacts() { return bench::twoThousandContacts(); }

// One keystroke of the contacts tab's model: filter, sort and sections of 2,000 contacts, the
// view above the list and the list model handed the new rows (goal: under 4 ms).
void contactsTabKeystroke(benchmark::State &state)
{
    const QList<CallContact> all = contacts();
    const QStringList typed{QString(), QStringLiteral("a"), QStringLiteral("ad"), QStringLiteral("ada"), QStringLiteral("5"),
                            QStringLiteral("555-1"), QStringLiteral("@gr")};
    CallContactRows rows;
    qsizetype i = 0;
    for (auto _ : state) {
        CallContactListing listing = callContactListing(all, typed.at(i++ % typed.size()));
        QVariantMap view = callContactsView(listing, all.size());
        rows.setListing(std::move(listing));
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(contactsTabKeystroke)->Unit(benchmark::kMillisecond);

// The filter, sort and sections alone.
void contactsListing(benchmark::State &state)
{
    const QList<CallContact> all = contacts();
    const QStringList typed{QString(), QStringLiteral("a"), QStringLiteral("ad"), QStringLiteral("5")};
    qsizetype i = 0;
    for (auto _ : state) {
        CallContactListing listing = callContactListing(all, typed.at(i++ % typed.size()));
        benchmark::DoNotOptimize(listing);
    }
}
BENCHMARK(contactsListing)->Unit(benchmark::kMillisecond);

}  // namespace
