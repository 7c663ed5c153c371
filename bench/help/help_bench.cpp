/*
 * Times parseHelpMarkdown over one generated article. The text is built before the timed loop, so
 * only the parsing and the release of its result are measured.
 */
#include "features/help/domain/help_markdown.h"

#include <benchmark/benchmark.h>

namespace {

// 5,000 lines cycling through headings, paragraphs with inline markers, bullets and titled steps.
QString longArticle()
{
    const QStringList lines{
        QStringLiteral("# Section heading"),
        QStringLiteral("A paragraph with **bold words**, `code` and a [link](https://example.com/docs/page)."),
        QStringLiteral("It goes on with ![an image](https://example.com/i.png) and plain text to the end."),
        QStringLiteral(""),
        QStringLiteral("1. **Open settings** \u2014 find the VPN row and tap it."),
        QStringLiteral("   Then wait a moment for the list to load."),
        QStringLiteral("2) **Pick a location**: any of them will do."),
        QStringLiteral("- A bullet with a [relative link](/x) that shows as text"),
        QStringLiteral("  * an indented bullet **with bold**"),
        QStringLiteral(""),
    };
    QString text;
    // The ten lines above are repeated 500 times in order. Each one gets a line break, so the
    // empty entries become the blank lines that separate the blocks.
    for (int i = 0; i < 5000; ++i)
        text += lines[i % lines.size()] + QLatin1Char('\n');
    return text;
}

void parseArticle(benchmark::State &state)
{
    const QString text = longArticle();
    for (auto _ : state)
        benchmark::DoNotOptimize(ostrel::help::parseHelpMarkdown(text));
}
BENCHMARK(parseArticle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
