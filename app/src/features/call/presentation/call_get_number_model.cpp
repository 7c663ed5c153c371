/*
 * Lets the user narrow down the phone numbers on offer by country, type and area, pick one and
 * claim it. The choosing methods change the wish and then call reload, which works out the country
 * in use, follows the matching search and fills the offers. The getters compute their texts from
 * that state on each read, so a single changed signal refreshes the whole page. Searching for an
 * area and claiming are coroutines that may outlive the model, so both check that it still exists
 * after waiting.
 */
#include "features/call/presentation/call_get_number_model.h"

#include "features/call/application/call_dialling.h"
#include "features/call/presentation/call_claim.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_page_result.h"
#include "features/call/presentation/call_texts.h"
#include "l10n/country_names.h"

#include <QUrlQuery>

namespace ostrel::call {

namespace {

// The order here is the order of the rows in types().
const NumberType kTypes[] = {NumberType::local, NumberType::mobile, NumberType::tollFree};
// Every price on this page is in dollars.
const QString kUsd = QStringLiteral("USD");

}  // namespace

NumberType numberTypeFromQuery(const QString &value)
{
    if (value == QLatin1String("mobile"))
        return NumberType::mobile;
    // Both spellings are accepted because the route uses "tollFree" while numberTypeQuery writes
    // "toll-free". What numberTypeQuery returns reads back as the same type.
    if (value == QLatin1String("toll-free") || value == QLatin1String("tollFree"))
        return NumberType::tollFree;
    return NumberType::local;
}

QString numberTypeQuery(NumberType type)
{
    // Without a default case, compilers can warn when a new type is not handled; local leaves the
    // switch and takes the return below.
    switch (type) {
    case NumberType::mobile: return QStringLiteral("mobile");
    case NumberType::tollFree: return QStringLiteral("toll-free");
    case NumberType::local: break;
    }
    return QStringLiteral("local");
}

QString numberTypeLabel(NumberType type)
{
    switch (type) {
    case NumberType::mobile: return callText(QStringLiteral("call.kind.mobile"));
    case NumberType::tollFree: return callText(QStringLiteral("call.getNumber.tollFree"));
    case NumberType::local: break;
    }
    return callText(QStringLiteral("call.getNumber.local"));
}

CallGetNumberModel::CallGetNumberModel(core::ProviderContainer &container, CallPlatform platform,
                                       std::optional<QString> country, NumberType type, std::optional<QString> area,
                                       QObject *parent)
    : QObject(parent),
      m_container(container),
      m_platform(std::move(platform)),
      m_country(country ? std::optional<QString>(country->toUpper()) : std::nullopt),
      m_type(type),
      m_area(std::move(area))
{
    m_watches.push_back(m_container.listen(numberCountriesProvider, [this](const auto &) { reload(); }));
    m_watches.push_back(m_container.listen(callUiActionsProvider, [this](const auto &) { reload(); }));
    reload();
}

CallGetNumberModel::~CallGetNumberModel() = default;

void CallGetNumberModel::reload()
{
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
    const auto countries = m_container.read(numberCountriesProvider);
    // A value that comes with an error is treated as no list at all, which countriesState reports
    // as "loading".
    m_countries = countries.hasValue() && !countries.hasError() ? std::optional(countries.value()) : std::nullopt;
    m_chosen.reset();
    if (m_countries) {
        // m_country is the wish and m_chosen the country in use. With a wish for "FR" and a list
        // of "US" and "CA", "US" is used, but the wish is kept and wins once a list contains it.
        if (m_country && m_countries->contains(*m_country))
            m_chosen = m_country;
        else if (!m_countries->isEmpty())
            m_chosen = m_countries->first();
    }

    // Cleared before each read, so offers of an earlier search are not shown while the new one is
    // loading or has failed.
    m_offers.clear();
    if (m_chosen) {
        const NumberSearchArgs args{m_area, *m_chosen, m_type};
        // Neither being less than the other means the arguments are equal, and then the
        // subscription stays. Without this test each reload would subscribe anew, even one started
        // by this very subscription.
        if (!m_watched || *m_watched < args || args < *m_watched) {
            m_watched = args;
            m_offersWatch = m_container.listen(availableNumbersProvider(args), [this](const auto &) { reload(); });
        }
        const auto offers = m_container.read(availableNumbersProvider(args));
        if (offers.hasValue() && !offers.hasError())
            m_offers = offers.value();
    } else {
        // Forgotten together with the subscription; otherwise the same arguments would later count
        // as already watched and nothing would listen to them.
        m_watched.reset();
        m_offersWatch = {};
    }
    emit changed();
}

QString CallGetNumberModel::countriesState() const
{
    if (!m_countries)
        return QStringLiteral("loading");
    return m_countries->isEmpty() ? QStringLiteral("empty") : QStringLiteral("ready");
}

QVariantList CallGetNumberModel::countries() const
{
    QVariantList rows;
    if (!m_countries)
        return rows;
    for (const QString &code : *m_countries)
        rows.append(QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("selected"), code == m_chosen}});
    return rows;
}

QString CallGetNumberModel::countryName() const
{
    // A code without a known name is shown as the code itself.
    return m_chosen ? l10n::CountryNames::of(*m_chosen).value_or(*m_chosen) : QString();
}

QVariantList CallGetNumberModel::types() const
{
    QVariantList rows;
    for (const NumberType type : kTypes) {
        rows.append(QVariantMap{{QStringLiteral("key"), numberTypeQuery(type)},
                                {QStringLiteral("label"), numberTypeLabel(type).toUpper()},
                                {QStringLiteral("selected"), type == m_type}});
    }
    return rows;
}

QString CallGetNumberModel::areaText() const
{
    return m_area ? callText(QStringLiteral("call.getNumber.area"), {{QStringLiteral("code"), *m_area}})
                  : callText(QStringLiteral("call.getNumber.searchHint"));
}

QString CallGetNumberModel::offersCaption() const
{
    // No count is shown for an empty list, since the list is also empty while the search is
    // loading or has failed.
    return m_offers.isEmpty()
               ? callText(QStringLiteral("call.getNumber.available"))
               : callText(QStringLiteral("call.getNumber.availableCount"), {{QStringLiteral("count"), qint64(m_offers.size())}});
}

QVariantList CallGetNumberModel::offers() const
{
    QVariantList rows;
    for (const NumberOffer &offer : m_offers) {
        const QString price =
            offer.monthlyPriceMicros
                ? callText(QStringLiteral("call.getNumber.perMonth"),
                           {{QStringLiteral("price"), formatCallMoney(*offer.monthlyPriceMicros, kUsd)}})
                : QString();
        rows.append(QVariantMap{{QStringLiteral("number"), offer.phoneNumber},
                                {QStringLiteral("display"), formatCallNumber(offer.phoneNumber)},
                                {QStringLiteral("place"), offer.place.value_or(QString())},
                                {QStringLiteral("price"), price},
                                {QStringLiteral("picked"), offer.phoneNumber == m_picked}});
    }
    return rows;
}

std::optional<NumberOffer> CallGetNumberModel::offerInUse() const
{
    if (m_offers.isEmpty())
        return std::nullopt;
    for (const NumberOffer &offer : m_offers) {
        if (offer.phoneNumber == m_picked)
            return offer;
    }
    // Before anything is picked the first offer stands in, so the page can already show a price.
    return m_offers.first();
}

std::optional<QString> CallGetNumberModel::price() const
{
    const auto offer = offerInUse();
    if (!offer || !offer->monthlyPriceMicros)
        return std::nullopt;
    return formatCallMoney(*offer->monthlyPriceMicros, kUsd);
}

bool CallGetNumberModel::priced() const { return price().has_value(); }

QString CallGetNumberModel::intro() const
{
    const QString intro = callText(QStringLiteral("call.getNumber.intro"));
    return priced() ? intro + QLatin1Char(' ') + callText(QStringLiteral("call.getNumber.billedMonthly")) : intro;
}

QString CallGetNumberModel::buttonLabel() const
{
    const auto amount = price();
    // The amount alone is not enough, because price() also answers for the first offer before a
    // pick.
    if (m_picked && amount)
        return callText(QStringLiteral("call.getNumber.getFor"), {{QStringLiteral("price"), *amount}});
    return callText(QStringLiteral("call.getNumber.pick"));
}

bool CallGetNumberModel::buttonEnabled() const
{
    // claim() relies on this check too: it dereferences m_chosen and offerInUse(), which are both
    // known to be set when this is true.
    return m_hasActions && !m_claiming && m_chosen && offerInUse() && m_picked;
}

QString CallGetNumberModel::monthlyLine() const
{
    const auto amount = price();
    return amount ? callText(QStringLiteral("call.getNumber.monthlyFirst"), {{QStringLiteral("price"), *amount}}) : QString();
}

QVariantMap CallGetNumberModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.numbers.getNumber"))},
        {QStringLiteral("country"), callText(QStringLiteral("call.getNumber.country"))},
        {QStringLiteral("noCountries"), callText(QStringLiteral("call.getNumber.noCountries"))},
        {QStringLiteral("callsSms"), callText(QStringLiteral("call.getNumber.callsSms"))},
        {QStringLiteral("type"), callText(QStringLiteral("call.getNumber.type"))},
        {QStringLiteral("searchHint"), callText(QStringLiteral("call.getNumber.searchHint"))},
        {QStringLiteral("clearArea"), callText(QStringLiteral("call.getNumber.clearArea"))},
        {QStringLiteral("noNumbers"), callText(QStringLiteral("call.getNumber.noNumbers"))},
        {QStringLiteral("renew"), callText(QStringLiteral("call.getNumber.monthlyRenew"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

// Only drops the area and the pick, without a signal; the callers follow it with reload. An area
// fits one country and type, and a pick belongs to the offers of one search.
void CallGetNumberModel::clearChoice()
{
    m_area.reset();
    m_picked.reset();
}

void CallGetNumberModel::chooseCountry(const QString &code)
{
    m_country = code.toUpper();
    clearChoice();
    reload();
}

void CallGetNumberModel::chooseType(const QString &key)
{
    m_type = numberTypeFromQuery(key);
    clearChoice();
    reload();
}

void CallGetNumberModel::clearArea()
{
    clearChoice();
    reload();
}

void CallGetNumberModel::pick(const QString &phoneNumber)
{
    // The pick is not part of the search arguments, so a signal is enough and no reload is needed.
    m_picked = phoneNumber;
    emit changed();
}

void CallGetNumberModel::search()
{
    QUrlQuery query;
    // Uses the country in use, not the wish. For a local number in the US the location ends in
    // "search?country=US&type=local".
    query.addQueryItem(QStringLiteral("country"), m_chosen.value_or(QString()));
    query.addQueryItem(QStringLiteral("type"), numberTypeQuery(m_type));
    runSearch(QStringLiteral("/call/get-number/search?") + query.toString(QUrl::FullyEncoded));
}

QCoro::Task<> CallGetNumberModel::runSearch(QString location)
{
    QPointer<CallGetNumberModel> self(this);
    QCoro::Task<QVariant> asking = callPushForResult(m_platform.results, m_platform.push, location);
    const QVariant result = co_await std::move(asking);
    // Closing the search without an answer leaves the area, the pick and the offers as they were.
    if (!self || !result.isValid() || result.isNull())
        co_return;
    m_area = result.toString();
    m_picked.reset();
    reload();
}

void CallGetNumberModel::claim()
{
    if (!buttonEnabled())
        return;
    // The country and the offer are copied into the coroutine, so a reload during the claim cannot
    // change what is being claimed.
    runClaim(*m_chosen, *offerInUse(), m_type);
}

QCoro::Task<> CallGetNumberModel::runClaim(QString country, NumberOffer offer, NumberType type)
{
    QPointer<CallGetNumberModel> self(this);
    // QCoro tasks start running at once, so the flag is set before claim() returns and a second
    // press finds the button disabled.
    m_claiming = true;
    emit changed();
    QCoro::Task<bool> claiming = runCallClaim(m_container, m_platform, this, country, offer, type);
    const bool claimed = co_await std::move(claiming);
    if (!self)
        co_return;
    // Cleared whether or not the claim succeeded, so that the user can try again after a refusal.
    m_claiming = false;
    emit changed();
    if (claimed) {
        // Going to the home ends this page and its model.
        const CallPlatform platform = m_platform;
        if (platform.go)
            platform.go(QStringLiteral("/call"));
    }
}

void CallGetNumberModel::back()
{
    // Leaving the page may destroy this model and m_platform with it, so the call runs on a copy.
    const CallPlatform platform = m_platform;
    platform.back(QStringLiteral("/call"));
}

}  // namespace ostrel::call
