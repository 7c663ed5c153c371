#include "call_test_support.h"

#include "features/call/application/call_live_poller.h"

#include <bounded_send.h>
#include <exceptions.h>

namespace ostrel::call::test {
namespace {

using platform::AppLifecycle;
using platform::AppLifecycleState;

// A poller with a hand-driven clock and lifecycle; its reloads are recorded and end when the
// test opens their gate (or at once).
class CallLivePollerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lifecycle.report(AppLifecycleState::Resumed);
        poller = std::make_unique<CallLivePoller>(
            [this](CallLiveKey key) -> QCoro::Task<void> {
                reloads.push_back(callLiveKeyText(key));
                if (hold)
                    return holdReload();
                return doneReload();
            },
            &lifecycle, [this] { return now; });
    }
    // A reload still held when the test ends is let through, so that no suspended task outlives it.
    void TearDown() override
    {
        for (const auto &gate : gates)
            gate->open();
        flush();
    }
    static QCoro::Task<void> doneReload() { co_return; }
    QCoro::Task<void> holdReload()
    {
        auto gate = std::make_shared<ostrel::testing::Gate>();
        gates.push_back(gate);
        co_await gate->passed();
    }
    void later(int seconds) { now = now.addSecs(seconds); }
    // Lets the zero-delay reloads run.
    void flush()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    std::vector<std::string> takeReloads()
    {
        std::vector<std::string> taken;
        for (const QString &key : std::exchange(reloads, {}))
            taken.push_back(key.toStdString());
        return taken;
    }

    AppLifecycle lifecycle;
    QDateTime now = QDateTime(QDate(2025, 5, 1), QTime(9, 0));
    bool hold = false;
    QList<QString> reloads;
    std::vector<std::shared_ptr<ostrel::testing::Gate>> gates;
    std::unique_ptr<CallLivePoller> poller;
};

using Keys = std::vector<std::string>;

TEST_F(CallLivePollerTest, SharedKeysReloadOncePerTickAndFirstShowingWaitsForTheTimer)
{
    poller->registerKeys({CallLiveList::wallet, CallLiveList::status}, true);
    poller->registerKeys({CallLiveList::wallet, CallLiveThread{"t1"}}, true);
    flush();
    EXPECT_TRUE(takeReloads().empty());  // first showings load by themselves
    EXPECT_TRUE(poller->timerActive());
    later(15);
    poller->tick();
    EXPECT_EQ(takeReloads(), (Keys{"CallLiveList.wallet", "CallLiveList.status", "CallLiveThread(t1)"}));
}

TEST_F(CallLivePollerTest, ShownAgainReloadsOnlyListsAtLeastFifteenSecondsOld)
{
    const int token = poller->registerKeys({CallLiveList::calls}, true);
    poller->update(token, std::nullopt, false);
    EXPECT_FALSE(poller->timerActive());
    later(10);
    poller->update(token, std::nullopt, true);
    flush();
    EXPECT_TRUE(takeReloads().empty());
    poller->update(token, std::nullopt, false);
    later(10);  // 20 s since the first showing
    poller->update(token, std::nullopt, true);
    EXPECT_TRUE(takeReloads().empty());  // after the present event
    flush();
    EXPECT_EQ(takeReloads(), (Keys{"CallLiveList.calls"}));
}

TEST_F(CallLivePollerTest, KeysThatChangeWhileShownReloadOnlyOldAdditions)
{
    const int home = poller->registerKeys({CallLiveList::status, CallLiveList::calls}, true);
    const int other = poller->registerKeys({CallLiveList::threads}, false);
    poller->update(other, std::nullopt, true);  // threads seen now
    poller->update(other, std::nullopt, false);
    later(20);
    poller->update(home, QList<CallLiveKey>{CallLiveList::status, CallLiveList::threads, CallLiveList::contacts},
                   std::nullopt);
    flush();
    EXPECT_EQ(takeReloads(), (Keys{"CallLiveList.threads"}));  // contacts is new: no reload
}

TEST_F(CallLivePollerTest, BackgroundStopsEverythingAndTheForegroundReloadsAllShown)
{
    poller->registerKeys({CallLiveList::wallet}, true);
    poller->registerKeys({CallLiveList::voicemails}, false);
    lifecycle.report(AppLifecycleState::Inactive);  // an unfocused window is not resumed
    EXPECT_FALSE(poller->timerActive());
    poller->tick();
    EXPECT_TRUE(takeReloads().empty());
    lifecycle.report(AppLifecycleState::Hidden);
    lifecycle.report(AppLifecycleState::Resumed);
    EXPECT_TRUE(poller->timerActive());
    flush();
    EXPECT_EQ(takeReloads(), (Keys{"CallLiveList.wallet"}));  // whatever its age
}

TEST_F(CallLivePollerTest, ASlowReloadIsNotStartedTwiceAndAResetFreesTheKey)
{
    hold = true;
    poller->registerKeys({CallLiveList::contacts}, true);
    poller->tick();
    poller->tick();
    EXPECT_EQ(takeReloads(), (Keys{"CallLiveList.contacts"}));
    // A new session does not wait for the old one's reload.
    poller->resetSession();
    poller->tick();
    EXPECT_EQ(takeReloads(), (Keys{"CallLiveList.contacts"}));
    gates[0]->open();  // the old reload ends: the new one stays in flight
    flush();
    poller->tick();
    EXPECT_TRUE(takeReloads().empty());
    gates[1]->open();
    flush();
    poller->tick();
    EXPECT_EQ(takeReloads(), (Keys{"CallLiveList.contacts"}));
}

TEST_F(CallLivePollerTest, KeysByValue)
{
    EXPECT_EQ(callLiveKeyFrom("thread:t9"), CallLiveKey(CallLiveThread{"t9"}));
    EXPECT_EQ(callLiveKeyFrom("wallet"), CallLiveKey(CallLiveList::wallet));
    EXPECT_EQ(callLiveKeyText(callLiveKeyFrom("other")), "other");
    const int token = poller->registerKeys({CallLiveThread{"a"}, CallLiveThread{"a"}}, true);
    poller->unregister(token);
    EXPECT_FALSE(poller->timerActive());
    poller->update(token, std::nullopt, true);  // gone: ignored
    EXPECT_FALSE(poller->timerActive());
}

// The repository of the refresh test: counts the reads it answers.
class CountingRepository final : public NotConnectedCallRepository {
public:
    QCoro::Task<CallWallet> wallet() override
    {
        ++wallets;
        co_return CallWallet{};
    }
    QCoro::Task<std::optional<QList<SmsMessage>>> smsThread(QString id) override
    {
        ++threads[id];
        co_return QList<SmsMessage>{};
    }
    int wallets = 0;
    std::map<QString, int> threads;
};

TEST(CallLiveRefreshList, AKeyRefreshesItsOwnProviderOnly)
{
    auto repository = std::make_shared<CountingRepository>();
    core::ProviderContainer container(
        {callRepositoryProvider.overrideWithValue(std::static_pointer_cast<CallRepository>(repository))});
    waitOrThrow(container.future(smsMessagesProvider(QStringLiteral("a"))));
    waitOrThrow(container.future(smsMessagesProvider(QStringLiteral("b"))));
    waitOrThrow(container.future(callWalletProvider));
    core::Subscription keep = container.listen(callLivePollerProvider, [](const auto &) {});
    const auto poller = container.read(callLivePollerProvider);
    EXPECT_TRUE(poller);
    // The reload operation of the app's poller, with an equal twin of the key made here.
    auto reloadThread = [&](const QString &id) {
        auto probe = std::make_shared<core::Provider<int>>(
            "probe", [id](core::Ref &ref) {
                refreshCallLiveList(ref, CallLiveThread{id});
                return 0;
            });
        container.read(*probe);
        waitUntil([&] { return repository->threads[id] == 2; }, 2000);
    };
    reloadThread(QStringLiteral("a"));
    EXPECT_EQ(repository->threads[QStringLiteral("a")], 2);
    EXPECT_EQ(repository->threads[QStringLiteral("b")], 1);
    EXPECT_EQ(repository->wallets, 1);
}

// The wallet of the live-pull test: fails every read with the given error.
class FailingWallet final : public NotConnectedCallRepository {
public:
    explicit FailingWallet(std::exception_ptr error) : error(std::move(error)) {}
    QCoro::Task<CallWallet> wallet() override
    {
        ++reads;
        std::rethrow_exception(error);
        co_return CallWallet{};
    }
    std::exception_ptr error;
    int reads = 0;
};

// A minute of the live pull on a tab whose list keeps failing: an answer too large or
// unreadable waits for the page's tap, and a refusal is asked for with longer pauses.
TEST(CallLiveRefreshList, AFailingListIsNotPulledEveryFifteenSeconds)
{
    const struct {
        const char *name;
        std::exception_ptr error;
        int most;  // reads in the minute after the first
    } cases[] = {
        {"too large", std::make_exception_ptr(api::ResponseTooLargeException(200, 1024)), 0},
        {"unreadable", std::make_exception_ptr(api::unreadableAnswer(QStringLiteral("not a wallet"))), 0},
        // At 15 and 45 s.
        {"refused", std::make_exception_ptr(api::OstrelApiException(api::Problem{.status = 404})), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto repository = std::make_shared<FailingWallet>(c.error);
        core::ProviderContainer container(
            {callRepositoryProvider.overrideWithValue(std::static_pointer_cast<CallRepository>(repository))});
        QDateTime now(QDate(2025, 5, 1), QTime(9, 0));
        AppLifecycle lifecycle;
        lifecycle.report(AppLifecycleState::Resumed);
        const core::Provider<std::shared_ptr<CallLivePoller>> pollerOfTest{"pollerOfTest", [&](core::Ref &ref) {
            return std::make_shared<CallLivePoller>([ref](CallLiveKey key) { return refreshCallLiveList(ref, key); },
                                                    &lifecycle, [&] { return now; });
        }};
        const auto poller = container.read(pollerOfTest);
        core::Subscription shown = container.listen(callWalletProvider, [](const auto &) {});
        ASSERT_TRUE(waitUntil([&] { return container.read(callWalletProvider).hasError(); }));
        poller->registerKeys({CallLiveList::wallet}, true);
        for (int second = 1; second <= 60; ++second) {
            now = now.addSecs(1);
            if (second % 15 == 0)
                poller->tick();
            ASSERT_TRUE(waitUntil([&] { return !container.read(callWalletProvider).isLoading(); }));
        }
        EXPECT_EQ(repository->reads - 1, c.most);
        poller->dispose();
    }
}

}  // namespace
}  // namespace ostrel::call::test
