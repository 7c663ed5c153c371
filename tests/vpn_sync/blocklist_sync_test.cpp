// The blocklist sync: applyOps, mergeForUpload and the set rule; then the controller against
// the test back end: switching on with and without merge, conflicts, changes during a run,
// switching off, sign-out and the return to the foreground.

#include "auth_test_support.h"

#include "api/api_client_providers.h"
#include "features/vpn/application/blocklist_sync.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "vpn_engine_doubles.h"
#include "vpn_errors.h"

#include <blocklist_client.h>

using namespace ostrel;
using namespace ostrel::vpn;
using auth::test::BackendTest;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;

namespace {

// The kind is taken as given and not worked out from the value, so a test can build a mismatched
// entry such as a "domain" holding 10.1.1.1.
api::BlocklistEntry entry(const QString &kind, const QString &value, std::optional<qint64> id = std::nullopt)
{
    api::BlocklistEntry e;
    e.id = id;
    e.kind = kind;
    e.value = value;
    return e;
}

// Keeps list order and kind but drops ids, so comparisons through it are sensitive to order and
// say nothing about ids.
QStringList pairs(const QList<api::BlocklistEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out.append(e.kind + u':' + e.value);
    return out;
}

}  // namespace

TEST(BlocklistLists, ApplyMergeAndSameSet)
{
    const QList<api::BlocklistEntry> account{entry("domain", "a.test", 1), entry("domain", "d.test", 2)};
    // The last operation on a value wins; additions keep the order of their first operation.
    EXPECT_EQ(pairs(applyOps(account, {{true, "z.test"}, {true, "d.test"}, {false, "d.test"}, {true, "10.0.0.1"}, {true, "a.test"}})),
              (QStringList{"domain:a.test", "domain:z.test", "ip:10.0.0.1"}));
    EXPECT_EQ(applyOps(account, {}).value(0).id, 1);  // kept entries keep their ids
    EXPECT_EQ(pairs(mergeForUpload({}, {"b.test", "10.0.0.2", "a.test"})),
              (QStringList{"ip:10.0.0.2", "domain:a.test", "domain:b.test"}));
    // Account entries come first in their own order; only local values the account lacks are
    // appended. Here a.test is already there, so c.test is the one addition.
    EXPECT_EQ(pairs(mergeForUpload(account, {"a.test", "c.test"})), (QStringList{"domain:a.test", "domain:d.test", "domain:c.test"}));
    // Ids, order and repeats don't count: three entries with a.test twice still equal the
    // account's two.
    EXPECT_TRUE(sameSet(account, {entry("domain", "d.test"), entry("domain", "a.test"), entry("domain", "a.test")}));
    // The kind is part of an entry's identity, so the same value under another kind is a different
    // entry.
    EXPECT_FALSE(sameSet({entry("domain", "1.2.3.4")}, {entry("ip", "1.2.3.4")}));
}

namespace {

// Runs the controller in a provider container against the test back end, while the account is read
// and written through separate clients. Assertions on the account therefore see what the back end
// holds, not what the controller believes.
class BlocklistSyncTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on to use a back end that may not have started.
        if (HasFatalFailure())
            return;
        auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
        // The blocklist clock captures the shared pointer and not the time, so a test that assigns
        // to *now moves the controller's clock as well.
        container = makeContainer({
            app::blocklistClientProvider.overrideWithValue(std::make_shared<api::BlocklistClient>(backend->baseUrl(), http)),
            vpnTunnelBridgeProvider.overrideWithValue(bridge),
            vpnEngineClockProvider.overrideWithValue(std::make_shared<ostrel::testing::FakeEngineClock>()),
            vpnLatencyProbeProvider.overrideWithValue(nullptr),
            blocklistClockProvider.overrideWithValue([now = now] { return *now; }),
        });
        // The callback does nothing; holding the subscription keeps the provider listened to
        // between the single reads the tests make.
        keep = container->listen(blocklistSyncProvider, [](const BlocklistSyncState &) {});
        bundle = signedInBundle("blocklist");
        waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(bundle));
        putAccount({});  // the demo account starts with entries of its own
    }

    std::shared_ptr<BlocklistSyncController> sync() { return container->notifier(blocklistSyncProvider); }
    BlocklistSyncState state() { return container->read(blocklistSyncProvider); }
    std::shared_ptr<V2rayEngine> engine() { return container->read(v2rayEngineProvider); }
    QStringList local() { return engine()->sortedBlockedDomains(); }
    api::BlocklistSnapshot account()
    {
        api::BlocklistClient client(backend->baseUrl(), std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()));
        return waitOrThrow(client.fetch(bundle.tokens.accessToken));
    }
    // The replace call carries the version of the list it overwrites, so the current one is
    // fetched first. It needs the tokens in bundle, hence its place after sign-in in SetUp.
    void putAccount(QList<api::BlocklistEntry> entries)
    {
        api::BlocklistClient client(backend->baseUrl(), std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()));
        waitOrThrow(client.replace(bundle.tokens.accessToken, account().version, std::move(entries)));
    }
    // Pending counts as unfinished too, since a recorded change may still be waiting for its run.
    // Off, synced and error all end the wait, and a timeout is not reported here, so callers check
    // the phase afterwards.
    void settle()
    {
        waitUntil([this] { return state().phase != BlocklistSyncPhase::syncing && state().phase != BlocklistSyncPhase::pending; });
    }

    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(QDate(2026, 3, 1), QTime(12, 0));
    std::shared_ptr<ScriptedTunnelBridge> bridge = std::make_shared<ScriptedTunnelBridge>();
    std::unique_ptr<core::ProviderContainer> container;
    // Declared after container, so it is destroyed first and the subscription is released while
    // the container still exists.
    core::Subscription keep;
    api::MobileAuthBundle bundle;
};

}  // namespace

TEST_F(BlocklistSyncTest, EnableWithMergeUploadsTheLocalSetAndThenChangesFollow)
{
    // Blocked through the engine and not the controller, so these values are the device's existing
    // list at the time sync is switched on.
    waitOrThrow(engine()->blockDomain("b.test"));
    waitOrThrow(engine()->blockDomain("10.0.0.9"));
    const BlocklistEnablePreview preview = waitOrThrow(sync()->previewEnable());
    EXPECT_EQ(preview.localCount, 2);
    EXPECT_EQ(preview.accountCount, 0);
    waitOrThrow(sync()->enable(true));
    EXPECT_EQ(pairs(account().entries), (QStringList{"ip:10.0.0.9", "domain:b.test"}));
    EXPECT_EQ(state().phase, BlocklistSyncPhase::synced);
    EXPECT_EQ(state().pulledAt, *now);
    EXPECT_EQ(prefs->getBool(BlocklistSyncController::kSyncKey), true);

    // A change is recorded, merged and adopted; one during the run waits for the rerun.
    waitOrThrow(sync()->block("C.test"));
    waitOrThrow(sync()->unblock("b.test"));
    settle();
    EXPECT_EQ(state().phase, BlocklistSyncPhase::synced);
    EXPECT_EQ(state().pendingCount, 0);
    // "C.test" arrives in lower case, b.test is gone, and the address from the first merge is
    // kept.
    EXPECT_EQ(pairs(account().entries), (QStringList{"ip:10.0.0.9", "domain:c.test"}));
    EXPECT_EQ(local(), (QStringList{"10.0.0.9", "c.test"}));

    // Refused by the engine: nothing recorded.
    EXPECT_THROW(waitOrThrow(sync()->block("localhost")), StateError);
    EXPECT_EQ(state().pendingCount, 0);
}

TEST_F(BlocklistSyncTest, EnableWithoutMergeTakesTheAccountListAndSkipsMismatchedKinds)
{
    putAccount({entry("domain", "acct.test"), entry("domain", "10.1.1.1"), entry("ip", "10.2.2.2")});
    waitOrThrow(engine()->blockDomain("mine.test"));
    waitOrThrow(sync()->enable(false));
    EXPECT_EQ(local(), (QStringList{"10.2.2.2", "acct.test"}));  // a "domain" that is an address is not applied
    // The mismatched entry is skipped on the device only; the account still has all three.
    EXPECT_EQ(account().entries.size(), 3);
}

TEST_F(BlocklistSyncTest, ConflictsEndInErrorOrTheEnableError)
{
    // The fault answers three PUTs with 409, which is enough for enable to give up. It is then
    // used up, so the later enable goes through.
    fault("/api/me/blocklists", {{"method", "PUT"}, {"mode", "status"}, {"status", 409}, {"times", 3}});
    waitOrThrow(engine()->blockDomain("x.test"));
    try {
        waitOrThrow(sync()->enable(true));
        ADD_FAILURE() << "enabled through three conflicts";
    } catch (const StateError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("blocklist merge kept conflicting"));
    }
    EXPECT_EQ(state().phase, BlocklistSyncPhase::off);

    waitOrThrow(sync()->enable(true));
    // Once sync is on, the same conflicts don't reach the caller: block() completes normally and
    // the failure shows only in the phase.
    fault("/api/me/blocklists", {{"method", "PUT"}, {"mode", "status"}, {"status", 409}, {"times", 3}});
    waitOrThrow(sync()->block("y.test"));
    settle();
    EXPECT_EQ(state().phase, BlocklistSyncPhase::error);
    EXPECT_EQ(state().pendingCount, 1);  // kept for the next trigger
    waitOrThrow(sync()->sync());
    EXPECT_EQ(state().phase, BlocklistSyncPhase::synced);
    EXPECT_EQ(pairs(account().entries), (QStringList{"domain:x.test", "domain:y.test"}));
}

TEST_F(BlocklistSyncTest, AChangeDuringARunStaysPendingForTheRerun)
{
    waitOrThrow(sync()->enable(true));
    // Holding back the response to the GET by 300 ms keeps the run open long enough for the
    // block() below to fall inside it.
    fault("/api/me/blocklists", {{"method", "GET"}, {"mode", "delay_head"}, {"ms", 300}, {"times", 1}});
    // Not awaited yet: the change has to be made, and the pending count checked, before this run
    // is waited for.
    auto running = sync()->sync();
    waitOrThrow(sync()->block("during.test"));
    EXPECT_EQ(state().pendingCount, 1);
    waitOrThrow(std::move(running));
    // The awaited run leaves the new change for a rerun, which this waits for.
    settle();
    EXPECT_EQ(state().phase, BlocklistSyncPhase::synced);
    EXPECT_EQ(pairs(account().entries), QStringList{"domain:during.test"});
}

TEST_F(BlocklistSyncTest, DisableSignOutResumeAndABadPendingList)
{
    waitOrThrow(sync()->enable(true));
    waitOrThrow(sync()->block("keep.test"));
    settle();

    // Back to the foreground: fresh after 10 minutes, stale after 16.
    const int before = int(requestsTo("/api/me/blocklists").size());
    *now = now->addSecs(10 * 60);
    waitOrThrow(sync()->onResumed());
    EXPECT_EQ(int(requestsTo("/api/me/blocklists").size()), before);
    *now = now->addSecs(6 * 60);
    waitOrThrow(sync()->onResumed());
    EXPECT_GT(int(requestsTo("/api/me/blocklists").size()), before);

    waitOrThrow(sync()->disable());
    EXPECT_EQ(state(), BlocklistSyncState::syncOff());
    // Switching off empties the account's list as well as clearing the state and the stored
    // snapshot.
    EXPECT_TRUE(account().entries.isEmpty());
    EXPECT_EQ(local(), QStringList{"keep.test"});  // the device's list stays
    EXPECT_FALSE(prefs->contains(BlocklistSyncController::kSnapshotKey));

    // Sign-out with sync on empties the device's list and turns sync off for good.
    waitOrThrow(sync()->enable(true));
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signOut());
    // Waited for, because the controller may react to the sign-out only after signOut() has
    // completed.
    EXPECT_TRUE(waitUntil([this] { return !state().enabled; }));
    EXPECT_TRUE(local().isEmpty());
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(signedInBundle("again")));
    // Gives a wrongly restarted sync the chance to show itself before the check that it stayed
    // off.
    settleEvents();
    EXPECT_FALSE(state().enabled);

    // One malformed element makes the whole pending list read as empty.
    prefs->setString(BlocklistSyncController::kPendingKey, R"([{"op":"add","value":"a.test"},{"op":"add"}])");
    prefs->setBool(BlocklistSyncController::kSyncKey, true);
    // Discards the built controller, so the next read builds one from the preferences just
    // written. The first stored element is valid by itself, yet the count is 0 and not 1.
    container->invalidate(blocklistSyncProvider);
    EXPECT_EQ(state().pendingCount, 0);
}
