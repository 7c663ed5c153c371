/*
 * Turns the stored language choice into a running interface language and back. Loading resolves
 * the preference to a locale and runs applyLocale on it; a change publishes the new value first,
 * runs the same steps, and writes the preference last. That order lets a failure be undone by
 * putting the old value back and running the steps for the old locale. The steps come from
 * localeStepsProvider as plain functions, so the controller reaches the device locale, country
 * names and downloaded texts through them. The table of names serves the two name lookups and
 * plays no part in a change.
 */
#include "features/settings/application/locale_controller.h"

#include "core/platform/platform_providers.h"
#include "features/settings/application/i18n_ota_service.h"
#include "l10n/country_names.h"
#include "l10n/locale_settings.h"

#include <QDebug>

#include <array>

namespace ostrel::settings {

namespace {

struct LocaleRow {
    l10n::AppLocale locale;
    const char *endonym;
    const char *english;
};

// In the order of AppLocale, which is the order of the language page.
const std::array<LocaleRow, l10n::kAppLocaleCount> &localeRows()
{
    using l10n::AppLocale;
    // The array size is fixed by kAppLocaleCount: a row too many does not compile, but a row too
    // few does. The locale left out would then show its language tag as endonym and an empty
    // English name.
    static const std::array<LocaleRow, l10n::kAppLocaleCount> rows{{
        {AppLocale::en, "English", "English"},
        {AppLocale::arAe, "العربية (الإمارات)", "Arabic (UAE)"},
        {AppLocale::arEg, "العربية (مصر)", "Arabic (Egypt)"},
        {AppLocale::arIq, "العربية (العراق)", "Arabic (Iraq)"},
        {AppLocale::arOm, "العربية (عمان)", "Arabic (Oman)"},
        {AppLocale::arSa, "العربية (السعودية)", "Arabic (Saudi Arabia)"},
        {AppLocale::beBy, "Беларуская", "Belarusian"},
        {AppLocale::esEs, "Español (España)", "Spanish (Spain)"},
        {AppLocale::faIr, "فارسی", "Persian"},
        {AppLocale::frFr, "Français", "French"},
        {AppLocale::hiIn, "हिन्दी", "Hindi"},
        {AppLocale::idId, "Bahasa Indonesia", "Indonesian"},
        {AppLocale::itIt, "Italiano", "Italian"},
        {AppLocale::koKr, "한국어", "Korean"},
        {AppLocale::paPk, "پنجابی", "Punjabi"},
        {AppLocale::ptBr, "Português (Brasil)", "Portuguese (Brazil)"},
        {AppLocale::ptPt, "Português (Portugal)", "Portuguese (Portugal)"},
        {AppLocale::roRo, "Română", "Romanian"},
        {AppLocale::ruRu, "Русский", "Russian"},
        {AppLocale::taIn, "தமிழ்", "Tamil"},
        {AppLocale::thTh, "ไทย", "Thai"},
        {AppLocale::tkTm, "Türkmen", "Turkmen"},
        {AppLocale::trTr, "Türkçe", "Turkish"},
        {AppLocale::urPk, "اردو", "Urdu"},
        {AppLocale::uzUz, "Oʻzbekcha", "Uzbek"},
        {AppLocale::viVn, "Tiếng Việt", "Vietnamese"},
        {AppLocale::zhCn, "简体中文", "Chinese (Simplified)"},
        {AppLocale::zhTw, "繁體中文", "Chinese (Traditional)"},
    }};
    return rows;
}

const LocaleRow *rowOf(l10n::AppLocale locale)
{
    for (const LocaleRow &row : localeRows()) {
        if (row.locale == locale)
            return &row;
    }
    return nullptr;
}

// The first of the 28 whose language tag is exactly `tag`.
std::optional<l10n::AppLocale> parseTag(const QString &tag)
{
    for (const l10n::AppLocale locale : l10n::AppLocaleUtils::instance().supportedLocales()) {
        if (l10n::languageTag(locale) == tag)
            return locale;
    }
    return std::nullopt;
}

// The steps run one after another, and one that throws skips the rest. Both parameters are taken
// by value, so the functions and what they capture stay alive in the coroutine's frame across the
// awaits.
QCoro::Task<void> applyLocale(LocaleSteps steps, l10n::AppLocale locale)
{
    co_await steps.loadCountryNames(locale);
    co_await steps.setLocale(locale);
    co_await steps.onLocaleChanged(locale);
}

}  // namespace

QString localeEndonym(l10n::AppLocale locale)
{
    const LocaleRow *row = rowOf(locale);
    // The names in the table are UTF-8 bytes, so they must be decoded as such to keep the
    // non-Latin scripts intact.
    return row ? QString::fromUtf8(row->endonym) : l10n::languageTag(locale);
}

QString localeEnglishName(l10n::AppLocale locale)
{
    const LocaleRow *row = rowOf(locale);
    return row ? QString::fromUtf8(row->english) : QString();
}

const core::Provider<LocaleSteps> localeStepsProvider{"localeStepsProvider", [](core::Ref &ref) {
    // Watched, so a service put in place of the disabled one reaches the steps, and through them
    // load, which watches this provider.
    const auto texts = ref.watch(i18nOtaServiceProvider);
    LocaleSteps steps;
    steps.deviceLocale = [] { return l10n::AppLocaleUtils::instance().findDeviceLocale(); };
    steps.loadCountryNames = [](l10n::AppLocale locale) { return l10n::CountryNames::load(locale); };
    steps.setLocale = [](l10n::AppLocale locale) -> QCoro::Task<void> {
        co_await l10n::LocaleSettings::instance().setLocale(locale);
    };
    // The captured pointer keeps the service alive for as long as any copy of these steps exists.
    steps.onLocaleChanged = [texts](l10n::AppLocale locale) { return texts->onLocaleChanged(locale); };
    return steps;
}};

QCoro::Task<OstrelLocalePrefs> OstrelLocaleController::load(core::Ref ref)
{
    const LocaleSteps steps = ref.watch(localeStepsProvider);
    const std::optional<QString> stored = ref.read(platform::sharedPreferencesProvider)->getString(kLocaleKey);
    const bool followsSystem = !stored || *stored == kSystemLocaleValue;
    // With nothing stored or "__system__" the tag is not parsed and the device locale is used. A
    // stored tag that matches no supported locale also ends at the device locale, but
    // followsSystem stays false and the preference is left as it is.
    std::optional<l10n::AppLocale> locale = followsSystem ? std::nullopt : parseTag(*stored);
    if (!locale)
        locale = steps.deviceLocale();
    auto applying = applyLocale(steps, *locale);
    co_await std::move(applying);
    co_return OstrelLocalePrefs{*locale, followsSystem};
}

QCoro::Task<void> OstrelLocaleController::setLocale(l10n::AppLocale locale)
{
    // The tag written here is what parseTag must find again at the next load, so both sides go
    // through languageTag.
    auto changing = change({locale, false}, l10n::languageTag(locale));
    co_await std::move(changing);
}

QCoro::Task<void> OstrelLocaleController::useSystemLocale()
{
    const l10n::AppLocale device = ref().read(localeStepsProvider).deviceLocale();
    // The marker is stored instead of the device's tag, so each later load asks for the device
    // locale afresh.
    auto changing = change({device, true}, kSystemLocaleValue);
    co_await std::move(changing);
}

QCoro::Task<void> OstrelLocaleController::change(OstrelLocalePrefs next, QString stored)
{
    // Keeps the controller alive until the coroutine ends, even when its other owners let go
    // during an await.
    auto self = std::static_pointer_cast<OstrelLocaleController>(shared_from_this());
    const core::Ref held = ref();
    // The steps and the store are fetched before the first await, so the rest of the change does
    // not depend on the providers any more.
    const LocaleSteps steps = held.read(localeStepsProvider);
    const auto prefs = held.read(platform::sharedPreferencesProvider);
    const std::optional<OstrelLocalePrefs> previous =
        state().hasValue() ? std::optional<OstrelLocalePrefs>(state().value()) : std::nullopt;
    // Must be read before the steps run, since they change the current locale. It is what the way
    // back applies when the controller held no value.
    const l10n::AppLocale shownBefore = l10n::LocaleSettings::instance().currentLocale();
    // Published before the steps run, so listeners see the new choice without waiting for them.
    setState(core::AsyncValue<OstrelLocalePrefs>::data(next));
    std::exception_ptr failure;
    try {
        auto applying = applyLocale(steps, next.locale);
        co_await std::move(applying);
        // A refused write becomes an exception so that it takes the same way back as a failed
        // step.
        if (const auto written = prefs->setString(kLocaleKey, stored); !written)
            throw platform::PreferencesWriteError(written.error);
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch block, and the way back
        // has to await.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The previous choice comes back whole: its value, its texts, and the preference, which
    // still holds it.
    qWarning().noquote() << QStringLiteral("[settings] language change failed; the previous language stays");
    // The controller may have been disposed during the awaits, and then its state must not be set.
    if (self->mounted() && previous)
        self->setState(core::AsyncValue<OstrelLocalePrefs>::data(*previous));
    try {
        // If French was held and the write for Turkish is refused, the state has gone to Turkish
        // and back to French, and this loads the French names and texts again. An error here is
        // dropped, so the caller gets the one that stopped the change.
        auto restoring = applyLocale(steps, previous ? previous->locale : shownBefore);
        co_await std::move(restoring);
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

}  // namespace ostrel::settings
