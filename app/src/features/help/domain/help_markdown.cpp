/*
 * Turns an article's markdown into blocks, and block text into spans. parseHelpMarkdown walks the
 * lines, lets the line matchers choose between step, heading, bullet and paragraph, and gathers
 * the lines of an open paragraph or step until something ends it. The gathered text then goes to
 * parseHelpInline, which looks for an image, link, bold or code at each position and leaves the
 * rest as plain text. The matchers return views into the caller's text, so that text must outlive
 * them; the finished spans and titles own their strings.
 */
#include "features/help/domain/help_markdown.h"

namespace ostrel::help {

namespace {

constexpr char16_t kEmDash = u'\u2014';
constexpr char16_t kEnDash = u'\u2013';

bool isLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\u2028' || u == u'\u2029';
}

// QChar::isDigit would also take the digits of other scripts, which the step pattern must not.
bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

bool hasLineTerminator(QStringView text)
{
    for (QChar c : text) {
        if (isLineTerminator(c))
            return true;
    }
    return false;
}

qsizetype skipSpaces(QStringView text, qsizetype from)
{
    while (from < text.size() && isEcmaSpace(text[from]))
        ++from;
    return from;
}

// ^#{1,6}\s+(.*)$ : group 1.
std::optional<QStringView> matchHeading(QStringView line)
{
    qsizetype hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    // A seventh # makes the line ordinary text, and so does a # with no space after it, as in
    // "#tag".
    if (hashes < 1 || hashes > 6 || hashes >= line.size() || !isEcmaSpace(line[hashes]))
        return std::nullopt;
    const QStringView rest = line.mid(skipSpaces(line, hashes));
    // Lines are split at line feeds only, so U+2028 or U+2029 can still stand inside one and then
    // rules the heading out.
    if (hasLineTerminator(rest))
        return std::nullopt;
    return rest;
}

// ^\s*[-*+]\s+(.*)$ : group 1.
std::optional<QStringView> matchBullet(QStringView line)
{
    const qsizetype marker = skipSpaces(line, 0);
    if (marker >= line.size())
        return std::nullopt;
    const char16_t m = line[marker].unicode();
    if (m != u'-' && m != u'*' && m != u'+')
        return std::nullopt;
    // The space after the marker keeps a line that opens with bold text, such as "**Note** first",
    // from becoming a bullet.
    if (marker + 1 >= line.size() || !isEcmaSpace(line[marker + 1]))
        return std::nullopt;
    const QStringView rest = line.mid(skipSpaces(line, marker + 1));
    if (hasLineTerminator(rest))
        return std::nullopt;
    return rest;
}

// ^\d{1,3}[.)][ \t]+(\S.*)$ : group 1.
std::optional<QStringView> matchStepLine(QStringView line)
{
    qsizetype digits = 0;
    while (digits < line.size() && isAsciiDigit(line[digits]))
        ++digits;
    // Four digits are too many, so "1000. visitor" stays ordinary text.
    if (digits < 1 || digits > 3 || digits >= line.size())
        return std::nullopt;
    if (line[digits] != u'.' && line[digits] != u')')
        return std::nullopt;
    qsizetype at = digits + 1;
    const qsizetype blanks = at;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
        ++at;
    // At least one blank and then a visible character are needed: "1.Open" and "1. " are both
    // refused.
    if (at == blanks || at >= line.size() || isEcmaSpace(line[at]))
        return std::nullopt;
    const QStringView rest = line.mid(at);
    if (hasLineTerminator(rest))
        return std::nullopt;
    return rest;
}

// The title between the stars, and the index in the matched text where the step's body begins.
struct TitleMatch {
    QStringView title;
    qsizetype end = 0;
};

// ^\*\*(.+?)\*\*\s*(?:[—–:-]\s*)?
std::optional<TitleMatch> matchStepTitle(QStringView text)
{
    if (!text.startsWith(u"**"))
        return std::nullopt;
    // The search starts one past the first title character, so a title is never empty and "****"
    // does not match.
    const qsizetype close = text.indexOf(u"**", 3);
    if (close < 0)
        return std::nullopt;
    const QStringView title = text.mid(2, close - 2);
    if (hasLineTerminator(title))
        return std::nullopt;
    // In "**Open** — Tap" the stars close at 6, the spaces after them end at the dash at 9, and
    // skipping the dash and its space gives end = 11, the "T".
    qsizetype end = skipSpaces(text, close + 2);
    if (end < text.size()) {
        const char16_t c = text[end].unicode();
        if (c == kEmDash || c == kEnDash || c == u':' || c == u'-')
            end = skipSpaces(text, end + 1);
    }
    return TitleMatch{title, end};
}

// The first index at or after `from` whose character passes the test. Queries must come with
// `from` never decreasing; the answer of the last query is reused while it still holds, so
// all queries together cost one pass over the text.
template <typename Test>
class ForwardFinder {
public:
    ForwardFinder(QStringView text, Test test) : m_text(text), m_test(test) {}

    // -1 when there is none.
    qsizetype find(qsizetype from)
    {
        // If a query from 3 found 9, one from 7 gets 9 without a scan, because the first scan saw
        // no match before it.
        if (m_known && from <= m_result)
            return m_result;
        // After a miss the rest of the text is known to hold no match. Without this, a run of
        // unclosed "[" would cost a scan to the end for each bracket.
        if (m_known && m_result < 0 && from >= m_from)
            return -1;
        qsizetype at = from;
        while (at < m_text.size() && !m_test(m_text, at))
            ++at;
        m_known = true;
        m_from = from;
        m_result = at < m_text.size() ? at : -1;
        return m_result;
    }

private:
    QStringView m_text;
    Test m_test;
    bool m_known = false;
    qsizetype m_from = 0;
    qsizetype m_result = -1;
};

HelpSpan plain(QStringView text) { return HelpSpan{text.toString(), false, std::nullopt}; }

}  // namespace

bool isEcmaSpace(QChar c)
{
    const char16_t u = c.unicode();
    switch (u) {
    case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case u' ':
    case u'\u00a0': case u'\u1680': case u'\u2028': case u'\u2029': case u'\u202f': case u'\u205f':
    case u'\u3000': case u'\ufeff':
        return true;
    default:
        return u >= u'\u2000' && u <= u'\u200a';
    }
}

// U+0085 is trimmed although "\s" does not match it, so trimming and the matchers differ on this
// one character.
bool isTrimSpace(QChar c) { return c.unicode() == u'\u0085' || isEcmaSpace(c); }

QStringView trimmedHelp(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimSpace(text[start]))
        ++start;
    while (end > start && isTrimSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

std::optional<QUrl> safeHelpLink(QStringView text)
{
    // Strict mode refuses malformed addresses instead of repairing them. A relative path has no
    // host, nor has a "mailto:" address, so both stop at the next test.
    const QUrl url(trimmedHelp(text).toString(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return url;
}

HelpSpans parseHelpInline(QStringView text)
{
    const qsizetype n = text.size();
    const auto isClose = [](QStringView t, qsizetype at) { return t[at] == u']'; };
    const auto isBacktick = [](QStringView t, qsizetype at) { return t[at] == u'`'; };
    const auto closesAddress = [](QStringView t, qsizetype at) { return t[at] == u')' || isEcmaSpace(t[at]); };
    const auto doubleStar = [](QStringView t, qsizetype at) {
        return t[at] == u'*' && at + 1 < t.size() && t[at + 1] == u'*';
    };
    const auto terminator = [](QStringView t, qsizetype at) { return isLineTerminator(t[at]); };
    // One finder per query series, so that each series moves forward only.
    ForwardFinder imageClose(text, isClose), linkClose(text, isClose);
    ForwardFinder imageAddress(text, closesAddress), linkAddress(text, closesAddress);
    ForwardFinder boldClose(text, doubleStar);
    ForwardFinder boldBreak(text, terminator);
    ForwardFinder codeClose(text, isBacktick);

    HelpSpans spans;
    qsizetype plainFrom = 0;
    qsizetype at = 0;
    // Emits the plain text since the last span. Each match calls it before adding its own span and
    // then moves plainFrom behind itself, which keeps the spans in text order.
    const auto flushPlain = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            spans.push_back(plain(text.mid(plainFrom, upTo - plainFrom)));
    };
    while (at < n) {
        const char16_t c = text[at].unicode();
        // Image: ![alt](address), both parts possibly empty.
        if (c == u'!' && at + 1 < n && text[at + 1] == u'[') {
            const qsizetype close = imageClose.find(at + 2);
            if (close >= 0 && close + 1 < n && text[close + 1] == u'(') {
                const qsizetype end = imageAddress.find(close + 2);
                // The finder also stops at white space, so this test refuses an address with a
                // space in it.
                if (end >= 0 && text[end] == u')') {
                    flushPlain(at);
                    // Only the alt text is kept: "![Map](m.png) ok" gives "Map" and " ok". An
                    // empty alt text adds no span at all.
                    const QStringView alt = trimmedHelp(text.mid(at + 2, close - at - 2));
                    if (!alt.isEmpty())
                        spans.push_back(plain(alt));
                    at = plainFrom = end + 1;
                    continue;
                }
            }
        }
        // Link: [text](address), both parts non-empty.
        if (c == u'[') {
            const qsizetype close = linkClose.find(at + 1);
            if (close > at + 1 && close + 1 < n && text[close + 1] == u'(') {
                const qsizetype end = linkAddress.find(close + 2);
                // A miss is -1, which fails the first comparison before text[end] is read.
                if (end > close + 2 && text[end] == u')') {
                    flushPlain(at);
                    const QStringView address = text.mid(close + 2, end - close - 2);
                    // An address that safeHelpLink turns down leaves an ordinary span with the
                    // link's text, and the address is not shown.
                    spans.push_back(HelpSpan{text.mid(at + 1, close - at - 1).toString(), false, safeHelpLink(address)});
                    at = plainFrom = end + 1;
                    continue;
                }
            }
        }
        // Bold: **text**, the shortest run without a line break.
        if (c == u'*' && at + 1 < n && text[at + 1] == u'*') {
            // Searching from at + 3 leaves room for one character. In "***a***" the close is found
            // at 4, so "*a" turns bold and the last star stays plain.
            const qsizetype close = boldClose.find(at + 3);
            const qsizetype lineBreak = boldBreak.find(at + 2);
            if (close >= 0 && (lineBreak < 0 || lineBreak >= close)) {
                flushPlain(at);
                spans.push_back(HelpSpan{text.mid(at + 2, close - at - 2).toString(), true, std::nullopt});
                at = plainFrom = close + 2;
                continue;
            }
        }
        // Code: `text`, shown plain without the back-ticks.
        if (c == u'`') {
            // An empty pair of back-ticks is no code: the first stays literal and the second is
            // tried as an opening one.
            const qsizetype close = codeClose.find(at + 1);
            if (close > at + 1) {
                flushPlain(at);
                spans.push_back(plain(text.mid(at + 1, close - at - 1)));
                at = plainFrom = close + 1;
                continue;
            }
        }
        ++at;
    }
    flushPlain(n);
    return spans;
}

std::vector<HelpBlock> parseHelpMarkdown(QStringView source)
{
    QString text = source.toString();
    // CRLF goes first, or each one would become two line feeds with a blank line in between. The
    // views below point into text, so it must not change after these replacements.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    std::vector<HelpBlock> blocks;
    std::vector<QStringView> paragraph;
    // At most one of paragraph and step holds lines: opening a step flushes the paragraph, and a
    // paragraph line closes the step first.
    std::optional<std::vector<QStringView>> step;
    bool previousBlank = true;
    int steps = 0;

    const auto joined = [](const std::vector<QStringView> &lines) {
        QString out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\n');
            out += lines[i];
        }
        return out;
    };
    const auto flushParagraph = [&] {
        if (paragraph.empty())
            return;
        blocks.emplace_back(HelpParagraph{parseHelpInline(joined(paragraph))});
        paragraph.clear();
    };
    const auto closeStep = [&] {
        if (!step)
            return;
        // Steps written "1.", "1.", "5." come out as 1, 2 and 3, even with other blocks in
        // between.
        ++steps;
        // The title match holds views into body, so body has to stay alive until the spans are
        // made.
        const QString body = joined(*step);
        HelpStep made{steps, QString(), {}};
        if (const std::optional<TitleMatch> title = matchStepTitle(body)) {
            made.title = trimmedHelp(title->title).toString();
            made.spans = parseHelpInline(trimmedHelp(QStringView(body).mid(title->end)));
        } else {
            made.spans = parseHelpInline(body);
        }
        blocks.emplace_back(std::move(made));
        step.reset();
    };

    const QStringView all(text);
    qsizetype start = 0;
    // An empty source counts as one blank line and gives no blocks. After the last line start is
    // size() + 1, which ends the loop.
    while (start <= all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0)
            end = all.size();
        const QStringView line = all.mid(start, end - start);
        start = end + 1;

        if (trimmedHelp(line).isEmpty()) {
            // A blank line ends a paragraph but leaves a step open, so that an indented line below
            // can still continue it.
            flushParagraph();
            previousBlank = true;
            continue;
        }
        if (const std::optional<QStringView> first = matchStepLine(line)) {
            flushParagraph();
            closeStep();
            step.emplace(std::vector<QStringView>{trimmedHelp(*first)});
        } else if (step && (line[0] == u' ' || line[0] == u'\t' || !previousBlank) && !matchBullet(line) &&
                   !matchHeading(line)) {
            // Directly under a step any other line continues it, but after a blank line only one
            // that starts with a space or tab does: "1. Open", a blank line and "Then tap" give a
            // step and a paragraph. A heading or a bullet, even an indented one, ends the step.
            step->push_back(trimmedHelp(line));
        } else {
            closeStep();
            if (const std::optional<QStringView> heading = matchHeading(line)) {
                flushParagraph();
                blocks.emplace_back(HelpHeading{parseHelpInline(trimmedHelp(*heading))});
            } else if (const std::optional<QStringView> bullet = matchBullet(line)) {
                flushParagraph();
                blocks.emplace_back(HelpBullet{parseHelpInline(trimmedHelp(*bullet))});
            } else {
                paragraph.push_back(trimmedHelp(line));
            }
        }
        previousBlank = false;
    }
    // The text may end inside a paragraph or a step that nothing has closed yet.
    flushParagraph();
    closeStep();
    return blocks;
}

}  // namespace ostrel::help
