/*
 * Filters the area codes of one country and number type by a delayed query and hands one answer
 * back to the page that asked. The result object is taken at construction and used up either by
 * close or by the destructor, so a dismissed page answers too. The directory and the query are the
 * only inputs to the rows, state and caption, which are computed again on each read after changed.
 * Recent areas sit in a shared provider that holds entries of all countries in one list.
 */
#include "features/call/presentation/call_number_search_model.h"

#include "features/call/data/call_repository.h"
#include "features/call/presentation/call_get_number_model.h"
#include "features/call/presentation/call_texts.h"

namespace ostrel::call {

namespace {

using namespace std::chrono_literals;

// Limits the whole list, not each country, so choices in one country can push out those of
// another.
const qsizetype kRecentAreas = 4;

// The upper case makes "us" and "US" share their entries.
QString recentPrefix(const QString &country) { return country.toUpper() + QLatin1Char(':'); }

}  // namespace

// With US:212, US:415, GB:20, US:305 stored, choosing 415 in US gives US:415, US:212, GB:20,
// US:305. Choosing 646 instead puts US:646 first and drops US:305.
QStringList callRecentAreasAfter(const QStringList &recent, const QString &country, const QString &area)
{
    const QString entry = recentPrefix(country) + area;
    QStringList next{entry};
    for (const QString &earlier : recent) {
        if (earlier != entry && next.size() < kRecentAreas)
            next.append(earlier);
    }
    return next;
}

CallNumberSearchModel::CallNumberSearchModel(core::ProviderContainer &container, CallPlatform platform, QString country,
                                             NumberType type, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_country(std::move(country)), m_type(type)
{
    if (m_platform.results)
        m_result = m_platform.results->take(QStringLiteral("/call/get-number/search"));
    // Without a country nothing is asked.
    if (!m_country.isEmpty()) {
        // The directory is read again for every page that opens on it.
        const AreaDirectoryArgs args{m_country.toUpper(), m_type};
        // The arguments, upper case included, match those in reload, so the invalidated, watched
        // and read directory are the same one.
        m_container.invalidate(areaDirectoryProvider(args));
        m_watches.push_back(m_container.listen(areaDirectoryProvider(args), [this](const auto &) { reload(); }));
    }
    // No reload is needed here, since recent() reads the provider itself.
    m_watches.push_back(m_container.listen(callRecentAreasProvider, [this](const auto &) { emit changed(); }));
    reload();
}

// After close m_result is null, so a choice already given is not followed by an empty answer.
CallNumberSearchModel::~CallNumberSearchModel()
{
    // Dismissed without a choice.
    if (m_result)
        m_result->answer(QVariant());
}

void CallNumberSearchModel::reload()
{
    // Cleared first, so that while the directory loads or after it fails no areas from an earlier
    // read remain.
    m_directory.clear();
    if (!m_country.isEmpty()) {
        const auto directory = m_container.read(areaDirectoryProvider(AreaDirectoryArgs{m_country.toUpper(), m_type}));
        // A value that comes with an error is not used either.
        if (directory.hasValue() && !directory.hasError())
            m_directory = directory.value();
    }
    emit changed();
}

void CallNumberSearchModel::edit(const QString &text)
{
    // Until the timer fires, the rows still follow the previous query. The text is captured by
    // copy because the field may have changed or gone by then.
    m_debounce = m_platform.timerSource().start(300ms, [this, text] {
        m_query = text;
        emit changed();
    });
}

QList<AreaMatch> CallNumberSearchModel::matches() const { return filterAreaMatches(m_directory, m_query); }

QString CallNumberSearchModel::searching() const
{
    if (m_country.isEmpty())
        return QString();
    return callText(QStringLiteral("call.search.searching"),
                    {{QStringLiteral("country"), m_country.toUpper()}, {QStringLiteral("type"), numberTypeLabel(m_type).toUpper()}});
}

QStringList CallNumberSearchModel::recent() const
{
    QStringList areas;
    // A query of spaces only counts as empty, as it does in state and resultsCaption.
    if (m_country.isEmpty() || !m_query.trimmed().isEmpty())
        return areas;
    const QString prefix = recentPrefix(m_country);
    // Keeps this country's entries and cuts the prefix off: US:415 becomes 415, and GB:20 is left
    // out when the country is US.
    for (const QString &entry : m_container.read(callRecentAreasProvider)) {
        if (entry.startsWith(prefix))
            areas.append(entry.mid(prefix.size()));
    }
    return areas;
}

QString CallNumberSearchModel::state() const
{
    // Any match decides the state at once; the query only chooses between the two empty states.
    if (!matches().isEmpty())
        return QStringLiteral("areas");
    return m_query.trimmed().isEmpty() ? QStringLiteral("noAreas") : QStringLiteral("noMatch");
}

QString CallNumberSearchModel::resultsCaption() const
{
    if (m_query.trimmed().isEmpty())
        return callText(QStringLiteral("call.search.allAreas"));
    const qsizetype count = matches().size();
    return count == 1 ? callText(QStringLiteral("call.search.resultOne"))
                      : callText(QStringLiteral("call.search.results"), {{QStringLiteral("count"), qint64(count)}});
}

QVariantList CallNumberSearchModel::areas() const
{
    QVariantList rows;
    // An unknown number of available lines gives an empty count, whereas a known zero still gets
    // its text.
    for (const AreaMatch &match : matches()) {
        rows.append(QVariantMap{
            {QStringLiteral("code"), match.areaCode},
            {QStringLiteral("place"), match.place.value_or(QString())},
            {QStringLiteral("count"), match.available ? callText(QStringLiteral("call.search.count"),
                                                                 {{QStringLiteral("count"), *match.available}})
                                                      : QString()},
        });
    }
    return rows;
}

QString CallNumberSearchModel::noMatch() const
{
    return callText(QStringLiteral("call.search.noMatch"), {{QStringLiteral("query"), m_query.trimmed()}});
}

QVariantMap CallNumberSearchModel::texts() const
{
    return {
        {QStringLiteral("hint"), callText(QStringLiteral("call.getNumber.searchHint"))},
        {QStringLiteral("cancel"), callText(QStringLiteral("call.search.cancel"))},
        {QStringLiteral("recent"), callText(QStringLiteral("call.search.recent"))},
        {QStringLiteral("clear"), callText(QStringLiteral("call.search.clear"))},
        {QStringLiteral("tryNearby"), callText(QStringLiteral("call.search.tryNearby"))},
        {QStringLiteral("notify"), callText(QStringLiteral("call.search.notify"))},
        {QStringLiteral("noAreas"), callText(QStringLiteral("call.search.noAreas"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

// Empties the list for every country, not only the one shown.
void CallNumberSearchModel::clearRecent() { m_container.set(callRecentAreasProvider, QStringList{}); }

// The steps depend on their order: the pending query is dropped, the choice is remembered, the
// answer is given, and only then does the page go back. A cancel leaves the recent areas as they
// were.
void CallNumberSearchModel::close(const std::optional<QString> &area)
{
    m_debounce.reset();
    if (area && !m_country.isEmpty()) {
        m_container.set(callRecentAreasProvider,
                        callRecentAreasAfter(m_container.read(callRecentAreasProvider), m_country, *area));
    }
    // Answered before going back, because the destructor would otherwise report no choice. An
    // invalid QVariant stands for a cancel, and the reset keeps the destructor from answering
    // again.
    if (m_result) {
        m_result->answer(area ? QVariant(*area) : QVariant());
        m_result.reset();
    }
    // Going back ends this model: what follows uses a copy.
    const CallPlatform platform = m_platform;
    platform.back(QStringLiteral("/call/get-number"));
}

}  // namespace ostrel::call
