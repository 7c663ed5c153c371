/*
 * Checks the help Markdown parser on plain strings, with no window or back end. describe() and
 * spansText() flatten the parsed blocks and spans into short strings, so a table row can hold an
 * input beside its expected result and a failed comparison prints readable text. One table drives
 * parseHelpMarkdown and the other parseHelpInline. The remaining tests cover which addresses
 * safeHelpLink accepts and how the parser copes with lines of a million characters.
 */
#include "features/help/domain/help_markdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ostrel::help;

namespace {

// Blocks written out compactly: "H:" heading, "P:" paragraph, "B:" bullet, "S<n>[title]:"
// step; spans inside as "text", "*bold*", "[text->url]" or "[text->]" for a dropped link,
// joined by "|".
std::string spansText(const HelpSpans &spans)
{
    // Nothing is escaped: a literal "**open" prints just as it stands, so in the tables an
    // unpaired marker means the parser left it as text.
    std::string out;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (i)
            out += "|";
        const HelpSpan &span = spans[i];
        // Bold is asked first, so a span that is both bold and a link would print as bold and its
        // address would not show.
        if (span.bold)
            out += "*" + span.text.toStdString() + "*";
        else if (span.link)
            out += "[" + span.text.toStdString() + "->" + span.link->toString().toStdString() + "]";
        else
            out += span.text.toStdString();
    }
    return out;
}

// Keeps the order of the blocks. A kind that none of the branches names would add no string, and
// the comparison would then fail on the length. A step prints the number the parser gave it, with
// empty brackets when it has no title, as in "S2[]:next".
std::vector<std::string> describe(const std::vector<HelpBlock> &blocks)
{
    std::vector<std::string> out;
    for (const HelpBlock &block : blocks) {
        if (const auto *heading = std::get_if<HelpHeading>(&block))
            out.push_back("H:" + spansText(heading->spans));
        else if (const auto *paragraph = std::get_if<HelpParagraph>(&block))
            out.push_back("P:" + spansText(paragraph->spans));
        else if (const auto *bullet = std::get_if<HelpBullet>(&block))
            out.push_back("B:" + spansText(bullet->spans));
        else if (const auto *step = std::get_if<HelpStep>(&block))
            out.push_back("S" + std::to_string(step->number) + "[" + step->title.toStdString() + "]:" +
                          spansText(step->spans));
    }
    return out;
}

// The input is UTF-16 so that it converts to QString unit by unit, while the expected strings are
// compared with the UTF-8 that toStdString gives. Rows with non-ASCII text in both therefore rely
// on narrow literals being UTF-8.
struct BlockCase {
    const char *name;
    const char16_t *text;
    std::vector<std::string> blocks;
};

// Written step numbers are dropped: "5. a", "7. b", a heading and "9. c" come out as steps 1, 2
// and 3, as the heading does not restart the count. A line break inside an expected string means
// that the lines were joined into one block.
const std::vector<BlockCase> kBlockCases{
    // Blank input and headings.
    {"only blank lines", u"\n  \n\t\n", {}},
    {"a hash and a blank is an empty heading", u"# ", {"H:"}},
    {"up to six hashes", u"###### Six\n## Two  ", {"H:Six", "H:Two"}},
    {"a hash glued to text is paragraph text", u"#Tag", {"P:#Tag"}},
    {"seven hashes are paragraph text", u"####### Seven", {"P:####### Seven"}},
    // Paragraphs keep their line breaks until a heading.
    {"three lines then a heading", u"one\ntwo\nthree\n# Head", {"P:one\ntwo\nthree", "H:Head"}},
    // Bullets: indented ones are ordinary, no continuation lines.
    {"bullets of each marker", u"- a\n  * b\n+ c", {"B:a", "B:b", "B:c"}},
    {"a hyphen and a blank is an empty bullet", u"- ", {"B:"}},
    {"a hyphen glued to a word is paragraph text", u"-word", {"P:-word"}},
    {"plain text under a bullet starts a paragraph", u"- item\ntext", {"B:item", "P:text"}},
    // Steps.
    {"paragraph, titled step with an indented line, untitled step",
     u"Intro\n1. **Title** \u2014 body\n   more\n\n2) next",
     {"P:Intro", "S1[Title]:body\nmore", "S2[]:next"}},
    {"steps are numbered by position across other blocks", u"5. a\n7. b\n# H\n9. c", {"S1[]:a", "S2[]:b", "H:H", "S3[]:c"}},
    {"after a blank only indented lines continue a step", u"1. a\n\nplain\n2. b\n\n  indented",
     {"S1[]:a", "P:plain", "S2[]:b\nindented"}},
    {"a non-blank line right under a step continues it", u"1. a\nnext", {"S1[]:a\nnext"}},
    {"a bullet or heading under a step closes it", u"1. a\n- b\n2. c\n# d", {"S1[]:a", "B:b", "S2[]:c", "H:d"}},
    {"an indented step line is paragraph text", u"  1. not a step", {"P:1. not a step"}},
    {"a number and a point alone is text", u"1.", {"P:1."}},
    {"four digits are text", u"1234. big", {"P:1234. big"}},
    {"a title with a colon and no body", u"1. **Only title**:", {"S1[Only title]:"}},
    {"separators en dash and hyphen belong to the marker", u"1. **A** \u2013 x\n2. **B**- y", {"S1[A]:x", "S2[B]:y"}},
    {"a tab after the point is enough", u"3.\tTabbed", {"S1[]:Tabbed"}},
    // Line ends.
    {"CR LF line ends", u"# H\r\n\r\n1. **T** \u2014 b\r\n   c\r\n- x", {"H:H", "S1[T]:b\nc", "B:x"}},
    {"CR line ends", u"# H\r\r1. **T** \u2014 b\r   c\r- x", {"H:H", "S1[T]:b\nc", "B:x"}},
    // "." stops at U+2028: no heading there.
    {"a line separator keeps a heading from matching", u"# a\u2028b", {"P:# a\u2028b"}},
};

TEST(HelpMarkdown, Blocks)
{
    // EXPECT lets the loop go on after a mismatch, so one run reports all failing rows by name.
    for (const BlockCase &c : kBlockCases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(describe(parseHelpMarkdown(text)), c.blocks) << c.name;
    }
}

// Here the expected spans are one string joined by "|", so the row also fixes where one span ends
// and the next begins.
struct InlineCase {
    const char *name;
    const char16_t *text;
    std::string spans;
};

// In "`**a**` **b**" the code begins at position 0, ahead of the bold marker at 1, so its
// asterisks stay as text and only b is bold. An image without alternative text leaves no span, yet
// a and b on its two sides stay apart. The capitals row expects a lower-case address because QUrl
// lower-cases scheme and host.
const std::vector<InlineCase> kInlineCases{
    {"plain text", u"just text", "just text"},
    {"an https link", u"see [docs](https://example.com/a) now", "see |[docs->https://example.com/a]| now"},
    {"a relative link shows its text only", u"[docs](/a)", "docs"},
    {"a mail link shows its text only", u"[mail](mailto:a@b.c)", "mail"},
    {"an address with a blank is no link", u"[x](https://a b)", "[x](https://a b)"},
    {"an image gives its alternative text", u"![ Alt ](https://x/y.png)", "Alt"},
    {"an image without alternative text gives nothing", u"a![](y.png)b", "a|b"},
    {"code loses its back-ticks", u"run `cmd` now", "run |cmd| now"},
    {"an unclosed bold stays literal", u"**open", "**open"},
    {"two bold words", u"**a** **b**", "*a*| |*b*"},
    {"bold does not cross a line break", u"**a\nb**", "**a\nb**"},
    {"markers inside link text stay literal", u"[**x**](https://e.com)", "[**x**->https://e.com]"},
    {"the leftmost match wins", u"`**a**` **b**", "**a**| |*b*"},
    {"an empty link text is no link", u"[](https://e.com)", "[](https://e.com)"},
    {"HTTP in capitals is accepted", u"[x](HTTP://E.COM)", "[x->http://e.com]"},
};

TEST(HelpMarkdown, Inline)
{
    for (const InlineCase &c : kInlineCases)
        EXPECT_EQ(spansText(parseHelpInline(QString::fromUtf16(c.text))), c.spans) << c.name;
}

TEST(HelpMarkdown, SafeLinks)
{
    EXPECT_TRUE(safeHelpLink(u"  https://example.com/x  "));
    EXPECT_TRUE(safeHelpLink(u"http://example.com"));
    for (const char16_t *bad : {u"", u"/relative", u"mailto:a@b.c", u"tel:123", u"javascript:alert(1)", u"ftp://e.com",
                                u"https://", u"file:///etc/passwd"})
        EXPECT_FALSE(safeHelpLink(bad)) << QString::fromUtf16(bad).toStdString();
}

// Lines of a megabyte: linear time and no deep recursion, whatever the markers.
TEST(HelpMarkdown, HugeLinesParseInOnePass)
{
    // Each unit repeats the start of a construct, the worst input for a parser that searches to
    // the end of the line from each one. No time is asserted, so quadratic work would show only as
    // a very slow run.
    for (const QString &unit : {QStringLiteral("["), QStringLiteral("**"), QStringLiteral("!["), QStringLiteral("`a"),
                                QStringLiteral("[a](")}) {
        // The division keeps each line at a million characters: "[" is repeated 1,000,000 times,
        // "[a](" 250,000 times.
        const QString line = unit.repeated(1'000'000 / unit.size());
        const auto blocks = parseHelpMarkdown(line);
        // Must be fatal, since the next line reads blocks[0].
        ASSERT_EQ(blocks.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<HelpParagraph>(blocks[0]));
    }
    // Here the markers do close, a million characters apart, and the text between them must stay
    // one span.
    const QString bold = QStringLiteral("**") + QString(1'000'000, QLatin1Char('x')) + QStringLiteral("**");
    EXPECT_EQ(parseHelpInline(bold).size(), 1u);
    const QString step = QStringLiteral("1. **") + QString(1'000'000, QLatin1Char('t')) + QStringLiteral("** \u2014 body");
    const auto steps = parseHelpMarkdown(step);
    ASSERT_EQ(steps.size(), 1u);
    // The title counts the letters alone, without the four asterisks. std::get throws if the block
    // is not a step, which fails the test as well.
    EXPECT_EQ(std::get<HelpStep>(steps[0]).title.size(), 1'000'000);
}

}  // namespace
