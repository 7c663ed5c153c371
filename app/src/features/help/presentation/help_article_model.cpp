/*
 * Feeds one help article to its page: it listens to the article's provider, parses the body and
 * lays out the rows in the background, and hands them to m_blockRows. update() starts parse() for
 * a new body; parse() and recut() both pass their rows through showRows(), which adds the colours.
 * Two marks let resumed work notice that it is stale: m_parsedBody names the body still wanted,
 * and m_cuts moves on with each change of width or font. view() says loading until the parsed rows
 * are in place.
 */
#include "features/help/presentation/help_article_model.h"

#include "core/platform/external_apps.h"
#include "features/help/application/help_providers.h"
#include "features/help/presentation/help_block_pieces.h"
#include "features/help/presentation/help_screen_model.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <util/in_background.h>

#include <QPointer>
#include <QTimer>

namespace ostrel::help {

namespace {

// Joins several lambdas into one callable with all their overloads, so that std::visit picks the
// one for the block's type; a block type that no lambda takes fails to compile.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// Whether a block is long enough to be drawn in pieces.
bool isLongBlock(const HelpBlock &block)
{
    // Only paragraphs qualify; a heading, bullet or step stays one row whatever its length.
    const auto *paragraph = std::get_if<HelpParagraph>(&block);
    if (!paragraph)
        return false;
    qsizetype size = 0;
    for (const HelpSpan &span : paragraph->spans)
        size += span.text.size();
    return size >= kHelpPieceFromChars;
}

// The rows of the blocks, keyed by their place, in no colour yet; a long paragraph in pieces
// that fit `width` in `font`.
QList<HelpBlockRow> blockRowsOf(const std::vector<HelpBlock> &blocks, const QFont &font, qreal width)
{
    // A little narrower than the page's text, so that a line measured a hair wider there
    // still fits and never wraps once more inside its piece.
    width -= 2;
    QList<HelpBlockRow> rows;
    rows.reserve(qsizetype(blocks.size()));
    for (const HelpBlock &block : blocks) {
        if (isLongBlock(block)) {
            const QList<HelpSpans> pieces = helpBlockPieces(std::get<HelpParagraph>(block).spans, font, width);
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                // The key is the row count before the push, so keys run on through the pieces.
                // After one heading, three pieces get the keys 1, 2, 3 and continues true, true,
                // false.
                HelpBlockRow row{int(rows.size()), QStringLiteral("paragraph"), pieces[i]};
                row.continues = i + 1 < pieces.size();
                rows.push_back(std::move(row));
            }
            continue;
        }
        HelpBlockRow row = std::visit(
            Overloaded{
                [](const HelpHeading &heading) { return HelpBlockRow{0, QStringLiteral("heading"), heading.spans}; },
                [](const HelpParagraph &paragraph) { return HelpBlockRow{0, QStringLiteral("paragraph"), paragraph.spans}; },
                [](const HelpBullet &bullet) { return HelpBlockRow{0, QStringLiteral("bullet"), bullet.spans}; },
                [](const HelpStep &step) {
                    return HelpBlockRow{0, QStringLiteral("step"), step.spans, helpStepNumber(step.number), step.title};
                },
            },
            block);
        // Replaces the 0 that the lambdas put in as a placeholder.
        row.key = int(rows.size());
        rows.push_back(std::move(row));
    }
    return rows;
}

// What the background work hands back in one go; the model takes it over only after the checks for
// a stale result.
struct ParsedArticle {
    std::vector<HelpBlock> blocks;
    QList<HelpBlockRow> rows;
    bool hasLongBlock = false;
    QThread *thread = nullptr;
};

}  // namespace

QString helpSpansRichText(const HelpSpans &spans, const QColor &boldColor, const QColor &linkColor)
{
    // The pre-wrap style keeps the line feeds between a paragraph's joined lines; rich text would
    // otherwise fold them into spaces.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const HelpSpan &span : spans) {
        if (span.link) {
            // All three arguments go into one arg() call, which replaces them in a single pass.
            // Chained calls could take a "%20" in the address for a place marker.
            html += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline\">%3</a>")
                        .arg(QString::fromLatin1(span.link->toEncoded()).toHtmlEscaped(), linkColor.name(QColor::HexRgb),
                             escaped(span.text));
        } else if (span.bold) {
            html += QStringLiteral("<span style=\"font-weight:600; color:%1\">%2</span>")
                        .arg(boldColor.name(QColor::HexRgb), escaped(span.text));
        } else {
            html += escaped(span.text);
        }
    }
    html += QStringLiteral("</span>");
    return html;
}

// Pads to two digits: 7 gives "07", 12 gives "12" and 123 stays "123".
QString helpStepNumber(int number) { return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')); }

HelpArticleModel::HelpArticleModel(core::ProviderContainer &container, core::PageNavigation navigation, QString slug,
                                   QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_slug(std::move(slug)),
      m_blockRows(new ui::KeyedRows<HelpBlockRow>(this))
{
    m_watch = m_container.listen(helpArticleProvider(m_slug),
                                 [this](const core::AsyncValue<api::HelpArticle> &) { update(); });
    // Picks up an article that is already loaded, for which the listener may not fire.
    update();
}

void HelpArticleModel::update()
{
    const auto value = m_container.read(helpArticleProvider(m_slug));
    // Parsed once per body: a rebuild of the page reads the blocks made here.
    if (!value.hasError() && value.hasValue() && m_parsedBody != value.value().bodyMarkdown) {
        m_parsedBody = value.value().bodyMarkdown;
        // Set before changed() goes out, so that the page shows loading and not the previous
        // body's rows.
        m_parsing = true;
        parse(*m_parsedBody);
    }
    emit changed();
}

QCoro::Task<void> HelpArticleModel::parse(QString body)
{
    // The model can be destroyed while this coroutine is suspended, so self is tested before any
    // member is touched again.
    QPointer<HelpArticleModel> self(this);
    // The rows are made there too: a long article has tens of thousands of blocks.
    const QFont font = m_textFont;
    const qreal width = m_textWidth;
    // Still equal to m_cuts after the await only if neither width nor font has changed and no
    // other cut has begun.
    const int cut = ++m_cuts;
    // The captures are copies and the model is not among them, since it may change its font or
    // width, or go away, while the work runs.
    auto parsing = api::inBackground([body, font, width] {
        ParsedArticle parsed;
        parsed.blocks = parseHelpMarkdown(body);
        parsed.rows = blockRowsOf(parsed.blocks, font, width);
        parsed.hasLongBlock = std::any_of(parsed.blocks.begin(), parsed.blocks.end(), isLongBlock);
        parsed.thread = QThread::currentThread();
        return parsed;
    });
    ParsedArticle parsed = co_await std::move(parsing);
    // Gone, or a newer body is on its way.
    if (!self || self->m_parsedBody != body)
        co_return;
    // Kept so that recut() can split the long paragraphs again without another parse.
    m_blocks = std::move(parsed.blocks);
    m_parsedOn = parsed.thread;
    m_hasLongBlock = parsed.hasLongBlock;
    if (m_cuts == cut)
        showRows(std::move(parsed.rows));
    else if (m_hasLongBlock) {
        // The page's width or font came while it was parsed: its long paragraphs are cut again
        // before any of them is shown.
        QCoro::Task<void> cutting = recut();
        co_await std::move(cutting);
        if (!self || self->m_parsedBody != body)
            co_return;
    } else {
        // No block is long, so the rows do not depend on width or font and the ones already made
        // still stand.
        showRows(std::move(parsed.rows));
    }
    // The page builds its first blocks in a turn of its own.
    QTimer::singleShot(0, this, [this, body] {
        // A newer body may have come in before this turn, and m_parsing then belongs to its parse.
        // With the model as the timer's context, the call is dropped once the model is gone.
        if (m_parsedBody != body)
            return;
        m_parsing = false;
        ++m_parses;
        emit changed();
    });
}

void HelpArticleModel::showRows(QList<HelpBlockRow> rows)
{
    // Colours are set here and not in blockRowsOf, so a colour that changes during a parse or cut
    // is the one shown.
    for (HelpBlockRow &row : rows) {
        row.boldColor = m_boldColor;
        row.linkColor = m_linkColor;
    }
    m_blockRows->update(std::move(rows));
}

// The rich text of a block is made when the view asks for it, so that only the blocks on screen
// pay for it.
void HelpArticleModel::renderBlocks() { showRows(m_blockRows->rows()); }

QCoro::Task<void> HelpArticleModel::recut()
{
    QPointer<HelpArticleModel> self(this);
    // The newest cut wins. From m_cuts = 1, a first resize makes it 2 and its recut 3, and a
    // second resize makes it 4 and 5; the first recut then resumes with 3, sees 5 and drops its
    // rows.
    const int cut = ++m_cuts;
    auto cutting = api::inBackground([blocks = m_blocks, font = m_textFont, width = m_textWidth] {
        return blockRowsOf(blocks, font, width);
    });
    QList<HelpBlockRow> rows = co_await std::move(cutting);
    if (!self || self->m_cuts != cut)
        co_return;
    showRows(std::move(rows));
}

void HelpArticleModel::setTextWidth(qreal width)
{
    // Tiny rounding differences in the width do not start a new cut.
    if (qFuzzyCompare(width, m_textWidth))
        return;
    m_textWidth = width;
    layoutChanged();
}

void HelpArticleModel::setTextFont(const QFont &font)
{
    if (font == m_textFont)
        return;
    m_textFont = font;
    layoutChanged();
}

void HelpArticleModel::layoutChanged()
{
    // A cut under way is for the old width or font: its rows are dropped.
    ++m_cuts;
    // Without a long block no row depends on the layout. During a first parse the flag is still
    // false, and parse() notices the changed count by itself.
    if (m_hasLongBlock)
        recut();
    emit changed();
}

QVariant HelpBlockRow::value(int role) const
{
    switch (role) {
    case KindRole:
        return kind;
    case HtmlRole:
        return helpSpansRichText(spans, boldColor, linkColor);
    case NumberRole:
        return number;
    case TitleRole:
        return title;
    // A step written as just a bold title, "1. **Open**", has a title but no spans.
    case HasSpansRole:
        return !spans.empty();
    case ContinuesRole:
        return continues;
    default:
        return {};
    }
}

QHash<int, QByteArray> HelpBlockRow::roleNames()
{
    return {{KindRole, "kind"}, {HtmlRole, "html"}, {NumberRole, "number"}, {TitleRole, "title"}, {HasSpansRole, "hasSpans"},
            {ContinuesRole, "continues"}};
}

QVariantMap HelpArticleModel::texts() const
{
    const auto help = l10n::tr().help();
    return {
        {QStringLiteral("loadError"), help.loadError()},
        {QStringLiteral("contactSupport"), help.contactSupport()},
        {QStringLiteral("didThisFix"), help.didThisFix()},
        {QStringLiteral("yesThanks"), help.yesThanks()},
        {QStringLiteral("retry"), l10n::tr().common().retry()},
    };
}

QString HelpArticleModel::view() const
{
    const auto value = m_container.read(helpArticleProvider(m_slug));
    // The error is tested first, so it is shown even if a value is held as well.
    if (value.hasError())
        return QStringLiteral("error");
    return value.hasValue() && !m_parsing ? QStringLiteral("data") : QStringLiteral("loading");
}

QString HelpArticleModel::errorText() const
{
    return helpLoadErrorText(m_container.read(helpArticleProvider(m_slug)).error());
}

void HelpArticleModel::retry() { m_container.invalidate(helpArticleProvider(m_slug)); }

QString HelpArticleModel::kicker() const
{
    const auto value = m_container.read(helpArticleProvider(m_slug));
    if (value.hasError() || !value.hasValue())
        return {};
    const api::HelpArticle &shown = value.value();
    return l10n::tr()
        .help()
        .kicker(helpSectionLabel(shown.categorySlug, shown.categoryName), shown.minutes)
        .toUpper();
}

QString HelpArticleModel::title() const
{
    const auto value = m_container.read(helpArticleProvider(m_slug));
    return !value.hasError() && value.hasValue() ? value.value().title : QString();
}

void HelpArticleModel::setBoldColor(const QColor &color)
{
    // A colour does not move line breaks, so the rows are shown again as they are and m_cuts stays
    // unchanged.
    if (color == m_boldColor)
        return;
    m_boldColor = color;
    renderBlocks();
    emit changed();
}

void HelpArticleModel::setLinkColor(const QColor &color)
{
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    renderBlocks();
    emit changed();
}

void HelpArticleModel::back() { m_navigation.back(QStringLiteral("/settings/help")); }

bool HelpArticleModel::openLink(const QString &link)
{
    // The link comes back from the view as text, so it goes through the same check as at parsing;
    // one that fails opens nothing and returns false.
    const std::optional<QUrl> url = safeHelpLink(link);
    if (!url)
        return false;
    m_container.read(platform::openUrlProvider)(*url);
    return true;
}

void HelpArticleModel::contactSupport(bool withTitle)
{
    const QString shownTitle = title();
    emit contactRequested(withTitle ? l10n::tr().help().ticketSubject(shownTitle) : QString());
}

void HelpArticleModel::contactFinished(bool created)
{
    // When no ticket was created the reader stays on the article.
    if (created)
        m_navigation.push(QStringLiteral("/settings/support"));
}

void HelpArticleModel::sayThanks()
{
    emit toast(l10n::tr().help().glad());
    back();
}

void HelpArticleModel::retranslate()
{
    // The kicker is translated too, not only texts(), so both signals go out.
    emit textsChanged();
    emit changed();
}

}  // namespace ostrel::help
