/*
 * Feeds the help screen with sections of guides, search results, legal rows and the version line,
 * reading most of it from providers. Provider changes reach the page as signals, and the signals
 * for sections and results also rebuild the keyed list rows. Typed text passes through a debounce
 * before it becomes the watched query, and the result getters answer from that query's provider.
 * The free functions turn summaries, dates and load errors into translated text and keep no state
 * of their own.
 */
#include "features/help/presentation/help_screen_model.h"

#include "core/platform/app_info.h"
#include "core/platform/external_apps.h"
#include "core/providers/when_settled.h"
#include "features/help/application/help_providers.h"
#include "features/help/domain/help_sections.h"
#include "features/support/application/support_providers.h"
#include "l10n/translation_provider.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <exceptions.h>

#include <QPointer>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>

namespace ostrel::help {

namespace {

// The two pointers together choose how a row behaves: a document with a path shows that document's
// date, a path alone shows the transparency period, and neither opens the licence page inside the
// application.
struct LegalRow {
    const char *document;  // the slug in the legal answer, or null
    const char *path;      // on the web site, or null for the licence page
};
// A row's place here is the number openLegal receives, and legalRows pairs it by index with its
// own list of titles, so both lists must change together.
constexpr std::array<LegalRow, 6> kLegalRows{{{"terms", "/terms"},
                                              {"privacy", "/privacy"},
                                              {"refunds", "/terms#s5"},
                                              {"acceptable_use", "/terms#s3"},
                                              {nullptr, "/transparency"},
                                              {nullptr, nullptr}}};

// Gives the month and year as the locale writes them, or nothing when ICU refuses the locale or
// cannot build the pattern or the format. The empty result lets the caller try another locale.
std::optional<QString> formatYearMonth(const QDateTime &date, const QString &localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeName.toUtf8().constData());
    if (locale.isBogus())
        return std::nullopt;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return std::nullopt;
    // "yMMM" names the wanted fields, not their order: the generator answers with the locale's own
    // pattern, for English "MMM y", as in "Mar 2024".
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("yMMM"), status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Dates stand for a day: read in UTC, so that no zone moves them into another month.
    format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    icu::UnicodeString out;
    format.format(UDate(date.toMSecsSinceEpoch()), out);
    // ICU and Qt both hold UTF-16, so the units are copied unchanged. The length is passed because
    // the buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

}  // namespace

// A single step has its own text for the singular; a count of zero or less leaves the steps out
// and shows the minutes alone.
QString helpArticleSubtitle(const api::HelpArticleSummary &article)
{
    const auto texts = l10n::tr().help();
    if (article.steps == 1)
        return texts.stepsOne(article.minutes);
    if (article.steps > 1)
        return texts.stepsOther(article.steps, article.minutes);
    return texts.minutesOnly(article.minutes);
}

// Known slugs take a translated name. Any other section shows the name passed in, so a section
// this code has not heard of still gets a caption.
QString helpSectionLabel(const QString &slug, const QString &name)
{
    const auto texts = l10n::tr().help();
    if (slug == QLatin1String("vpn"))
        return texts.sectionVpn();
    if (slug == QLatin1String("esim"))
        return texts.sectionEsim();
    if (slug == QLatin1String("billing"))
        return texts.sectionBilling();
    return name;
}

// Tries the given locale, then English. If both fail, the sentence is still built, around an empty
// date.
QString helpUpdatedOn(const QDateTime &date, const QString &localeName)
{
    std::optional<QString> text = formatYearMonth(date, localeName.isEmpty() ? QStringLiteral("en") : localeName);
    if (!text)
        text = formatYearMonth(date, QStringLiteral("en"));
    return l10n::tr().help().updatedOn(text.value_or(QString()));
}

// The whole line is raised to capitals, the application's name included: version "1.2.0", build
// "34" and system "windows" end it in "1.2.0 (34) · WINDOWS".
QString helpVersionLine(const QString &version, const QString &buildNumber, const QString &systemName)
{
    return (platform::appName() + QStringLiteral(" ") + version + QStringLiteral(" (") + buildNumber +
            QStringLiteral(") · ") + systemName)
        .toUpper();
}

// Goes from the most telling cause to the least: the help client's own failures, then the shared
// load failures, then a timeout, and last the help page's general message.
QString helpLoadErrorText(const std::exception_ptr &error)
{
    // The help client names its own refusals: a missing guide, and an answer of no use.
    if (api::failureAs<api::HelpNotFound>(error))
        return ui::friendlyErrorMessage(l10n::tr(), ui::FriendlyErrorKind::NotFound);
    if (const auto *failed = api::failureAs<api::HelpLoadFailed>(error)) {
        if (failed->reason() == QLatin1String("shape"))
            return l10n::tr().common().loadFailure().unreadable();
        // "HTTP <status>": the site's refusal or fault, not the user's connection. The guides
        // are public, so a 401 is no sign-in of the user's to renew.
        bool isStatus = false;
        // The number starts after the five characters of "HTTP ", so "HTTP 503" gives 503. The
        // prefix is tested too, because a reason such as "code 503" would yield the same number.
        const int status = failed->reason().mid(5).toInt(&isStatus);
        if (isStatus && failed->reason().startsWith(QLatin1String("HTTP ")))
            return ui::friendlyErrorMessage(l10n::tr(), status == 401 ? ui::FriendlyErrorKind::Forbidden : ui::kindOfStatus(status));
    }
    // An empty text means the shared helper has no wording for this error, and the checks below go
    // on.
    const QString said = ui::loadFailureText(error);
    if (!said.isEmpty())
        return said;
    if (api::failureAs<api::HttpTimeoutError>(error))
        return ui::pageLoadFailureText(error);
    return l10n::tr().help().loadError();
}

// Outside Windows and macOS the kernel's name is used, which is "linux" on Linux.
QString helpSystemName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QSysInfo::kernelType();
#endif
}

// Captions and article rows share this one type, so fields that a row's kind does not fill come
// back with their defaults. An unknown role gives an invalid QVariant.
QVariant HelpListRow::value(int role) const
{
    switch (role) {
    case HeaderRole:
        return header;
    case LabelRole:
        return label;
    case SlugRole:
        return slug;
    case TitleRole:
        return title;
    case SubtitleRole:
        return subtitle;
    case FirstRole:
        return first;
    case LastRole:
        return last;
    default:
        return {};
    }
}

// The page reaches the fields by these names, so a new role needs an entry here as well as a case
// in value().
QHash<int, QByteArray> HelpListRow::roleNames()
{
    return {{HeaderRole, "header"}, {LabelRole, "label"},  {SlugRole, "slug"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {FirstRole, "first"}, {LastRole, "last"}};
}

namespace {

// One card of article rows; `prefix` keeps the keys of one card apart from another's.
void appendCard(QList<HelpListRow> &rows, const QString &prefix, const QList<api::HelpArticleSummary> &articles)
{
    for (qsizetype i = 0; i < articles.size(); ++i) {
        const api::HelpArticleSummary &article = articles[i];
        HelpListRow row;
        // An article listed in the first two sections gets the keys "0/setup" and "1/setup", so
        // both rows can stand in one list; as a search hit it is "hit/setup".
        row.key = prefix + article.slug;
        row.slug = article.slug;
        row.title = article.title;
        row.subtitle = helpArticleSubtitle(article);
        // An article alone in its card is both first and last.
        row.first = i == 0;
        row.last = i == articles.size() - 1;
        rows.append(std::move(row));
    }
}

}  // namespace

// An empty timer factory falls back to Qt's timers. showRows is connected here, before outside
// code can connect, and Qt calls direct slots in the order they were connected, so the rows are
// already current when such a slot of the page hears sectionsChanged or resultsChanged.
HelpScreenModel::HelpScreenModel(core::ProviderContainer &container, core::PageNavigation navigation,
                                 auth::OneShotTimerFactory timers, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_debounce((timers ? timers : auth::qtOneShotTimers())())
{
    // Every change of what the list shows comes through one of these two.
    connect(this, &HelpScreenModel::sectionsChanged, this, &HelpScreenModel::showRows);
    connect(this, &HelpScreenModel::resultsChanged, this, &HelpScreenModel::showRows);
    using Categories = core::AsyncValue<QList<api::HelpCategory>>;
    m_categoriesWatch = m_container.listen(helpCategoriesProvider, [this](const Categories &) { emit sectionsChanged(); });
    m_legalWatch = m_container.listen(helpLegalProvider,
                                      [this](const core::AsyncValue<api::HelpLegalInfo> &) { emit legalChanged(); });
    m_licencesWatch =
        m_container.listen(helpLicenceCountProvider, [this](const core::AsyncValue<int> &) { emit legalChanged(); });
    // The count is read before listening starts, so the first notice is compared with a real value
    // and an unchanged count raises no signal.
    m_unread = m_container.read(support::ticketsUnreadProvider).count;
    m_unreadWatch = m_container.listen(support::ticketsUnreadProvider, [this](const api::TicketUnread &unread) {
        if (unread.count == m_unread)
            return;
        m_unread = unread.count;
        emit supportBadgeChanged();
    });
    // Fills the rows from what the providers already hold, without waiting for a signal.
    showRows();
}

// Builds the whole list anew from the current state and hands it to m_rows. A failed load, a first
// load and a search still waiting for its debounce all give an empty list; sectionsView and
// resultsView tell the page which it is.
void HelpScreenModel::showRows()
{
    QList<HelpListRow> rows;
    if (searching()) {
        if (m_watchedQuery) {
            // Hits are left out while their query loads. The sections below do not ask isLoading,
            // so they stay on screen during a refetch.
            const auto hits = m_container.read(helpSearchProvider(m_debounced));
            if (!hits.isLoading() && !hits.hasError() && hits.hasValue())
                appendCard(rows, QStringLiteral("hit/"), hits.value());
        }
    } else {
        const auto categories = m_container.read(helpCategoriesProvider);
        if (!categories.hasError() && categories.hasValue()) {
            const QList<api::HelpCategory> sections = visibleHelpSections(categories.value());
            for (qsizetype i = 0; i < sections.size(); ++i) {
                HelpListRow caption;
                // The number is the section's place among the visible ones and is also the prefix
                // of its articles: the caption "section/1" stands over keys that start with "1/".
                caption.key = QStringLiteral("section/%1").arg(i);
                caption.header = true;
                caption.label = helpSectionLabel(sections[i].slug, sections[i].name);
                rows.append(std::move(caption));
                appendCard(rows, QStringLiteral("%1/").arg(i), sections[i].articles);
            }
        }
    }
    m_rows.update(std::move(rows));
}

// A pending debounce callback captures this, so it must not fire once the model is gone.
HelpScreenModel::~HelpScreenModel() { m_debounce->cancel(); }

QVariantMap HelpScreenModel::texts() const
{
    const auto help = l10n::tr().help();
    return {
        {QStringLiteral("title"), help.title()},
        {QStringLiteral("searchPlaceholder"), help.searchPlaceholder()},
        {QStringLiteral("stillStuck"), help.stillStuck()},
        {QStringLiteral("openTicket"), help.openTicket()},
        {QStringLiteral("legal"), help.legal()},
        {QStringLiteral("loadError"), help.loadError()},
        {QStringLiteral("noResults"), help.noResults()},
        {QStringLiteral("empty"), help.empty()},
        {QStringLiteral("retry"), l10n::tr().common().retry()},
    };
}

// Holds both the text as typed and its trimmed form, which is the query. Going from "vpn" to "vpn
// " changes only the first, so a debounce already running is left to finish.
void HelpScreenModel::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    const QString query = text.trimmed();
    const bool changed = query != m_query;
    m_query = query;
    if (changed) {
        m_debounce->cancel();
        // A query shorter than kMinQuery cancels the timer and starts none, so a search pending
        // from the longer text cannot fire afterwards.
        if (m_query.size() >= kMinQuery) {
            m_debounce->start(kDebounce, [this] {
                // m_query is still the query this timer was started for, since each change of it
                // cancels the timer. m_debounced must be set before watchResults, which takes the
                // wanted query from it.
                m_debounced = m_query;
                watchResults();
                emit resultsChanged();
            });
        }
    }
    // Called at once as well as after the debounce, so that leaving the search drops its
    // subscription without waiting for a timer.
    watchResults();
    emit searchChanged();
    emit resultsChanged();
}

void HelpScreenModel::watchResults()
{
    using Hits = core::AsyncValue<QList<api::HelpArticleSummary>>;
    // Results are watched only while they are shown: a query's provider goes as soon as its
    // results leave the screen, and a query typed again is asked again.
    const std::optional<QString> wanted = searching() && !m_debounced.isEmpty() ? std::optional(m_debounced) : std::nullopt;
    // An unchanged query keeps its subscription, so calls made while typing do not start it over.
    // Whenever m_watchedQuery holds a value it equals m_debounced, and the getters rely on this
    // when they test the one and read with the other.
    if (wanted == m_watchedQuery)
        return;
    m_watchedQuery = wanted;
    if (!wanted) {
        m_resultsWatch = {};
        return;
    }
    m_resultsWatch = m_container.listen(helpSearchProvider(*wanted), [this](const Hits &) { emit resultsChanged(); });
}

QVariantList HelpScreenModel::rowsOf(const QList<api::HelpArticleSummary> &articles) const
{
    QVariantList rows;
    for (const api::HelpArticleSummary &article : articles)
        rows.append(QVariantMap{{QStringLiteral("slug"), article.slug},
                                {QStringLiteral("title"), article.title},
                                {QStringLiteral("subtitle"), helpArticleSubtitle(article)}});
    return rows;
}

// The error is asked first, so a failed fetch shows as an error even when a value is held beside
// it.
QString HelpScreenModel::sectionsView() const
{
    const auto categories = m_container.read(helpCategoriesProvider);
    if (categories.hasError())
        return QStringLiteral("error");
    // While they are fetched again the previous sections stay.
    return categories.hasValue() ? QStringLiteral("data") : QStringLiteral("loading");
}

QString HelpScreenModel::sectionsError() const
{
    return helpLoadErrorText(m_container.read(helpCategoriesProvider).error());
}

// Without a watched query there is no provider to ask, and the text is empty.
QString HelpScreenModel::resultsError() const
{
    if (!m_watchedQuery)
        return {};
    return helpLoadErrorText(m_container.read(helpSearchProvider(m_debounced)).error());
}

// Offers the sections showRows lists, but nested, each with its rows inside. The list is empty on
// an error or before the first answer as well, so it cannot tell the page that there are no
// guides; sectionsEmpty does that.
QVariantList HelpScreenModel::sections() const
{
    const auto categories = m_container.read(helpCategoriesProvider);
    QVariantList out;
    if (categories.hasError() || !categories.hasValue())
        return out;
    for (const api::HelpCategory &category : visibleHelpSections(categories.value()))
        out.append(QVariantMap{{QStringLiteral("label"), helpSectionLabel(category.slug, category.name)},
                               {QStringLiteral("rows"), rowsOf(category.articles)}});
    return out;
}

bool HelpScreenModel::sectionsEmpty() const
{
    const auto categories = m_container.read(helpCategoriesProvider);
    return !categories.hasError() && categories.hasValue() && visibleHelpSections(categories.value()).isEmpty();
}

// A search with no watched query yet counts as loading, which covers the wait for the debounce.
// The value is read only after loading and error are ruled out.
QString HelpScreenModel::resultsView() const
{
    if (!m_watchedQuery)
        return QStringLiteral("loading");
    const auto hits = m_container.read(helpSearchProvider(m_debounced));
    if (hits.isLoading())
        return QStringLiteral("loading");
    if (hits.hasError())
        return QStringLiteral("error");
    return hits.value().isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
}

QVariantList HelpScreenModel::results() const
{
    if (!m_watchedQuery)
        return {};
    const auto hits = m_container.read(helpSearchProvider(m_debounced));
    if (hits.isLoading() || hits.hasError())
        return {};
    return rowsOf(hits.value());
}

// Each row appears whatever the providers hold; a subtitle that is not known yet, or failed to
// load, stays empty. Both providers are listened to in the constructor and raise legalChanged, so
// the page can read the rows again.
QVariantList HelpScreenModel::legalRows() const
{
    const auto help = l10n::tr().help();
    const std::array<QString, 6> titles{help.terms(),        help.privacy(),      help.refunds(),
                                        help.acceptableUse(), help.transparency(), help.licenses()};
    const auto legal = m_container.read(helpLegalProvider);
    const api::HelpLegalInfo *info = !legal.isLoading() && !legal.hasError() ? legal.valueOrNull() : nullptr;
    const QString localeName = l10n::TranslationProvider::instance().localeName();
    QVariantList rows;
    for (std::size_t i = 0; i < kLegalRows.size(); ++i) {
        QString subtitle;
        // With the legal answer at hand, "terms" looks up its date by slug, and a slug missing
        // from the answer leaves the subtitle empty.
        if (info && kLegalRows[i].document) {
            const auto date = info->documents.constFind(QString::fromLatin1(kLegalRows[i].document));
            if (date != info->documents.constEnd())
                subtitle = helpUpdatedOn(*date, localeName);
        } else if (info && kLegalRows[i].path) {
            subtitle = info->transparencyPeriod.value_or(QString());
        } else if (!kLegalRows[i].path) {
            // The licence row does not depend on the legal answer, so its package count shows even
            // when that answer failed. A count of zero shows nothing.
            const auto count = m_container.read(helpLicenceCountProvider);
            if (!count.isLoading() && !count.hasError() && count.hasValue() && count.value() > 0)
                subtitle = help.packages(count.value());
        }
        rows.append(QVariantMap{{QStringLiteral("title"), titles[i]}, {QStringLiteral("subtitle"), subtitle}});
    }
    return rows;
}

QString HelpScreenModel::versionLine() const
{
    return helpVersionLine(platform::appVersion(), platform::appBuildNumber(), helpSystemName());
}

void HelpScreenModel::back() { m_navigation.back(QStringLiteral("/settings")); }

// The slug "a/b" is pushed as "/settings/help/a%2Fb". Percent-encoded text is plain ASCII, so
// reading it as Latin-1 loses nothing.
void HelpScreenModel::openArticle(const QString &slug)
{
    // One path segment, so that a slug holding "/" or a blank reaches the article page intact.
    m_navigation.push(QStringLiteral("/settings/help/") + QString::fromLatin1(QUrl::toPercentEncoding(slug)));
}

void HelpScreenModel::openSupport() { m_navigation.push(QStringLiteral("/settings/support")); }

// Takes an index into kLegalRows and ignores one out of range. The row without a path asks the
// page for the licences through a signal; the others open on the web site, with a fragment such as
// "#s5" passed along as part of the path.
void HelpScreenModel::openLegal(int row)
{
    if (row < 0 || row >= int(kLegalRows.size()))
        return;
    const char *path = kLegalRows[std::size_t(row)].path;
    if (!path) {
        emit licencesRequested();
        return;
    }
    const QUrl url = m_container.read(helpClientProvider)->address(QString::fromLatin1(path));
    // A failure to open is not reported back.
    m_container.read(platform::openUrlProvider)(url);
}

void HelpScreenModel::retrySections() { m_container.invalidate(helpCategoriesProvider); }

// Differs from retrySections in reporting its end. The invalidation comes first, so that the wait
// is for the new fetch and not for the answer already held.
void HelpScreenModel::refresh()
{
    m_container.invalidate(helpCategoriesProvider);
    core::whenSettled(m_container, helpCategoriesProvider, this, [this] { emit refreshFinished(); });
}

// Captions, subtitles and legal titles hold translated text, so their signals go out along with
// textsChanged. The ones for sections and results also run showRows, which writes the list rows in
// the new language.
void HelpScreenModel::retranslate()
{
    emit textsChanged();
    emit sectionsChanged();
    emit resultsChanged();
    emit legalChanged();
}

}  // namespace ostrel::help
