#include "features/help/presentation/help_block_pieces.h"

#include <QTextLayout>

#include <vector>

namespace ostrel::help {

namespace {

// The spans of [from, to) of the whole text, with a line break put at each of `breaks` (each
// the start of a line inside the range); spaces that end a line are dropped with it.
HelpSpans cutSpans(const HelpSpans &spans, const std::vector<qsizetype> &spanStarts, std::vector<qsizetype> breaks,
                   qsizetype from, qsizetype to, const QString &whole)
{
    // Where the kept text of each line ends: before its trailing spaces and before a line
    // break the author wrote.
    auto lineEnd = [&whole, from](qsizetype next) {
        qsizetype end = next;
        while (end > from && (whole[end - 1] == QLatin1Char(' ') || whole[end - 1] == QLatin1Char('\n')))
            --end;
        return end;
    };
    std::vector<std::pair<qsizetype, qsizetype>> kept;  // [start, end) of each line's text
    qsizetype lineStart = from;
    for (qsizetype next : breaks) {
        kept.emplace_back(lineStart, lineEnd(next));
        lineStart = next;
    }
    kept.emplace_back(lineStart, lineEnd(to));

    HelpSpans out;
    auto append = [&out](const QString &text, bool bold, const std::optional<QUrl> &link) {
        if (!out.empty() && out.back().bold == bold && out.back().link == link)
            out.back().text += text;
        else
            out.push_back(HelpSpan{text, bold, link});
    };
    std::size_t first = 0;  // the first span that may reach into the line
    for (std::size_t line = 0; line < kept.size(); ++line) {
        const auto [start, end] = kept[line];
        while (first < spans.size() && spanStarts[first] + spans[first].text.size() <= start)
            ++first;
        for (std::size_t i = first; i < spans.size() && spanStarts[i] < end; ++i) {
            const qsizetype a = std::max(spanStarts[i], start);
            const qsizetype b = std::min(spanStarts[i] + spans[i].text.size(), end);
            if (a < b)
                append(spans[i].text.mid(a - spanStarts[i], b - a), spans[i].bold, spans[i].link);
        }
        if (line + 1 < kept.size()) {
            // The break belongs to plain text, so that no link or bold run spans two lines' ends.
            append(QStringLiteral("\n"), false, std::nullopt);
        }
    }
    return out;
}

}  // namespace

QList<HelpSpans> helpBlockPieces(const HelpSpans &spans, const QFont &font, qreal width, int lines)
{
    QString whole;
    QList<QTextLayout::FormatRange> formats;
    for (const HelpSpan &span : spans) {
        if (span.bold) {
            QTextLayout::FormatRange range;
            range.start = int(whole.size());
            range.length = int(span.text.size());
            range.format.setFontWeight(QFont::DemiBold);
            formats.append(range);
        }
        whole += span.text;
    }
    if (width <= 0 || lines <= 0 || whole.size() < kHelpPieceFromChars)
        return {spans};

    // The author's line breaks end lines here as they do in the page's text.
    QString laid = whole;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // As the page's text lays itself out when it is not drawn natively.
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.setFormats(formats);
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    if (starts.size() <= std::size_t(lines))
        return {spans};

    // Where each span starts in the whole text.
    std::vector<qsizetype> spanStarts;
    qsizetype at = 0;
    for (const HelpSpan &span : spans) {
        spanStarts.push_back(at);
        at += span.text.size();
    }
    QList<HelpSpans> pieces;
    for (std::size_t first = 0; first < starts.size(); first += std::size_t(lines)) {
        const std::size_t next = std::min(first + std::size_t(lines), starts.size());
        const qsizetype from = starts[first];
        const qsizetype to = next < starts.size() ? starts[next] : whole.size();
        std::vector<qsizetype> breaks(starts.begin() + qsizetype(first) + 1, starts.begin() + qsizetype(next));
        pieces.append(cutSpans(spans, spanStarts, std::move(breaks), from, to, whole));
    }
    return pieces;
}

}  // namespace ostrel::help
