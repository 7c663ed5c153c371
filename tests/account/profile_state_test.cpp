/*
 * Loads a user's profile, and requests and cancels the account's deletion, against a test back
 * end, secure store and preferences that can be made to fail step by step. A load asks the back
 * end first, writes the answer to the store under a key built from the user's id, and falls back
 * to that copy when the back end fails. The pending deletion is taken from the held profile, so it
 * follows loads and sign-out, not the acceptance of a request. Faults without a count stay until
 * cleared, so the order of faults, invalidations and loads matters.
 */
#include "account_test_support.h"

#include "features/network/application/usage_day_history.h"
#include "features/settings/data/profile_cache_store.h"

#include <exceptions.h>

namespace ostrel::settings::test {
namespace {

class ProfileState : public AccountBackendTest {
protected:
    // Throws when the load ends in an error, so it fits loads that must succeed, from the back end
    // or the copy. Tests that expect a failure use settle and look at its error.
    api::Profile loadProfile(core::ProviderContainer &container) { return waitOrThrow(container.future(profileProvider)); }
    // Every answer of the back end under /api/me fails from now on.
    void backEndDown() { backend->addFault({{"path", "/api/me/*"}, {"mode", "status"}, {"status", 503}}); }
};

TEST_F(ProfileState, EachLoadIsWrittenThroughAndTheCopyStandsInWhenTheBackEndFails)
{
    const api::MobileAuthBundle bundle = freshBundle();
    auto container = makeContainer(bundle);
    const api::Profile fresh = loadProfile(*container);
    EXPECT_EQ(fresh.id, bundle.userId);

    const std::optional<QString> stored = store->value(profileCacheKey(bundle.userId));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->startsWith(QStringLiteral(R"({"email":")"))) << stored->toStdString();
    const api::Json copy = api::Json::parse(stored->toStdString());
    std::vector<std::string> keys;
    for (const auto &[key, value] : copy.items())
        keys.push_back(key);
    // These names are not in alphabetical order, so the check pins the stored order as well as the
    // set of keys. It relies on api::Json keeping the order of the text; a type that sorts its
    // keys would put address1 first.
    EXPECT_EQ(keys, (std::vector<std::string>{"email", "name", "locale", "marketing_opt_in", "firstname", "lastname",
                                              "companyname", "address1", "address2", "city", "state", "postcode",
                                              "country", "billing_country", "phonenumber", "tax_id", "user_type",
                                              "features", "id", "email_verified", "created_at", "last_seen_at"}));
    EXPECT_EQ(copy["phonenumber"], "+49 30 1234567");
    EXPECT_EQ(copy["features"], api::Json({"vpn", "esim", "identity", "drive"}));

    // Offline: the copy reads back as the same profile, without a deletion.
    backEndDown();
    // Without this the provider could answer with the profile it already holds, and neither the
    // 503 nor the copy would come into play.
    container->invalidate(profileProvider);
    const api::Profile offline = loadProfile(*container);
    EXPECT_EQ(offline.id, fresh.id);
    EXPECT_EQ(offline.email, fresh.email);
    EXPECT_EQ(offline.name, fresh.name);
    EXPECT_EQ(offline.phone, fresh.phone);
    EXPECT_EQ(offline.features, fresh.features);
    EXPECT_EQ(offline.createdAt, fresh.createdAt);
    EXPECT_EQ(offline.userType, QStringLiteral("individual"));
    EXPECT_EQ(offline.deletion, std::nullopt);
}

TEST_F(ProfileState, AnotherUserNeverSeesTheFirstUsersCopy)
{
    const api::MobileAuthBundle a = freshBundle();
    auto first = makeContainer(a);
    loadProfile(*first);
    ASSERT_TRUE(store->value(profileCacheKey(a.userId)));

    // B signs in on the same device with no network: no copy of B, so the error shows.
    const api::MobileAuthBundle b = freshBundle();
    backEndDown();
    // Both containers use the fixture's one store, so A's copy is within reach here; the user id
    // in the key is what keeps it from B.
    auto second = makeContainer(b);
    const auto outcome = settle(second->future(profileProvider));
    const auto *error = ostrel::testing::errorAs<api::OstrelApiException>(outcome.error);
    ASSERT_TRUE(error) << ostrel::testing::errorText(outcome.error);
    EXPECT_EQ(error->status(), 503);
}

TEST_F(ProfileState, SignedOutAFreshInstallOfflineAndADamagedCopy)
{
    auto signedOut = makeContainer(std::nullopt);
    const auto none = settle(signedOut->future(profileProvider));
    const auto *stateError = ostrel::testing::errorAs<auth::SessionStateError>(none.error);
    ASSERT_TRUE(stateError);
    EXPECT_STREQ(stateError->what(), "profile requested while signed out");
    EXPECT_EQ(signedOut->read(accountDeletionProvider), std::nullopt);

    const api::MobileAuthBundle bundle = freshBundle();
    backend->addFault({{"path", "/api/me/profile"}, {"mode", "drop"}});
    // The texts fail at different depths, among them an array where an object belongs, text that
    // does not parse and an object whose email is a number. Each must count as no copy, so the
    // transport error comes out and not a parse error.
    for (const QString &damaged : {QString(), QStringLiteral("[1,2]"), QStringLiteral("{not json"),
                                  QStringLiteral(R"({"email":42})")}) {
        // Goes to the inner store, beneath the layer that injects failures, so the text lands
        // there exactly as given.
        waitOrThrow(store->inner.write(profileCacheKey(bundle.userId), damaged));
        auto container = makeContainer(bundle);
        const auto outcome = settle(container->future(profileProvider));
        EXPECT_TRUE(ostrel::testing::errorAs<api::OstrelTransportException>(outcome.error))
            << damaged.toStdString() << ": " << ostrel::testing::errorText(outcome.error);
        EXPECT_EQ(store->value(profileCacheKey(bundle.userId)), damaged);
    }

    // A store that cannot be read: its failure stands instead of the back end's.
    store->failReads.insert(profileCacheKey(bundle.userId));
    auto container = makeContainer(bundle);
    const auto unreadable = settle(container->future(profileProvider));
    // An unusable copy gives way to the transport error, as in the loop above, but a failed read
    // replaces it, though the dropped connection is still in force.
    EXPECT_TRUE(ostrel::testing::errorAs<platform::SecureStoreError>(unreadable.error));
}

TEST_F(ProfileState, AFailedCopyWriteKeepsTheFreshProfile)
{
    const api::MobileAuthBundle bundle = freshBundle();
    api::Profile older;
    older.id = bundle.userId;
    older.email = QStringLiteral("older@example.com");
    // Seeds an older copy before the writes are made to fail. If the failed write sent the load
    // back to the store, the older email would show up below.
    waitOrThrow(store->inner.write(profileCacheKey(bundle.userId), profileCacheText(older)));
    store->failWrites.insert(profileCacheKey(bundle.userId));

    auto container = makeContainer(bundle);
    const api::Profile profile = loadProfile(*container);
    EXPECT_EQ(profile.email, bundle.email);
    EXPECT_TRUE(profile.features.contains(QStringLiteral("identity")));
}

TEST_F(ProfileState, TheDeletionFollowsTheHeldProfile)
{
    const api::MobileAuthBundle bundle = freshBundle();
    // Two days less 60 s leave 1 day, 23 hours and 59 minutes. The expected daysLeft of 2
    // therefore shows that a started day counts in full; cutting off would give 1.
    control(QStringLiteral("/__control/profile/deletion"),
            {{"email", bundle.email.toStdString()},
             {"erase_at", QDateTime::currentDateTimeUtc().addDays(2).addSecs(-60).toString(Qt::ISODate).toStdString()}});
    auto container = makeContainer(bundle);
    std::vector<std::optional<api::AccountDeletion>> heard;
    auto watch = container->listen(accountDeletionProvider, [&](const std::optional<api::AccountDeletion> &d) { heard.push_back(d); });
    EXPECT_EQ(container->read(accountDeletionProvider), std::nullopt);  // not loaded yet
    loadProfile(*container);
    ASSERT_TRUE(waitUntil([&] { return container->read(accountDeletionProvider).has_value(); }));
    EXPECT_EQ(container->read(accountDeletionProvider)->daysLeft, 2);

    // Reloaded offline: the copy carries no deletion, so nothing is pending.
    backEndDown();
    container->invalidate(profileProvider);
    // Succeeds although /api/me is down, because the first load left a copy; without one
    // loadProfile would throw.
    loadProfile(*container);
    EXPECT_EQ(container->read(accountDeletionProvider), std::nullopt);

    // Signed out: nothing is known.
    backend->clearFaults();
    // Comes after the faults are cleared; the other way round, the reload could be answered from
    // the copy again, without a deletion.
    container->invalidate(profileProvider);
    loadProfile(*container);
    ASSERT_TRUE(container->read(accountDeletionProvider).has_value());
    waitOrThrow(session->signOut());
    EXPECT_EQ(container->read(accountDeletionProvider), std::nullopt);
}

TEST_F(ProfileState, RequestingADeletionWithAFaultAtEachStep)
{
    const api::MobileAuthBundle bundle = freshBundle();
    prefs->setString(network::kUsageDaysPreferenceKey, QStringLiteral("{}"));
    auto container = makeContainer(bundle);
    loadProfile(*container);
    const RequestAccountDeletion request = container->read(requestAccountDeletionProvider);

    // Refused: nothing else runs, the copy and the usage days stay.
    backend->addFault({{"path", "/api/me/account/delete"}, {"mode", "status"}, {"status", 500}, {"times", 1}});
    const auto refused = settle(request());
    EXPECT_TRUE(ostrel::testing::errorAs<api::OstrelApiException>(refused.error));
    EXPECT_TRUE(prefs->contains(network::kUsageDaysPreferenceKey));
    EXPECT_TRUE(store->value(profileCacheKey(bundle.userId)));

    // Accepted though the copy cannot be removed: the deletion is still the answer.
    store->failRemovals.insert(profileCacheKey(bundle.userId));
    const auto accepted = settle(request());
    ASSERT_FALSE(accepted.error) << ostrel::testing::errorText(accepted.error);
    ASSERT_TRUE(accepted.value->has_value());
    EXPECT_EQ((*accepted.value)->daysLeft, 7);
    EXPECT_GT((*accepted.value)->eraseAt, QDateTime::currentDateTimeUtc().addDays(6));
    // The usage days are gone even though removing the copy failed, so one failed clean-up step
    // does not hold up the other.
    EXPECT_FALSE(prefs->contains(network::kUsageDaysPreferenceKey));

    // Accepted: the copy goes with the account; the profile is not reloaded here.
    store->failRemovals.clear();
    const auto again = settle(request());
    ASSERT_FALSE(again.error) << ostrel::testing::errorText(again.error);
    EXPECT_FALSE(store->value(profileCacheKey(bundle.userId)));
    // The held profile dates from before the first request. The cancel test below invalidates it
    // to make the deletion appear.
    EXPECT_EQ(container->read(accountDeletionProvider), std::nullopt);
}

TEST_F(ProfileState, ClearingTheUsageDaysFailsAfterAnAcceptedDeletion)
{
    // The native history fails with something that is not a channel error.
    auto &channels = platform::MethodChannelRegistry::global();
    const QString channel = QString::fromLatin1(platform::channels::kTrafficHistory);
    int cleared = 0;
    // The co_return behind the throw is not reached, but it makes the lambda a coroutine: the
    // error travels in the returned task and surfaces where that is awaited, not at the call of
    // the handler.
    channels.setHandler(channel, [&cleared](QString method, QVariant) -> QCoro::Task<QVariant> {
        // The comparison adds 1 for clearDaily and 0 for another method, so other calls on this
        // channel do not disturb the count.
        cleared += method == QStringLiteral("clearDaily");
        throw std::runtime_error("history broken");
        co_return QVariant();
    });
    const api::MobileAuthBundle bundle = freshBundle();
    prefs->setString(network::kUsageDaysPreferenceKey, QStringLiteral("{}"));
    auto container = makeContainer(bundle);
    const auto accepted = settle(container->read(requestAccountDeletionProvider)());
    // The registry is global and the handler refers to a local variable, so it is taken out before
    // the first assertion that can leave the test early.
    channels.setHandler(channel, nullptr);
    ASSERT_FALSE(accepted.error) << ostrel::testing::errorText(accepted.error);
    EXPECT_TRUE(accepted.value->has_value());
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(prefs->contains(network::kUsageDaysPreferenceKey));
    EXPECT_EQ(requestsTo("POST", "/api/me/account/delete").size(), 1u);
}

TEST_F(ProfileState, CancellingReloadsTheProfileAndAFailedReloadStillCompletes)
{
    const api::MobileAuthBundle bundle = freshBundle();
    auto container = makeContainer(bundle);
    waitOrThrow(container->read(requestAccountDeletionProvider)());
    container->invalidate(profileProvider);
    loadProfile(*container);
    ASSERT_TRUE(container->read(accountDeletionProvider).has_value());
    const CancelAccountDeletion cancel = container->read(cancelAccountDeletionProvider);

    // Refused: the deletion stands.
    backend->addFault({{"path", "/api/me/account/delete/cancel"}, {"mode", "status"}, {"status", 409}, {"times", 1}});
    EXPECT_TRUE(ostrel::testing::errorAs<api::OstrelApiException>(settle(cancel()).error));
    EXPECT_TRUE(container->read(accountDeletionProvider).has_value());

    // Accepted: the reload leaves nothing pending.
    const auto done = settle(cancel());
    ASSERT_FALSE(done.error) << ostrel::testing::errorText(done.error);
    EXPECT_EQ(container->read(accountDeletionProvider), std::nullopt);
    // One load by this test and one by the accepted cancel. A third would mean that the refused
    // cancel or the deletion request had loaded the profile too.
    EXPECT_EQ(requestsTo("GET", "/api/me/profile").size(), 2u);

    // Accepted, but the reload fails and there is no copy: the cancel still completes.
    waitOrThrow(container->read(requestAccountDeletionProvider)());
    // The accepted request removed the copy. Were it still there, the reload would fall back to it
    // and the error case would not arise.
    ASSERT_FALSE(store->value(profileCacheKey(bundle.userId)));
    backend->addFault({{"path", "/api/me/profile"}, {"mode", "drop"}});
    const auto reloadFailed = settle(cancel());
    EXPECT_FALSE(reloadFailed.error) << ostrel::testing::errorText(reloadFailed.error);
    // The reload's failure stays in the provider for whoever watches it, while the cancel itself
    // reports success.
    EXPECT_TRUE(container->read(profileProvider).hasError());
}

}  // namespace
}  // namespace ostrel::settings::test
