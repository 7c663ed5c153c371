/*
 * Checks what the eSIM area keeps for offline use and when it serves the copy. The first tests
 * cover the storage keys and the trimming that removes install data before an answer is stored.
 * The others run clients against a test back end in a fixed order: read an answer live, let its
 * copy be written, break the connection, then read again. Owned eSIMs and the public catalogue are
 * kept in separate stores, which the signed-out test relies on.
 */
#include "esim_test_support.h"

#include "app/app_startup.h"
#include "app/bootstrap.h"
#include "core/platform/in_memory_secure_store.h"
#include "features/offline/application/offline_since.h"
#include "features/offline/presentation/offline_snapshot_banner_model.h"


namespace ostrel::esim::test {
namespace {

// Names are matched exactly, so the camelCase and snake_case spellings need entries of their own.
// A new install member has to be added here too, or holdsInstallData will not notice it in a
// stored copy.
const char *const kInstallMembers[] = {"lpa",          "activationCode",     "activation_code",      "smdpAddress",
                                       "smdp_address", "qr",                 "qr_payload",           "appleUniversalLink",
                                       "apple_universal_link", "kycUrl", "kyc_url"};

// Whether any install member is left anywhere in the value.
bool holdsInstallData(const json &value)
{
    // The name alone decides, so an install member counts even if its value is null or empty.
    // Other members are searched in turn, which finds names nested at a lower level.
    if (value.is_object()) {
        for (const auto &[key, member] : value.items()) {
            for (const char *name : kInstallMembers) {
                if (key == name)
                    return true;
            }
            if (holdsInstallData(member))
                return true;
        }
    } else if (value.is_array()) {
        for (const json &element : value) {
            if (holdsInstallData(element))
                return true;
        }
    }
    // Strings, numbers and other plain values hold no names, so the search ends here for them.
    return false;
}

TEST(EsimOfflineKeys, ByPathWithoutTrailingSlashesOrQuery)
{
    struct Case {
        const char *url;
        std::optional<QString> owned;
        std::optional<QString> catalogue;
    };
    // The key is the path without /api, so a list read with another page or limit shares one
    // entry. No address has a key of both kinds, and one with neither has no place in either
    // store.
    const Case cases[] = {
        {"http://h/api/me/esim", QStringLiteral("/me/esim"), std::nullopt},
        {"http://h/api/me/esim/", QStringLiteral("/me/esim"), std::nullopt},  // a trailing slash is the list
        {"http://h/api/me/esim?page=2", QStringLiteral("/me/esim"), std::nullopt},
        {"http://h/api/me/esim/8944500012345678901//", QStringLiteral("/me/esim/8944500012345678901"), std::nullopt},
        {"http://h/api/me/esim/8944500012345678901/usage", std::nullopt, std::nullopt},  // usage is not kept
        {"http://h/api/me/esim/8944500012345678901/topups", std::nullopt, std::nullopt},
        {"http://h/api/esim/catalog?limit=2000", std::nullopt, QStringLiteral("/esim/catalog")},
        {"http://h/api/esim/orders/12", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(esimOfflineKey(url), c.owned) << c.url;
        EXPECT_EQ(esimCatalogOfflineKey(url), c.catalogue) << c.url;
    }
}

TEST(EsimOfflineTrim, RemovesInstallDataAtAnyDepthAndKeepsTheRest)
{
    // The extra braces round an object make the JSON library build an array with one element, so
    // data and nested are read with [0] below. The member qr is an object here, which shows that a
    // whole subtree is removed and not just a text.
    const json body = {
        {"data",
         {{{"iccid", "8944500012345678901"},
           {"lpa", "LPA:1$smdp$code"},
           {"apn", "nimbus"},
           {"qr", {{"source", "base64"}, {"src", "AAAA"}}},
           {"plan", {{"name", "France"}, {"activation_code", "x"}, {"nested", {{{"kyc_url", "https://kyc"}, {"keep", 1}}}}}},
           {"LPA", "kept: names are matched exactly"}}}},
        {"meta", {{"count", 1}}},
    };
    // Parsing the result again also proves that the trimmed text is still valid JSON.
    const json trimmed = json::parse(esimOfflineTrim(QString::fromStdString(body.dump())).toStdString());
    EXPECT_FALSE(holdsInstallData(trimmed)) << trimmed.dump();
    const json &esim = trimmed["data"][0];
    EXPECT_EQ(esim["apn"], "nimbus");
    EXPECT_EQ(esim["LPA"], "kept: names are matched exactly");
    EXPECT_EQ(esim["plan"]["name"], "France");
    EXPECT_EQ(esim["plan"]["nested"][0]["keep"], 1);
    EXPECT_EQ(trimmed["meta"]["count"], 1);
}

TEST(EsimOfflineTrim, OnlyAJsonObjectIsStored)
{
    // A sign-in page, an array, a bare string, an empty body and JSON that was cut off: both
    // functions throw for each of them, so the caller has nothing to store.
    const char *const refused[] = {"<html>Sign in to the Wi-Fi</html>", "[1, 2]", "\"text\"", "", "{\"data\": "};
    for (const char *body : refused) {
        EXPECT_ANY_THROW(esimOfflineTrim(QString::fromUtf8(body))) << body;
        EXPECT_ANY_THROW(esimCatalogOfflineCheck(QString::fromUtf8(body))) << body;
    }
    // Builds 400 nested objects round the number 1. The text is valid JSON with an object at the
    // top, so it is refused for its depth alone.
    std::string deep;
    for (int i = 0; i < 400; ++i)
        deep += "{\"a\":";
    deep += "1" + std::string(400, '}');
    EXPECT_ANY_THROW(esimOfflineTrim(QString::fromStdString(deep)));
    // The catalogue check hands the text back unchanged; unlike esimOfflineTrim it removes
    // nothing.
    EXPECT_EQ(esimCatalogOfflineCheck(QStringLiteral("{\"data\":[]}")), QStringLiteral("{\"data\":[]}"));
}

class EsimOfflineTest : public EsimBackendTest {
protected:
    // Gives the id of the first eSIM in the wanted state. ASSERT macros need a function that
    // returns nothing, so a missing eSIM is recorded with ADD_FAILURE and the test goes on with an
    // empty id.
    QString firstIccid(const QList<api::OstrelEsim> &owned, const QString &state)
    {
        for (const api::OstrelEsim &esim : owned) {
            if (esim.state == state)
                return esim.iccid;
        }
        ADD_FAILURE() << "no eSIM in state " << state.toStdString();
        return {};
    }
};

TEST_F(EsimOfflineTest, AnOwnedEsimIsServedFromItsCopyWithoutInstallData)
{
    const auto bundle = signedInBundle("owned");
    auto container = esimContainer(bundle);
    auto client = container->read(app::esimClientProvider);
    // The live reads have to come first, since they fill the copies that are examined and served
    // further down.
    const auto owned = settle(client->listMyEsims(bundle.tokens.accessToken));
    ASSERT_FALSE(owned.error) << errorText(owned.error);
    const QString iccid = firstIccid(owned.get(), QStringLiteral("active"));

    const auto live = settle(client->getEsim(bundle.tokens.accessToken, iccid));
    ASSERT_FALSE(live.error) << errorText(live.error);
    // The live answer must contain install data. Otherwise the checks for its absence in the
    // copies would pass without proving anything.
    EXPECT_TRUE(live.get().lpa && live.get().activationCode && live.get().smdpAddress && live.get().qr);

    // The list and the single eSIM have separate copies under their own keys, and both must have
    // been trimmed.
    const auto listCopy = ownedCopy(*container, bundle.userId, QStringLiteral("/me/esim"));
    const auto oneCopy = ownedCopy(*container, bundle.userId, QStringLiteral("/me/esim/") + iccid);
    ASSERT_TRUE(listCopy && oneCopy);
    EXPECT_FALSE(holdsInstallData(*listCopy));
    EXPECT_FALSE(holdsInstallData(*oneCopy));
    EXPECT_EQ((*oneCopy)["data"]["apn"], "nimbus");  // not install data

    fault("/api/me/esim/" + iccid.toStdString(), {{"mode", "drop"}});
    // The request is now dropped, and the caller gets a normal result without an error. What gives
    // the copy away is the missing install data and the offline time set for the feature.
    const auto served = settle(client->getEsim(bundle.tokens.accessToken, iccid));
    ASSERT_FALSE(served.error) << errorText(served.error);
    EXPECT_EQ(served.get().iccid, iccid);
    EXPECT_FALSE(served.get().lpa || served.get().activationCode || served.get().smdpAddress || served.get().qr);
    EXPECT_TRUE(container->read(offline::offlineSinceProvider(kEsimOfflineFeature)).has_value());

    // The usage of one eSIM is never kept, so it fails as it is.
    fault("/api/me/esim/" + iccid.toStdString() + "/usage", {{"mode", "drop"}});
    // The offline copy of the eSIM itself does not help here: the caller gets the transport error.
    const auto usage = settle(client->getEsimUsage(bundle.tokens.accessToken, iccid));
    EXPECT_TRUE(errorAs<api::OstrelTransportException>(usage.error)) << errorText(usage.error);
}

TEST_F(EsimOfflineTest, SignedOutTheCatalogueStillComesFromItsCopyAndNothingOwnedIsStored)
{
    auto container = esimContainer(std::nullopt);
    auto client = container->read(app::esimClientProvider);
    const auto catalog = settle(client->listCatalog());
    ASSERT_FALSE(catalog.error) << errorText(catalog.error);
    // The copy may be written after the answer has been handed over, so the test waits until the
    // store has it. Without this the steps below could run before there is a copy to lose.
    ASSERT_TRUE(waitUntil([&] { return settle(catalogStore->hasAny(kEsimOfflineFeature, kEsimPublicAccount)).get(); }));

    // A portal page answered with 200 must not replace the good copy.
    answer("/api/esim/catalog", 200, "<html>Log in to the hotel Wi-Fi</html>", {{"headers", {{"Content-Type", "text/html"}}}});
    // The page did arrive, so the caller gets an error and not the old copy. Serving the copy is
    // left to the case below, where no answer comes.
    EXPECT_TRUE(settle(client->listCatalog()).error);
    fault("/api/esim/catalog", {{"mode", "drop"}});
    const auto served = settle(client->listCatalog());
    ASSERT_FALSE(served.error) << errorText(served.error);
    // The same number of plans as in the first answer shows that the page did not overwrite the
    // copy.
    EXPECT_EQ(served.get().plans.size(), catalog.get().plans.size());

    // Signed out, an owned-eSIM answer is never kept, whoever's token got it.
    const ostrel::testing::BackendSession someone = backend->createSession(QStringLiteral("signed-out@example.com"));
    // The request itself succeeds with the token of another account. The container has no
    // signed-in user, though, and so there is no account to store the answer under.
    const auto owned = settle(client->listMyEsims(someone.accessToken));
    ASSERT_FALSE(owned.error) << errorText(owned.error);
    // The condition is never met, which makes this a plain wait. It gives a late write time to
    // show up before the store is checked.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(store->values.values().isEmpty());
}

TEST_F(EsimOfflineTest, TheDetailFallsBackToTheOwnedListWhenNothingAnswers)
{
    const auto bundle = signedInBundle("fallback");
    auto container = esimContainer(bundle);
    // Loads the owned list through its provider first, because the detail provider falls back to
    // it.
    const auto owned = settle(container->future(myEsimsProvider));
    ASSERT_FALSE(owned.error) << errorText(owned.error);
    const QString iccid = firstIccid(owned.get(), QStringLiteral("issued"));

    fault("/api/me/esim/" + iccid.toStdString(), {{"mode", "drop"}});
    // This detail has not been requested before in this test, so no earlier answer of its own can
    // stand in and the eSIM has to come from the list.
    const auto detail = settle(container->future(esimDetailProvider(iccid)));
    ASSERT_FALSE(detail.error) << errorText(detail.error);
    EXPECT_EQ(detail.get().iccid, iccid);

    // Not in the list either: the transport error stays.
    fault("/api/me/esim/8944500099999999999", {{"mode", "drop"}});
    const auto missing = settle(container->future(esimDetailProvider(QStringLiteral("8944500099999999999"))));
    EXPECT_TRUE(errorAs<api::OstrelTransportException>(missing.error)) << errorText(missing.error);

    // An answer of the back end is the result as it is.
    const auto notFound = settle(container->future(esimDetailProvider(QStringLiteral("8944500088888888888"))));
    const auto *problem = errorAs<api::OstrelApiException>(notFound.error);
    ASSERT_TRUE(problem) << errorText(notFound.error);
    EXPECT_EQ(problem->status(), 404);
}

// Bootstrap's eSIM and affiliate clients go through their read caches: with the back end
// gone, both areas get their last answers and the banner shows.
TEST_F(EsimOfflineTest, WithTheBackEndStoppedBootstrapsClientsServeTheirCopiesAndTheBannerShows)
{
    // This back end is stopped halfway through, which leaves the one of the fixture running.
    ostrel::testing::TestBackend own;
    ASSERT_TRUE(own.start());
    const ostrel::testing::BackendSession account = own.createSession(QStringLiteral("stopped@example.com"));
    // The address has to be in the environment before ApiTransport::build runs. It is removed
    // right afterwards, because the environment belongs to the whole process and would still be
    // set for tests that run later.
    qputenv("OSTREL_API_HOSTS", own.baseUrl().toString().toUtf8());
    app::StartupResult startup{.prefs = prefs, .secureStore = std::make_shared<platform::InMemorySecureStore>(),
                               .bundle = bundleOf(account.userId, account.accessToken, account.refreshToken)};
    const app::ApiTransport transport = app::ApiTransport::build(startup.prefs);
    qunsetenv("OSTREL_API_HOSTS");
    std::vector<core::Override> overrides = app::bootstrapOverrides(startup, transport);
    // Adds the fixture's catalogue store to the overrides that bootstrap made; the rest of the
    // wiring is bootstrap's own.
    overrides.push_back(esimCatalogOfflineStoreProvider.overrideWithValue(
        std::static_pointer_cast<offline::OfflineSnapshotStore>(catalogStore)));
    // Held by pointer so that the test can end its life at a chosen moment, before the transport
    // is closed.
    auto container = std::make_unique<core::ProviderContainer>(std::move(overrides));
    offline::OfflineSnapshotBannerModel esimBanner(*container);
    esimBanner.setFeature(kEsimOfflineFeature);
    offline::OfflineSnapshotBannerModel affiliateBanner(*container);
    affiliateBanner.setFeature(QStringLiteral("affiliate"));

    auto esimClient = container->read(app::esimClientProvider);
    auto affiliateClient = container->read(app::affiliateClientProvider);
    const auto owned = settle(esimClient->listMyEsims(account.accessToken));
    ASSERT_FALSE(owned.error) << errorText(owned.error);
    ASSERT_FALSE(settle(affiliateClient->getAffiliate(account.accessToken)).error);
    auto snapshots = container->read(app::offlineSnapshotStoreProvider);
    // Both copies must be stored before the back end stops, or there would be nothing to serve
    // afterwards.
    ASSERT_TRUE(waitUntil([&] {
        return settle(snapshots->hasAny(kEsimOfflineFeature, account.userId)).get() &&
               settle(snapshots->hasAny(QStringLiteral("affiliate"), account.userId)).get();
    }));
    // With live answers neither banner may show. This makes their appearance after the stop a
    // result of serving copies.
    EXPECT_FALSE(esimBanner.isVisible() || affiliateBanner.isVisible());

    own.stop();
    const auto servedEsims = settle(esimClient->listMyEsims(account.accessToken));
    ASSERT_FALSE(servedEsims.error) << errorText(servedEsims.error);
    EXPECT_EQ(servedEsims.get().size(), owned.get().size());
    const auto servedAffiliate = settle(affiliateClient->getAffiliate(account.accessToken));
    ASSERT_FALSE(servedAffiliate.error) << errorText(servedAffiliate.error);
    // The banners follow the offline state of their feature and may change a little later than the
    // answers arrive, so this waits instead of checking once.
    EXPECT_TRUE(waitUntil([&] { return esimBanner.isVisible() && affiliateBanner.isVisible(); }));
    EXPECT_FALSE(esimBanner.text().isEmpty());
    // The container goes first, because its clients were set up with this transport and should not
    // outlive it.
    container.reset();
    transport.close();
}

}  // namespace
}  // namespace ostrel::esim::test
