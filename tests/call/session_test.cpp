/*
 * Runs a CallSession against the test back end and checks how it gets, keeps and drops its token.
 * A read first asks /api/me/call/session for a ticket, exchanges that at /auth/ostrel for a token,
 * and sends the token with the real request. The fixture signs one user in, and the tests then
 * compare three places: the outcome the caller gets, the requests the back end logged, and the
 * values left in the store. Faults and logged requests stay in the back end until they are used up
 * or cleared, so the order of these calls matters within a test.
 */
#include "call_test_support.h"

#include "features/auth/application/device_fingerprint.h"

namespace ostrel::call::test {
namespace {

class CallSessionTest : public CallBackendTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before anything is built on top of it.
        CallBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        container = makeCallContainer();
        bundle = signIn(*container);
        session = container->read(callSessionProvider);
    }

    // One read through the session: the wallet's raw answer.
    core::detail::Outcome<Json> readWallet()
    {
        // The lambda captures nothing and takes the client and token by value. Parameters live in
        // the coroutine frame, while captures would die with the temporary lambda at the first
        // suspension.
        return settle(session->run([](std::shared_ptr<CallApiClient> client, QString token) -> QCoro::Task<Json> {
            const QUrl url = client->endpoint("/wallet");
            co_return co_await client->send("GET", url, std::nullopt, token);
        }));
    }

    // Hands back the unfinished task, so a test can act while the request is under way; readWallet
    // waits for the end instead.
    QCoro::Task<Json> readWalletLater()
    {
        return session->run([](std::shared_ptr<CallApiClient> client, QString token) -> QCoro::Task<Json> {
            const QUrl url = client->endpoint("/wallet");
            co_return co_await client->send("GET", url, std::nullopt, token);
        });
    }

    // Reads the store directly and not through the session, so it shows what would outlast the
    // session object.
    std::optional<QString> stored(const QString &key) { return waitOrThrow(store->values.read(key)); }
    // The key is built from the signed-in user's id, so it is meaningful only after SetUp has
    // filled the bundle.
    QString tokenKey() const { return CallSessionKeys::token(bundle.userId); }
    QString urlKey() const { return CallSessionKeys::url(bundle.userId); }

    // Members are destroyed in reverse order, so the fixture lets go of its session before the
    // container goes.
    std::unique_ptr<core::ProviderContainer> container;
    api::MobileAuthBundle bundle;
    std::shared_ptr<CallSession> session;
};

TEST_F(CallSessionTest, ConcurrentCallersShareOneTicketAndOneExchange)
{
    // Both runs start before either is settled. Settling the first one early would let the second
    // find a stored token, and the sharing would not be tested.
    auto walletRun = session->run([](std::shared_ptr<CallApiClient> client, QString token) -> QCoro::Task<Json> {
        const QUrl url = client->endpoint("/wallet");
        co_return co_await client->send("GET", url, std::nullopt, token);
    });
    auto numbersRun = session->run([](std::shared_ptr<CallApiClient> client, QString token) -> QCoro::Task<Json> {
        const QUrl url = client->endpoint("/numbers");
        co_return co_await client->send("GET", url, std::nullopt, token);
    });
    auto wallet = settle(std::move(walletRun));
    auto numbers = settle(std::move(numbersRun));
    ASSERT_FALSE(wallet.error) << errorText(wallet.error);
    ASSERT_FALSE(numbers.error) << errorText(numbers.error);
    EXPECT_EQ(requestsTo("/api/me/call/session").size(), 1u);
    EXPECT_EQ(callRequests("/auth/ostrel").size(), 1u);
    EXPECT_EQ(callRequests("/auth/ostrel")[0]["server"], "call");

    EXPECT_TRUE(stored(tokenKey()));
    EXPECT_EQ(stored(urlKey()), callUrl().toString());
    // A second session (a restart) uses the stored token without a new exchange.
    auto restarted = makeCallContainer();
    // The same bundle means the same user id, so the new container looks under the key that the
    // first session wrote.
    waitOrThrow(restarted->read(magicLinkSessionProvider)->signIn(bundle));
    session = restarted->read(callSessionProvider);
    // Drops the first session's ticket request from the log; the check for no ticket request then
    // covers only the restarted one.
    backend->clearRequests();
    ASSERT_FALSE(readWallet().error);
    EXPECT_TRUE(requestsTo("/api/me/call/session").empty());
}

TEST_F(CallSessionTest, AnExpiredMainTokenIsRefreshedForTheTicket)
{
    answer("/api/me/call/session", 401, R"({"status": 401, "code": "unauthorized", "title": "Unauthorized"})");
    auto outcome = readWallet();
    ASSERT_FALSE(outcome.error) << errorText(outcome.error);
    // Two ticket requests: the refused one and the one sent after the refresh. Only the second
    // yields a ticket, hence the single exchange below.
    EXPECT_EQ(requestsTo("/api/me/call/session").size(), 2u);
    // The fixture's bundle still holds the access token from sign-in, so a difference shows that
    // the session's own copy was replaced.
    EXPECT_NE(container->read(magicLinkSessionProvider)->bundle()->tokens.accessToken, bundle.tokens.accessToken);
    EXPECT_EQ(callRequests("/auth/ostrel").size(), 1u);
    EXPECT_TRUE(container->read(magicLinkSessionProvider)->isSignedIn());
}

TEST_F(CallSessionTest, ARevokedTokenIsRenewedOnceAndStored)
{
    // Puts a token in place, so that there is something to revoke.
    ASSERT_FALSE(readWallet().error);
    const std::optional<QString> first = stored(tokenKey());
    ASSERT_TRUE(first);
    ASSERT_EQ(control("POST", "/__control/call/revoke", json{{"email", bundle.email.toStdString()}}).status, 200);
    auto renewed = readWallet();
    ASSERT_FALSE(renewed.error) << errorText(renewed.error);
    // One exchange came from the first read and one from replacing the revoked token.
    EXPECT_EQ(callRequests("/auth/ostrel").size(), 2u);
    const std::optional<QString> second = stored(tokenKey());
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);

    // A 401 on the retry reaches the caller.
    callAnswer("/wallet", 401, R"({"error": {"code": "unauthorized"}})", json{{"times", 2}});
    // The 401 is set for two requests, the first try and the retry. Set for one only, the retry
    // would succeed and hide it.
    auto refused = readWallet();
    EXPECT_EQ(callStatus(refused), 401);
    EXPECT_EQ(callCode(refused), "unauthorized");
}

TEST_F(CallSessionTest, ADeletedAccountLeavesNothingStored)
{
    ASSERT_FALSE(readWallet().error);
    // Plants a value under the older key; without it the check that this key is empty would prove
    // nothing.
    waitOrThrow(store->values.write(CallSessionKeys::olderToken, "old"));
    ASSERT_EQ(control("POST", "/__control/call/delete-account", json{{"email", bundle.email.toStdString()}}).status,
              204);
    auto deleted = readWallet();
    EXPECT_EQ(callStatus(deleted), 410);
    EXPECT_EQ(callCode(deleted), "account_deleted");
    EXPECT_FALSE(stored(tokenKey()));
    EXPECT_FALSE(stored(urlKey()));
    EXPECT_FALSE(stored(CallSessionKeys::olderToken));
    // The token must be gone from memory as well as from the store.
    EXPECT_FALSE(session->holdsToken());
}

TEST_F(CallSessionTest, TicketRefusalsAndBadAnswers)
{
    const std::string ticketPath = "/api/me/call/session";
    struct Case {
        const char *what;
        std::string path;
        int status;
        std::string body;
        // How many requests get the faulty answer. A spent ticket is replaced once, so that case
        // needs 2 to reach the caller.
        int times;
        // What the caller sees, which may differ from the answer's own status: a 503 for the
        // ticket arrives as 404 call_disabled, while a 451 stays 451.
        int expectedStatus;
        std::string expectedCode;
    } cases[] = {
        {"no call URL", ticketPath, 201, R"({"data": {"ticket": "t", "call_url": ""}})", 1, 404, "call_disabled"},
        {"no ticket", ticketPath, 201, R"({"data": {"call_url": "https://c.example"}})", 1, 404, "call_disabled"},
        {"plain http elsewhere", ticketPath, 201, R"({"data": {"ticket": "t", "call_url": "http://c.example/call"}})", 1,
         404, "call_disabled"},
        {"main back end 503", ticketPath, 503, R"({"status": 503, "code": "unavailable"})", 1, 404, "call_disabled"},
        {"main back end 451", ticketPath, 451, R"({"status": 451, "code": "blocked"})", 1, 451, "call_unavailable"},
        {"exchange without token", kCallApi + "/auth/ostrel", 201, R"({"expires_in": 5})", 1, 502, "no_token"},
        {"ticket spent twice", kCallApi + "/auth/ostrel", 410, R"({"error": {"code": "ticket_invalid"}})", 2, 410,
         "ticket_invalid"},
    };
    for (const Case &c : cases) {
        backend->clearFaults();
        answer(c.path, c.status, c.body, json{{"times", c.times}});
        auto outcome = readWallet();
        EXPECT_EQ(callStatus(outcome), c.expectedStatus) << c.what << ": " << errorText(outcome.error);
        EXPECT_EQ(callCode(outcome), c.expectedCode) << c.what;
        // This also keeps the cases apart: with a stored token the next read would need no ticket
        // and would never meet its fault.
        EXPECT_FALSE(stored(tokenKey())) << c.what;
    }
    backend->clearFaults();
    // This body carries no code, yet the details below say "blocked", so that word is not copied
    // from the answer.
    answer(ticketPath, 451, R"({"status": 451})");
    const auto unavailable = readWallet();
    const auto *blocked = errorAs<CallApiException>(unavailable.error);
    ASSERT_TRUE(blocked);
    // The extra parentheses stop the macro from splitting the braced value at its comma.
    EXPECT_EQ(blocked->details(), (Json{{"status", "blocked"}}));
    // Nothing went to the outside call URL.
    EXPECT_TRUE(requestsTo("/call").empty());

    // One spent ticket is replaced by a new one.
    backend->clearFaults();
    // Makes the count below cover this read alone: the spent ticket and its replacement.
    backend->clearRequests();
    callAnswer("/auth/ostrel", 410, R"({"error": {"code": "ticket_invalid"}})");
    auto retried = readWallet();
    ASSERT_FALSE(retried.error) << errorText(retried.error);
    EXPECT_EQ(requestsTo(ticketPath).size(), 2u);
}

TEST_F(CallSessionTest, SignOutDuringTheExchangeStoresNothing)
{
    // Holds the exchange's answer back for 400 ms, which leaves room to sign out before it
    // arrives.
    callFault("/auth/ostrel", json{{"mode", "delay_head"}, {"ms", 400}, {"times", 1}});
    auto running = readWalletLater();
    // Signing out before the exchange request is logged would test a read that had not reached the
    // exchange.
    ASSERT_TRUE(waitUntil([&] { return !callRequests("/auth/ostrel").empty(); }));
    waitOrThrow(container->read(magicLinkSessionProvider)->signOut());
    auto outcome = settle(std::move(running));
    EXPECT_EQ(callCode(outcome), "signed_out");
    EXPECT_EQ(callStatus(outcome), 401);
    EXPECT_FALSE(stored(tokenKey()));
    EXPECT_FALSE(session->holdsToken());
}

TEST_F(CallSessionTest, AnotherUsersStoredTokenIsNeverUsed)
{
    ASSERT_FALSE(readWallet().error);
    const std::optional<QString> firstToken = stored(tokenKey());
    waitOrThrow(container->read(magicLinkSessionProvider)->signOut());
    // The fixture's bundle stays the first user's, so the second user's key is built from this
    // one.
    const api::MobileAuthBundle other = signIn(*container, "other");
    backend->clearRequests();
    ASSERT_FALSE(readWallet().error);
    ASSERT_EQ(callRequests("/wallet").size(), 1u);
    EXPECT_NE(loggedBearer(callRequests("/wallet")[0]), "Bearer " + firstToken->toStdString());
    EXPECT_TRUE(stored(CallSessionKeys::token(other.userId)));
}

TEST_F(CallSessionTest, TheDeviceNameFallsBack)
{
    // The platform lookup throws, so no device name can be had from it and the exchange has to
    // send the fallback.
    auto broken = makeCallContainer({auth::deviceFingerprintProvider.overrideWithValue(std::make_shared<auth::DeviceFingerprint>(
        std::make_shared<auth::AuthStorage>(std::static_pointer_cast<platform::SecureStore>(store)),
        []() -> auth::PlatformInfo { throw std::runtime_error("no platform"); }))});
    waitOrThrow(broken->read(magicLinkSessionProvider)->signIn(bundle));
    // A stored token would make the exchange needless, and the device name is read from that
    // request.
    waitOrThrow(store->values.remove(tokenKey()));
    session = broken->read(callSessionProvider);
    ASSERT_FALSE(readWallet().error);
    EXPECT_EQ(bodyOf(callRequests("/auth/ostrel").back())["device_name"], "Ostrel app");
}

}  // namespace
}  // namespace ostrel::call::test
