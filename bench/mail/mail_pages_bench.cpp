// The mail pages with their QML, offscreen, their lists loaded through the app's mail client
// from a server on loopback: the longest stall of the event loop while a page opens (over no
// rows, until all of them arrived), scrolls a page height and refreshes (until the same answer
// was read again), with the rows built after each. The message list holds 5,000 messages,
// spread over ten aliases or all of one alias, and a chip tap narrows it; the message view
// holds a 1 MiB body without a break opportunity; the mail screen and the compose page's
// sender picker list 1,000 aliases.
#include "features/mail/application/mail_providers.h"
#include "features/mail/presentation/mail_message_model.h"
#include "features/mail/presentation/mail_messages_model.h"
#include "features/mail/presentation/mail_screen_model.h"
#include "features/mail/presentation/mail_screens.h"

#include <bench_goals.h>
#include <canned_server.h>
#include <list_answers.h>
#include <list_page_bench.h>
#include <page_bench.h>
#include <page_load.h>
#include <page_rounds.h>
#include <qml_harness.h>
#include <signed_in_session.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace ostrel;
using namespace ostrel::mail;

const QSize kPageSize(400, 800);
// Joins the overridden provider in container() to the page's id property; a page opened with
// another id would miss the prepared message.
const QString kLongMessage = QStringLiteral("msg_long");

api::MailMessageDetail longMessage()
{
    api::MailMessageDetail message;
    message.fromAddr = QStringLiteral("sender@example.com");
    message.toAddr = QStringLiteral("shop.deals@relay.ostrel.app");
    message.subject = QStringLiteral("One long line");
    message.hasBody = true;
    // 1,048,576 letters with no space or tag between them, about 2 MiB as held in the QString.
    message.bodyHtml = QString(1 << 20, QLatin1Char('x'));
    message.receivedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    return message;
}

constexpr int kMessages = 5000;
constexpr int kAliases = 1000;
const QByteArray kMessagesPath = "/api/me/mail/messages";
const QByteArray kAliasesPath = "/api/me/mail/aliases";
const QString kAll = QStringLiteral("all");

// The ids the answers give the aliases.
QString aliasId(int i) { return QStringLiteral("a%1").arg(i); }

// The container that the benchmarks here share, made at the first call. The long message and the
// overview are fixed values, so those need no request, while the alias and message lists go
// through a real client to the loopback server. Since it lives on from one benchmark to the next,
// each one that shows a list first serves the answer it needs.
core::ProviderContainer &container()
{
    static core::ProviderContainer shared(
        {pagebench::signedIn(),
         app::mailClientProvider.overrideWithValue(std::make_shared<api::MailClient>(bench::server().base(), bench::http())),
         mailMessageProvider(kLongMessage).overrideWithValue(longMessage()),
         mailOverviewProvider.overrideWithValue(std::nullopt)});
    // A static, so the QML types are registered once per process, and after the container that the
    // screens refer to. The object is never deleted and stays valid for any page that is opened
    // later.
    static MailScreens *screens = [] {
        auto *made = new MailScreens(shared, MailPlatform{});
        registerMailQmlTypes(made);
        return made;
    }();
    Q_UNUSED(screens);
    return shared;
}

void mailMessagePageOpen(benchmark::State &state)
{
    // Called for its effect: the QML types have to be registered before the page that uses them is
    // loaded.
    container();
    int rows = 0;
    double worst = 0;
    for (auto _ : state) {
        // A new harness for each round, so the page is built from nothing every time; making and
        // destroying the harness stays outside the measured stall.
        QmlHarness harness;
        QQuickItem *page = nullptr;
        const double stall = pagebench::longestStallMs([&] {
            page = harness.showPage(mailMessageScreenUrl(), {{QStringLiteral("id"), kLongMessage}}, kPageSize);
        });
        // The library takes seconds: a stall of 12 ms is reported as 0.012. It averages the
        // rounds, which would hide a single long stall, so the worst is kept apart for the goal:
        // stalls of 5, 5 and 20 ms average 10, but the goal is checked against 20.
        state.SetIterationTime(stall / 1000);
        worst = std::max(worst, stall);
        rows = pagebench::itemsNamed(page, QStringLiteral("mail-message-body-"));
    }
    state.counters["piecesBuilt"] = rows;
    bench::checkGoal(state, worst, bench::kGoalMs);
}
BENCHMARK(mailMessagePageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void mailMessagePageScroll(benchmark::State &state)
{
    container();
    QmlHarness harness;
    QQuickItem *page = harness.showPage(mailMessageScreenUrl(), {{QStringLiteral("id"), kLongMessage}}, kPageSize);
    // Lets the first frame pass, so that its work is not counted in the first scroll.
    harness.waitForFrame();
    QQuickItem *list = findNamedItem(page, QStringLiteral("mail-message-pieces"));
    if (!list) {
        // The QML warnings become the error text, as they are the likeliest to tell why the list
        // is not there. The return keeps the loop from running on a null list.
        state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
        return;
    }
    int rows = 0;
    double worst = 0;
    for (auto _ : state) {
        // Each round moves on by one height from where the last one stopped, so new pieces come
        // into view instead of ones already built.
        const double stall =
            pagebench::longestStallMs([&] { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
        state.SetIterationTime(stall / 1000);
        worst = std::max(worst, stall);
        rows = pagebench::itemsNamed(page, QStringLiteral("mail-message-body-"));
    }
    state.counters["piecesBuilt"] = rows;
    bench::checkGoal(state, worst, bench::kGoalMs);
}
BENCHMARK(mailMessagePageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The answer served on `path`, read into `provider`.
template <typename P>
void serve(const P &provider, const QByteArray &path, QByteArray body)
{
    // The body is set before the provider is invalidated, or the new read could still get the old
    // answer. The wait then keeps this loading out of whatever is timed next.
    bench::server().setBodyFor(path, std::move(body));
    container().invalidate(provider);
    pagebench::waitSettled(container(), provider);
}

void listAliases(int count) { serve(mailAliasesProvider, kAliasesPath, bench::answers::mailAliases(count)); }

// Arg 10: the messages spread over ten aliases; 1: all of one alias.
void listMessages(int aliasCount)
{
    // Ten aliases are listed even when all messages belong to one, so the two arguments differ
    // only in the messages.
    listAliases(10);
    serve(mailMessagesProvider(kAll), kMessagesPath, bench::answers::mailMessages(kMessages, aliasCount));
}

// Sets only the limit and no condition of its own for the end of the action; used where an action
// waits for no answer from the server.
const pagebench::ListLoad kGoal{.goalMs = bench::kGoalMs};

// The message list, again read from the server.
const pagebench::ListLoad kMessagesRead{.shown = [](QQuickItem *) { return pagebench::settled(container(), mailMessagesProvider(kAll)); },
                                        .goalMs = bench::kGoalMs};

QQuickItem *openMessages(QmlHarness &harness) { return harness.showPage(mailMessagesScreenUrl(), {}, kPageSize); }

void mailMessagesPageOpen(benchmark::State &state)
{
    const int aliasCount = int(state.range(0));
    // Loads the ten aliases as well as the messages; the messages are then replaced by the empty
    // answer that the opening starts from.
    listMessages(aliasCount);
    const auto member = mailMessagesProvider(kAll);
    pagebench::timeOpening<QmlHarness>(
        state, openMessages, QStringLiteral("mail-message-"),
        {.empty = pagebench::emptyThenServe(container(), member, kMessagesPath, bench::answers::mailMessages(0),
                                            bench::answers::mailMessages(kMessages, aliasCount)),
         .shown = [member](QQuickItem *page) {
             // Both tests are needed. The empty answer also counts as settled once it is read,
             // with a count of 0, and the provider can hold the 5,000 messages before the list has
             // taken them over.
             return pagebench::settled(container(), member) &&
                    pagebench::listCount(page, QStringLiteral("mail-messages-list")) == kMessages;
         },
         .goalMs = bench::kGoalMs});
}

// One action on the open message list, timed, after `prepare`.
void onMessageList(benchmark::State &state, const std::function<void(MailMessagesModel &, QQuickItem *)> &prepare,
                   const std::function<void(MailMessagesModel &, QQuickItem *)> &act, const pagebench::ListLoad &load = kGoal)
{
    // Served afresh, so the benchmark does not depend on what the one before it left in the shared
    // container.
    listMessages(int(state.range(0)));
    pagebench::timeOnPageList<MailMessagesModel, QmlHarness>(state, openMessages, QStringLiteral("mail-messages-list"),
                                                              QStringLiteral("mail-message-"), prepare, act, load);
}

void mailMessagesPageChip(benchmark::State &state)
{
    // The preparation goes back to all aliases, so that the timed tap has something to narrow;
    // choosing a0 when it is already chosen would change nothing.
    onMessageList(
        state, [](MailMessagesModel &vm, QQuickItem *) { vm.select(QString()); },
        [](MailMessagesModel &vm, QQuickItem *) { vm.select(aliasId(0)); });
}

void mailMessagesPageAll(benchmark::State &state)
{
    // The reverse of the chip benchmark: the list is narrowed first, and the timed step brings the
    // other rows back.
    onMessageList(
        state, [](MailMessagesModel &vm, QQuickItem *) { vm.select(aliasId(0)); },
        [](MailMessagesModel &vm, QQuickItem *) { vm.select(QString()); });
}

void mailMessagesPageScroll(benchmark::State &state)
{
    // Goes back to originY and not to 0, because a ListView may move its origin as it learns the
    // real heights of its rows. Each timed scroll therefore starts at the true top.
    onMessageList(
        state, [](MailMessagesModel &, QQuickItem *list) { list->setProperty("contentY", list->property("originY")); },
        [](MailMessagesModel &, QQuickItem *list) { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
}

void mailMessagesPageRefresh(benchmark::State &state)
{
    // Needs no preparation, since the server still gives the same answer and the list ends as it
    // began. The condition makes the measurement last until that answer has been read.
    onMessageList(
        state, [](MailMessagesModel &, QQuickItem *) {}, [](MailMessagesModel &vm, QQuickItem *) { vm.refresh(); },
        kMessagesRead);
}

// The count of rounds is fixed because the library would otherwise repeat until the reported
// stalls add up to its minimum time: at half a second and 5 ms a stall, about a hundred page
// openings.
BENCHMARK(mailMessagesPageOpen)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(mailMessagesPageChip)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mailMessagesPageAll)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mailMessagesPageScroll)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mailMessagesPageRefresh)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The mail screen with 1,000 aliases: open, a scroll of a page height, and the pull to refresh
// that brings the same aliases.
QQuickItem *openAliases(QmlHarness &harness) { return harness.showPage(mailScreenUrl(), {}, kPageSize); }

// As with the messages, the container is looked up only when the condition is asked.
const pagebench::ListLoad kAliasesRead{.shown = [](QQuickItem *) { return pagebench::settled(container(), mailAliasesProvider); },
                                       .goalMs = bench::kGoalMs};

void mailAliasesPageOpen(benchmark::State &state)
{
    listAliases(kAliases);
    pagebench::timeOpening<QmlHarness>(
        state, openAliases, QStringLiteral("alias-row-"),
        {.empty = pagebench::emptyThenServe(container(), mailAliasesProvider, kAliasesPath, bench::answers::mailAliases(0),
                                            bench::answers::mailAliases(kAliases)),
         .shown = [](QQuickItem *page) {
             // At least 1,000 and not exactly: rows that the list may hold besides the aliases do
             // not keep the opening from ending.
             return pagebench::settled(container(), mailAliasesProvider) &&
                    pagebench::listCount(page, QStringLiteral("mail-list")) >= kAliases;
         },
         .goalMs = bench::kGoalMs});
}

void onAliasList(benchmark::State &state, const std::function<void(MailScreenModel &, QQuickItem *)> &act,
                 const pagebench::ListLoad &load = kGoal)
{
    // No preparation is passed below, so nothing puts the list back and each scroll goes on from
    // where the last one stopped.
    listAliases(kAliases);
    pagebench::timeOnPageList<MailScreenModel, QmlHarness>(state, openAliases, QStringLiteral("mail-list"),
                                                            QStringLiteral("alias-row-"), nullptr, act, load);
}

void mailAliasesPageScroll(benchmark::State &state)
{
    onAliasList(state, [](MailScreenModel &, QQuickItem *list) {
        list->setProperty("contentY", list->property("contentY").toReal() + list->height());
    });
}

void mailAliasesPageRefresh(benchmark::State &state)
{
    // The model's own refresh, timed until the provider has settled again.
    onAliasList(state, [](MailScreenModel &vm, QQuickItem *) { vm.refresh(); }, kAliasesRead);
}

BENCHMARK(mailAliasesPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(mailAliasesPageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mailAliasesPageRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The compose page with 1,000 aliases to send from: open, a scroll of a page height, and the
// same aliases again.
void mailComposePage(benchmark::State &state, pagebench::ListPageStep step)
{
    // Loaded before any step, so the sender picker has its 1,000 aliases from the start.
    listAliases(kAliases);
    // The compose page is refreshed by invalidating the alias provider directly. The server still
    // holds the same 1,000 aliases, so the page gets an equal list again.
    pagebench::runListPageStep(
        state, step,
        [](QmlHarness &harness) {
            // An invalid QVariant as the draft opens the page with nothing filled in from a saved
            // one.
            return harness.showPage(mailComposeScreenUrl(), {{QStringLiteral("draft"), QVariant()}}, kPageSize);
        },
        QStringLiteral("mail-compose-form"), [](QQuickItem *) { container().invalidate(mailAliasesProvider); }, kAliasesRead);
}
BENCHMARK_CAPTURE(mailComposePage, open, pagebench::ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(mailComposePage, scroll, pagebench::ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(mailComposePage, refresh, pagebench::ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Qt Quick needs an application object before the first window, which BENCHMARK_MAIN does not
// make, so the run starts through the shared page runner.
int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
