/*
 * Runs the start-up body against replaceable steps and checks what it hands on when they answer,
 * hang or throw. The fixture fills every step with a quick answer and each test swaps in the ones
 * it needs, then run() drives the coroutine to its StartupResult. Steps that run, finish late or
 * fail are followed through three things: the done list, the result's passedOver names and the
 * fixture's current locale. Steps held on a gate outlive the run that gave up on them, so they
 * have to be released while the objects they capture still exist.
 */
#include "app/app_startup.h"
#include "app/bootstrap.h"

#include "async_test_support.h"
#include "core/platform/in_memory_secure_store.h"
#include "features/auth/application/magic_link_providers.h"

#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace ostrel;
using namespace ostrel::app;
using namespace std::chrono_literals;

namespace {

// Filled in fully enough to be told apart from an empty optional: tests check that a bundle is
// present, and the user id shows that it is this one.
api::MobileAuthBundle storedBundle()
{
    api::MobileAuthBundle bundle;
    bundle.userId = QStringLiteral("u-1");
    bundle.email = QStringLiteral("a@example.com");
    bundle.tokens.accessToken = QStringLiteral("access");
    bundle.tokens.refreshToken = QStringLiteral("refresh");
    return bundle;
}

// Start-up with steps that answer at once: English, no texts, a preferences file in a
// temporary directory, an in-memory secure store and a stored session.
class StartupBody : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<platform::PreferencesStore> prefs =
        std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    StartupSteps steps;
    // Short, so that a step held on a gate costs a test at most a fraction of a second; the quick
    // steps finish well within them.
    StartupLimits limits{.locale = 200ms, .countryNames = 50ms, .cachedTexts = 50ms, .restore = 200ms};
    OstrelDevConfig devConfig;
    // A step that awaits this gate outlasts its limit, since the gate stays closed during the run.
    ostrel::testing::Gate never;
    // Names of the steps in the order they ran. The locale getters and the secure store step add
    // nothing to it.
    QStringList done;

    void SetUp() override
    {
        steps.registerLicences = [this] { done << QStringLiteral("licences"); };
        steps.requestOrientation = [this] { done << QStringLiteral("orientation"); };
        // Differs from the starting value of current, so a result of frFr proves that the switch
        // took place.
        steps.deviceLocale = [] { return l10n::AppLocale::frFr; };
        steps.currentLocale = [this] { return current; };
        steps.setLocale = [this](l10n::AppLocale locale) -> QCoro::Task<void> {
            done << QStringLiteral("locale");
            current = locale;
            co_return;
        };
        steps.loadCountryNames = [this](l10n::AppLocale) -> QCoro::Task<void> {
            done << QStringLiteral("countries");
            co_return;
        };
        steps.applyCachedTexts = [this](l10n::AppLocale) -> QCoro::Task<int> {
            done << QStringLiteral("texts");
            // A count other than zero, so that texts applied can be told from the 0 of a step that
            // was passed over.
            co_return 3;
        };
        steps.openPreferences = [this] {
            done << QStringLiteral("prefs");
            return prefs;
        };
        steps.openSecureStore = [] { return std::make_shared<platform::InMemorySecureStore>(); };
        steps.restoreSession = [this](std::shared_ptr<platform::SecureStore>) -> QCoro::Task<std::optional<api::MobileAuthBundle>> {
            done << QStringLiteral("restore");
            co_return storedBundle();
        };
    }

    // Work still waiting on the gate ends with the test.
    void TearDown() override
    {
        // Coroutines held on the gate refer to this fixture through their captures. They are
        // released here because the members are still alive, and the event loop turn lets queued
        // resumptions run.
        never.open();
        QCoreApplication::processEvents();
    }

    StartupResult run() { return ostrel::testing::waitOrThrow(runStartupBody(steps, devConfig, limits)); }

    // Stands for the app's locale: the setLocale step writes it and currentLocale reads it back.
    l10n::AppLocale current = l10n::AppLocale::en;
};

TEST_F(StartupBody, RunsItsStepsInOrderAndHandsTheirResultsOn)
{
    const StartupResult result = run();
    EXPECT_EQ(done, (QStringList{"licences", "orientation", "locale", "countries", "texts", "prefs", "restore"}));
    EXPECT_EQ(result.locale, l10n::AppLocale::frFr);
    EXPECT_EQ(result.cachedTextsApplied, 3);
    // The very store that the step returned, not another one opened on the same file.
    EXPECT_EQ(result.prefs, prefs);
    ASSERT_TRUE(result.bundle);
    EXPECT_EQ(result.bundle->userId, QStringLiteral("u-1"));
    EXPECT_TRUE(result.secureStore);
    EXPECT_TRUE(result.passedOver.isEmpty());
}

TEST_F(StartupBody, ARestoreThatTakesTooLongOrFailsStartsSignedOut)
{
    bool lateBundleMade = false;
    steps.restoreSession = [this, &lateBundleMade](
                               std::shared_ptr<platform::SecureStore>) -> QCoro::Task<std::optional<api::MobileAuthBundle>> {
        // Suspends past the 200 ms restore limit, so the run returns without a bundle while this
        // coroutine is still pending.
        co_await never.passed();
        lateBundleMade = true;
        co_return storedBundle();
    };
    StartupResult result = run();
    EXPECT_FALSE(result.bundle);
    EXPECT_EQ(result.passedOver, QStringList{QStringLiteral("session restore")});
    {
        // The late bundle never reaches the session that bootstrap builds from the result.
        qputenv("OSTREL_API_HOSTS", "http://127.0.0.1:9/api");
        const ApiTransport transport = ApiTransport::build(result.prefs);
        core::ProviderContainer container(bootstrapOverrides(result, transport));
        // Read before the gate opens, so the session already exists when the late bundle is made
        // and would show it if the bundle got through.
        const auto session = container.read(auth::magicLinkSessionProvider);
        never.open();
        // Waits until the held restore has really gone on; without this the signed-out checks
        // below would pass simply because nothing had happened yet. It also ends the coroutine
        // before the step it came from is replaced.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lateBundleMade; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_FALSE(session->isSignedIn());
        EXPECT_FALSE(container.read(auth::magicLinkSignedInProvider));
        // Nothing was written to the secure store either, so a restore from it finds no session.
        EXPECT_FALSE(ostrel::testing::waitOrThrow(auth::MagicLinkSession::restore(result.secureStore)));
        transport.close();
        qunsetenv("OSTREL_API_HOSTS");
    }

    steps.restoreSession = [](std::shared_ptr<platform::SecureStore>) -> QCoro::Task<std::optional<api::MobileAuthBundle>> {
        // The unreachable co_return below keeps this lambda a coroutine, so the exception arrives
        // through the awaited task. Without it the lambda would be a plain function that throws
        // before it returns a task.
        throw platform::SecureStoreError(QStringLiteral("key out of reach"));
        co_return std::nullopt;
    };
    result = run();
    EXPECT_FALSE(result.bundle);
    EXPECT_EQ(result.passedOver, QStringList{QStringLiteral("session restore")});

    // Having no stored session is an ordinary answer: the result has no bundle, but the step is
    // not listed as passed over.
    steps.restoreSession = [](std::shared_ptr<platform::SecureStore>) -> QCoro::Task<std::optional<api::MobileAuthBundle>> {
        co_return std::nullopt;
    };
    result = run();
    EXPECT_FALSE(result.bundle);
    EXPECT_TRUE(result.passedOver.isEmpty());
}

TEST_F(StartupBody, SlowOrFailingLocaleStepsPassWithTheLocaleCurrentThen)
{
    ostrel::testing::Gate slowLocale;
    // Has a gate of its own, so the locale switch can be completed later while the other two steps
    // stay held.
    steps.setLocale = [&](l10n::AppLocale locale) -> QCoro::Task<void> {
        co_await slowLocale.passed();
        current = locale;
    };
    steps.loadCountryNames = [this](l10n::AppLocale) -> QCoro::Task<void> { co_await never.passed(); };
    steps.applyCachedTexts = [this](l10n::AppLocale) -> QCoro::Task<int> {
        co_await never.passed();
        co_return 9;
    };
    StartupResult result = run();
    // The switch is still waiting when its limit of 200 ms passes, so the result carries the
    // locale in force at that moment, en, and not the requested frFr.
    EXPECT_EQ(result.locale, l10n::AppLocale::en);
    // The 9 of the held step is never seen; a step passed over counts as no texts.
    EXPECT_EQ(result.cachedTextsApplied, 0);
    EXPECT_EQ(result.passedOver, (QStringList{"locale", "country names", "cached texts"}));
    ASSERT_TRUE(result.bundle);  // the rest of start-up went on
    // The switch is not cancelled: it takes effect when it completes.
    slowLocale.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(current, l10n::AppLocale::frFr);

    steps.setLocale = [](l10n::AppLocale) -> QCoro::Task<void> {
        throw std::runtime_error("texts not loaded");
        co_return;
    };
    // The late switch has left frFr behind. Without this reset the next run could not show that a
    // failed switch keeps en.
    current = l10n::AppLocale::en;
    result = run();
    EXPECT_EQ(result.locale, l10n::AppLocale::en);
    EXPECT_TRUE(result.passedOver.contains(QStringLiteral("locale")));
}

TEST_F(StartupBody, ThrowingStepsAreSetAsideAndTheAppStillStarts)
{
    steps.registerLicences = [] { throw std::runtime_error("no licence text"); };
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void, which does not fit the step.
    steps.openPreferences = []() -> std::shared_ptr<platform::PreferencesStore> { throw std::runtime_error("disk"); };
    steps.openSecureStore = []() -> std::shared_ptr<platform::SecureStore> { throw std::runtime_error("keyring"); };
    const StartupResult result = run();
    EXPECT_EQ(result.passedOver, (QStringList{"licence notices", "preferences", "secure store"}));
    // Stores that keep their values for this run only.
    ASSERT_TRUE(result.prefs);
    // The write reports an error, yet the value can be read back on the next line: the replacement
    // store holds it in memory.
    EXPECT_TRUE(result.prefs->setBool(QStringLiteral("ostrel.x"), true).error.size() > 0);
    EXPECT_EQ(result.prefs->getBool(QStringLiteral("ostrel.x")), true);
    ASSERT_TRUE(result.secureStore);
    // The restore step still runs with the replacement secure store, so losing the keyring does
    // not by itself sign the user out.
    EXPECT_TRUE(result.bundle);
}

TEST_F(StartupBody, TheDeveloperSwitchesAreSettledBeforeBootstrap)
{
    // The first two fields are what is stored, with nullopt for a key that is absent; the last two
    // are what must come out. For {false, true} the stored test switch is on, but developer mode
    // is off, so killSwitchTestMode() stays false.
    struct Case {
        std::optional<bool> devMode;
        std::optional<bool> killSwitchTest;
        bool devModeOn;
        bool killSwitchTestMode;
    } cases[] = {
        {std::nullopt, std::nullopt, false, false},
        {std::nullopt, true, false, false},  // absent override: the test switch is not read
        {false, true, false, false},
        {true, std::nullopt, true, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const Case &c : cases) {
        // All cases share one store, so keys left from the case before would turn an absent value
        // into a stored one.
        for (const QString &key : prefs->keys())
            prefs->remove(key);
        if (c.devMode)
            prefs->setBool(QString::fromLatin1(OstrelDevConfig::kDevModeOverrideKey), *c.devMode);
        if (c.killSwitchTest)
            prefs->setBool(QString::fromLatin1(OstrelDevConfig::kKillSwitchTestKey), *c.killSwitchTest);
        // run() settles the switches in this object, so each case starts from a new one.
        devConfig = OstrelDevConfig{};
        run();
        EXPECT_EQ(devConfig.devModeOverride(), c.devMode);
        EXPECT_EQ(devConfig.devModeOn(), c.devModeOn);
        EXPECT_EQ(devConfig.killSwitchTestMode(), c.killSwitchTestMode);
    }
}

}  // namespace
