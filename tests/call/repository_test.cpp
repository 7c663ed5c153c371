/*
 * Checks the repository that reads call data and the actions that write it, against a backend
 * whose answers can be replaced or dropped per path. The fixture signs in and swaps the app's
 * snapshot store for one that counts writes, so a test can tell a fresh answer, a kept copy and an
 * error apart. Copies are written in the background, so settleCopies() has to run before a test
 * counts them or relies on them. offlineSince() tells whether the app currently regards itself as
 * offline.
 */
#include "call_test_support.h"

#include "api/offline_snapshot_providers.h"
#include "features/call/presentation/call_texts.h"
#include "features/offline/application/offline_since.h"
#include "features/offline/data/secure_offline_snapshot_store.h"

namespace ostrel::call::test {
namespace {

// Counts the snapshot writes of the app-wide store.
class CountingSnapshotStore final : public offline::OfflineSnapshotStore {
public:
    // The secure store passed in is the one the fixture holds, so what is written through here can
    // also be measured there.
    explicit CountingSnapshotStore(std::shared_ptr<platform::SecureStore> secure) : inner(std::move(secure)) {}
    // The strings are taken by value, so the coroutine owns its copies while it is suspended.
    QCoro::Task<std::optional<offline::OfflineSnapshot>> read(QString f, QString a, QString k) override
    {
        co_return co_await inner.read(f, a, k);
    }
    QCoro::Task<void> write(QString f, QString a, QString k, QString body) override
    {
        // Counted before the inner write starts, so an attempt counts even if that write fails.
        // The key is the request path with its query, such as "/calls?per_page=100".
        ++writes[k];
        co_await inner.write(f, a, k, body);
    }
    QCoro::Task<void> clear(QString f, QString a) override { co_await inner.clear(f, a); }
    QCoro::Task<bool> hasAny(QString f, QString a) override { co_return co_await inner.hasAny(f, a); }

    // Public, so that tests can read the stored text itself and not what the repository makes of
    // it.
    offline::SecureOfflineSnapshotStore inner;
    // Looking up a key that was never written gives 0.
    std::map<QString, int> writes;
};

class CallRepositoryTest : public CallBackendTest {
protected:
    void SetUp() override
    {
        CallBackendTest::SetUp();
        // A failed ASSERT in the base SetUp() leaves just that function, so without this check the
        // code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        snapshots = std::make_shared<CountingSnapshotStore>(std::static_pointer_cast<platform::SecureStore>(store));
        // The override is given when the container is created, before the repository is read from
        // it, so that the repository's copies go through the counting store.
        container = makeCallContainer({app::offlineSnapshotStoreProvider.overrideWithValue(
            std::static_pointer_cast<offline::OfflineSnapshotStore>(snapshots))});
        // Sign-in has to come before the reads below: without a session callActionsProvider gives
        // nothing and the ASSERT would fail.
        bundle = signIn(*container);
        repository = container->read(callRepositoryProvider);
        actions = container->read(callActionsProvider);
        ASSERT_TRUE(actions);
    }

    // Returns nullopt as long as the call feature is not regarded as offline.
    std::optional<QDateTime> offlineSince() { return container->read(offline::offlineSinceProvider(QStringLiteral("call"))); }
    // Lets the background copy writes finish.
    void settleCopies() { QCoreApplication::processEvents(); waitUntil([] { return false; }, 100); }
    // Drops the connection for this path, which a read sees as a network error and not as an
    // answer from the server.
    void offline(const std::string &path) { callFault(path, json{{"mode", "drop"}}); }

    // Members are destroyed in reverse order, so the repository and actions are released before
    // the container.
    std::shared_ptr<CountingSnapshotStore> snapshots;
    std::unique_ptr<core::ProviderContainer> container;
    api::MobileAuthBundle bundle;
    std::shared_ptr<CallRepository> repository;
    std::shared_ptr<CallActions> actions;
};

TEST_F(CallRepositoryTest, OfflineCopiesServeTheKeptLists)
{
    // One status() call leaves copies of both the wallet and the numbers, which is why wallet()
    // can be served offline below without having been read by itself.
    const CallStatus fresh = waitOrThrow(repository->status());
    EXPECT_TRUE(fresh.connected);
    ASSERT_EQ(fresh.numbers.size(), 2);  // the released number is left out
    EXPECT_EQ(fresh.selectedNumberId, "num_us");
    ASSERT_FALSE(settle(repository->smsThreads()).error);
    ASSERT_FALSE(settle(repository->voicemails()).error);
    settleCopies();
    EXPECT_EQ(offlineSince(), std::nullopt);

    for (const char *path : {"/wallet", "/numbers", "/calls", "/threads", "/voicemails", "/voicemails/vm_ada",
                             "/threads/th_ada/messages"})
        offline(path);
    const CallStatus copied = waitOrThrow(repository->status());
    EXPECT_EQ(copied, fresh);
    EXPECT_TRUE(waitOrThrow(repository->wallet()).loaded);
    ASSERT_TRUE(offlineSince());

    auto calls = settle(repository->recentCalls());  // never read before: no copy
    EXPECT_EQ(errorText(calls.error), "OstrelTransportException(network error contacting Call)");

    const QList<SmsThread> threads = waitOrThrow(repository->smsThreads());
    ASSERT_FALSE(threads.isEmpty());
    EXPECT_EQ(threads[0].displayName, "Ada Lovelace");
    for (const SmsThread &thread : threads)
        EXPECT_EQ(thread.preview, "");  // message text never reaches the device
    // This voicemail was never read alone. It is served from the copy of the list, with the
    // contact name but without the transcript.
    const std::optional<Voicemail> voicemail = waitOrThrow(repository->voicemail("vm_ada"));
    ASSERT_TRUE(voicemail);
    EXPECT_EQ(voicemail->transcript, "");
    EXPECT_EQ(voicemail->contactName, "Ada Lovelace");
    offline("/voicemails/vm_gone");
    // The copied list does not hold this id, but offline that does not prove it is gone. The
    // network error is reported, not the nullopt that a missing item gives online.
    auto absent = settle(repository->voicemail("vm_gone"));
    EXPECT_EQ(errorText(absent.error), "OstrelTransportException(network error contacting Call)");
    auto conversation = settle(repository->smsThread("th_ada"));
    // Messages have no copy to fall back on, so the conversation gets an error of its own instead
    // of the plain network error.
    EXPECT_TRUE(errorAs<CallOfflineContentException>(conversation.error));

    // Looks into the stored body, because an empty preview in the served list would not show that
    // the text was left out when writing.
    const QString stored = waitOrThrow(snapshots->inner.read("call", bundle.userId, "/threads?per_page=100"))->body;
    EXPECT_FALSE(stored.contains("preview"));
    EXPECT_FALSE(stored.contains("engine room"));

    // One fresh answer of any read ends the offline state.
    backend->clearFaults();
    ASSERT_FALSE(settle(repository->greeting()).error);
    EXPECT_EQ(offlineSince(), std::nullopt);
}

TEST_F(CallRepositoryTest, AMalformedAnswerKeepsTheLastGoodCopy)
{
    // Both good reads have to happen first, as they leave the copies that the broken answers below
    // fall back on.
    const CallWallet fresh = waitOrThrow(repository->wallet());
    ASSERT_FALSE(settle(repository->recentCalls()).error);
    settleCopies();
    const int walletWrites = snapshots->writes["/wallet"];
    EXPECT_EQ(walletWrites, 1);

    // These answers arrive with status 200, so the body alone gives them away. In the last row the
    // JSON is valid and the outer object is right, but "data" is not a list.
    struct Case {
        const char *what;
        std::string path;
        const char *body;
    } cases[] = {
        {"a list instead of an object", "/wallet", "[1]"},
        {"not JSON", "/wallet", "<html>"},
        {"an empty body", "/wallet", ""},
        {"rows that are not a list", "/calls", R"({"data": {"id": "x"}})"},
    };
    for (const Case &c : cases) {
        callAnswer(c.path, 200, c.body);
        if (c.path == "/wallet") {
            auto outcome = settle(repository->wallet());
            ASSERT_FALSE(outcome.error) << c.what << ": " << errorText(outcome.error);
            // Equality with the first read shows that the copy was served, not an empty wallet.
            EXPECT_EQ(*outcome.value, fresh) << c.what;
        } else {
            auto outcome = settle(repository->recentCalls());
            ASSERT_FALSE(outcome.error) << c.what << ": " << errorText(outcome.error);
            EXPECT_EQ(outcome.value->size(), 4) << c.what;
        }
        // An answer served from a copy counts as offline here, even though the server was reached.
        EXPECT_TRUE(offlineSince()) << c.what;
    }
    settleCopies();
    // The broken bodies were not written over the good copy.
    EXPECT_EQ(snapshots->writes["/wallet"], walletWrites);

    // An unchanged answer is not written again; a changed one is.
    ASSERT_FALSE(settle(repository->wallet()).error);
    settleCopies();
    EXPECT_EQ(snapshots->writes["/wallet"], walletWrites);
    // Changes the balance on the server, so the next body differs from the stored one and the
    // count goes up by one.
    replaceLine(bundle.email, json{{"wallet", {{"balance_micros", 1}}}});
    EXPECT_EQ(waitOrThrow(repository->wallet()).balanceMicros, 1);
    settleCopies();
    EXPECT_EQ(snapshots->writes["/wallet"], walletWrites + 1);

    // Without a copy the malformed answer is the failure.
    callAnswer("/wallet/entries", 200, "7");
    auto noCopy = settle(repository->walletHistory());
    EXPECT_EQ(errorText(noCopy.error), "OstrelTransportException(malformed response body from Call)");
}

// Messages are never kept, yet an answer that came and could not be read is no sign of being
// offline: the conversation says what the server sent, as a refusal does.
TEST_F(CallRepositoryTest, AnUnreadableConversationIsNotTakenForOffline)
{
    // The first and last rows share the same body, so the differing texts come from the status: a
    // 500 is reported as a server failure before the unreadable body matters.
    const struct {
        int status;
        const char *body;
        QString text;
    } cases[] = {
        {200, "<html>", "The server sent an answer the app couldn't read. Try again later."},
        {200, R"({"data": {"id": "x"}})", "The server sent an answer the app couldn't read. Try again later."},
        {500, "<html>", "Something went wrong on our side. Please try again later."},
    };
    for (const auto &c : cases) {
        callAnswer("/threads/th_ada/messages", c.status, c.body);
        auto conversation = settle(repository->smsThread("th_ada"));
        ASSERT_TRUE(conversation.error) << c.body;
        EXPECT_FALSE(errorAs<CallOfflineContentException>(conversation.error)) << c.body;
        EXPECT_EQ(callLoadErrorText(conversation.error), c.text) << c.body;
    }
}

TEST_F(CallRepositoryTest, ListsKeepTheRowsAskedForAndOnlyCopiesThatFit)
{
    ASSERT_EQ(waitOrThrow(repository->recentCalls()).size(), 4);
    settleCopies();
    // Adds up the values in the whole secure store, not just the call copies. It counts UTF-8
    // bytes, since size() on a QString counts UTF-16 units.
    const auto storeBytes = [this] {
        qsizetype bytes = 0;
        for (const QString &value : store->values.values())
            bytes += value.toUtf8().size();
        return bytes;
    };
    ASSERT_LT(storeBytes(), 64 * 1024);

    // Builds rows with ids c0, c1 and so on, and a counterpart stretched by the padding. 100 rows
    // with 20000 digits each make about 2,000,000 bytes.
    const auto rows = [](int count, std::size_t padding) {
        json calls = json::array();
        for (int i = 0; i < count; ++i)
            calls.push_back({{"id", "c" + std::to_string(i)}, {"direction", "inbound"},
                             {"counterpart", "+4420" + std::string(padding, '7')}});
        return json{{"data", calls}}.dump();
    };
    // Thousands of rows where 100 were asked for: the first 100 are kept.
    callAnswer("/calls", 200, rows(8000, 8));
    const QList<RecentCall> many = waitOrThrow(repository->recentCalls());
    ASSERT_EQ(many.size(), 100);
    EXPECT_EQ(many.front().id, "c0");
    EXPECT_EQ(many.back().id, "c99");
    settleCopies();

    // A 2 MiB answer of 100 rows is read, but too large to keep: the copy before it stays.
    const QString before = waitOrThrow(snapshots->inner.read("call", bundle.userId, "/calls?per_page=100"))->body;
    const int writes = snapshots->writes["/calls?per_page=100"];
    backend->clearFaults();
    callAnswer("/calls", 200, rows(100, 20000));
    EXPECT_EQ(waitOrThrow(repository->recentCalls()).size(), 100);
    settleCopies();
    EXPECT_EQ(snapshots->writes["/calls?per_page=100"], writes);
    EXPECT_LT(storeBytes(), 64 * 1024);
    backend->clearFaults();
    offline("/calls");
    const QList<RecentCall> served = waitOrThrow(repository->recentCalls());
    ASSERT_EQ(served.size(), 100);
    // Eight digits after the prefix identify the copy made from the first scripted answer. The
    // oversized answer would show 20000.
    EXPECT_EQ(served.back().counterpart, std::optional<QString>("+4420" + QString(8, QLatin1Char('7'))));
    EXPECT_EQ(waitOrThrow(snapshots->inner.read("call", bundle.userId, "/calls?per_page=100"))->body, before);
}

TEST_F(CallRepositoryTest, ContactsArePagedUpToTwentyPages)
{
    // 130 contacts at 100 a page take two requests, the second asking for page 2.
    EXPECT_EQ(waitOrThrow(repository->contacts()).size(), 130);
    EXPECT_EQ(callRequests("/contacts").size(), 2u);
    EXPECT_EQ(callRequests("/contacts")[1]["query"], "per_page=100&page=2");

    backend->clearRequests();
    // Without "meta" the answer is taken as the sole page, so no second request follows.
    callAnswer("/contacts", 200, R"({"data": [{"id": "a", "name": "A"}]})");
    EXPECT_EQ(waitOrThrow(repository->contacts()).size(), 1);
    EXPECT_EQ(callRequests("/contacts").size(), 1u);

    backend->clearRequests();
    // The server claims 50 pages, but reading stops after 20. The answer is good for 25 requests,
    // so a reader that went on would show up in the counts. Each page repeats the same contact,
    // and the 20 copies are not merged.
    callAnswer("/contacts", 200, R"({"data": [{"id": "a", "name": "A"}], "meta": {"last_page": 50}})", json{{"times", 25}});
    EXPECT_EQ(waitOrThrow(repository->contacts()).size(), 20);
    EXPECT_EQ(callRequests("/contacts").size(), 20u);
    // Five of the 25 scripted answers are still unused at this point.
    backend->clearFaults();
}

TEST_F(CallRepositoryTest, ReadsOfOneItemAndTheNumberSearch)
{
    EXPECT_EQ(waitOrThrow(repository->contact("ct_ada"))->name, "Ada Lovelace");
    // An item the server does not know is nullopt and not an error, for contacts, voicemails and
    // conversations alike.
    EXPECT_EQ(waitOrThrow(repository->contact("ct_missing")), std::nullopt);
    EXPECT_EQ(waitOrThrow(repository->voicemail("nope")), std::nullopt);
    EXPECT_EQ(waitOrThrow(repository->smsThread("nope")), std::nullopt);
    const auto messages = waitOrThrow(repository->smsThread("th_ada"));
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), 3);
    EXPECT_EQ(messages->front().body, "Are you coming?");  // oldest first

    // Ids are one path segment; ones that cannot be are never sent.
    backend->clearRequests();
    EXPECT_EQ(waitOrThrow(repository->contact("a/b?c")), std::nullopt);
    ASSERT_EQ(backend->requests().size(), 1u);
    EXPECT_EQ(backend->requests()[0]["path"], kCallApi + "/contacts/a/b?c");  // one segment, decoded by the server
    // An empty query shows that the "?" in the id was escaped and did not start a query string.
    EXPECT_EQ(backend->requests()[0]["query"], "");
    backend->clearRequests();
    // An empty id would address the collection itself, and dot segments are resolved away in URLs,
    // so none of these can name an item. The reads answer nullopt without asking the server.
    for (const char *id : {"", ".", ".."}) {
        EXPECT_EQ(waitOrThrow(repository->contact(id)), std::nullopt) << id;
        EXPECT_EQ(waitOrThrow(repository->voicemail(id)), std::nullopt) << id;
    }
    EXPECT_TRUE(backend->requests().empty());

    EXPECT_EQ(waitOrThrow(repository->numberCountries()), (QList<NumberCountry>{"US", "GB", "CA"}));
    // A null area code is left out of the query, while the "212" below is sent as area_code.
    ASSERT_EQ(waitOrThrow(repository->availableNumbers(QString(), "US", NumberType::tollFree)).size(), 3);
    EXPECT_EQ(callRequests("/numbers/search").back()["query"], "country=US&type=toll_free");
    waitOrThrow(repository->availableNumbers(QStringLiteral("212"), "US", NumberType::local));
    EXPECT_EQ(callRequests("/numbers/search").back()["query"], "country=US&type=local&area_code=212");
    // The spaces around the search text do not keep it from matching.
    EXPECT_EQ(waitOrThrow(repository->searchAreas("US", " chic ", NumberType::local)).size(), 1);
    EXPECT_EQ(waitOrThrow(repository->rate("sms", "+442071838750"))->country, "GB");
    // Unlike a missing item, a refused destination is an error, and the server's code reaches the
    // caller.
    auto refused = settle(repository->rate("voice", "+5355512345"));
    EXPECT_EQ(callCode(refused), "destination_refused");
}

TEST_F(CallRepositoryTest, SignedOutReadsAnswerEmptyWithoutRequests)
{
    waitOrThrow(container->read(magicLinkSessionProvider)->signOut());
    // Read again after signing out, because the fixture's repository was made for the signed-in
    // session.
    auto notConnected = container->read(callRepositoryProvider);
    EXPECT_FALSE(container->read(callActionsProvider));
    // Cleared after signing out, so that anything sent by the sign-out itself is not counted
    // against the reads.
    backend->clearRequests();
    const CallStatus status = waitOrThrow(notConnected->status());
    EXPECT_FALSE(status.connected);
    EXPECT_TRUE(status.numbers.isEmpty());
    const CallWallet wallet = waitOrThrow(notConnected->wallet());
    EXPECT_FALSE(wallet.loaded);
    EXPECT_EQ(wallet.currency, "USD");
    EXPECT_TRUE(waitOrThrow(notConnected->contacts()).isEmpty());
    EXPECT_EQ(waitOrThrow(notConnected->forwarding()), ForwardingSettings{});
    EXPECT_TRUE(backend->requests().empty());
}

TEST_F(CallRepositoryTest, WritesSendTheirBodiesInOrder)
{
    // A new conversation to two numbers without a sending number.
    const auto threadId = waitOrThrow(actions->sendSms("Hello", {std::nullopt, {"+15550001", "+15550002"}, std::nullopt}));
    ASSERT_TRUE(threadId);
    EXPECT_TRUE(threadId->startsWith("th_"));
    EXPECT_EQ(callRequests("/messages").back()["body"], R"({"to":["+15550001","+15550002"],"body":"Hello"})");
    // A reply; an answer without "meta" gives the thread back.
    EXPECT_EQ(waitOrThrow(actions->sendSms("Again", {*threadId, {}, QStringLiteral("num_us")})), threadId);
    // A reply carries just its text: the sending number given above does not appear in the body.
    EXPECT_EQ(callRequests("/threads/" + threadId->toStdString() + "/messages").back()["body"], R"({"body":"Again"})");
    callAnswer("/threads/th_ada/messages", 201, "{}");
    EXPECT_EQ(waitOrThrow(actions->sendSms("x", {QStringLiteral("th_ada"), {}, std::nullopt})), "th_ada");
    callAnswer("/messages", 201, "{}");
    // A new conversation has no earlier id to fall back on, so the same bare answer gives nullopt
    // here.
    EXPECT_EQ(waitOrThrow(actions->sendSms("x", {std::nullopt, {"+1"}, QStringLiteral("num_us")})), std::nullopt);
    EXPECT_EQ(callRequests("/messages").back()["body"], R"({"to":["+1"],"body":"x","from":"num_us"})");

    // The fields left unset are still sent: "favorite" as false and "emails" as an empty list.
    CallContact contact;
    contact.name = "Lin";
    contact.phones = {"+15550003"};
    waitOrThrow(actions->createContact(contact));
    EXPECT_EQ(callRequests("/contacts").back()["body"], R"({"name":"Lin","favorite":false,"phones":[{"number":"+15550003"}],"emails":[]})");

    // Plain digits that fit an integer are sent as a number. Text with other characters, including
    // a minus sign, stays text, and so does the 20-digit value, which is too large for 64 bits.
    struct TargetCase {
        const char *id;
        Json expected;
    } targets[] = {{"501", 501}, {"t-9", "t-9"}, {"99999999999999999999", "99999999999999999999"}, {"-5", "-5"}};
    for (const TargetCase &c : targets)
        EXPECT_EQ(forwardTargetId(QString::fromLatin1(c.id)), c.expected) << c.id;

    // Without a rule id the rule is created under "/forwarding/rules". With one, as in the second
    // call, that rule is replaced by a PUT to its own path.
    const Json created = waitOrThrow(actions->saveForwardRule(true, std::nullopt, "501", ForwardWhen::noAnswer));
    EXPECT_EQ(callRequests("/forwarding/rules").back()["body"],
              R"({"name":"Ostrel app","mode":"simultaneous","number_id":null,"enabled":true,"applies_when":"no_answer","targets":[{"type":"number","id":501}]})");
    const QString ruleId = QString::fromStdString(created["data"]["id"].get<std::string>());
    waitOrThrow(actions->saveForwardRule(false, ruleId, "501", ForwardWhen::always));
    EXPECT_EQ(callRequests("/forwarding/rules/" + ruleId.toStdString()).back()["method"], "PUT");
    // Reads the result back: a rule that was switched off keeps its id and target number.
    const ForwardingSettings forwarding = waitOrThrow(repository->forwarding());
    EXPECT_EQ(forwarding.ruleId, ruleId);
    EXPECT_FALSE(forwarding.enabled);
    EXPECT_EQ(forwarding.targetNumber, "+14155550142");

    // The greeting stops at the first failure.
    auto greeting = settle(actions->saveGreeting(GreetingSettings{GreetingKind::custom, 6, std::nullopt},
                                                 {"num_us", "num_missing", "num_gb"}));
    EXPECT_EQ(callCode(greeting), "not_found");
    // The first number was already written when the second failed, so a failure can leave some
    // numbers changed. The ring length is not part of the body.
    EXPECT_EQ(callRequests("/numbers/num_us/voicemail").back()["body"], R"({"greeting_mode":"custom","rings":6})");
    EXPECT_TRUE(callRequests("/numbers/num_gb/voicemail").empty());

    NumberOffer offer;
    offer.phoneNumber = "+14155551200";
    offer.capabilities = {{"sms", true}};
    // The country and number type in the body come from these arguments, the phone number and
    // capabilities from the offer.
    waitOrThrow(actions->claimNumber(offer, "US", NumberType::mobile));
    EXPECT_EQ(callRequests("/numbers").back()["body"],
              R"({"phone_number":"+14155551200","country":"US","number_type":"mobile","capabilities":{"sms":true}})");
    EXPECT_EQ(waitOrThrow(actions->callBySid("CA_unknown")), std::nullopt);
    EXPECT_EQ((*waitOrThrow(actions->callBySid("CA_demo")))["minutes_left"], 42);

    // Ids that cannot be a path segment fail before anything is sent.
    backend->clearRequests();
    // The reads above answer nullopt for these ids, but a write fails with invalid_argument, so
    // the caller learns that nothing was deleted.
    for (const char *id : {"", ".", ".."}) {
        auto bad = settle(actions->deleteVoicemail(id));
        EXPECT_TRUE(errorAs<std::invalid_argument>(bad.error)) << id;
    }
    EXPECT_TRUE(backend->requests().empty());
}

}  // namespace
}  // namespace ostrel::call::test
