#pragma once

#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "dev_config.h"
#include "features/settings/application/i18n_ota_service.h"
#include "l10n/app_locale.h"

#include <models/magic_link_models.h>

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::app {

// How long start-up waits for each step before it goes on; the step's work goes on.
struct StartupLimits {
    std::chrono::milliseconds locale{2000};
    std::chrono::milliseconds countryNames{300};
    std::chrono::milliseconds cachedTexts{300};
    std::chrono::milliseconds restore{10000};
};

// What each step of start-up does. forApp() gives the app's; tests replace single steps.
struct StartupSteps {
    // The licence notices of the synchronisation engine and of the flag font.
    std::function<void()> registerLicences;
    // The one preferred screen orientation; not awaited.
    std::function<void()> requestOrientation;
    std::function<l10n::AppLocale()> deviceLocale;
    std::function<l10n::AppLocale()> currentLocale;
    std::function<QCoro::Task<void>(l10n::AppLocale)> setLocale;
    std::function<QCoro::Task<void>(l10n::AppLocale)> loadCountryNames;
    // The cached downloaded texts of the locale; gives how many were applied.
    std::function<QCoro::Task<int>(l10n::AppLocale)> applyCachedTexts;
    // The downloaded-texts service applyCachedTexts uses, handed on to bootstrap; none in tests
    // that replace the step.
    std::shared_ptr<settings::I18nOtaService> texts;
    std::function<std::shared_ptr<platform::PreferencesStore>()> openPreferences;
    std::function<std::shared_ptr<platform::SecureStore>()> openSecureStore;
    // The signed-in bundle kept in the secure store, or none.
    std::function<QCoro::Task<std::optional<api::MobileAuthBundle>>(std::shared_ptr<platform::SecureStore>)> restoreSession;

    static StartupSteps forApp();
};

// What start-up hands to bootstrap.
struct StartupResult {
    std::shared_ptr<platform::PreferencesStore> prefs;
    std::shared_ptr<platform::SecureStore> secureStore;
    std::optional<api::MobileAuthBundle> bundle;  // none: the app starts signed out
    l10n::AppLocale locale = l10n::AppLocale::en;
    int cachedTextsApplied = 0;
    std::shared_ptr<settings::I18nOtaService> texts;  // none: the disabled service
    QStringList passedOver;  // the steps that failed or ran out of time, for the log
};

// The start-up body, in order: licences, orientation, the device locale (at most 2 s; on a
// time-out or a failure the locale current then stays), its country names (300 ms), its
// cached downloaded texts (300 ms), the preferences store (a store that cannot be opened is
// replaced by one that keeps values for this run only), the developer switches, and the
// restored session (10 s; a failure or a time-out means signed out). Never throws.
QCoro::Task<StartupResult> runStartupBody(StartupSteps steps, OstrelDevConfig &devConfig, StartupLimits limits = {});

}  // namespace ostrel::app
