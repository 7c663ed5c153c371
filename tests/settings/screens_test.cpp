// The view models of the notifications, blocked-domains and rules pages, over the real
// providers against the test back end, with a scripted tunnel under the VPN engine.

#include "backend_http_client.h"
#include "row_signals.h"
#include "settings_test_support.h"
#include "test_backend.h"
#include "vpn_engine_doubles.h"

#include "api/api_client_providers.h"
#include "features/push/application/push_providers.h"
#include "features/settings/presentation/blocked_domains_model.h"
#include "features/settings/presentation/notifications_screen_model.h"
#include "features/settings/presentation/smart_route_rules_model.h"
#include "features/vpn/application/blocklist_sync.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <blocklist_client.h>

#include <QAbstractItemModel>
#include <QSignalSpy>

namespace ostrel::settings::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using ostrel::testing::waitOrThrow;

// Every test signs in as a new account on the shared back end and reads the real providers through
// its own container; only the engine's tunnel, clock and latency probe are replaced. Tests build
// their models as locals, so a model is gone before the container it refers to.
class SettingsScreensTest : public ostrel::testing::SharedBackendTest {
protected:
    void SetUp() override
    {
        SharedBackendTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on to use a back end that may not have started.
        if (HasFatalFailure())
            return;
        http = ostrel::testing::retryingClientFor(backend->baseUrl());
        const QString email = QStringLiteral("screens.%1@example.com").arg(++accounts);
        const ostrel::testing::BackendSession session = backend->createSession(email);
        // Kept as a member because the merge test uses the same access token to change this
        // account's list directly, behind the model's back.
        bundle = api::MobileAuthBundle{api::MobileTokenPair{session.accessToken, session.refreshToken}, session.userId, email,
                                       std::nullopt};
        // The push and blocklist clients share one HTTP client and point at the test back end, so
        // faults added there reach the models through the real request path.
        container = device.container(
            bundle, {app::pushClientProvider.overrideWithValue(std::make_shared<api::PushClient>(backend->baseUrl(), http, 5s)),
                     app::blocklistClientProvider.overrideWithValue(std::make_shared<api::BlocklistClient>(backend->baseUrl(), http)),
                     vpn::vpnTunnelBridgeProvider.overrideWithValue(std::make_shared<ostrel::testing::ScriptedTunnelBridge>()),
                     vpn::vpnEngineClockProvider.overrideWithValue(std::make_shared<ostrel::testing::FakeEngineClock>()),
                     vpn::vpnLatencyProbeProvider.overrideWithValue(nullptr)});
    }
    // The callbacks do nothing and canPop answers false, so these tests judge a model by its state
    // and not by where it navigates.
    SettingsNavigation navigation() { return {.push = [](const QString &) {}, .pop = [] {}, .canPop = [] { return false; }, .go = [](const QString &) {}}; }
    // Filters the back end's request log by exact path and method. The defaults passed to value()
    // let an entry without one of the keys count as no match instead of throwing.
    Json requestsTo(const std::string &method, const std::string &path)
    {
        Json found = Json::array();
        for (const Json &entry : backend->requests()) {
            if (entry.value("path", std::string()) == path && entry.value("method", std::string()) == method)
                found.push_back(entry);
        }
        return found;
    }

    // Static because GoogleTest builds a new fixture object for each test; an ordinary member
    // would start at 0 again and repeat the first email.
    static inline int accounts = 0;
    SettingsDevice device;
    std::shared_ptr<api::HttpClient> http;
    api::MobileAuthBundle bundle;
    // Declared after device, which creates it, so it is destroyed first.
    std::unique_ptr<core::ProviderContainer> container;
    ToastLog toasts;
};

// Looks a row up by category, so the checks don't depend on row order. Without a match the map is
// empty and its flags read as false, which makes an EXPECT_TRUE on it fail.
QVariantMap rowOf(const NotificationsScreenModel &model, api::PushNotificationCategory category)
{
    for (const QVariant &row : model.rows()) {
        if (row.toMap().value(QStringLiteral("category")).toInt() == int(category))
            return row.toMap();
    }
    return {};
}

TEST_F(SettingsScreensTest, NotificationSwitchesShowAtOnceAndGoBackOnFailure)
{
    using api::PushNotificationCategory;
    NotificationsScreenModel model(*container, navigation());
    // The rows arrive with the first read of the preferences, so nothing can be looked up before
    // this wait ends.
    ASSERT_TRUE(waitUntil([&] { return model.rows().size() == 3; }));
    EXPECT_TRUE(rowOf(model, PushNotificationCategory::securityAlerts).value(QStringLiteral("locked")).toBool());

    // A locked switch does not move.
    model.setEnabled(int(PushNotificationCategory::securityAlerts), false);
    EXPECT_TRUE(rowOf(model, PushNotificationCategory::securityAlerts).value(QStringLiteral("value")).toBool());

    // Optimistic, and a second tap while it saves is ignored.
    backend->addFault({{"path", "/api/push/preferences"}, {"method", "PUT"}, {"mode", "delay_head"}, {"ms", 300}, {"times", 1}});
    // The 300 ms delay holds the reply back, so the save is still running when the second tap
    // comes two lines down.
    model.setEnabled(int(PushNotificationCategory::productNews), true);
    EXPECT_TRUE(rowOf(model, PushNotificationCategory::productNews).value(QStringLiteral("value")).toBool());
    model.setEnabled(int(PushNotificationCategory::productNews), false);
    ASSERT_TRUE(waitUntil([&] { return !model.saving(int(PushNotificationCategory::productNews)); }));
    // One PUT shows that the second tap was dropped, not queued to be sent after the first.
    EXPECT_EQ(requestsTo("PUT", "/api/push/preferences").size(), 1u);
    // Once the provider has settled, the switch has to be on because of the stored preferences and
    // not just the optimistic value.
    ASSERT_TRUE(waitUntil([&] { return !container->read(push::pushPreferencesProvider).isLoading(); }));
    EXPECT_TRUE(rowOf(model, PushNotificationCategory::productNews).value(QStringLiteral("value")).toBool());

    // Refused by the server: back, with the friendly error; without a network: the network text.
    backend->addFault({{"path", "/api/push/preferences"}, {"method", "PUT"}, {"mode", "status"}, {"status", 422}, {"times", 1}});
    model.setEnabled(int(PushNotificationCategory::billingRenewals), false);
    ASSERT_TRUE(waitUntil([&] { return !model.saving(int(PushNotificationCategory::billingRenewals)); }));
    EXPECT_TRUE(rowOf(model, PushNotificationCategory::billingRenewals).value(QStringLiteral("value")).toBool());
    EXPECT_EQ(model.errorView(), QStringLiteral("friendly"));
    // The client is a retrying one, so a single dropped connection could be made good by another
    // attempt; three drops leave room for that.
    backend->addFault({{"path", "/api/push/preferences"}, {"method", "PUT"}, {"mode", "drop"}, {"times", 3}});
    // The refused save put the switch back to on, so turning it off is again a real change.
    model.setEnabled(int(PushNotificationCategory::billingRenewals), false);
    ASSERT_TRUE(waitUntil([&] { return !model.saving(int(PushNotificationCategory::billingRenewals)); }));
    EXPECT_TRUE(rowOf(model, PushNotificationCategory::billingRenewals).value(QStringLiteral("value")).toBool());
    EXPECT_EQ(model.errorView(), QStringLiteral("text"));
    EXPECT_EQ(model.errorText(), QStringLiteral("Network error. Check your connection and try again."));
}

TEST_F(SettingsScreensTest, AFailedNotificationReadShowsTheRetryView)
{
    // Added before the model exists so that its first read meets the fault. It applies once, which
    // lets the later retry succeed.
    backend->addFault({{"path", "/api/push/preferences"}, {"method", "GET"}, {"mode", "status"}, {"status", 500}, {"times", 1}});
    NotificationsScreenModel model(*container, navigation());
    // The view alone is not enough: the retry model has its own loading flag, and both must have
    // settled before retrying.
    ASSERT_TRUE(waitUntil([&] { return model.retry()->view() == ui::OstrelAsyncRetryModel::View::Status && !model.retry()->value().loading; }));
    EXPECT_TRUE(model.rows().isEmpty());  // never the defaults as if they were the user's
    model.retry()->retryNow();
    ASSERT_TRUE(waitUntil([&] { return model.rows().size() == 3; }));
}

// The blocked destinations are a list model in order that changes row by row: a change that
// leaves the list as it was signals nothing, an unblock is one removal, a new block one insert.
TEST_F(SettingsScreensTest, TheBlockedListChangesRowByRow)
{
    // Blocked out of order, c, a, b, so the expected a, b, c can't come from insertion order.
    auto engine = container->read(vpn::v2rayEngineProvider);
    for (const char *domain : {"c.test", "a.test", "b.test"})
        waitOrThrow(engine->blockDomain(QString::fromLatin1(domain)));
    BlockedDomainsModel model(*container, navigation(), toasts.toasts());
    // Reached through the Qt property, by name, and used only through the general item model
    // interface, the way a view would.
    auto *rows = qobject_cast<QAbstractItemModel *>(model.property("rows").value<QObject *>());
    ASSERT_TRUE(rows);
    const int domainRole = rows->roleNames().key("domain", -1);
    const auto shown = [&] {
        QStringList out;
        for (int i = 0; i < rows->rowCount(); ++i)
            out.append(rows->data(rows->index(i, 0), domainRole).toString());
        return out;
    };
    EXPECT_EQ(shown(), (QStringList{"a.test", "b.test", "c.test"}));

    // Starts listening after the first fill, so only later changes are counted.
    ostrel::testing::RowSignals told(rows);
    model.retranslate();
    // Emits the engine's signal by name while the domains stay the same; the model must compare
    // the lists and find nothing to tell.
    QMetaObject::invokeMethod(engine.get(), "changed");
    EXPECT_EQ(told.all(), 0);

    model.unblock(QStringLiteral("b.test"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !model.busy() && rows->rowCount() == 2; }));
    ASSERT_EQ(told.removed.size(), 1);
    // Argument 1 of rowsRemoved is the first row removed: b.test was at index 1 of a, b, c.
    EXPECT_EQ(told.removed[0][1].toInt(), 1);
    // Blocked through the engine and not the model, so the model has to pick the change up by
    // itself.
    waitOrThrow(engine->blockDomain(QStringLiteral("d.test")));
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 3; }));
    EXPECT_EQ(shown(), (QStringList{"a.test", "c.test", "d.test"}));
    ASSERT_EQ(told.inserted.size(), 1);
    // After the removal the rows are a.test at 0 and c.test at 1, so d.test goes in at 2.
    EXPECT_EQ(told.inserted[0][1].toInt(), 2);
    EXPECT_EQ(told.reset.size() + told.changed.size(), 0);
    EXPECT_EQ(model.count(), QStringLiteral("3 / 1000"));
}

// Runs the three answers in turn on one model: dismissed, merged, then the account's list. Each
// step starts from the lists the one before it left.
TEST_F(SettingsScreensTest, TheMergeDialogDecidesHowSyncStarts)
{
    auto engine = container->read(vpn::v2rayEngineProvider);
    // The callback is empty; what matters is the subscription, held in keep until the test ends so
    // that the sync provider has a listener throughout.
    auto keep = container->listen(vpn::blocklistSyncProvider, [](const vpn::BlocklistSyncState &) {});
    waitOrThrow(engine->blockDomain(QStringLiteral("local.test")));
    // The account holds one domain of its own.
    api::BlocklistClient client(backend->baseUrl(), http);
    // A replace names the version it is based on, so the list is fetched first.
    const auto snapshot = waitOrThrow(client.fetch(bundle.tokens.accessToken));
    api::BlocklistEntry cloud;
    cloud.kind = QStringLiteral("domain");
    cloud.value = QStringLiteral("cloud.test");
    waitOrThrow(client.replace(bundle.tokens.accessToken, snapshot.version, {cloud}));

    BlockedDomainsModel model(*container, navigation(), toasts.toasts());
    QSignalSpy asked(&model, &BlockedDomainsModel::mergeAsked);

    // Dismissed: sync stays off and nothing changes.
    model.setSync(true, nullptr);
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    // Both arguments are 1 because each side holds one domain: local.test here and cloud.test in
    // the account.
    EXPECT_EQ(asked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(asked.at(0).at(1).toInt(), 1);
    // The model stays busy while the question is open. Dismissing it takes effect at once, so the
    // checks after the answer need no wait.
    EXPECT_TRUE(model.busy());
    model.answerMerge(QString());
    EXPECT_FALSE(model.busy());
    EXPECT_FALSE(model.syncEnabled());
    EXPECT_EQ(model.domains(), QStringList{QStringLiteral("local.test")});

    // Merged: both lists.
    model.setSync(true, nullptr);
    // The spy keeps counting over the whole test, so the second question is count 2 and the third
    // count 3.
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 2; }));
    model.answerMerge(QStringLiteral("merge"));
    ASSERT_TRUE(waitUntil([&] { return model.syncEnabled() && !model.busy(); }));
    EXPECT_EQ(model.domains(), (QStringList{QStringLiteral("cloud.test"), QStringLiteral("local.test")}));
    EXPECT_TRUE(toasts.shown->empty());

    // Off again, then on with the account's list only.
    model.setSync(false, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !model.syncEnabled() && !model.busy(); }));
    // Sets the account back to cloud.test alone while the device still has both domains, so the
    // two lists differ and the answer shows in the result. The version is fetched again because
    // the earlier one predates the replace above.
    waitOrThrow(client.replace(bundle.tokens.accessToken, waitOrThrow(client.fetch(bundle.tokens.accessToken)).version, {cloud}));
    model.setSync(true, nullptr);
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 3; }));
    model.answerMerge(QStringLiteral("account"));
    ASSERT_TRUE(waitUntil([&] { return model.syncEnabled() && !model.busy(); }));
    EXPECT_EQ(model.domains(), QStringList{QStringLiteral("cloud.test")});

    // Unblocking the last one leaves the empty list.
    model.unblock(QStringLiteral("cloud.test"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !model.busy(); }));
    EXPECT_TRUE(model.domains().isEmpty());
    EXPECT_EQ(model.count(), QStringLiteral("0 / 1000"));
}

// Checks follow setText directly, without a wait: validity, summary and errors are up to date when
// it returns. Only storing and resetting in the engine take time.
TEST_F(SettingsScreensTest, TheRulesEditorChecksAsItChanges)
{
    SmartRouteRulesModel model(*container, navigation(), toasts.toasts());
    EXPECT_TRUE(model.valid());
    // Nothing has been saved on this device yet, so the editor opens with the built-in rules and
    // counts those.
    EXPECT_EQ(model.summary(), QStringLiteral("Valid · 609 routing rules"));

    model.setText(QString());
    EXPECT_FALSE(model.valid());
    EXPECT_EQ(model.errorLines(), QStringList{QStringLiteral("Add at least one routing rule.")});

    // Five errors: four shown, and the count of the rest.
    model.setText(QStringLiteral("GEOIP,CN,DIRECT\nFOO,a,DIRECT\nDOMAIN,a.com\nMATCH\n[Other]\nFINAL,PROXY"));
    ASSERT_EQ(model.errorLines().size(), 5);
    // Five errors shown in full would also make five lines, so it is this last line that proves
    // the cut: four messages, then 5 - 4 = 1 more.
    EXPECT_EQ(model.errorLines().last(), QStringLiteral("+ 1 more errors"));
    model.save(nullptr);
    EXPECT_FALSE(model.saving());  // nothing stored

    // Comments and the section header alone are no rules.
    model.setText(QStringLiteral("# only\n[Rule]\n"));
    // The text isn't empty, yet it holds no rule, so it is as invalid as the empty one.
    EXPECT_FALSE(model.valid());

    model.setText(QStringLiteral("DOMAIN-SUFFIX,example.com,DIRECT\nFINAL,PROXY"));
    model.save(nullptr);
    ASSERT_TRUE(waitUntil([&] { return !model.saving(); }));
    // The engine holds the text exactly as typed, line break included; the message below counts
    // its two lines as two rules.
    EXPECT_EQ(container->read(vpn::v2rayEngineProvider)->smartRouteRules(), QStringLiteral("DOMAIN-SUFFIX,example.com,DIRECT\nFINAL,PROXY"));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Saved 2 VPN routing rules"));
    EXPECT_EQ(toasts.shown->back().duration, 1s);

    // Reset from an invalid text: the built-in rules, valid again.
    model.setText(QStringLiteral("nonsense"));
    model.reset(nullptr);
    EXPECT_TRUE(model.valid());
    // The last message is still the one from the save until the reset finishes, so waiting for the
    // new text also waits for the engine.
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().last() == QStringLiteral("Restored default routing rules"); }));
    // A reset leaves no rules text of the user's in the engine, rather than a stored copy of the
    // built-in one.
    EXPECT_EQ(container->read(vpn::v2rayEngineProvider)->smartRouteRules(), std::nullopt);
}

}  // namespace
}  // namespace ostrel::settings::test
