/*
 * Times the turning of HTML mail bodies into text, and the check of a custom alias name against
 * reserved words. The bodies are large and built before the loop: an ordinary newsletter, tags
 * that never close, and bare ampersands, so an input that makes the conversion slow shows up
 * beside the usual one.
 */
#include "features/mail/application/custom_alias_rules.h"
#include "features/mail/domain/mail_body_text.h"

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

// About 1 MiB of a newsletter: paragraphs, links, entities, breaks, styles and scripts.
QString newsletter(qsizetype bytes)
{
    const QString block = QStringLiteral(
        "<style>.x{color:red}</style><p class=\"lead\">Dear reader, this week &amp; next: <b>news</b> &lt;inside&gt;"
        "<br/>more <a href=\"https://example.com/a?b=c&amp;d=e\">links</a>&nbsp;and &quot;quotes&quot;.</p>"
        "<script type=\"text/javascript\">var a = '<p>'; track();</script><img src=\"https://t.example/p.gif\">\n\n\n");
    QString html;
    html.reserve(bytes + block.size());
    // A QString holds two bytes a character, so 1 << 20 bytes are reached at 524,288 characters,
    // overshot by less than one block. The reserve above counts characters and so leaves room to
    // spare.
    while (html.size() * 2 < bytes)
        html += block;
    return html;
}

// Unclosed openings everywhere: the case that a backtracking pattern makes quadratic.
QString unclosed(qsizetype bytes)
{
    QString html;
    html.reserve(bytes);
    while (html.size() * 2 < bytes)
        html += QStringLiteral("<script <style <br <p text &amp ");
    return html;
}

void BM_BodyTextOfOneMebibyte(benchmark::State &state)
{
    const QString html = newsletter(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(mail::mailBodyText(html));
    // Counted in UTF-16 bytes, two for each character, as the builder above measures its length.
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_BodyTextOfOneMebibyte)->Unit(benchmark::kMillisecond);

void BM_BodyTextOfUnclosedTags(benchmark::State &state)
{
    const QString html = unclosed(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(mail::mailBodyText(html));
}
BENCHMARK(BM_BodyTextOfUnclosedTags)->Unit(benchmark::kMillisecond);

// A body of nothing but "&": every character starts an entity that is none (at most 50 ms).
void BM_BodyTextOfAmpersands(benchmark::State &state)
{
    // 1 << 20 is a count of characters here, so this body is about twice as long as the two above.
    const QString html(1 << 20, QLatin1Char('&'));
    for (auto _ : state)
        benchmark::DoNotOptimize(mail::mailBodyText(html));
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_BodyTextOfAmpersands)->Unit(benchmark::kMillisecond);

void BM_CustomAliasCheck(benchmark::State &state)
{
    api::MailCustomNameRules rules;
    rules.reservedNames = {QStringLiteral("admin"), QStringLiteral("support"), QStringLiteral("root")};
    rules.reservedSubstrings = {QStringLiteral("ostrel"), QStringLiteral("security")};
    // The name equals no reserved name and contains neither reserved substring, so no match in
    // these lists can end the check early.
    const QString name = QStringLiteral("travel.bookings-2026");
    for (auto _ : state)
        benchmark::DoNotOptimize(mail::customAliasProblem(name, rules));
}
BENCHMARK(BM_CustomAliasCheck);

}  // namespace

BENCHMARK_MAIN();
