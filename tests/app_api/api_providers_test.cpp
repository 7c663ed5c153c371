/*
 * Checks how the API providers are wired together: the host resolver reads its candidates from the
 * environment and its starting host from the preferences, and the shared HTTP client uses that
 * same resolver. Each test builds its own container.
 */
#include "api/api_providers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ostrel;

namespace {

struct Fixture : ::testing::Test {
    // Declared before prefs, which takes its path from it, and removed after it.
    QTemporaryDir dir;
    std::shared_ptr<platform::PreferencesStore> prefs =
        std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
};

TEST_F(Fixture, ReadingThePreferencesWithoutTheStartUpOverrideNamesTheProvider)
{
    core::ProviderContainer container;
    try {
        container.read(app::apiHostResolverProvider);
        FAIL() << "expected the unimplemented error";
    } catch (const std::exception &error) {
        EXPECT_NE(std::string(error.what()).find("sharedPreferencesProvider"), std::string::npos) << error.what();
    }
}

TEST_F(Fixture, TheResolverStartsOnTheStoredHostAndKeepsItsMovesInThePreferences)
{
    // Set before the first read of the resolver, which takes its candidates from this list, split
    // at the semicolon.
    qputenv("OSTREL_API_HOSTS", "http://127.0.0.1:1/api;http://127.0.0.1:2/api");
    // The stored origin has no path, yet it matches the second candidate, hence index 1.
    prefs->setString(api::kLastGoodHostKey, QStringLiteral("http://127.0.0.1:2"));
    core::ProviderContainer container({platform::sharedPreferencesProvider.overrideWithValue(prefs)});

    auto resolver = container.read(app::apiHostResolverProvider);
    ASSERT_EQ(resolver->candidates().size(), 2);
    EXPECT_EQ(resolver->index(), 1);

    // Leaving the last of two hosts wraps round to index 0.
    ASSERT_TRUE(resolver->advance(1));
    EXPECT_EQ(prefs->getString(api::kLastGoodHostKey), QStringLiteral("http://127.0.0.1:1"));

    // The one shared client goes through that same resolver.
    auto client = container.read(app::apiHttpClientProvider);
    auto &retrying = dynamic_cast<api::RetryingHttpClient &>(*client);
    EXPECT_EQ(&retrying.resolver(), resolver.get());
    EXPECT_TRUE(retrying.isApiHost(QUrl(QStringLiteral("http://127.0.0.1:1/api/x"))));
    qunsetenv("OSTREL_API_HOSTS");
}

}  // namespace
