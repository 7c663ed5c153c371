#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>
#include <variant>
#include <vector>

namespace ostrel::help {

// The help articles' markdown subset: headings, paragraphs, bullets and numbered steps, with
// plain, bold and link spans. Anything else shows as its literal characters; the only thing a
// reader can act on is a link to an absolute http(s) address.
//
// The matchers are hand-written to the ECMAScript meaning of the patterns (non-Unicode mode,
// so "\d" is an ASCII digit and text is UTF-16 code units; "." stops at LF, CR, U+2028 and
// U+2029), each in one forward pass, so a line of any length costs linear time and no stack:
//     heading    ^#{1,6}\s+(.*)$
//     bullet     ^\s*[-*+]\s+(.*)$
//     step line  ^\d{1,3}[.)][ \t]+(\S.*)$
//     step title ^\*\*(.+?)\*\*\s*(?:[—–:-]\s*)?
//     inline     !\[([^\]]*)\]\(([^)\s]*)\)|\[([^\]]+)\]\(([^)\s]+)\)|\*\*(.+?)\*\*|`([^`]+)`

struct HelpSpan {
    QString text;
    bool bold = false;
    std::optional<QUrl> link;  // http or https with a host; a link span is never bold

    friend bool operator==(const HelpSpan &, const HelpSpan &) = default;
};
using HelpSpans = std::vector<HelpSpan>;

struct HelpHeading {
    HelpSpans spans;
    friend bool operator==(const HelpHeading &, const HelpHeading &) = default;
};
struct HelpParagraph {
    HelpSpans spans;
    friend bool operator==(const HelpParagraph &, const HelpParagraph &) = default;
};
struct HelpBullet {
    HelpSpans spans;
    friend bool operator==(const HelpBullet &, const HelpBullet &) = default;
};
// Numbered by position through the whole article, from 1; the digits written are not kept.
struct HelpStep {
    int number = 0;
    QString title;
    HelpSpans spans;
    friend bool operator==(const HelpStep &, const HelpStep &) = default;
};
using HelpBlock = std::variant<HelpHeading, HelpParagraph, HelpBullet, HelpStep>;

std::vector<HelpBlock> parseHelpMarkdown(QStringView text);
// Consecutive plain pieces are not merged.
HelpSpans parseHelpInline(QStringView text);
// The trimmed text as an absolute http(s) address with a host, else nothing.
std::optional<QUrl> safeHelpLink(QStringView text);

// Whitespace as ECMAScript's "\s" sees it, and as trimming removes it (Unicode white space and
// the byte-order mark).
bool isEcmaSpace(QChar c);
bool isTrimSpace(QChar c);
QStringView trimmedHelp(QStringView text);

}  // namespace ostrel::help
