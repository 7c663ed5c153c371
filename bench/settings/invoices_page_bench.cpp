// The invoices page with its QML over 1,000 invoices, offscreen: the longest stall of the event
// loop while the page opens, a filter chip narrows it and "All" brings it back, the list
// scrolls a page height and reloads unchanged, with the invoice rows built after each.
#include "features/settings/application/invoice_providers.h"
#include "features/settings/presentation/invoice_screens.h"
#include "features/settings/presentation/invoices_model.h"
#include "features/vpn/application/vpn_account_providers.h"

#include <page_bench.h>
#include <page_rounds.h>
#include <qml_harness.h>

#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::settings;

const QSize kPageSize(400, 800);

// A thousand invoices over three years: plans, eSIMs and phone credit, a few unpaid or refunded.
QList<MobileInvoice> invoices()
{
    // Taken in turn by i % 3, which gives 334 subscriptions, 333 eSIMs and 333 calls.
    static const char *categories[] = {"subscription", "esim", "call"};
    QList<MobileInvoice> out;
    // A fixed date instead of the clock, so each run shows the same texts. Invoice 999 falls 999
    // days earlier, on 2024-03-26, and the list is built newest first.
    const QDateTime start(QDate(2026, 12, 20), QTime(10, 0));
    for (int i = 0; i < 1000; ++i) {
        MobileInvoice invoice;
        invoice.id = 5000 + i;
        invoice.number = QStringLiteral("OST-%1").arg(invoice.id);
        // Every 17th invoice is open, from 0 to 986, 59 in all.
        invoice.status = i % 17 == 0 ? QStringLiteral("open") : QStringLiteral("paid");
        invoice.createdAt = start.addDays(-i);
        // Paid in the moment it was created; an open invoice has no paid date.
        invoice.paidAt = invoice.status == QStringLiteral("paid") ? invoice.createdAt : std::nullopt;
        invoice.amountCents = invoice.totalCents = 999 + i;
        invoice.currency = QStringLiteral("USD");
        // Every 23rd invoice, 0 to 989, is refunded in full: 44 of them.
        invoice.refundedCents = i % 23 == 0 ? invoice.totalCents : 0;
        invoice.itemName = QStringLiteral("Item %1").arg(i);
        invoice.category = QString::fromLatin1(categories[i % 3]);
        invoice.brand = QStringLiteral("visa");
        invoice.last4 = QStringLiteral("4242");
        invoice.source = QStringLiteral("stripe");
        out.push_back(invoice);
    }
    return out;
}

core::ProviderContainer &container()
{
    // The list is built once and held as the provider's value, so a reload brings the same
    // invoices and the benchmark times an unchanged list. The account is given as absent.
    static core::ProviderContainer shared({vpn::invoicesProvider.overrideWithValue(invoices()),
                                           invoiceAccountProvider.overrideWithValue(std::nullopt)});
    // Runs once for the process, however often container() is called.
    static bool registered = [] {
        registerInvoiceQmlTypes(new InvoiceScreens(shared, InvoiceNavigation{}));
        return true;
    }();
    Q_UNUSED(registered);
    return shared;
}

QQuickItem *openInvoices(QmlHarness &harness) { return harness.showPage(invoicesScreenUrl(), {}, kPageSize); }

void invoicesPageOpen(benchmark::State &state)
{
    // Must come before the page opens, since it registers the types that the QML uses.
    container();
    // The dash keeps the list itself apart from its rows: `invoices-list` does not start with
    // `invoice-`.
    pagebench::timeOpening<QmlHarness>(state, openInvoices, QStringLiteral("invoice-"));
}

// Shared by the benchmarks that act on an open page: `prepare` sets the starting state and `act`
// is the change to measure.
void onInvoices(benchmark::State &state, const std::function<void(InvoicesModel &, QQuickItem *)> &prepare,
                const std::function<void(InvoicesModel &, QQuickItem *)> &act)
{
    container();
    pagebench::timeOnPageList<InvoicesModel, QmlHarness>(state, openInvoices, QStringLiteral("invoices-list"),
                                                          QStringLiteral("invoice-"), prepare, act);
}

// Goes back to "all" first; otherwise a later round would select the filter that is already on and
// measure nothing. The change takes the list from 1,000 invoices to the 333 with i % 3 == 1.
void invoicesPageFilter(benchmark::State &state)
{
    onInvoices(
        state, [](InvoicesModel &vm, QQuickItem *) { vm.selectFilter(QStringLiteral("all")); },
        [](InvoicesModel &vm, QQuickItem *) { vm.selectFilter(QStringLiteral("esim")); });
}

// The opposite way, from 333 invoices back to 1,000, so the rows that the filter had dropped have
// to return.
void invoicesPageAll(benchmark::State &state)
{
    onInvoices(
        state, [](InvoicesModel &vm, QQuickItem *) { vm.selectFilter(QStringLiteral("esim")); },
        [](InvoicesModel &vm, QQuickItem *) { vm.selectFilter(QStringLiteral("all")); });
}

// Each round begins at the list's own origin, which a ListView can shift away from 0, and moves
// down by the height of the list.
void invoicesPageScroll(benchmark::State &state)
{
    onInvoices(
        state, [](InvoicesModel &, QQuickItem *list) { list->setProperty("contentY", list->property("originY")); },
        [](InvoicesModel &, QQuickItem *list) { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
}

void invoicesPageRefresh(benchmark::State &state)
{
    onInvoices(state, [](InvoicesModel &, QQuickItem *) {}, [](InvoicesModel &vm, QQuickItem *) { vm.refresh(); });
}

// Manual time reports what the timing helpers measure rather than the whole loop, which also
// includes the preparation.
BENCHMARK(invoicesPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(invoicesPageFilter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(invoicesPageAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(invoicesPageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(invoicesPageRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
