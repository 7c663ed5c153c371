// libFuzzer target of the help articles' markdown: blocks and inline spans of any text, with
// the promises the article screen relies on checked on every input.
#include "features/help/domain/help_markdown.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkSpans(const ostrel::help::HelpSpans &spans)
{
    for (const ostrel::help::HelpSpan &span : spans) {
        if (!span.link)
            continue;
        // Only absolute http(s) addresses with a host open, and a link is never bold.
        const QString scheme = span.link->scheme().toLower();
        if (span.bold || span.link->host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ostrel::help;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    int steps = 0;
    for (const HelpBlock &block : parseHelpMarkdown(text)) {
        if (const auto *step = std::get_if<HelpStep>(&block)) {
            if (step->number != ++steps)
                __builtin_trap();
            checkSpans(step->spans);
        } else if (const auto *heading = std::get_if<HelpHeading>(&block)) {
            checkSpans(heading->spans);
        } else if (const auto *paragraph = std::get_if<HelpParagraph>(&block)) {
            checkSpans(paragraph->spans);
        } else if (const auto *bullet = std::get_if<HelpBullet>(&block)) {
            checkSpans(bullet->spans);
        }
    }
    checkSpans(parseHelpInline(text));
    return 0;
}
