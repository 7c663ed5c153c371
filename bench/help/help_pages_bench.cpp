// The help article page with its QML over a 1 MiB article, offscreen: the longest stall of the
// event loop while the page opens, scrolls a page height and reloads the same article, with
// the blocks built after each.
#include "features/help/application/help_providers.h"
#include "features/help/presentation/help_screens.h"
#include "features/support/presentation/support_screens.h"

#include <page_bench.h>
#include <qml_harness.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::help;

const QSize kPageSize(400, 800);
const QString kLongArticle = QStringLiteral("a-long-guide");

// About 1 MiB of headings, paragraphs with bold words and links, steps and bullets.
api::HelpArticle longArticle()
{
    api::HelpArticle article;
    article.title = QStringLiteral("A long guide");
    article.categorySlug = QStringLiteral("vpn");
    article.categoryName = QStringLiteral("VPN");
    article.minutes = 90;
    int part = 0;
    while (article.bodyMarkdown.size() < (1 << 20)) {
        article.bodyMarkdown += QStringLiteral("# Part %1\n\n").arg(part);
        article.bodyMarkdown += QStringLiteral("When the tunnel drops, **check the network** first and read the "
                                               "[status page](https://status.example.com/vpn) for outages.\n\n");
        article.bodyMarkdown += QStringLiteral("1. **Open settings** \u2014 find the VPN section.\n"
                                               "2. **Pick another location** \u2014 the fastest one is first.\n\n");
        article.bodyMarkdown += QStringLiteral("- Switch off other VPN apps.\n- Restart the phone.\n\n");
        ++part;
    }
    return article;
}

core::ProviderContainer &container()
{
    static core::ProviderContainer shared({helpArticleProvider(kLongArticle).overrideWithValue(longArticle())});
    static platform::AppLifecycle lifecycle;
    static bool registered = [] {
        registerHelpQmlTypes(new HelpScreens(shared, core::PageNavigation{}));
        support::registerSupportQmlTypes(new support::SupportScreens(shared, core::PageNavigation{}, lifecycle));
        return true;
    }();
    Q_UNUSED(registered);
    return shared;
}

int built(QQuickItem *page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pagebench::itemsNamed(page, QStringLiteral("help-block-"));
}

const QVariantMap kArguments{{QStringLiteral("slug"), kLongArticle}};

void helpArticlePageOpen(benchmark::State &state)
{
    container();
    int blocks = 0;
    for (auto _ : state) {
        QmlHarness harness;
        QQuickItem *page = nullptr;
        const double stall =
            pagebench::longestStallMs([&] { page = harness.showPage(helpArticleScreenUrl(), kArguments, kPageSize); }, 1000);
        state.SetIterationTime(stall / 1000);
        blocks = built(page);
    }
    state.counters["blocksBuilt"] = blocks;
}

void onArticle(benchmark::State &state, const std::function<void(QQuickItem *)> &act)
{
    container();
    QmlHarness harness;
    QQuickItem *page = harness.showPage(helpArticleScreenUrl(), kArguments, kPageSize);
    QQuickItem *list = page ? findNamedItem(page, QStringLiteral("help-article-blocks")) : nullptr;
    for (int i = 0; i < 300 && page && built(page) == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!list || built(page) == 0) {
        state.SkipWithError(harness.warnings().join('\n').toStdString().c_str());
        return;
    }
    int blocks = 0;
    for (auto _ : state) {
        const double stall = pagebench::longestStallMs([&] { act(list); });
        state.SetIterationTime(stall / 1000);
        blocks = built(page);
    }
    state.counters["blocksBuilt"] = blocks;
}

void helpArticlePageScroll(benchmark::State &state)
{
    onArticle(state, [](QQuickItem *list) { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
}

void helpArticlePageReload(benchmark::State &state)
{
    onArticle(state, [](QQuickItem *) { container().invalidate(helpArticleProvider(kLongArticle)); });
}

BENCHMARK(helpArticlePageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(helpArticlePageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(helpArticlePageReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
