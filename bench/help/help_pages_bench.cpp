// The help pages with their QML, offscreen: the article page over a 1 MiB article (open, a
// scroll of a page height, a reload of the same article) and the help centre over sections of
// 500 guides (open, a search keystroke that shows the results and the one that clears them, a
// scroll of a page height, a refresh of the same guides); each the longest stall of the event
// loop, with the blocks or rows built after it.
#include "features/help/application/help_providers.h"
#include "features/help/presentation/help_screens.h"
#include "features/support/presentation/support_screens.h"

#include <page_bench.h>
#include <page_rounds.h>
#include <qml_harness.h>
#include <signed_out_device.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;
using namespace ostrel::help;

const QSize kPageSize(400, 800);
// This slug keys the provider override and is also the page's argument. Both have to use the same
// one, or the page asks for an article that has no fixed value here.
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
    // size() counts UTF-16 units, not bytes. The check comes before each whole part, so the body
    // passes 1,048,576 units by less than one part and never ends in the middle of one.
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

// About 500 KB in one paragraph: plain words, or words with bold runs, links and code marks.
const QString kParagraphWords = QStringLiteral("one-paragraph-of-words");
const QString kParagraphMarks = QStringLiteral("one-paragraph-of-marks");

// No line break is ever added, so the parser gets a single paragraph however long the text grows.
// Both sentences end in a space, which keeps the last word of one copy apart from the first of the
// next.
api::HelpArticle oneParagraph(bool marks)
{
    api::HelpArticle article;
    article.title = QStringLiteral("One long paragraph");
    article.categorySlug = QStringLiteral("vpn");
    article.categoryName = QStringLiteral("VPN");
    article.minutes = 60;
    const QString words = QStringLiteral("when the tunnel drops check the network first and then the status page ");
    const QString marked = QStringLiteral("when the **tunnel drops** check the `network` first and [the status](https://status.example.com/vpn) page ");
    // The plain sentence has 71 characters, so the loop stops after 7,043 copies at 500,053.
    while (article.bodyMarkdown.size() < 500 * 1000)
        article.bodyMarkdown += marks ? marked : words;
    return article;
}

const QString kQuery = QStringLiteral("tunnel");
constexpr int kGuides = 500;
constexpr int kHits = 100;

// The same index always gives the same guide, so search hits and section rows agree on slug and
// title. The last two numbers cycle: guide 13 gets 1 and 6.
api::HelpArticleSummary guide(int i, const QString &section)
{
    return {QStringLiteral("guide-%1").arg(i), QStringLiteral("How to fix problem number %1 with the tunnel").arg(i), section,
            qint64(i % 4), qint64(2 + i % 9)};
}

// The guides of the three sections, split evenly.
QList<api::HelpCategory> sections()
{
    const QStringList slugs{QStringLiteral("vpn"), QStringLiteral("esim"), QStringLiteral("billing")};
    QList<api::HelpCategory> out;
    for (const QString &slug : slugs)
        out.append({slug, slug.toUpper(), {}});
    // The index modulo 3 picks the section, so vpn and esim get 167 guides each and billing 166.
    // The three categories must already be in the list, as the loop writes into them by position.
    for (int i = 0; i < kGuides; ++i)
        out[i % 3].articles.append(guide(i, slugs[i % 3]));
    return out;
}

QList<api::HelpArticleSummary> hits()
{
    QList<api::HelpArticleSummary> out;
    for (int i = 0; i < kHits; ++i)
        out.append(guide(i * 5, QStringLiteral("vpn")));
    return out;
}

core::ProviderContainer &container()
{
    // Declared before the container that is set up with it, so the directory is removed only after
    // the container is gone.
    static QTemporaryDir prefsDir;
    // Articles and search results are overridden per key, so only the three slugs and the one
    // query used in these benchmarks have fixed answers.
    static core::ProviderContainer shared(pagebench::signedOutDevice(
        prefsDir, {helpArticleProvider(kLongArticle).overrideWithValue(longArticle()),
                   helpArticleProvider(kParagraphWords).overrideWithValue(oneParagraph(false)),
                   helpArticleProvider(kParagraphMarks).overrideWithValue(oneParagraph(true)),
                   helpCategoriesProvider.overrideWithValue(sections()), helpSearchProvider(kQuery).overrideWithValue(hits()),
                   helpLegalProvider.overrideWithValue(api::HelpLegalInfo{})}));
    static platform::AppLifecycle lifecycle;
    // Runs once, on the first call. The two screens objects are never deleted here, so they last
    // as long as the process and outlive every engine the harnesses make.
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
    // Items released with deleteLater() stay in the tree until this event is delivered, and would
    // be counted as if they were still in use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pagebench::itemsNamed(page, QStringLiteral("help-block-"));
}

const QVariantMap kArguments{{QStringLiteral("slug"), kLongArticle}};

// Each iteration gets a new harness, made outside the measured call, so what is timed is showing
// the page and the settling after it. The blocks counter keeps the value of the last iteration.
void openArticle(benchmark::State &state, const QVariantMap &arguments, int settleMs = 1000)
{
    container();
    int blocks = 0;
    for (auto _ : state) {
        QmlHarness harness;
        QQuickItem *page = nullptr;
        const double stall =
            pagebench::longestStallMs([&] { page = harness.showPage(helpArticleScreenUrl(), arguments, kPageSize); }, settleMs);
        // The library expects seconds and the stall is in milliseconds: 50 ms is passed as 0.05.
        state.SetIterationTime(stall / 1000);
        blocks = built(page);
    }
    state.counters["blocksBuilt"] = blocks;
}

void helpArticlePageOpen(benchmark::State &state) { openArticle(state, kArguments); }
// The one-paragraph pages get a settle time of 5,000 ms in place of the default 1,000, as one
// block holds the whole text.
void helpParagraphWordsPageOpen(benchmark::State &state) { openArticle(state, {{QStringLiteral("slug"), kParagraphWords}}, 5000); }
void helpParagraphMarksPageOpen(benchmark::State &state) { openArticle(state, {{QStringLiteral("slug"), kParagraphMarks}}, 5000); }

// Opens the page once, waits for its first blocks and then times act on that same page, so
// whatever act changes carries over to the next iteration.
void onArticle(benchmark::State &state, const std::function<void(QQuickItem *)> &act, const QVariantMap &arguments = kArguments)
{
    container();
    QmlHarness harness;
    QQuickItem *page = harness.showPage(helpArticleScreenUrl(), arguments, kPageSize);
    QQuickItem *list = page ? findNamedItem(page, QStringLiteral("help-article-blocks")) : nullptr;
    QElapsedTimer waited;
    waited.start();
    // Events must be processed while waiting, since the blocks are built on this thread. The wait
    // ends at the first block or after five seconds.
    while (page && waited.elapsed() < 5000 && built(page) == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Without a list or blocks, act would have nothing to work on, so the benchmark reports the
    // QML warnings. After SkipWithError it may return without entering its loop.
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
    // The position is never reset, so each iteration moves on to a part of the article further
    // down: the tenth ends ten list heights below the start.
    onArticle(state, [](QQuickItem *list) { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
}

void scrollOnce(QQuickItem *list) { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); }

void helpParagraphWordsPageScroll(benchmark::State &state)
{
    onArticle(state, scrollOnce, {{QStringLiteral("slug"), kParagraphWords}});
}

void helpParagraphMarksPageScroll(benchmark::State &state)
{
    onArticle(state, scrollOnce, {{QStringLiteral("slug"), kParagraphMarks}});
}

void helpArticlePageReload(benchmark::State &state)
{
    // The override still holds the same article, so the provider is read again and the page
    // receives equal content. The list itself is not touched.
    onArticle(state, [](QQuickItem *) { container().invalidate(helpArticleProvider(kLongArticle)); });
}

QQuickItem *openHelp(QmlHarness &harness) { return harness.showPage(helpScreenUrl(), {}, kPageSize); }

// Used for the opening and for the steps on the open page, so their row counts can be compared.
const QString kGuideRow = QStringLiteral("help-article-guide-");

void helpSectionsPageOpen(benchmark::State &state)
{
    container();
    pagebench::timeOpening<QmlHarness>(state, openHelp, kGuideRow);
}

// prepare brings the page into the state that act starts from, and only act is the step of
// interest. The refresh benchmark passes an empty prepare, so the helper called here has to accept
// a function without a target.
void onSections(benchmark::State &state, const std::function<void(HelpScreenModel &, QQuickItem *)> &prepare,
                const std::function<void(HelpScreenModel &, QQuickItem *)> &act)
{
    container();
    pagebench::timeOnPageList<HelpScreenModel, QmlHarness>(state, openHelp, QStringLiteral("help-sections"), kGuideRow,
                                                            prepare, act);
}

// The results of the query are at hand once its wait has ended, as after the first search.
void searchedOnce(HelpScreenModel &vm)
{
    vm.setSearch(kQuery);
    QElapsedTimer waited;
    waited.start();
    // The results do not arrive within setSearch, so events are processed until the view reports
    // data. After five seconds this returns without an error, and the caller goes on with whatever
    // the page shows.
    while (waited.elapsed() < 5000 && vm.resultsView() != QStringLiteral("data"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void helpSectionsPageSearch(benchmark::State &state)
{
    onSections(
        state,
        [](HelpScreenModel &vm, QQuickItem *) {
            searchedOnce(vm);
            // Leaves the field empty, so that setting the query in act is a change of text and not
            // the same text again.
            vm.setSearch(QString());
        },
        [](HelpScreenModel &vm, QQuickItem *) { vm.setSearch(kQuery); });
}

void helpSectionsPageClear(benchmark::State &state)
{
    // The reverse of the search step: the results are showing when act starts, and emptying the
    // query brings the sections back.
    onSections(
        state, [](HelpScreenModel &vm, QQuickItem *) { searchedOnce(vm); },
        [](HelpScreenModel &vm, QQuickItem *) { vm.setSearch(QString()); });
}

void helpSectionsPageScroll(benchmark::State &state)
{
    // Goes back to the top first, so the scroll covers the first page height and does not add up
    // as on the article page. originY is used because the top of a ListView need not be at 0.
    onSections(
        state, [](HelpScreenModel &, QQuickItem *list) { list->setProperty("contentY", list->property("originY")); },
        [](HelpScreenModel &, QQuickItem *list) { list->setProperty("contentY", list->property("contentY").toReal() + list->height()); });
}

void helpSectionsPageRefresh(benchmark::State &state)
{
    onSections(state, {}, [](HelpScreenModel &vm, QQuickItem *) { vm.refresh(); });
}

// With manual time the reported figure is the stall alone, not the waiting around it. The
// iteration count is fixed because the library would otherwise repeat a step until the stalls add
// up to its minimum time.
BENCHMARK(helpSectionsPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(helpSectionsPageSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(helpSectionsPageClear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(helpSectionsPageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(helpSectionsPageRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(helpArticlePageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(helpArticlePageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(helpArticlePageReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(helpParagraphWordsPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(helpParagraphWordsPageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(helpParagraphMarksPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(helpParagraphMarksPageScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
