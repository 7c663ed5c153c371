#include "features/call/domain/call_contact_list.h"
#include "features/call/presentation/call_rows.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel::call;

QList<CallContact> contacts()
{
    static const char *first[] = {"Ada", "Grace", "Alan", "Edsger", "Barbara", "Donald", "Ken", "Margaret", "Linus", "Frances"};
    static const char *last[] = {"Lovelace", "Hopper", "Turing", "Dijkstra", "Liskov", "Knuth", "Thompson", "Hamilton"};
    QList<CallContact> list;
    for (int n = 0; n < 2000; ++n) {
        CallContact contact;
        contact.id = QStringLiteral("ct_%1").arg(n);
        contact.name = QStringLiteral("%1 %2 %3").arg(QLatin1String(first[n % 10]), QLatin1String(last[(n / 10) % 8])).arg(n);
        contact.subtitle = QStringLiteral("Company %1").arg(n % 37);
        contact.phones = {QStringLiteral("+1 (415) 555-%1").arg(1000 + n)};
        contact.favourite = n % 97 == 0;
        list.append(contact);
    }
    return list;
}

// One keystroke of the contacts tab: filter, sort and sections of 2,000 contacts and the rows
// the page draws (goal: under 4 ms).
void contactsTabKeystroke(benchmark::State &state)
{
    const QList<CallContact> all = contacts();
    const QStringList typed{QString(), QStringLiteral("a"), QStringLiteral("ad"), QStringLiteral("ada"), QStringLiteral("5"),
                            QStringLiteral("555-1"), QStringLiteral("@gr")};
    qsizetype i = 0;
    for (auto _ : state) {
        QVariantMap view = callContactsView(all, typed.at(i++ % typed.size()));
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
