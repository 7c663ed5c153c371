#pragma once

#include "core/providers/providers.h"
#include "l10n/app_locale.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ostrel::settings {

inline const QString kLocaleKey = QStringLiteral("ostrel.i18n.locale");
inline const QString kSystemLocaleValue = QStringLiteral("__system__");

struct OstrelLocalePrefs {
    l10n::AppLocale locale = l10n::AppLocale::en;
    bool followsSystem = true;
    friend bool operator==(const OstrelLocalePrefs &, const OstrelLocalePrefs &) = default;
};

// The name of a locale as its speakers write it ("Français"); the language tag for a locale
// without a row.
QString localeEndonym(l10n::AppLocale locale);
// Its English name ("French").
QString localeEnglishName(l10n::AppLocale locale);

// What a change of language goes through, in order: the country names, the app's texts, and
// the downloaded texts of the new locale. localeSteps(container) gives the app's.
struct LocaleSteps {
    std::function<l10n::AppLocale()> deviceLocale;
    std::function<QCoro::Task<void>(l10n::AppLocale)> loadCountryNames;
    std::function<QCoro::Task<void>(l10n::AppLocale)> setLocale;
    std::function<QCoro::Task<void>(l10n::AppLocale)> onLocaleChanged;
};
extern const core::Provider<LocaleSteps> localeStepsProvider;

// The interface language: the stored choice ("ostrel.i18n.locale", a language tag or
// "__system__"), applied to the whole app before it is stored. A change that fails puts the
// previous choice back together: the value, the texts on screen and the stored preference.
class OstrelLocaleController : public core::AsyncNotifier<OstrelLocalePrefs> {
public:
    QCoro::Task<void> setLocale(l10n::AppLocale locale);
    QCoro::Task<void> useSystemLocale();

protected:
    QCoro::Task<OstrelLocalePrefs> load(core::Ref ref) override;

private:
    QCoro::Task<void> change(OstrelLocalePrefs next, QString stored);
};

inline const core::NotifierProvider<OstrelLocaleController> ostrelLocaleProvider{
    "ostrelLocaleProvider", core::ProviderOptions{.autoDispose = false}};

}  // namespace ostrel::settings
