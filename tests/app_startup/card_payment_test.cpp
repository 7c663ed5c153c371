/*
 * Checks the way from a publishable key to a shown payment sheet. An initializer passes the key to
 * a payment provider, and presentPaymentSheet goes through that initializer before it has the same
 * provider set up and show the sheet. The fixture gives the initializer a provider that logs its
 * calls as text, so one list comparison covers both what was called and in which order. The
 * remaining tests run the desktop provider, and read the product catalogue through a provider
 * container against a test back end, signed out and then signed in.
 */
#include "async_test_support.h"
#include "core/providers/providers.h"
#include "features/billing/application/billing_providers.h"
#include "features/billing/application/ostrel_stripe_initializer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ostrel;
using namespace ostrel::billing;

namespace {

// Records what the payment sheet is asked to do.
class RecordingProvider final : public CardPaymentProvider {
public:
    QStringList calls;
    QString key;
    PaymentSheetParameters parameters;
    // Both switches are read when the call is made, so a test may set them after the fixture has
    // built the initializer.
    bool failSettings = false;
    bool cancel = false;

    void setPublishableKey(const QString &k) override
    {
        key = k;
        calls << QStringLiteral("key ") + k;
    }
    // The call is logged before the throw, so a refused attempt still shows in the list. The
    // co_return makes this a coroutine: the exception is kept in the task and comes out where the
    // task is awaited.
    QCoro::Task<void> applySettings() override
    {
        calls << QStringLiteral("settings");
        if (failSettings)
            throw std::runtime_error("provider refused the key");
        co_return;
    }
    QCoro::Task<void> initPaymentSheet(PaymentSheetParameters p) override
    {
        // The secret has to be read before the next line moves p away.
        calls << QStringLiteral("init ") + p.paymentIntentClientSecret;
        parameters = std::move(p);
        co_return;
    }
    QCoro::Task<void> presentPaymentSheet() override
    {
        calls << QStringLiteral("present");
        // The second argument is what cancelled() reports to the code that catches the error.
        if (cancel)
            throw CardPaymentError(QStringLiteral("cancelled"), true);
        co_return;
    }
};

struct CardPayment : ::testing::Test {
    // Must stay above the initializer: members are built in declaration order, and the initializer
    // takes this pointer.
    std::shared_ptr<RecordingProvider> provider = std::make_shared<RecordingProvider>();
    OstrelStripeInitializer initializer{provider};

    // True means that a key is in force, not that this call applied one: an empty key after "pk_2"
    // also gives true.
    bool apply(std::optional<QString> key) { return ostrel::testing::waitOrThrow(initializer.applyKey(std::move(key))); }
    bool present(const char *secret, std::optional<QString> key)
    {
        return ostrel::testing::waitOrThrow(presentPaymentSheet(initializer, QString::fromLatin1(secret), std::move(key)));
    }
};

TEST_F(CardPayment, AKeyIsAppliedOnceAndAgainOnlyWhenItChanges)
{
    EXPECT_FALSE(initializer.init());
    EXPECT_FALSE(apply(std::nullopt));
    EXPECT_FALSE(apply(QString()));
    EXPECT_TRUE(provider->calls.isEmpty());

    EXPECT_TRUE(apply(QStringLiteral("pk_1")));
    // The repeated key succeeds without reaching the provider, so the list still has two entries;
    // the changed key below runs both steps again and makes it four.
    EXPECT_TRUE(apply(QStringLiteral("pk_1")));
    EXPECT_EQ(provider->calls, (QStringList{"key pk_1", "settings"}));
    EXPECT_TRUE(apply(QStringLiteral("pk_2")));
    EXPECT_EQ(provider->calls, (QStringList{"key pk_1", "settings", "key pk_2", "settings"}));
    // Without a key the earlier one stays in force.
    EXPECT_TRUE(apply(QString()));
    EXPECT_EQ(initializer.lastAppliedKey(), QStringLiteral("pk_2"));
    EXPECT_TRUE(initializer.init());
}

TEST_F(CardPayment, AProviderErrorReachesTheCallerAndChangesNothing)
{
    provider->failSettings = true;
    // The provider has been given "pk_1" by the time applySettings throws, yet the initializer
    // does not count the key as applied, because the settings step failed.
    EXPECT_THROW(apply(QStringLiteral("pk_1")), std::runtime_error);
    EXPECT_FALSE(initializer.ready());
    EXPECT_EQ(initializer.lastAppliedKey(), std::nullopt);
}

TEST_F(CardPayment, ThePaymentSheetIsShownWithTheIntentsSecretUnderTheKeyInForce)
{
    // No key yet and none with the intent: nothing is shown.
    EXPECT_FALSE(present("cs_0", std::nullopt));
    EXPECT_TRUE(provider->calls.isEmpty());

    EXPECT_TRUE(present("cs_1", QStringLiteral("pk_1")));
    // The key and its settings come before the sheet is set up, and the sheet is set up before it
    // is presented.
    EXPECT_EQ(provider->calls, (QStringList{"key pk_1", "settings", "init cs_1", "present"}));
    EXPECT_EQ(provider->parameters.merchantDisplayName, QStringLiteral("Ostrel"));
    EXPECT_FALSE(provider->parameters.customFlow);
    EXPECT_TRUE(provider->parameters.allowsDelayedPaymentMethods);
    EXPECT_EQ(provider->parameters.style, PaymentSheetStyle::System);

    // An intent without a key after an earlier one: the earlier key.
    provider->calls.clear();
    EXPECT_TRUE(present("cs_2", QString()));
    EXPECT_EQ(provider->calls, (QStringList{"init cs_2", "present"}));

    provider->cancel = true;
    try {
        // "pk_1" is already in force, so the exception comes from the present step. FAIL is
        // reached only if nothing was thrown.
        present("cs_3", QStringLiteral("pk_1"));
        FAIL() << "a cancelled sheet reaches the purchase flow";
    } catch (const CardPaymentError &error) {
        EXPECT_TRUE(error.cancelled());
    }
}

TEST(CardPaymentCore, ThisBuildOffersNoInAppCardPaymentsAndShowsNoSheet)
{
    core::ProviderContainer container;
    EXPECT_FALSE(container.read(inAppCardPaymentsProvider));

    OstrelStripeInitializer initializer(std::make_shared<DesktopCardPaymentProvider>());
    EXPECT_THROW(ostrel::testing::waitOrThrow(presentPaymentSheet(initializer, QStringLiteral("cs"), QStringLiteral("pk"))),
                 CardPaymentError);
    // The key step went through even with this provider, so the error above came from the sheet
    // steps after it.
    EXPECT_TRUE(initializer.ready());
}

}  // namespace

#include "features/auth/application/magic_link_providers.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/platform_providers.h"
#include "test_backend.h"

#include <tunnel_aware_client.h>

namespace {

TEST(Products, SignedOutTheCatalogueIsEmptyWithoutARequestSignedInItIsTheServers)
{
    ostrel::testing::TestBackend backend;
    ASSERT_TRUE(backend.start({QStringLiteral("--demo")}));
    core::ProviderContainer container({
        platform::secureStoreProvider.overrideWithValue(std::make_shared<platform::InMemorySecureStore>()),
        auth::magicLinkClientProvider.overrideWithValue(nullptr),
        billingClientProvider.overrideWithValue(std::make_shared<api::BillingClient>(
            backend.baseUrl(), std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()))),
    });
    // Drops whatever was logged so far, so the empty list below speaks for the catalogue read
    // alone.
    backend.clearRequests();
    EXPECT_TRUE(ostrel::testing::waitOrThrow(container.future(productsProvider)).products.isEmpty());
    EXPECT_TRUE(backend.requests().empty());

    const ostrel::testing::BackendSession session = backend.createSession(QStringLiteral("buyer@example.com"));
    api::MobileAuthBundle bundle;
    bundle.userId = session.userId;
    bundle.tokens.accessToken = session.accessToken;
    bundle.tokens.refreshToken = session.refreshToken;
    ostrel::testing::waitOrThrow(container.read(auth::magicLinkSessionProvider)->signIn(bundle));
    // The same container is asked again: the empty catalogue from before the sign-in must not be
    // served a second time.
    const api::ProductCatalog catalogue = ostrel::testing::waitOrThrow(container.future(productsProvider));
    EXPECT_FALSE(catalogue.products.isEmpty());
    // An assertion, because back() on an empty list is undefined.
    ASSERT_FALSE(backend.requests().empty());
    EXPECT_EQ(backend.requests().back().value("path", std::string()), "/api/billing/products");
}

}  // namespace
