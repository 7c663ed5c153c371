// The tabs of the phone line's home with 2,000 calls, conversations, voicemails and contacts,
// and a conversation of 5,000 messages, QML included: each page built offscreen over fixed
// data, timed by the longest time the event loop was held up while a page opened, scrolled a
// page height, took a search keystroke (SMS) and took the live pull of every 15 s with nothing
// new, with the number of rows built.
#include "call_bench_contacts.h"
#include "call_bench_line.h"
#include "call_bench_screens.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_home_model.h"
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

QString numberOf(int n) { return QStringLiteral("+1415555%1").arg(1000 + n % 9000); }

QList<RecentCall> manyCalls()
{
    QList<RecentCall> out;
    for (int n = 0; n < kCount; ++n) {
        RecentCall call;
        call.id = QStringLiteral("call_%1").arg(n);
        call.counterpart = numberOf(n);
        if (n % 3 == 0)
            call.contactName = QStringLiteral("Person %1").arg(n);
        call.counterpartCountry = QStringLiteral("US");
        call.ownNumber = QStringLiteral("+14155550123");
        call.direction = n % 4 == 0 ? CallDirection::missed : n % 4 == 1 ? CallDirection::incoming : CallDirection::outgoing;
        call.startedAt = kNow.addSecs(-600LL * n);
        call.duration = std::chrono::seconds(n % 4 == 0 ? 0 : 30 + n % 300);
        out.append(call);
    }
    return out;
}

QList<SmsThread> manyThreads()
{
    QList<SmsThread> out;
    for (int n = 0; n < kCount; ++n) {
        SmsThread thread;
        thread.id = QStringLiteral("th_%1").arg(n);
        thread.number = numberOf(n);
        thread.displayName = n % 2 ? QStringLiteral("Friend %1").arg(n) : *thread.number;
        thread.preview = QStringLiteral("See you at the engine room at %1").arg(n % 24);
        thread.lastMessageAt = kNow.addSecs(-900LL * n);
        thread.unreadCount = n % 9 == 0 ? 2 : 0;
        out.append(thread);
    }
    return out;
}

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

QList<Voicemail> manyVoicemails()
{
    QList<Voicemail> out;
    for (int n = 0; n < kCount; ++n) {
        Voicemail voicemail;
        voicemail.id = QStringLiteral("vm_%1").arg(n);
        voicemail.callerNumber = numberOf(n);
        if (n % 2)
            voicemail.contactName = QStringLiteral("Caller %1").arg(n);
        voicemail.transcript = QStringLiteral("Hi, it's about the invoice number %1, call me back.").arg(n);
        voicemail.createdAt = kNow.addSecs(-1800LL * n);
        voicemail.duration = std::chrono::seconds(5 + n % 90);
        voicemail.unread = n % 5 == 0;
        out.append(voicemail);
    }
    return out;
}

std::vector<core::Override> lineData()
{
    std::vector<core::Override> line = bench::connectedLine();
    line.push_back(recentCallsProvider.overrideWithValue(manyCalls()));
    line.push_back(smsThreadsProvider.overrideWithValue(manyThreads()));
    line.push_back(voicemailsProvider.overrideWithValue(manyVoicemails()));
    line.push_back(callContactsProvider.overrideWithValue(bench::twoThousandContacts()));
    line.push_back(smsMessagesProvider(QStringLiteral("th_0")).overrideWithValue(manyMessages()));
    return line;
}

core::ProviderContainer &line() { return bench::registeredLine(lineData); }

QQuickItem *openTab(QmlHarness &harness, const char *segment)
{
    return harness.showPage(callHomeScreenUrl(), {{QStringLiteral("segment"), QString::fromLatin1(segment)}}, QSize(400, 800));
}

void open(benchmark::State &state, const char *segment, const char *rowPrefix)
{
    line();
    pagebench::timeOpening<QmlHarness>(state, [segment](QmlHarness &harness) { return openTab(harness, segment); },
                                       QString::fromLatin1(rowPrefix));
}

// Times `act` on the open tab, once per iteration.
void onTab(benchmark::State &state, const char *segment, const char *rowPrefix,
           const std::function<void(core::ProviderContainer &, QQuickItem *, int)> &act)
{
    core::ProviderContainer &container = line();
    pagebench::timeRoundsOn<QmlHarness>(state, [segment](QmlHarness &harness) { return openTab(harness, segment); },
                                        QString::fromLatin1(rowPrefix),
                                        [&](QQuickItem *page, int round) { act(container, page, round); });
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
    void name##LivePull(benchmark::State &state) { onTab(state, segment, prefix, livePull); }             \
    BENCHMARK(name##Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);               \
    BENCHMARK(name##Scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);             \
    BENCHMARK(name##LivePull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)

TAB_BENCHMARKS(calls, "calls", "call-recent-call_");
TAB_BENCHMARKS(smsThreads, "sms", "call-sms-th_");
TAB_BENCHMARKS(voicemails, "voicemail", "call-vm-vm_");
TAB_BENCHMARKS(contacts, "contacts", "call-contact-");

// A search keystroke that keeps one conversation in ten, then the one that brings all back.
void smsThreadsKeystroke(benchmark::State &state)
{
    onTab(state, "sms", "call-sms-th_", [](core::ProviderContainer &, QQuickItem *page, int round) {
        pageModel<CallHomeModel>(page)->setSmsQuery(round % 2 ? QString() : QStringLiteral("friend 1"));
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

void onThread(benchmark::State &state, const std::function<void(core::ProviderContainer &, QQuickItem *, int)> &act)
{
    core::ProviderContainer &container = line();
    pagebench::timeRoundsOn<QmlHarness>(state, openThread, QStringLiteral("call-bubble-msg_"),
                                        [&](QQuickItem *page, int round) { act(container, page, round); });
}

void smsThreadOpen(benchmark::State &state)
{
    line();
    pagebench::timeOpening<QmlHarness>(state, openThread, QStringLiteral("call-bubble-msg_"));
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
    onThread(state, [](core::ProviderContainer &container, QQuickItem *, int) {
        container.invalidate(smsMessagesProvider(QStringLiteral("th_0")));
        container.invalidate(smsThreadsProvider);
        container.invalidate(callWalletProvider);
    });
}
BENCHMARK(smsThreadOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(smsThreadScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(smsThreadLivePull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
