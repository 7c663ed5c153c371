// The support pages with their QML over fixed data, offscreen: 500 tickets and a ticket of
// 1,000 replies, each timed as the longest stall of the event loop while the page opens,
// scrolls a page height and reloads unchanged, with the rows built after each.
#include "features/auth/application/magic_link_providers.h"
#include "features/support/application/support_providers.h"
#include "features/support/presentation/support_screen_model.h"
#include "features/support/presentation/support_screens.h"

#include <page_bench.h>
#include <qml_harness.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::support;

const QSize kPageSize(400, 800);
// The one id that the provider override, the page's argument and the reload share. If they
// differed, the page would ask for a ticket that has no fixed data.
constexpr qint64 kLongTicket = 77;

api::SupportTicketList tickets()
{
    api::SupportTicketList list;
    for (int i = 0; i < 500; ++i) {
        api::SupportTicket ticket;
        ticket.id = 1000 + i;
        ticket.subject = QStringLiteral("The tunnel drops after %1 minutes").arg(i);
        // Indices 0, 3, 6 and so on are closed: 167 of the 500, which leaves 333 open.
        ticket.status = i % 3 == 0 ? QStringLiteral("closed") : QStringLiteral("open");
        ticket.createdAt = QStringLiteral("2026-12-01T10:00:00Z");
        ticket.hasNewReply = i % 7 == 0;
        list.tickets.push_back(ticket);
    }
    return list;
}

api::SupportTicketDetail longTicket()
{
    api::SupportTicketDetail detail;
    detail.id = kLongTicket;
    detail.subject = QStringLiteral("A long conversation");
    detail.status = QStringLiteral("open");
    for (int i = 0; i < 1000; ++i) {
        api::TicketMessage message;
        // Even replies come from the user and odd ones from staff, 500 each; only the staff ones
        // carry an author name.
        message.isStaff = i % 2 == 1;
        message.authorName = message.isStaff ? std::optional<QString>(QStringLiteral("Marta")) : std::nullopt;
        message.body = QStringLiteral("Reply %1: the connection still drops when the phone changes networks.").arg(i);
        message.createdAt = QStringLiteral("2026-12-01T10:00:00Z");
        detail.messages.push_back(message);
    }
    return detail;
}

// Holds the state that all benchmarks here share, built on the first call. The order of the
// statics matters: the screens are constructed with the container and the lifecycle, so both must
// exist before them.
core::ProviderContainer &container()
{
    // The tickets and replies are generated once, here, so a reload shows the same rows again and
    // generating them never falls into a timed stall.
    static core::ProviderContainer shared({ticketsListProvider.overrideWithValue(tickets()),
                                           ticketDetailProvider(kLongTicket).overrideWithValue(longTicket()),
                                           auth::magicLinkSignedInProvider.overrideWithValue(false)});
    static platform::AppLifecycle lifecycle;
    // The initialiser runs once, which keeps the QML types from being registered again by each
    // benchmark. The screens stay allocated for the rest of the process, as pages of every later
    // harness may use them.
    static SupportScreens *screens = [] {
        auto *made = new SupportScreens(shared, core::PageNavigation{}, lifecycle);
        registerSupportQmlTypes(made);
        return made;
    }();
    Q_UNUSED(screens);
    return shared;
}

// What the generic benchmarks need to know of a page. `rowPrefix` must match the start of the
// rows' object names, or the count of built rows stays 0; `list` must be the exact object name of
// the view, or the scroll and reload benchmarks are skipped.
struct Page {
    QUrl url;
    QVariantMap arguments;
    QString rowPrefix;
    QString list;
    std::function<void()> reload;
};

Page ticketList()
{
    return {supportScreenUrl(), {}, QStringLiteral("ticket-row-"), QStringLiteral("support-list"), [] { container().invalidate(ticketsListProvider); }};
}

Page conversation()
{
    return {ticketDetailScreenUrl(), {{QStringLiteral("id"), kLongTicket}}, QStringLiteral("ticket-message-"),
            QStringLiteral("ticket-messages"), [] { container().invalidate(ticketDetailProvider(kLongTicket)); }};
}

int built(QQuickItem *page, const QString &prefix)
{
    // Runs the pending deletions before counting, so that rows the list has let go of are not
    // counted with the new ones. A null page gives 0.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pagebench::itemsNamed(page, prefix);
}

void open(benchmark::State &state, const Page &shown)
{
    // Called for its side effects: the QML types must be registered before a page loads, and
    // building the data here keeps it out of the first stall.
    container();
    int rows = 0;
    for (auto _ : state) {
        // A new harness each time, so that no iteration finds the page already built. It is
        // constructed before the timed action and so is not part of the stall.
        QmlHarness harness;
        QQuickItem *page = nullptr;
        const double stall = pagebench::longestStallMs([&] { page = harness.showPage(shown.url, shown.arguments, kPageSize); });
        state.SetIterationTime(stall / 1000);
        rows = built(page, shown.rowPrefix);
    }
    state.counters["rowsBuilt"] = rows;
}

// Unlike `open`, keeps one page for all iterations, so each starts where the last one left off.
// With a list 700 high, ten scrolls take contentY from 0 to 7000, over new rows each time.
void scrollAndReload(benchmark::State &state, const Page &shown, bool scroll)
{
    container();
    QmlHarness harness;
    QQuickItem *page = harness.showPage(shown.url, shown.arguments, kPageSize);
    // Lets the first frame pass before any timing, so that the cost of opening does not land in
    // the first round.
    harness.waitForFrame();
    QQuickItem *list = page ? findNamedItem(page, shown.list) : nullptr;
    if (!list) {
        state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        const double stall = pagebench::longestStallMs([&] {
            // Sets the position in one jump without an animation, so the rows of the next page
            // height are all due at once.
            if (scroll)
                list->setProperty("contentY", list->property("contentY").toReal() + list->height());
            else
                shown.reload();
        });
        state.SetIterationTime(stall / 1000);
        rows = built(page, shown.rowPrefix);
    }
    state.counters["rowsBuilt"] = rows;
}

void ticketsOpen(benchmark::State &state) { open(state, ticketList()); }
void ticketsScroll(benchmark::State &state) { scrollAndReload(state, ticketList(), true); }
void ticketsRefresh(benchmark::State &state) { scrollAndReload(state, ticketList(), false); }
void repliesOpen(benchmark::State &state) { open(state, conversation()); }
void repliesScroll(benchmark::State &state) { scrollAndReload(state, conversation(), true); }
void repliesReload(benchmark::State &state) { scrollAndReload(state, conversation(), false); }

// UseManualTime makes the report show the stalls given to SetIterationTime; otherwise it would
// include the harness and the settling time of each round. The iteration count is fixed, as that
// settling makes a round far longer than its stall.
BENCHMARK(ticketsOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ticketsScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ticketsRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(repliesOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(repliesScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(repliesReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// No benchmark here checks a goal, so a slow stall shows in the report and not in the exit code.
int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
