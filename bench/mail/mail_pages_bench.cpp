// The mail pages with their QML over fixed data, offscreen: the longest stall of the event loop
// while a page opens, scrolls a page height and refreshes, with the rows built after each. The
// message list holds 5,000 messages, spread over ten aliases or all of one alias, and a chip
// tap narrows it; the message view holds a 1 MiB body without a break opportunity; the mail
// screen and the compose page's sender picker list 1,000 aliases.
#include "features/mail/application/mail_providers.h"
#include "features/mail/presentation/mail_message_model.h"
#include "features/mail/presentation/mail_messages_model.h"
#include "features/mail/presentation/mail_screen_model.h"
#include "features/mail/presentation/mail_screens.h"

#include <list_page_bench.h>
#include <page_bench.h>
#include <page_rounds.h>
#include <qml_harness.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::mail;

const QSize kPageSize(400, 800);
const QString kLongMessage = QStringLiteral("msg_long");

api::MailMessageDetail longMessage()
{
    api::MailMessageDetail message;
    message.fromAddr = QStringLiteral("sender@example.com");
    message.toAddr = QStringLiteral("shop.deals@relay.ostrel.app");
    message.subject = QStringLiteral("One long line");
    message.hasBody = true;
    message.bodyHtml = QString(1 << 20, QLatin1Char('x'));
    message.receivedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    return message;
}

QString aliasId(int i) { return QStringLiteral("al_%1").arg(i); }

QList<api::MailAlias> aliases(int count)
{
    QList<api::MailAlias> out;
    for (int i = 0; i < count; ++i) {
        api::MailAlias alias;
        alias.id = aliasId(i);
        alias.localPart = QStringLiteral("alias%1").arg(i);
        alias.address = alias.localPart + QStringLiteral("@relay.ostrel.app");
        alias.active = true;
        out.push_back(alias);
    }
    return out;
}

// 5,000 messages over `aliasCount` aliases, in turn.
api::MailMessagesPage messages(int aliasCount)
{
    api::MailMessagesPage page;
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
    for (int i = 0; i < 5000; ++i) {
        api::MailMessageSummary message;
        message.id = QStringLiteral("msg_%1").arg(i);
        message.aliasId = aliasId(i % aliasCount);
        message.aliasAddress = QStringLiteral("alias%1@relay.ostrel.app").arg(i % aliasCount);
        message.fromAddr = QStringLiteral("sender%1@example.com").arg(i);
        message.toAddr = *message.aliasAddress;
        message.subject = QStringLiteral("Your order %1 has shipped").arg(i);
        message.hasBody = i % 5 != 0;
        message.receivedAt = start.addSecs(-60 * i);
        page.messages.push_back(message);
    }
    return page;
}

api::MailMessagesPage &listed()
{
    static api::MailMessagesPage page;
    return page;
}

QList<api::MailAlias> &aliasesListed()
{
    static QList<api::MailAlias> list;
    return list;
}

core::ProviderContainer &container()
{
    static core::ProviderContainer shared(
        {mailMessageProvider(kLongMessage).overrideWithValue(longMessage()),
         mailAliasesProvider.overrideWith([](core::Ref &) -> QCoro::Task<QList<api::MailAlias>> {
             co_return QList<api::MailAlias>(aliasesListed());
         }),
         mailOverviewProvider.overrideWithValue(std::nullopt),
         mailMessagesProvider(QStringLiteral("all")).overrideWith([](core::Ref &) -> QCoro::Task<api::MailMessagesPage> {
             co_return api::MailMessagesPage(listed());
         })});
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
    container();
    int rows = 0;
    for (auto _ : state) {
        QmlHarness harness;
        QQuickItem *page = nullptr;
        const double stall = pagebench::longestStallMs([&] {
            page = harness.showPage(mailMessageScreenUrl(), {{QStringLiteral("id"), kLongMessage}}, kPageSize);
        });
        state.SetIterationTime(stall / 1000);
        rows = pagebench::itemsNamed(page, QStringLiteral("mail-message-body-"));
    }
    state.counters["piecesBuilt"] = rows;
}
BENCHMARK(mailMessagePageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void mailMessagePageScroll(benchmark::State &state)
{
    container();
    QmlHarness harness;
    QQuickItem *page = harness.showPage(mailMessageScreenUrl(), {{QStringLiteral("id"), kLongMessage}}, kPageSize);
    harness.waitForFrame();
    QQuickItem *list = findNamedItem(page, QStringLiteral("mail-message-pieces"));
    if (!list) {
        state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        const double stall =
            pagebench::longestStallMs([&] { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
        state.SetIterationTime(stall / 1000);
        rows = pagebench::itemsNamed(page, QStringLiteral("mail-message-body-"));
    }
    state.counters["piecesBuilt"] = rows;
}
BENCHMARK(mailMessagePageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Arg 10: the messages spread over ten aliases; 1: all of one alias.
void listAliases(int count)
{
    aliasesListed() = aliases(count);
    container().invalidate(mailAliasesProvider);
    for (int i = 0; i < 200 && container().read(mailAliasesProvider).isLoading(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void listMessages(int aliasCount)
{
    listAliases(10);
    listed() = messages(aliasCount);
    container().invalidate(mailMessagesProvider(QStringLiteral("all")));
    for (int i = 0; i < 200 && container().read(mailMessagesProvider(QStringLiteral("all"))).isLoading(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QQuickItem *openMessages(QmlHarness &harness) { return harness.showPage(mailMessagesScreenUrl(), {}, kPageSize); }

void mailMessagesPageOpen(benchmark::State &state)
{
    listMessages(int(state.range(0)));
    pagebench::timeOpening<QmlHarness>(state, openMessages, QStringLiteral("mail-message-"));
}

// One action on the open message list, timed, after `prepare`.
void onMessageList(benchmark::State &state, const std::function<void(MailMessagesModel &, QQuickItem *)> &prepare,
                   const std::function<void(MailMessagesModel &, QQuickItem *)> &act)
{
    listMessages(int(state.range(0)));
    pagebench::timeOnPageList<MailMessagesModel, QmlHarness>(state, openMessages, QStringLiteral("mail-messages-list"),
                                                              QStringLiteral("mail-message-"), prepare, act);
}

void mailMessagesPageChip(benchmark::State &state)
{
    onMessageList(
        state, [](MailMessagesModel &vm, QQuickItem *) { vm.select(QString()); },
        [](MailMessagesModel &vm, QQuickItem *) { vm.select(aliasId(0)); });
}

void mailMessagesPageAll(benchmark::State &state)
{
    onMessageList(
        state, [](MailMessagesModel &vm, QQuickItem *) { vm.select(aliasId(0)); },
        [](MailMessagesModel &vm, QQuickItem *) { vm.select(QString()); });
}

void mailMessagesPageScroll(benchmark::State &state)
{
    onMessageList(
        state, [](MailMessagesModel &, QQuickItem *list) { list->setProperty("contentY", list->property("originY")); },
        [](MailMessagesModel &, QQuickItem *list) { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
}

void mailMessagesPageRefresh(benchmark::State &state)
{
    onMessageList(
        state, [](MailMessagesModel &, QQuickItem *) {}, [](MailMessagesModel &vm, QQuickItem *) { vm.refresh(); });
}

BENCHMARK(mailMessagesPageOpen)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(mailMessagesPageChip)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mailMessagesPageAll)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mailMessagesPageScroll)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mailMessagesPageRefresh)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The mail screen with 1,000 aliases: open, a scroll of a page height, and the pull to refresh
// that brings the same aliases.
QQuickItem *openAliases(QmlHarness &harness) { return harness.showPage(mailScreenUrl(), {}, kPageSize); }

void mailAliasesPageOpen(benchmark::State &state)
{
    listAliases(1000);
    pagebench::timeOpening<QmlHarness>(state, openAliases, QStringLiteral("alias-row-"));
}

void onAliasList(benchmark::State &state, const std::function<void(MailScreenModel &, QQuickItem *)> &act)
{
    listAliases(1000);
    pagebench::timeOnPageList<MailScreenModel, QmlHarness>(state, openAliases, QStringLiteral("mail-list"),
                                                            QStringLiteral("alias-row-"), nullptr, act);
}

void mailAliasesPageScroll(benchmark::State &state)
{
    onAliasList(state, [](MailScreenModel &, QQuickItem *list) {
        list->setProperty("contentY", list->property("contentY").toReal() + list->height());
    });
}

void mailAliasesPageRefresh(benchmark::State &state)
{
    onAliasList(state, [](MailScreenModel &vm, QQuickItem *) { vm.refresh(); });
}

BENCHMARK(mailAliasesPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(mailAliasesPageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(mailAliasesPageRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The compose page with 1,000 aliases to send from: open, a scroll of a page height, and the
// same aliases again.
void mailComposePage(benchmark::State &state, pagebench::ListPageStep step)
{
    listAliases(1000);
    pagebench::runListPageStep(
        state, step,
        [](QmlHarness &harness) {
            return harness.showPage(mailComposeScreenUrl(), {{QStringLiteral("draft"), QVariant()}}, kPageSize);
        },
        QStringLiteral("mail-compose-form"), [](QQuickItem *) { container().invalidate(mailAliasesProvider); });
}
BENCHMARK_CAPTURE(mailComposePage, open, pagebench::ListPageStep::open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(mailComposePage, scroll, pagebench::ListPageStep::scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(mailComposePage, refresh, pagebench::ListPageStep::refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
