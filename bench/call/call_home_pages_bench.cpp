// The tabs of the phone line's home, QML included: calls, conversations and voicemails read
// through the line's repository (its session and offline copies) from a server on loopback that
// answers 1,000 of each (the line keeps 100); as fixed records, 2,000 contacts and a
// conversation of 5,000 messages. Each page is built offscreen and timed by the longest time
// the event loop was held up while it opened (over no rows, until they arrived), scrolled a
// page height, took a search keystroke (SMS) and took the live pull of every 15 s with nothing
// new (until every list was read again), with the number of rows built.
#include "call_bench_contacts.h"
#include "call_bench_line.h"
#include "call_bench_screens.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_home_model.h"
#include "features/call/presentation/call_screens.h"

#include <bench_goals.h>
#include <canned_server.h>
#include <list_answers.h>
#include <page_load.h>
#include <page_rounds.h>
#include <phone_line.h>
#include <qml_harness.h>

#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace ostrel;
using namespace ostrel::call;

constexpr int kAnswered = 1000;
const QDateTime kNow = QDateTime::currentDateTimeUtc();
const QByteArray kCallsPath = ostrel::bench::kCallApi + "/calls";
const QByteArray kThreadsPath = ostrel::bench::kCallApi + "/threads";
const QByteArray kVoicemailsPath = ostrel::bench::kCallApi + "/voicemails";

QList<SmsMessage> manyMessages()
{
    QList<SmsMessage> out;
    for (int n = 0; n < 5000; ++n) {
        out.append(SmsMessage{QStringLiteral("msg_%1").arg(n), n % 3 == 0,
                              QStringLiteral("Message %1: are we still on for the engine room at eight?").arg(n),
                              kNow.addSecs(-90LL * (5000 - n))});
    }
    return out;
}

std::vector<core::Override> lineData()
{
    static ostrel::bench::PhoneLine phone;
    std::vector<core::Override> line = call::bench::connectedLine();
    line.push_back(callRepositoryProvider.overrideWithValue(phone.repository));
    line.push_back(callContactsProvider.overrideWithValue(call::bench::twoThousandContacts()));
    line.push_back(smsMessagesProvider(QStringLiteral("th_0")).overrideWithValue(manyMessages()));
    return line;
}

// The line with 1,000 of each list on the server.
core::ProviderContainer &line()
{
    static const bool served = [] {
        using namespace ostrel::bench;
        server().setBody("{}");
        server().setBodyFor(kCallsPath, answers::phoneCalls(kAnswered));
        server().setBodyFor(kThreadsPath, answers::smsThreads(kAnswered));
        server().setBodyFor(kVoicemailsPath, answers::voicemails(kAnswered));
        return true;
    }();
    Q_UNUSED(served);
    return call::bench::registeredLine(lineData);
}

bool listsSettled()
{
    core::ProviderContainer &container = line();
    return pagebench::settled(container, recentCallsProvider) && pagebench::settled(container, smsThreadsProvider) &&
           pagebench::settled(container, voicemailsProvider);
}

// What a tab's open waits for: its list read and the rows the line keeps shown.
bool tabShown(QQuickItem *page)
{
    auto *vm = pageModel<CallHomeModel>(page);
    return listsSettled() && vm && vm->rows()->rowCount() == ostrel::bench::kPhoneRowsKept;
}

// The tab's list emptied before each open, its 1,000 waiting on the server.
template <typename P>
pagebench::ListLoad tabLoad(const P &provider, const QByteArray &path, QByteArray (*answer)(int))
{
    return {.empty = pagebench::emptyThenServe(line(), provider, path, answer(0), answer(kAnswered)),
            .shown = tabShown,
            .goalMs = ostrel::bench::kGoalMs};
}

pagebench::ListLoad loadOf(const char *segment)
{
    using namespace ostrel::bench::answers;
    const QByteArray name(segment);
    if (name == "calls")
        return tabLoad(recentCallsProvider, kCallsPath, phoneCalls);
    if (name == "sms")
        return tabLoad(smsThreadsProvider, kThreadsPath, smsThreads);
    if (name == "voicemail")
        return tabLoad(voicemailsProvider, kVoicemailsPath, voicemails);
    return {.shown = [](QQuickItem *) { return listsSettled(); }, .goalMs = ostrel::bench::kGoalMs};
}

const pagebench::ListLoad kGoal{.goalMs = ostrel::bench::kGoalMs};
// A round that reads every list again.
const pagebench::ListLoad kListsRead{.shown = [](QQuickItem *) { return listsSettled(); }, .goalMs = ostrel::bench::kGoalMs};

QQuickItem *openTab(QmlHarness &harness, const char *segment)
{
    return harness.showPage(callHomeScreenUrl(), {{QStringLiteral("segment"), QString::fromLatin1(segment)}}, QSize(400, 800));
}

void open(benchmark::State &state, const char *segment, const char *rowPrefix)
{
    line();
    pagebench::timeOpening<QmlHarness>(state, [segment](QmlHarness &harness) { return openTab(harness, segment); },
                                       QString::fromLatin1(rowPrefix), loadOf(segment));
}

// Times `act` on the open tab, once per iteration.
void onTab(benchmark::State &state, const char *segment, const char *rowPrefix,
           const std::function<void(core::ProviderContainer &, QQuickItem *, int)> &act, const pagebench::ListLoad &load = kGoal)
{
    core::ProviderContainer &container = line();
    pagebench::timeRoundsOn<QmlHarness>(
        state,
        [segment](QmlHarness &harness) {
            QQuickItem *page = openTab(harness, segment);
            // The rounds act on the tab with its rows.
            pagebench::waitSettled(line(), recentCallsProvider);
            pagebench::waitSettled(line(), smsThreadsProvider);
            pagebench::waitSettled(line(), voicemailsProvider);
            return page;
        },
        QString::fromLatin1(rowPrefix), [&](QQuickItem *page, int round) { act(container, page, round); }, load);
}

// One page height down, back to the top every fifth round.
void scroll(core::ProviderContainer &, QQuickItem *page, int round)
{
    QQuickItem *list = findNamedItem(page, QStringLiteral("call-home-list"))->childItems().value(0);
    auto *flick = list ? list->property("item").value<QQuickItem *>() : nullptr;
    if (!flick)
        return;
    flick->setProperty("contentY", round % 5 == 4 ? flick->property("originY").toReal()
                                                  : flick->property("contentY").toReal() + flick->height());
}

// The live pull: every list of the home read again, with the same rows.
void livePull(core::ProviderContainer &container, QQuickItem *, int)
{
    container.invalidate(callStatusProvider);
    container.invalidate(recentCallsProvider);
    container.invalidate(smsThreadsProvider);
    container.invalidate(voicemailsProvider);
    container.invalidate(callContactsProvider);
}

#define TAB_BENCHMARKS(name, segment, prefix)                                                            \
    void name##Open(benchmark::State &state) { open(state, segment, prefix); }                            \
    void name##Scroll(benchmark::State &state) { onTab(state, segment, prefix, scroll); }                 \
    void name##LivePull(benchmark::State &state) { onTab(state, segment, prefix, livePull, kListsRead); } \
    BENCHMARK(name##Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);               \
    BENCHMARK(name##Scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);             \
    BENCHMARK(name##LivePull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)

TAB_BENCHMARKS(calls, "calls", "call-recent-call_");
TAB_BENCHMARKS(smsThreads, "sms", "call-sms-th_");
TAB_BENCHMARKS(voicemails, "voicemail", "call-vm-vm_");
TAB_BENCHMARKS(contacts, "contacts", "call-contact-");

// A search keystroke that keeps about one conversation in ten (12 of 100), then the one that
// brings all back.
void smsThreadsKeystroke(benchmark::State &state)
{
    onTab(state, "sms", "call-sms-th_", [](core::ProviderContainer &, QQuickItem *page, int round) {
        pageModel<CallHomeModel>(page)->setSmsQuery(round % 2 ? QString() : QStringLiteral("message 1"));
    });
}
BENCHMARK(smsThreadsKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The conversation of 5,000 messages: opened at the newest, scrolled up a page height, and
// pulled with nothing new.
QQuickItem *openThread(QmlHarness &harness)
{
    return harness.showPage(callSmsThreadScreenUrl(), {{QStringLiteral("threadId"), QStringLiteral("th_0")}, {QStringLiteral("to"), QVariant()}},
                            QSize(400, 800));
}

void onThread(benchmark::State &state, const std::function<void(core::ProviderContainer &, QQuickItem *, int)> &act,
              const pagebench::ListLoad &load = kGoal)
{
    core::ProviderContainer &container = line();
    pagebench::timeRoundsOn<QmlHarness>(state, openThread, QStringLiteral("call-bubble-msg_"),
                                        [&](QQuickItem *page, int round) { act(container, page, round); }, load);
}

void smsThreadOpen(benchmark::State &state)
{
    line();
    pagebench::timeOpening<QmlHarness>(state, openThread, QStringLiteral("call-bubble-msg_"), kGoal);
}
void smsThreadScroll(benchmark::State &state)
{
    onThread(state, [](core::ProviderContainer &, QQuickItem *page, int round) {
        QQuickItem *list = findNamedItem(page, QStringLiteral("call-sms-bubbles"));
        list->setProperty("contentY", round % 5 == 4 ? list->property("contentY").toReal() + 4 * list->height()
                                                     : list->property("contentY").toReal() - list->height());
    });
}
void smsThreadLivePull(benchmark::State &state)
{
    onThread(
        state,
        [](core::ProviderContainer &container, QQuickItem *, int) {
            container.invalidate(smsMessagesProvider(QStringLiteral("th_0")));
            container.invalidate(smsThreadsProvider);
            container.invalidate(callWalletProvider);
        },
        kListsRead);
}
BENCHMARK(smsThreadOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(smsThreadScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(smsThreadLivePull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
