// The mail pages with their QML over fixed data, offscreen: the longest stall of the event loop
// while a page opens, scrolls a page height and refreshes, with the rows built after each. The
// message view holds a 1 MiB body without a break opportunity.
#include "features/mail/application/mail_providers.h"
#include "features/mail/presentation/mail_message_model.h"
#include "features/mail/presentation/mail_screens.h"

#include <page_bench.h>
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

core::ProviderContainer &container()
{
    static core::ProviderContainer shared({mailMessageProvider(kLongMessage).overrideWithValue(longMessage()),
                                           mailAliasesProvider.overrideWithValue(QList<api::MailAlias>{})});
    static MailScreens *screens = [] {
        auto *made = new MailScreens(shared, MailPlatform{});
        registerMailQmlTypes(made);
        return made;
    }();
    Q_UNUSED(screens);
    return shared;
}

int built(QQuickItem *page, const QString &prefix)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pagebench::itemsNamed(page, prefix);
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
        rows = built(page, QStringLiteral("mail-message-body-"));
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
        rows = built(page, QStringLiteral("mail-message-body-"));
    }
    state.counters["piecesBuilt"] = rows;
}
BENCHMARK(mailMessagePageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
