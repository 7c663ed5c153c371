/*
 * Tests the wrapper that runs a back-end call with the session's access token, refreshes the token
 * pair after a 401 and sends the call again. The first fixture scripts the sign-in API in memory:
 * its refresh route and its fake back-end call read fixture fields, so a test steers both by
 * changing those fields or by holding either at a gate. A second fixture adds pages that reload on
 * the session's changed signal, to show that a lasting refusal cannot spin. The last one takes the
 * same path against a test back end.
 */
#include "auth_test_support.h"

#include "features/auth/application/with_auto_refresh.h"

#include <auth_client.h>
#include <exceptions.h>

#include <QSignalSpy>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cstdio>

namespace ostrel::auth::test {
namespace {

// Returned as an exception_ptr so that coroutines can rethrow it and the rule test at the end can
// pass it on as a value. A 403 needs its own code, because the code decides whether a 403 ends the
// session.
std::exception_ptr apiError(int status, const QString &code = QStringLiteral("unauthorized"))
{
    api::Problem problem;
    problem.status = status;
    problem.code = code;
    return std::make_exception_ptr(api::OstrelApiException(problem));
}

// A session on a scripted sign-in API whose refresh the test holds and answers.
class AutoRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The gate pointer is read once per request, before the wait, while the time-out flag and
        // the reply are read after it. A test can therefore hold a refresh, change what it will
        // answer, and then open the gate.
        http->routes[QStringLiteral("/api/auth/refresh")] = [this](const api::HttpRequest &) -> QCoro::Task<ScriptedHttpClient::Reply> {
            ostrel::testing::Gate *gate = refreshGate;
            if (gate)
                co_await gate->passed();
            if (refreshTimesOut)
                throw api::HttpTimeoutError("no answer", 45s);
            co_return refreshReply;
        };
        http->routes[QStringLiteral("/api/auth/logout")] = [](const api::HttpRequest &) -> QCoro::Task<ScriptedHttpClient::Reply> {
            co_return ScriptedHttpClient::Reply{204, {}};
        };
        // The session starts on a1 while the fake call accepts a2, so with the default fields a
        // first call gets 401, the refresh returns a2 and the second call succeeds.
        session = std::make_shared<MagicLinkSession>(
            store, std::make_shared<api::MagicLinkAuthClient>(api::productWebOrigin(), http), bundleOf("u1", "a1", "r1"),
            [this](const QString &via, const std::exception_ptr &error) { forced.push_back(describeForcedSignOut(via, error)); });
    }

    // The back-end call: accepts only `validToken`, else answers 401; holds at `callGate` when set.
    std::function<QCoro::Task<QString>(QString)> call()
    {
        return [this](QString token) -> QCoro::Task<QString> {
            tokensUsed.push_back(token);
            ostrel::testing::Gate *gate = callGate;
            if (gate)
                co_await gate->passed();
            // Compared after the gate, so the value of validToken at release time decides, not the
            // one at the start.
            if (token != validToken)
                std::rethrow_exception(apiError(401));
            co_return QStringLiteral("ok with ") + token;
        };
    }

    std::shared_ptr<ControlledSecureStore> store = std::make_shared<ControlledSecureStore>();
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    std::shared_ptr<MagicLinkSession> session;
    ScriptedHttpClient::Reply refreshReply{200, R"({"access_token":"a2","refresh_token":"r2"})"};
    ostrel::testing::Gate *refreshGate = nullptr;
    bool refreshTimesOut = false;
    ostrel::testing::Gate *callGate = nullptr;
    QString validToken = QStringLiteral("a2");
    std::vector<QString> tokensUsed;
    std::vector<QString> forced;
};

TEST_F(AutoRefreshTest, SignedOutFailsWithoutRunningTheCall)
{
    ASSERT_FALSE(settle(session->signOut()).error);
    const auto outcome = settle(withAutoRefresh(session, call()));
    ASSERT_TRUE(errorAs<SessionStateError>(outcome.error)) << errorText(outcome.error);
    EXPECT_EQ(errorText(outcome.error), "BFF call attempted while signed out");
    // An empty list proves that the error came before the call ran, not from a call with an empty
    // token.
    EXPECT_TRUE(tokensUsed.empty());
}

TEST_F(AutoRefreshTest, ConcurrentUnauthorizedCallsShareOneRefresh)
{
    ostrel::testing::Gate refresh;
    refreshGate = &refresh;
    QSignalSpy changed(session.get(), &MagicLinkSession::changed);
    const SessionStamp before = session->stamp();

    // QCoro tasks run at once up to their first real suspension. When this line returns, the first
    // call has had its 401 and its refresh waits at the gate, so the second call finds that
    // refresh under way.
    auto first = core::detail::captureOutcome(withAutoRefresh(session, call()));
    auto second = core::detail::captureOutcome(withAutoRefresh(session, call()));
    EXPECT_TRUE(session->refreshInFlight());
    refresh.open();
    const auto one = QCoro::waitFor(std::move(first));
    const auto two = QCoro::waitFor(std::move(second));

    ASSERT_FALSE(one.error) << errorText(one.error);
    ASSERT_FALSE(two.error) << errorText(two.error);
    EXPECT_EQ(*one.value, QStringLiteral("ok with a2"));
    EXPECT_EQ(*two.value, QStringLiteral("ok with a2"));
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/refresh")), 1);
    EXPECT_EQ(session->bundle()->tokens, (MobileTokenPair{QStringLiteral("a2"), QStringLiteral("r2")}));
    // A refresh swaps the tokens yet leaves the earlier stamp current, so it does not count as a
    // new session.
    EXPECT_TRUE(session->isCurrent(before));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(session->refreshInFlight());
}

TEST_F(AutoRefreshTest, TheRefreshIsAnnouncedOnlyAfterTheRetriedCall)
{
    QSignalSpy changed(session.get(), &MagicLinkSession::changed);
    ostrel::testing::Gate retried;
    // The retried call holds; the first one answers 401 at once.
    auto held = [this, &retried](QString token) -> QCoro::Task<QString> {
        if (token != validToken)
            std::rethrow_exception(apiError(401));
        co_await retried.passed();
        co_return token;
    };
    auto running = core::detail::captureOutcome(withAutoRefresh(session, held));
    EXPECT_EQ(session->bundle()->tokens.accessToken, QStringLiteral("a2"));  // stored already
    // The pair is stored, but the signal waits for the retry to end, so listeners do not reload
    // before the retried call has its answer.
    EXPECT_EQ(changed.count(), 0);
    retried.open();
    ASSERT_FALSE(QCoro::waitFor(std::move(running)).error);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AutoRefreshTest, ARefusedRefreshSignsOutWithItsReason)
{
    struct Case {
        const char *name;
        ScriptedHttpClient::Reply reply;
        QString record;
    };
    const std::vector<Case> cases{
        {"401", {401, R"({"code":"auth.refresh_revoked"})"}, QStringLiteral("refresh rejected via=refresh status=401")},
        // "access.denied" keeps a session only for the back end's own errors, not the sign-in API's.
        {"403 access.denied", {403, R"({"code":"access.denied"})"}, QStringLiteral("refresh rejected via=refresh status=403")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forced.clear();
        ASSERT_FALSE(settle(session->signIn(bundleOf("u1", "a1", "r1"))).error);
        refreshReply = c.reply;
        const auto outcome = settle(withAutoRefresh(session, call()));
        const auto *error = errorAs<api::OstrelApiException>(outcome.error);
        ASSERT_TRUE(error) << errorText(outcome.error);
        EXPECT_EQ(error->status(), 401);  // the first call's answer, not the refresh's
        EXPECT_FALSE(session->isSignedIn());
        ASSERT_EQ(forced.size(), 1u);
        EXPECT_EQ(forced[0], c.record);
    }
}

TEST_F(AutoRefreshTest, ARefreshThatFailsOtherwiseKeepsTheSession)
{
    // The refresh throws instead of answering, so nothing is known about the refresh token and the
    // session must stay.
    refreshTimesOut = true;
    const auto timedOut = settle(withAutoRefresh(session, call()));
    ASSERT_TRUE(errorAs<api::OstrelApiException>(timedOut.error)) << errorText(timedOut.error);
    EXPECT_TRUE(session->isSignedIn());
    EXPECT_TRUE(forced.empty());
    // A failed refresh must clear its in-flight mark, or the next 401 would join a refresh that
    // has already ended.
    EXPECT_FALSE(session->refreshInFlight());

    // The next 401 starts a refresh of its own.
    refreshTimesOut = false;
    const auto next = settle(withAutoRefresh(session, call()));
    ASSERT_FALSE(next.error) << errorText(next.error);
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/refresh")), 2);
}

TEST_F(AutoRefreshTest, AFinishedRefreshIsNeverJoinedByALaterCaller)
{
    // New tokens for the same user arrive while the starter's refresh runs, so the starter
    // drops its pair instead of storing it.
    ostrel::testing::Gate refresh;
    refreshGate = &refresh;
    auto starter = core::detail::captureOutcome(withAutoRefresh(session, call()));
    ASSERT_FALSE(settle(session->signIn(bundleOf("u1", "a1b", "r1b"))).error);
    refresh.open();
    // The call accepts a2 here, so neither a1 nor the newly stored a1b can make it succeed, and
    // the starter ends with the API's error.
    EXPECT_TRUE(errorAs<api::OstrelApiException>(QCoro::waitFor(std::move(starter)).error));
    EXPECT_FALSE(session->refreshInFlight());
    // Still a1b: storing the late a2 would overwrite newer tokens with the result of spending r1.
    EXPECT_EQ(session->bundle()->tokens.accessToken, QStringLiteral("a1b"));

    // A later 401 refreshes the tokens now current instead of taking the old refresh's pair.
    refreshReply = {200, R"({"access_token":"a3","refresh_token":"r3"})"};
    validToken = QStringLiteral("a3");
    refreshGate = nullptr;
    const auto later = settle(withAutoRefresh(session, call()));
    ASSERT_FALSE(later.error) << errorText(later.error);
    EXPECT_EQ(*later.value, QStringLiteral("ok with a3"));
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/refresh")), 2);
    // The body shows the token that was spent: r1b, from the current bundle, rather than r1 or the
    // dropped r2.
    EXPECT_EQ(http->sent.back().body, QByteArray(R"({"refresh_token":"r1b"})"));
}

TEST_F(AutoRefreshTest, ResultsOfAChangedSessionAreDropped)
{
    // A successful call while another caller's refresh replaced the bundle.
    validToken = QStringLiteral("a1");
    ostrel::testing::Gate held;
    callGate = &held;
    auto running = core::detail::captureOutcome(withAutoRefresh(session, call()));
    ASSERT_FALSE(settle(session->signIn(bundleOf("u1", "a9", "r9"))).error);
    held.open();
    const auto dropped = QCoro::waitFor(std::move(running));
    const auto *error = errorAs<api::OstrelApiException>(dropped.error);
    ASSERT_TRUE(error) << errorText(dropped.error);
    EXPECT_EQ(error->status(), 401);
    EXPECT_EQ(error->code(), QStringLiteral("unauthorized"));
    EXPECT_EQ(error->message(), QStringLiteral("Unauthorized"));

    // Another user signed in while the call ran, and the call then answers 401: no refresh.
    validToken = QStringLiteral("nobody");
    ostrel::testing::Gate second;
    callGate = &second;
    auto stale = core::detail::captureOutcome(withAutoRefresh(session, call()));
    ASSERT_FALSE(settle(session->signOut()).error);
    ASSERT_FALSE(settle(session->signIn(bundleOf("u2", "b1", "s1"))).error);
    second.open();
    EXPECT_TRUE(errorAs<api::OstrelApiException>(QCoro::waitFor(std::move(stale)).error));
    // Zero over both halves: the late 401 of u1's call must not spend u2's refresh token.
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/refresh")), 0);
}

TEST_F(AutoRefreshTest, TheRetriedCallIsNotRetriedAgainAndOtherFailuresPassOn)
{
    validToken = QStringLiteral("never");
    const auto again = settle(withAutoRefresh(session, call()));
    ASSERT_TRUE(errorAs<api::OstrelApiException>(again.error));
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/refresh")), 1);
    // Two entries, one per attempt: without this limit a lasting 401 would refresh and retry
    // without end.
    EXPECT_EQ(tokensUsed, (std::vector<QString>{QStringLiteral("a1"), QStringLiteral("a2")}));

    const auto transport = settle(withAutoRefresh(session, [](QString) -> QCoro::Task<int> {
        throw api::OstrelTransportException(QStringLiteral("network error contacting x"));
        // Not reached, but co_return makes the lambda a coroutine, so the exception is kept in its
        // task instead of being thrown at whoever calls the lambda.
        co_return 0;
    }));
    EXPECT_TRUE(errorAs<api::OstrelTransportException>(transport.error));
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/refresh")), 1);

    const auto forbidden = settle(withAutoRefresh(session, [](QString) -> QCoro::Task<> {
        std::rethrow_exception(apiError(403, QStringLiteral("access.denied")));
        co_return;
    }));
    ASSERT_TRUE(errorAs<api::OstrelApiException>(forbidden.error));
    EXPECT_EQ(errorAs<api::OstrelApiException>(forbidden.error)->status(), 403);
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/refresh")), 1);  // only a 401 asks for a refresh
}

TEST_F(AutoRefreshTest, TheStartUpProbeJoinsTheRefreshOfACall)
{
    // The restored token is refused by whoami too.
    http->routes[QStringLiteral("/api/auth/whoami")] = [](const api::HttpRequest &) -> QCoro::Task<ScriptedHttpClient::Reply> {
        co_return ScriptedHttpClient::Reply{401, R"({"status":401,"code":"unauthorized","title":"Unauthorized"})"};
    };
    ostrel::testing::Gate refresh;
    refreshGate = &refresh;
    auto calling = core::detail::captureOutcome(withAutoRefresh(session, call()));
    ASSERT_TRUE(session->refreshInFlight());
    // The probe runs to its own 401 straight away, as the whoami count shows, and then waits for
    // the refresh already held at the gate.
    auto probing = core::detail::captureOutcome(session->probeFreshness());
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/whoami")), 1);
    refresh.open();
    EXPECT_EQ(QCoro::waitFor(std::move(calling)).take(), QStringLiteral("ok with a2"));
    EXPECT_FALSE(QCoro::waitFor(std::move(probing)).error);
    // One refresh for both: a second one would spend the refresh token the first rotated.
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/refresh")), 1);
    EXPECT_EQ(session->bundle()->tokens.accessToken, QStringLiteral("a2"));
    EXPECT_EQ(session->bundle()->tokens.refreshToken, QStringLiteral("r2"));
    EXPECT_TRUE(forced.empty());
}

// Pages whose providers watch the session: each loads again whenever the session says it
// changed, the way a refresh wakes every listener. One endpoint answers 401 while `refusing`.
class RefusingEndpointTest : public AutoRefreshTest {
protected:
    // `loads` numbers the loads as well as counting them: the latest number marks the one load
    // allowed to write `shown`. `loading` stays true until that load ends.
    struct Page {
        bool refuses = false;
        int loads = 0;
        bool loading = false;
        std::optional<core::detail::Outcome<QString>> shown;
    };

    // Replaces the base SetUp without calling it, so the refresh route and the session are set up
    // here in full.
    void SetUp() override
    {
        // The session reads the time from this shared value, which stands still until a test moves
        // it, so minutes can pass without waiting.
        now = std::make_shared<std::chrono::steady_clock::time_point>();
        MagicLinkSessionOptions options;
        options.clock = [now = now] { return *now; };
        validToken = QStringLiteral("a1");
        // The back end rotates the pair on every refresh and then takes only the newest token.
        http->routes[QStringLiteral("/api/auth/refresh")] = [this](const api::HttpRequest &) -> QCoro::Task<ScriptedHttpClient::Reply> {
            co_await QCoro::sleepFor(1ms);
            // Changed before the reply leaves, so the old token is refused from here on. `issued`
            // starts at 1, so the first refresh makes a2 and r2.
            validToken = QStringLiteral("a%1").arg(++issued);
            co_return ScriptedHttpClient::Reply{
                200, QStringLiteral(R"({"access_token":"a%1","refresh_token":"r%1"})").arg(issued).toUtf8()};
        };
        session = std::make_shared<MagicLinkSession>(
            store, std::make_shared<api::MagicLinkAuthClient>(api::productWebOrigin(), http), bundleOf("u1", "a1", "r1"),
            MagicLinkSession::OnForcedSignOut{}, options);
        // Sized once, before any load: show() keeps a pointer to its page across suspensions, and
        // a later resize could move the pages.
        pages.resize(4);
        pages[3].refuses = true;
        // `context` bounds both the connection and the timer, so neither can call into the fixture
        // once it is destroyed.
        QObject::connect(session.get(), &MagicLinkSession::changed, &context, [this] {
            // Loads start from the event loop, not from inside the signal, so the session finishes
            // announcing before it gets new calls.
            QTimer::singleShot(0, &context, [this] {
                for (Page &page : pages)
                    load(page);
            });
        });
    }

    void load(Page &page)
    {
        ++page.loads;
        page.loading = true;
        show(&page, page.loads);
    }

    // load() drops the returned task; the coroutine goes on by itself and reports through the
    // page. With load 1 still waiting, a change starts load 2 and sets `loads` to 2, so load 1
    // finds 2 != 1 and leaves the page alone.
    QCoro::Task<> show(Page *page, int load)
    {
        const bool refuses = page->refuses;
        auto calling = withAutoRefresh(session, [this, refuses](QString token) -> QCoro::Task<QString> {
            ++calls;
            co_await QCoro::sleepFor(1ms);
            // `refuses` belongs to the page and was copied at the start, while `refusing` is read
            // on each call, so clearing it heals the endpoint at once.
            if (token != validToken || (refuses && refusing))
                std::rethrow_exception(apiError(401));
            co_return token;
        });
        auto outcome = co_await core::detail::captureOutcome(std::move(calling));
        if (page->loads != load)
            co_return;  // a newer load took its place
        page->shown = std::move(outcome);
        page->loading = false;
    }

    // Until every page shows its last load's outcome, or the pull has run away.
    void settleAll()
    {
        // The limit of 2000 calls ends the wait when pages and refreshes keep waking each other,
        // so the test can fail on its counts instead of hanging.
        waitUntil([this] {
            return calls > 2000 || (!session->refreshInFlight() &&
                                    std::none_of(pages.begin(), pages.end(), [](const Page &p) { return p.loading; }));
        });
    }

    int refreshes() const { return http->sentTo(QStringLiteral("/api/auth/refresh")); }

    std::shared_ptr<std::chrono::steady_clock::time_point> now;
    QObject context;
    std::vector<Page> pages;
    int issued = 1;
    int calls = 0;
    bool refusing = true;
};

TEST_F(RefusingEndpointTest, ALastingRefusalMakesFewRefreshesAndThePageShowsItsDataOnceItHeals)
{
    for (Page &page : pages)
        load(page);
    settleAll();
    std::printf("while refusing: %d calls, %d refreshes\n", calls, refreshes());
    // A refresh wakes all four pages, and the refusing one then gets 401 again with a fresh token.
    // That loop must stop after at most three refreshes while the clock stands still.
    ASSERT_LE(refreshes(), 3);
    ASSERT_TRUE(pages[3].shown);
    EXPECT_TRUE(isUnauthorizedAnswer(pages[3].shown->error));  // said, and the pull stops
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pages[i].shown);
        EXPECT_FALSE(pages[i].shown->error) << errorText(pages[i].shown->error);
    }
    EXPECT_TRUE(session->isSignedIn());

    // The user taps Retry on the refusing page every 10 s for two minutes.
    for (int tap = 1; tap <= 12; ++tap) {
        *now += 10s;
        load(pages[3]);
        settleAll();
        // The clock is at 60 s here: three refreshes from the start plus at most three more.
        if (tap == 6) {
            EXPECT_LE(refreshes(), 6) << "over 3 refreshes in the second minute";
        }
    }
    EXPECT_LE(refreshes(), 9);
    std::printf("after two minutes of taps: %d calls, %d refreshes\n", calls, refreshes());

    refusing = false;
    load(pages[3]);
    settleAll();
    ASSERT_FALSE(pages[3].shown->error) << errorText(pages[3].shown->error);
    EXPECT_EQ(pages[3].shown->value, validToken);
    EXPECT_LE(refreshes(), 10);
}

TEST_F(AutoRefreshTest, ACallSentWithAnOlderTokenIsSentAgainWithTheCurrentOneWithoutARefresh)
{
    // Another caller stored a new pair while this call was out with the old token.
    validToken = QStringLiteral("a1b");
    ostrel::testing::Gate held;
    callGate = &held;
    auto running = core::detail::captureOutcome(withAutoRefresh(session, call()));
    ASSERT_FALSE(settle(session->signIn(bundleOf("u1", "a1b", "r1b"))).error);
    // The held call took its own copy of the gate pointer, so clearing the field frees only calls
    // sent later.
    callGate = nullptr;
    held.open();
    const auto outcome = QCoro::waitFor(std::move(running));
    ASSERT_FALSE(outcome.error) << errorText(outcome.error);
    EXPECT_EQ(*outcome.value, QStringLiteral("ok with a1b"));
    EXPECT_EQ(tokensUsed, (std::vector<QString>{QStringLiteral("a1"), QStringLiteral("a1b")}));
    EXPECT_EQ(http->sentTo(QStringLiteral("/api/auth/refresh")), 0);
}

TEST(RefusalRule, WhichRefreshFailuresEndTheSession)
{
    // Carries access.denied on every status, so the checks below show that this code spares a
    // session only in the back end's exception type: a 403 keeps it with apiError and ends it
    // here.
    const auto magic = [](int status) {
        return std::make_exception_ptr(api::MagicLinkException(QStringLiteral("m"), status, QStringLiteral("access.denied")));
    };
    EXPECT_TRUE(refreshFailureRevokesSession(apiError(401)));
    EXPECT_TRUE(refreshFailureRevokesSession(apiError(403, QStringLiteral("other"))));
    EXPECT_FALSE(refreshFailureRevokesSession(apiError(403, QStringLiteral("access.denied"))));
    EXPECT_FALSE(refreshFailureRevokesSession(apiError(500)));
    EXPECT_TRUE(refreshFailureRevokesSession(magic(401)));
    EXPECT_TRUE(refreshFailureRevokesSession(magic(403)));
    EXPECT_FALSE(refreshFailureRevokesSession(magic(404)));
    // An exception without a status, as after a time-out, says nothing about the refresh token and
    // keeps the session.
    EXPECT_FALSE(refreshFailureRevokesSession(std::make_exception_ptr(api::MagicLinkException(QStringLiteral("timeout")))));
}

// End to end: two back-end calls with an expired access token, one refresh on the back end.
class AutoRefreshBackendTest : public BackendTest {};

TEST_F(AutoRefreshBackendTest, ConcurrentUnauthorizedCallsShareOneRefreshOnTheBackEnd)
{
    api::MobileAuthBundle account = signedInBundle("shared.refresh");
    // Only the access token is spoiled; the refresh token stays the one issued at sign-in, so the
    // refresh can succeed.
    account.tokens.accessToken = QStringLiteral("expired");
    auto container = makeContainer();
    auto session = container->read(magicLinkSessionProvider);
    ASSERT_FALSE(settle(session->signIn(account)).error);
    auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
    api::AuthClient me(backend->baseUrl(), http);
    // The refresh answers only after both calls had their 401.
    fault("/api/auth/refresh", json{{"mode", "delay_head"}, {"ms", 1500}, {"times", 1}});
    const auto call = [&me](QString token) { return me.me(std::move(token)); };

    auto first = core::detail::captureOutcome(withAutoRefresh(*container, call));
    auto second = core::detail::captureOutcome(withAutoRefresh(*container, call));
    const auto one = QCoro::waitFor(std::move(first));
    const auto two = QCoro::waitFor(std::move(second));
    ASSERT_FALSE(one.error) << errorText(one.error);
    ASSERT_FALSE(two.error) << errorText(two.error);
    EXPECT_EQ(one.value->email, account.email);
    EXPECT_EQ(requestsTo("/api/auth/refresh").size(), 1u);
    // Two calls, each refused once and then repeated: 2 x 2 requests, as me() lands on whoami.
    EXPECT_EQ(requestsTo("/api/auth/whoami").size(), 4u);
    EXPECT_TRUE(session->isSignedIn());
}

TEST_F(AutoRefreshBackendTest, ARefreshTheBackEndRefusesSignsOutAndIsRecorded)
{
    auto container = makeContainer({magicLinkSessionOverride(std::nullopt)});
    auto session = container->read(magicLinkSessionProvider);
    ASSERT_FALSE(settle(session->signIn(bundleOf("u-gone", "expired", "revoked"))).error);
    auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
    api::AuthClient me(backend->baseUrl(), http);
    const auto outcome = settle(withAutoRefresh(*container, [&me](QString token) { return me.me(std::move(token)); }));
    EXPECT_EQ(errorAs<api::OstrelApiException>(outcome.error)->status(), 401);
    EXPECT_FALSE(session->isSignedIn());
    ASSERT_EQ(vpnLog->size(), 1u);
    // The forced sign-out leaves one log line: the same record text that the scripted tests find
    // in `forced`, behind a prefix.
    EXPECT_EQ(vpnLog->at(0), QStringLiteral("[auth] signed out: refresh rejected via=refresh status=401"));
}

}  // namespace
}  // namespace ostrel::auth::test
