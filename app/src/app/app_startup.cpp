/*
 * Runs the start-up steps one after another and gathers what they yield into one result for
 * bootstrap. Each step is a replaceable function, and a step that throws or outlasts its limit is
 * logged, noted in the result and skipped, so the later ones still run. The order carries data:
 * the locale settles first because country names and cached texts are loaded for it, the
 * preferences feed the developer switches, and the secure store feeds the session restore.
 */
#include "app/app_startup.h"

#include "core/async/with_timeout.h"
#include "core/platform/crash_reporter.h"
#include "core/platform/file_secure_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "features/auth/application/magic_link_session.h"
#include "l10n/country_names.h"
#include "l10n/locale_settings.h"
#include "features/drive/application/syncthing_license.h"
#include "features/settings/presentation/settings_screens.h"
#include "ui/ostrel/primitives/ostrel_licenses.h"

#include <QDebug>

#include <type_traits>

namespace ostrel::app {

namespace {

// Gives "type: message", or the type alone when the exception carries no message.
QString failureText(const std::exception_ptr &error)
{
    const auto [type, message] = platform::describeException(error);
    return message.isEmpty() ? type : type + QStringLiteral(": ") + message;
}

void passOver(StartupResult &result, const QString &step, const QString &why)
{
    qWarning().noquote() << QStringLiteral("[startup] %1 passed over: %2").arg(step, why);
    result.passedOver.append(step);
}

// Runs a step whose work may go on after start-up stopped waiting for it: the step (and what
// it captured) lives in this frame until its work ends.
template <typename T, typename Arg>
QCoro::Task<T> runStep(std::function<QCoro::Task<T>(Arg)> step, Arg argument)
{
    // The step is a by-value parameter, so this coroutine's frame owns the function object. A
    // lambda coroutine reaches its captures through that object, and they would dangle if it died
    // while the work was still running past its limit.
    auto work = step(std::move(argument));
    if constexpr (std::is_void_v<T>)
        co_await std::move(work);
    else
        co_return co_await std::move(work);
}

// A store that keeps its values in memory for this run: it has no file to read or write.
std::shared_ptr<platform::PreferencesStore> memoryOnlyPreferences()
{
    // The empty path is what marks the store as having no file.
    return std::make_shared<platform::PreferencesStore>(QString());
}

}  // namespace

StartupSteps StartupSteps::forApp()
{
    StartupSteps steps;
    steps.registerLicences = [] {
        drive::registerSyncthingLicense();
        ui::registerFlagFontLicense();
        settings::registerEndonymFontLicense();
    };
    // A desktop window has no screen orientation to ask for.
    steps.requestOrientation = [] {};
    steps.deviceLocale = [] { return l10n::AppLocaleUtils::instance().findDeviceLocale(); };
    steps.currentLocale = [] { return l10n::LocaleSettings::instance().currentLocale(); };
    steps.setLocale = [](l10n::AppLocale locale) -> QCoro::Task<void> {
        auto switching = l10n::LocaleSettings::instance().setLocale(locale);
        co_await std::move(switching);
    };
    steps.loadCountryNames = [](l10n::AppLocale locale) { return l10n::CountryNames::load(locale); };
    steps.texts = settings::I18nOtaService::forApp();
    // Captures the same service that is handed on in steps.texts, so bootstrap attaches its client
    // to the very object that applied the cached texts.
    steps.applyCachedTexts = [texts = steps.texts](l10n::AppLocale locale) { return texts->applyCached(locale); };
    steps.openPreferences = [] { return std::make_shared<platform::PreferencesStore>(); };
    steps.openSecureStore = [] { return std::make_shared<platform::FileSecureStore>(); };
    steps.restoreSession = [](std::shared_ptr<platform::SecureStore> store) {
        return auth::MagicLinkSession::restore(std::move(store));
    };
    return steps;
}

QCoro::Task<StartupResult> runStartupBody(StartupSteps steps, OstrelDevConfig &devConfig, StartupLimits limits)
{
    StartupResult result;
    result.texts = steps.texts;

    try {
        steps.registerLicences();
    } catch (...) {
        passOver(result, QStringLiteral("licence notices"), failureText(std::current_exception()));
    }
    try {
        steps.requestOrientation();
    } catch (...) {
        passOver(result, QStringLiteral("screen orientation"), failureText(std::current_exception()));
    }

    try {
        const l10n::AppLocale device = steps.deviceLocale();
        // runStep takes its own copy of the step, so work that outlives the limit does not depend
        // on this function's steps.
        auto switching = runStep(steps.setLocale, device);
        const bool switched = co_await core::withTimeout(std::move(switching), limits.locale);
        if (!switched)
            passOver(result, QStringLiteral("locale"), QStringLiteral("no answer within the limit"));
    } catch (...) {
        passOver(result, QStringLiteral("locale"), failureText(std::current_exception()));
    }
    // Read back, not taken from the device locale, because the switch may have failed or still be
    // running. The two loads below use this value even if a late switch changes the locale
    // afterwards.
    result.locale = steps.currentLocale();

    try {
        auto loading = runStep(steps.loadCountryNames, result.locale);
        const bool loaded = co_await core::withTimeout(std::move(loading), limits.countryNames);
        if (!loaded)
            passOver(result, QStringLiteral("country names"), QStringLiteral("no answer within the limit"));
    } catch (...) {
        passOver(result, QStringLiteral("country names"), failureText(std::current_exception()));
    }

    try {
        auto applying = runStep(steps.applyCachedTexts, result.locale);
        // An empty optional means the time ran out. A count of 0 is still an answer: it is stored
        // and the step is not listed as passed over.
        const std::optional<int> applied = co_await core::withTimeout(std::move(applying), limits.cachedTexts);
        if (applied)
            result.cachedTextsApplied = *applied;
        else
            passOver(result, QStringLiteral("cached texts"), QStringLiteral("no answer within the limit"));
    } catch (...) {
        passOver(result, QStringLiteral("cached texts"), failureText(std::current_exception()));
    }

    try {
        result.prefs = steps.openPreferences();
    } catch (...) {
        passOver(result, QStringLiteral("preferences"), failureText(std::current_exception()) +
                                                             QStringLiteral("; settings are kept for this run only"));
    }
    // Covers an opener that returned null as well as one that threw, so the dereference below and
    // bootstrap get a store. Only the throw is recorded in passedOver.
    if (!result.prefs)
        result.prefs = memoryOnlyPreferences();

    // Has to follow the fallback above, since it reads the switches from whichever store was
    // settled on.
    devConfig.loadAtStartUp(*result.prefs);

    try {
        result.secureStore = steps.openSecureStore();
    } catch (...) {
        passOver(result, QStringLiteral("secure store"), failureText(std::current_exception()) +
                                                              QStringLiteral("; secrets are kept for this run only"));
    }
    // Same rule as for the preferences: the restore step below gets a store in either case. With
    // the in-memory one there is no session from an earlier run to find.
    if (!result.secureStore)
        result.secureStore = std::make_shared<platform::InMemorySecureStore>();

    try {
        auto restoring = runStep(steps.restoreSession, result.secureStore);
        // Two optionals are nested here: the outer one is empty on a time-out, the inner one when
        // the store holds no session. So a user who is simply signed out gives an empty bundle
        // without a passed-over entry, while a time-out leaves the bundle empty and adds one.
        const auto restored = co_await core::withTimeout(std::move(restoring), limits.restore);
        if (!restored)
            passOver(result, QStringLiteral("session restore"), QStringLiteral("no answer within the limit"));
        else
            result.bundle = *restored;
    } catch (...) {
        passOver(result, QStringLiteral("session restore"), failureText(std::current_exception()));
    }
    co_return result;
}

}  // namespace ostrel::app
