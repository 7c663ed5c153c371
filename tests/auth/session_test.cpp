/*
 * Tests the magic-link session against a secure store that can be made to hang or fail and a
 * backend that can delay or refuse. Most tests build the session directly, settle the future of
 * one operation and then compare the bundle in memory, the stored record, the change signal and
 * the breadcrumbs. They cover restoring at start-up, signing in and out, and the freshness probe,
 * which asks whoami first and refreshes when the access token is refused. The last test adds
 * containers to follow a forced sign-out from its description to the log and the preferences. The
 * crash reporter is one shared instance, so its breadcrumbs are cleared before each test.
 */
#include "auth_test_support.h"

#include "core/platform/crash_reporter.h"
#include "core/platform/quit_wait.h"
#include "features/auth/application/forced_sign_out.h"
#include "features/auth/application/magic_link_session.h"

#include <exceptions.h>

#include <QRegularExpression>
#include <QSignalSpy>

namespace ostrel::auth::test {
namespace {

// Returns copies of the crumbs in the session's own category, so crumbs from other parts do not
// disturb the counts.
QList<platform::Breadcrumb> authBreadcrumbs()
{
    QList<platform::Breadcrumb> found;
    for (const auto &crumb : platform::CrashReporter::instance().breadcrumbs()) {
        if (crumb.category == QLatin1String("auth.magic_link"))
            found.append(crumb);
    }
    return found;
}

class SessionTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // The reporter outlives a single test. Crumbs left by an earlier one would otherwise be
        // counted here.
        platform::CrashReporter::instance().reset();
    }

    std::shared_ptr<MagicLinkSession> session(std::optional<api::MobileAuthBundle> initial = std::nullopt,
                                              MagicLinkSession::OnForcedSignOut onForced = {},
                                              MagicLinkSessionOptions options = {})
    {
        // An initial bundle is only handed over, and this helper stores no record for it. Tests
        // that need one write it themselves. Sessions made here within one test share the store
        // and the client.
        return std::make_shared<MagicLinkSession>(store, client, std::move(initial), std::move(onForced), options);
    }

    std::optional<QString> stored() const
    {
        // Looks straight into the store's map, so it needs no waiting and goes around the switches
        // that hold or fail reads. A missing key gives nullopt, while an empty record gives an
        // empty string.
        const auto &values = store->values.values();
        if (!values.contains(kMagicLinkSessionKey))
            return std::nullopt;
        return values.value(kMagicLinkSessionKey);
    }

    // A recorder like start-up's, without the container.
    MagicLinkSession::OnForcedSignOut recorder()
    {
        return [this](const QString &via, const std::exception_ptr &error) { forced.push_back(describeForcedSignOut(via, error)); };
    }

    std::vector<QString> forced;
};

TEST_F(SessionTest, RestoreGivesTheStoredBundleOrNoneWithOneWarning)
{
    const api::MobileAuthBundle bundle = bundleOf("u1", "a", "r");
    struct Case {
        const char *name;
        std::optional<QString> entry;
        bool restored;
        int breadcrumbs;
    };
    // An empty record counts like an absent one and leaves no warning. A record that has text but
    // gives no usable bundle leaves exactly one.
    const std::vector<Case> cases{
        {"absent", std::nullopt, false, 0},
        {"empty", QString(), false, 0},
        {"empty object", QStringLiteral("{}"), false, 1},
        {"no user", QStringLiteral(R"({"access_token":"a","refresh_token":"r"})"), false, 1},
        {"not JSON", QStringLiteral(R"({"access_token": sekrit)"), false, 1},
        {"stored bundle", QString::fromStdString(bundle.toJson().dump()), true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::CrashReporter::instance().reset();
        auto fresh = std::make_shared<ControlledSecureStore>();
        // The "absent" row writes nothing, which differs from the "empty" row, where the key
        // exists with an empty value.
        if (c.entry) {
            ASSERT_FALSE(settle(fresh->write(kMagicLinkSessionKey, *c.entry)).error);
        }
        const auto restored = settle(MagicLinkSession::restore(fresh));
        // A bad record is not an error for the caller: the future succeeds and its optional is
        // empty.
        ASSERT_FALSE(restored.error) << errorText(restored.error);
        EXPECT_EQ(restored.value->has_value(), c.restored);
        if (c.restored) {
            // The first star reaches the result of restore, itself an optional, and the second the
            // bundle inside it.
            EXPECT_EQ(**restored.value, bundle);
        }
        const auto crumbs = authBreadcrumbs();
        ASSERT_EQ(crumbs.size(), c.breadcrumbs);
        if (!crumbs.isEmpty()) {
            EXPECT_EQ(crumbs[0].message, QStringLiteral("MagicLinkSession.restore failed"));
            EXPECT_EQ(crumbs[0].level, platform::BreadcrumbLevel::Warning);
            // Breadcrumbs can end up in crash reports, so the text of the record must not appear
            // in them. The "not JSON" row carries the word sekrit to catch that, and -1 means not
            // found.
            EXPECT_EQ(crumbs[0].data.value(0).second.toString().indexOf(QStringLiteral("sekrit")), -1);
        }
        // The record is left for what it is.
        EXPECT_EQ(fresh->values.values().value(kMagicLinkSessionKey), c.entry.value_or(QString()));
    }

    auto broken = std::make_shared<ControlledSecureStore>();
    // A store that cannot be read gives the same result as an empty one: nobody is signed in.
    broken->failReads = true;
    EXPECT_FALSE(*settle(MagicLinkSession::restore(broken)).value);
}

TEST_F(SessionTest, AStartUpRestoreThatFailsOrDoesNotAnswerIsSignedOut)
{
    ostrel::testing::Gate never;
    // The read hangs on the gate, so only the 50 ms limit can end this restore. It has to come
    // back signed out and without an error.
    store->holdReads = &never;
    const auto slow = settle(restoreSessionAtStartup(store, 50ms));
    ASSERT_FALSE(slow.error);
    EXPECT_FALSE(*slow.value);

    store->holdReads = nullptr;
    store->failReads = true;
    EXPECT_FALSE(*settle(restoreSessionAtStartup(store, 5s)).value);

    store->failReads = false;
    ASSERT_FALSE(settle(store->write(kMagicLinkSessionKey, QString::fromStdString(bundleOf("u", "a", "r").toJson().dump()))).error);
    // The 5 seconds are a limit and not a delay: a store that answers gives the bundle straight
    // away.
    EXPECT_EQ(settle(restoreSessionAtStartup(store, 5s)).value->value().userId, QStringLiteral("u"));
    // Lets the read go that has been held since the first part, before the gate leaves scope.
    never.open();
}

TEST_F(SessionTest, GenerationAndStampsFollowTheUser)
{
    auto s = session();
    QSignalSpy changed(s.get(), &MagicLinkSession::changed);
    // A session without a user starts at generation 0.
    EXPECT_EQ(s->stamp(), (SessionStamp{std::nullopt, 0}));

    ASSERT_FALSE(settle(s->signIn(bundleOf("u1", "a1", "r1"))).error);
    const SessionStamp first = s->stamp();
    EXPECT_EQ(first, (SessionStamp{QStringLiteral("u1"), 1}));
    EXPECT_EQ(changed.count(), 1);
    // Parsed back before comparing, so the test does not depend on the order or spacing of the
    // JSON text.
    EXPECT_EQ(api::MobileAuthBundle::fromJson(api::Json::parse(stored()->toStdString())), bundleOf("u1", "a1", "r1"));

    // New tokens for the same user: a notification, the same generation.
    ASSERT_FALSE(settle(s->signIn(bundleOf("u1", "a2", "r2"))).error);
    EXPECT_TRUE(s->isCurrent(first));
    EXPECT_EQ(changed.count(), 2);

    ASSERT_FALSE(settle(s->signOut()).error);
    ASSERT_FALSE(settle(s->signIn(bundleOf("u1", "a3", "r3"))).error);
    // The first sign-in made it 1, the new tokens left it there, the sign-out made it 2 and the
    // next sign-in 3.
    EXPECT_EQ(s->generation(), 3);
    // The user is u1 again, yet work begun under the first stamp must not count as current,
    // because a sign-out lies in between.
    EXPECT_FALSE(s->isCurrent(first));
    // The text form gives the generation and leaves out the user id.
    EXPECT_EQ(first.toString(), QStringLiteral("SessionStamp(gen=1)"));
}

TEST_F(SessionTest, DeferredNotificationWaitsForTheFlushUnlessASignOutComes)
{
    auto s = session(bundleOf("u1", "a", "r"));
    QSignalSpy changed(s.get(), &MagicLinkSession::changed);
    // The flag true holds the notification back until the flush. A second flush finds nothing
    // waiting and emits nothing.
    ASSERT_FALSE(settle(s->signIn(bundleOf("u1", "a2", "r2"), true)).error);
    EXPECT_EQ(changed.count(), 0);
    s->flushPendingNotification();
    EXPECT_EQ(changed.count(), 1);
    s->flushPendingNotification();
    EXPECT_EQ(changed.count(), 1);

    // The sign-out drops the waiting notification. The total goes from 1 to 2 through its own
    // signal, and the flush after it adds none.
    ASSERT_FALSE(settle(s->signIn(bundleOf("u1", "a3", "r3"), true)).error);
    ASSERT_FALSE(settle(s->signOut()).error);
    s->flushPendingNotification();
    EXPECT_EQ(changed.count(), 2);  // the sign-out's own
}

TEST_F(SessionTest, SignOutRevokesOnTheServerAndDeletesTheRecord)
{
    // A real account is needed, since the server has to know the refresh token in order to revoke
    // it.
    const api::MobileAuthBundle account = signedInBundle("signout");
    auto s = session();
    ASSERT_FALSE(settle(s->signIn(account)).error);
    QSignalSpy changed(s.get(), &MagicLinkSession::changed);
    ASSERT_FALSE(settle(s->signOut()).error);
    EXPECT_FALSE(s->isSignedIn());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(stored());
    // The revoke runs in the background.
    const std::string revoke = json{{"refresh_token", account.tokens.refreshToken.toStdString()}}.dump();
    // Looks for the exact body, which shows that the revoke carried this account's refresh token.
    ASSERT_TRUE(waitUntil([&] {
        for (const json &entry : requestsTo("/api/auth/logout")) {
            if (entry["body"] == revoke)
                return true;
        }
        return false;
    }));
    // A logged request does not yet prove that the token is dead, so the server is asked until it
    // refuses it.
    ASSERT_TRUE(waitUntil([&] {
        return control("POST", QStringLiteral("/api/auth/refresh"), json{{"refresh_token", account.tokens.refreshToken.toStdString()}})
                   .status == 401;
    }));

    // Signed out with nothing left to delete: nothing happens.
    ASSERT_FALSE(settle(s->signOut()).error);
    EXPECT_EQ(changed.count(), 1);
}

// A quit right after the sign-out, as the run ends: its wait, then the sign-in client closed
// with whatever it still has on its way. The server has had the revoke every time.
TEST_F(SessionTest, AQuitRightAfterASignOutStillRevokesOnTheServer)
{
    // Whether the revoke gets out before the client closes depends on timing, so one good run
    // would prove little.
    for (int quit = 0; quit < 20; ++quit) {
        SCOPED_TRACE(quit);
        const api::MobileAuthBundle account = signedInBundle("quit");
        std::shared_ptr<api::HttpClient> transport;
        // This session gets a transport of its own. Closing it below leaves the fixture's other
        // connections usable for the refresh check.
        auto s = std::make_shared<MagicLinkSession>(store, clientFor(backend->baseUrl(), 45s, &transport), account);
        // The future is dropped on purpose: at a quit nobody waits for it. The drain on the next
        // line has to cover the revoke, so it must already be registered when signOut returns.
        s->signOut();
        EXPECT_TRUE(platform::QuitWait::instance().drain(5s));
        transport->close();
        s.reset();
        const json refresh{{"refresh_token", account.tokens.refreshToken.toStdString()}};
        // Asked once and without a wait, because the revoke must have reached the server before
        // the transport was closed.
        EXPECT_EQ(control("POST", QStringLiteral("/api/auth/refresh"), refresh).status, 401);
    }
}

TEST_F(SessionTest, AFailedDeleteIsRetriedBeforeTheNextStoreWork)
{
    auto s = session(bundleOf("u1", "a", "r"));
    // The session was built with a bundle but has stored nothing, so the record to delete is put
    // there by hand.
    ASSERT_FALSE(settle(store->write(kMagicLinkSessionKey, QStringLiteral("old"))).error);
    store->failRemoves = true;
    // The failed delete does not come out through the future. It leaves the record in place and
    // one breadcrumb at error level.
    ASSERT_FALSE(settle(s->signOut()).error);
    EXPECT_EQ(stored(), QStringLiteral("old"));
    ASSERT_EQ(authBreadcrumbs().size(), 1);
    EXPECT_EQ(authBreadcrumbs()[0].message, QStringLiteral("MagicLinkSession._clear failed"));
    EXPECT_EQ(authBreadcrumbs()[0].level, platform::BreadcrumbLevel::Error);

    store->failRemoves = false;
    QSignalSpy changed(s.get(), &MagicLinkSession::changed);
    ASSERT_FALSE(settle(s->signOut()).error);  // signed out already, but the delete is due
    EXPECT_FALSE(stored());
    // The user was signed out before, so catching up on the delete changes no visible state and
    // gives no signal.
    EXPECT_EQ(changed.count(), 0);

    // A failed write keeps the user signed in for the run.
    store->failWrites = true;
    ASSERT_FALSE(settle(s->signIn(bundleOf("u2", "a", "r"))).error);
    EXPECT_TRUE(s->isSignedIn());
    // The old record is gone and the new one was not written, so this sign-in exists in memory
    // alone.
    EXPECT_FALSE(stored());
}

TEST_F(SessionTest, ForcedSignOutRecordsThenAlwaysSignsOut)
{
    // The recorder throws here to show that a failure while recording neither stops the sign-out
    // nor reaches the caller.
    auto s = session(bundleOf("u1", "a", "r"), [](const QString &, const std::exception_ptr &) {
        throw std::runtime_error("the log is full");
    });
    ASSERT_FALSE(settle(s->forcedSignOut(QStringLiteral("refresh"), {})).error);
    EXPECT_FALSE(s->isSignedIn());
}

TEST_F(SessionTest, ProbeKeepsAnAcceptedOrUnansweredSession)
{
    const api::MobileAuthBundle account = signedInBundle("probe.ok");
    auto s = session(account, recorder());
    ASSERT_FALSE(settle(s->probeFreshness()).error);
    EXPECT_EQ(s->bundle()->tokens, account.tokens);
    EXPECT_EQ(requestsTo("/api/auth/refresh").size(), 0u);

    // whoami is delayed by 60 seconds while the session waits 50 ms, so the probe ends without an
    // answer. That says nothing about the token, and the session stays as it was.
    fault("/api/auth/whoami", json{{"mode", "delay_head"}, {"ms", 60000}, {"times", 1}});
    auto quick = session(account, recorder(), MagicLinkSessionOptions{50ms, 50ms});
    ASSERT_FALSE(settle(quick->probeFreshness()).error);
    EXPECT_EQ(quick->bundle()->tokens, account.tokens);
    EXPECT_TRUE(forced.empty());
}

TEST_F(SessionTest, ProbeRefreshesARefusedTokenForTheSameUser)
{
    api::MobileAuthBundle account = signedInBundle("probe.refresh");
    // Only the access token is spoiled. whoami refuses it, and the untouched refresh token still
    // gets new ones.
    account.tokens.accessToken = QStringLiteral("expired");
    auto s = session(account, recorder());
    const SessionStamp before = s->stamp();
    QSignalSpy changed(s.get(), &MagicLinkSession::changed);
    ASSERT_FALSE(settle(s->probeFreshness()).error);
    ASSERT_TRUE(s->isSignedIn());
    EXPECT_NE(s->bundle()->tokens.accessToken, QStringLiteral("expired"));
    // New tokens for the same user do not start a new generation, so work already running under
    // the old stamp stays valid.
    EXPECT_TRUE(s->isCurrent(before));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(s->refreshInFlight());
    // Tries the new token on the server, since a merely different string would prove nothing.
    EXPECT_TRUE(*settle(client->whoami(s->bundle()->tokens.accessToken)).value);
}

TEST_F(SessionTest, ProbeStoresTheTokensOfARefreshThatAnswersAfterItStoppedWaiting)
{
    api::MobileAuthBundle account = signedInBundle("probe.late");
    account.tokens.accessToken = QStringLiteral("expired");
    fault("/api/auth/refresh", json{{"mode", "delay_head"}, {"ms", 400}, {"times", 1}});
    // The second duration limits the wait for the refresh. The probe gives up after 50 ms, while
    // the answer comes after 400 ms.
    auto s = session(account, recorder(), MagicLinkSessionOptions{5s, 50ms});
    ASSERT_FALSE(settle(s->probeFreshness()).error);
    EXPECT_EQ(s->bundle()->tokens.accessToken, QStringLiteral("expired"));  // not answered yet
    ASSERT_TRUE(waitUntil([&] { return s->bundle()->tokens.accessToken != QStringLiteral("expired"); }));
    // The refresh hands out a new refresh token too. If the late answer were thrown away, the
    // session would be left with the old pair.
    EXPECT_NE(s->bundle()->tokens.refreshToken, account.tokens.refreshToken);
    ASSERT_TRUE(stored());
    EXPECT_TRUE(stored()->contains(s->bundle()->tokens.refreshToken));
    EXPECT_TRUE(*settle(client->whoami(s->bundle()->tokens.accessToken)).value);
    EXPECT_TRUE(forced.empty());
}

TEST_F(SessionTest, ProbeSignsOutOnlyWhenTheRefreshIsRefused)
{
    api::MobileAuthBundle account = signedInBundle("probe.refused");
    account.tokens.accessToken = QStringLiteral("expired");

    // A refresh that does not answer in time keeps the session.
    fault("/api/auth/refresh", json{{"mode", "delay_head"}, {"ms", 60000}, {"times", 1}});
    // Neither silence nor a 500 is a refusal, so the first two sessions stay signed in. Only the
    // 403 given to the third one ends it.
    auto waiting = session(account, recorder(), MagicLinkSessionOptions{5s, 50ms});
    ASSERT_FALSE(settle(waiting->probeFreshness()).error);
    EXPECT_TRUE(waiting->isSignedIn());
    EXPECT_TRUE(forced.empty());

    answer("/api/auth/refresh", 500, "");
    auto failing = session(account, recorder());
    ASSERT_FALSE(settle(failing->probeFreshness()).error);
    EXPECT_TRUE(failing->isSignedIn());

    answer("/api/auth/refresh", 403, R"({"code":"access.denied"})");
    auto refused = session(account, recorder());
    ASSERT_FALSE(settle(refused->probeFreshness()).error);
    EXPECT_FALSE(refused->isSignedIn());
    // One entry for all three sessions, which shows that the first two recorded nothing.
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(forced[0], QStringLiteral("refresh rejected via=probe status=403"));
}

TEST_F(SessionTest, ForcedSignOutsAreDescribedLoggedAndKept)
{
    const auto apiError = [](int status, const char *code) {
        api::Problem problem;
        problem.status = status;
        problem.code = QString::fromLatin1(code);
        return std::make_exception_ptr(api::OstrelApiException(problem));
    };
    EXPECT_EQ(describeForcedSignOut(QStringLiteral("refresh"), apiError(401, "unauthorized")),
              QStringLiteral("refresh rejected via=refresh status=401 code=unauthorized"));
    // An empty code is left out of the line together with its label.
    EXPECT_EQ(describeForcedSignOut(QStringLiteral("refresh"), apiError(403, "")),
              QStringLiteral("refresh rejected via=refresh status=403"));
    // This exception type has a code as well, "c", but the line gives only its status. An
    // exception without a status is written as a dash.
    EXPECT_EQ(describeForcedSignOut(QStringLiteral("probe"),
                                    std::make_exception_ptr(api::MagicLinkException(QStringLiteral("m"), 401, QStringLiteral("c")))),
              QStringLiteral("refresh rejected via=probe status=401"));
    EXPECT_EQ(describeForcedSignOut(QStringLiteral("refresh"), std::make_exception_ptr(std::runtime_error("x"))),
              QStringLiteral("refresh rejected via=refresh status=-"));

    auto container = makeContainer();
    container->read(forcedSignOutStartupLogProvider);
    EXPECT_TRUE(vpnLog->empty());  // nothing recorded yet

    // The server knows neither token: whoami refuses the first and the refresh refuses the second
    // with 401, so the probe at start forces the sign-out.
    auto restored = bundleOf("u1", "expired", "unknown-refresh-token");
    auto withRecorder = makeContainer({magicLinkSessionOverride(restored)});
    auto s = withRecorder->read(magicLinkSessionProvider);
    ASSERT_TRUE(waitUntil([&] { return !s->isSignedIn(); }));  // the probe at start
    ASSERT_EQ(vpnLog->size(), 1u);
    EXPECT_EQ(vpnLog->at(0), QStringLiteral("[auth] signed out: refresh rejected via=probe status=401"));
    const QString kept = prefs->getString(kLastForcedSignOutKey).value_or(QString());
    // The kept line starts with a UTC time in milliseconds. The anchors at both ends make sure
    // that nothing else, such as a token, is stored with it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z refresh rejected via=probe status=401$)"))
                    .match(kept)
                    .hasMatch())
        << kept.toStdString();

    // A new container over the same preferences and log stands in for the next start of the
    // program.
    auto nextStart = makeContainer();
    nextStart->read(forcedSignOutStartupLogProvider);
    EXPECT_EQ(vpnLog->back(), QStringLiteral("[auth] last forced sign-out ") + kept);
    // Logging the line does not remove it, so it stays available after this start.
    EXPECT_EQ(prefs->getString(kLastForcedSignOutKey), kept);
}

}  // namespace
}  // namespace ostrel::auth::test
