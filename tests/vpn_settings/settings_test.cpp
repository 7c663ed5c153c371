// The engine's VPN settings over a preferences file and a scripted bridge: loading and its
// migrations, the setters, the recovery reset, and the three per-device lists.

#include "features/vpn/application/v2ray_engine.h"
#include "features/vpn/data/monitor_throttle_mutes.h"
#include "vpn_engine_doubles.h"
#include "vpn_errors.h"

#include <async_test_support.h>
#include <error_inspection.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ostrel::vpn;
using ostrel::platform::PreferencesStore;
using ostrel::testing::errorAs;
using ostrel::testing::FakeEngineClock;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;

namespace {

// A loopback address is enough, as the connection goes to the scripted bridge.
const QString kLink = QStringLiteral("vless://u@127.0.0.1:443#Frankfurt");

// Runs the task to its end and hands back what it threw, or null when it succeeded. A test can
// therefore check for any failure with EXPECT_TRUE, or pass the result to errorAs to check the
// type and message.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        waitOrThrow(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Every test gets a fresh fixture with its own directory, store, clock and bridge. The engine is
// not made in SetUp because it reads the preferences while it is constructed: a test first seeds
// or replaces the store and then calls makeEngine.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    }

    // Calling this again acts as a restart: the old engine is replaced while the store and the
    // bridge live on. The counter is connected after construction, so signals sent while loading
    // are not counted, and it is not set back between engines; tests compare it with an earlier
    // reading.
    V2rayEngine &makeEngine(bool killSwitchTestMode = false)
    {
        engine = std::make_unique<V2rayEngine>(
            V2rayEngine::Dependencies{bridge, clock, nullptr, nullptr, prefs, killSwitchTestMode});
        QObject::connect(engine.get(), &V2rayEngine::changed, [this] { ++changes; });
        return *engine;
    }

    // Needs makeEngine first. The recorded calls are cleared at the end, so a test counts only
    // what happens after the connection is up. A failed assertion here leaves this helper but not
    // the calling test.
    void connect()
    {
        waitOrThrow(engine->connectByUri(kLink, QStringLiteral("DE")));
        settleEvents();
        ASSERT_EQ(engine->snapshot().stage, EngineStage::connected);
        bridge->calls.clear();
    }

    // Reopens the file, as the next start does.
    PreferencesStore stored() const { return PreferencesStore(prefs->path()); }

    // Declared first so that it is destroyed last, after the engine and the store that write into
    // it.
    QTemporaryDir dir;
    // The engine receives this pointer when it is made, so replacing or resetting it afterwards
    // does not reach an existing engine.
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<FakeEngineClock> clock = std::make_shared<FakeEngineClock>();
    std::shared_ptr<ScriptedTunnelBridge> bridge = std::make_shared<ScriptedTunnelBridge>();
    std::unique_ptr<V2rayEngine> engine;
    int changes = 0;
};

}  // namespace

// Each row is one start over a rewritten store. A migration flag that is false forces its setting
// to the default and becomes true; one that is true lets the stored value count. The kill switch
// stays on only when it is stored on, already migrated and the engine is in its test mode.
TEST_F(SettingsTest, LoadingMigratesOnceAndDropsRetiredKeys)
{
    const struct {
        const char *name;
        // Empty leaves the key out of the store, which loads as full global.
        std::optional<QString> storedMode;
        bool routingMigrated;
        bool killSwitchStored;
        bool killSwitchMigrated;
        bool testMode;
        VpnRoutingMode mode;
        bool killSwitch;
    } cases[] = {
        {"migrated smart mode", QStringLiteral("smart_global"), true, false, true, false, VpnRoutingMode::smartGlobal, false},
        {"migrated pac", QStringLiteral("pac"), true, false, true, false, VpnRoutingMode::pac, false},
        {"unknown word", QStringLiteral("turbo"), true, false, true, false, VpnRoutingMode::fullGlobal, false},
        {"first start forces full global", QStringLiteral("smart_global"), false, false, true, false,
         VpnRoutingMode::fullGlobal, false},
        {"first start forces the kill switch off", std::nullopt, true, true, false, true, VpnRoutingMode::fullGlobal, false},
        {"kill switch kept in its test mode", std::nullopt, true, true, true, true, VpnRoutingMode::fullGlobal, true},
        {"kill switch off outside its test mode", std::nullopt, true, true, true, false, VpnRoutingMode::fullGlobal, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's engine has written its migration flags into the same store; left
        // there, they would leak into this row.
        for (const QString &key : prefs->keys())
            prefs->remove(key);
        if (c.storedMode)
            prefs->setString(QStringLiteral("ostrel.vpn.routing_mode"), *c.storedMode);
        // The flag is written even when false, so a stored false has to count as not migrated.
        prefs->setBool(QStringLiteral("ostrel.vpn.routing_default_full_global_migrated"), c.routingMigrated);
        prefs->setBool(QStringLiteral("ostrel.vpn.kill_switch"), c.killSwitchStored);
        prefs->setBool(QStringLiteral("ostrel.vpn.kill_switch_default_off_migrated"), c.killSwitchMigrated);
        prefs->setBool(QStringLiteral("ostrel.vpn.kill_switch_notify"), true);
        prefs->setBool(QStringLiteral("ostrel.vpn.kill_switch_mode"), true);  // retired only at a reset

        makeEngine(c.testMode);
        EXPECT_EQ(engine->routingMode(), c.mode);
        EXPECT_EQ(engine->killSwitch(), c.killSwitch);
        // Read from the reopened file, so a migration that changed only the engine's memory would
        // fail here.
        const PreferencesStore after = stored();
        // The effective value is written back on loading. In the last row a stored true becomes
        // false in the file, so a later start in the test mode would no longer find the switch on.
        EXPECT_EQ(after.getBool(QStringLiteral("ostrel.vpn.kill_switch")), c.killSwitch);
        EXPECT_EQ(after.getBool(QStringLiteral("ostrel.vpn.kill_switch_default_off_migrated")), true);
        EXPECT_EQ(after.getBool(QStringLiteral("ostrel.vpn.routing_default_full_global_migrated")), true);
        // The mode is checked in the file only where the migration ran. The older boolean key is
        // written with it, false for full global.
        if (!c.routingMigrated) {
            EXPECT_EQ(after.getString(QStringLiteral("ostrel.vpn.routing_mode")), QStringLiteral("full_global"));
            EXPECT_EQ(after.getBool(QStringLiteral("ostrel.vpn.smart_route")), false);
        }
        EXPECT_FALSE(after.contains(QStringLiteral("ostrel.vpn.kill_switch_notify")));
        EXPECT_TRUE(after.contains(QStringLiteral("ostrel.vpn.kill_switch_mode")));
    }
}

// The engine accepts a null store: reads give the defaults and changes live in memory only.
TEST_F(SettingsTest, WithoutAStoreEverythingTakesItsDefault)
{
    // Has to come before makeEngine, which hands the engine its own copy of the pointer.
    prefs.reset();
    makeEngine();
    EXPECT_EQ(engine->routingMode(), VpnRoutingMode::fullGlobal);
    EXPECT_EQ(engine->dnsServersLabel(), QStringLiteral("1.1.1.1, 1.0.0.1"));
    // The label used when there are no custom rules.
    EXPECT_EQ(engine->smartRouteRulesLabel(), QStringLiteral("Bundled"));
    waitOrThrow(engine->blockDomain(QStringLiteral("shop.test")));
    EXPECT_TRUE(engine->blockedDomains().contains(QStringLiteral("shop.test")));
}

// Loading and the setter apply the same rules: entries are trimmed, and only address literals of
// either family are kept, so "dns.test" goes.
TEST_F(SettingsTest, DnsServersAreSanitised)
{
    prefs->setStringList(QStringLiteral("ostrel.vpn.dns_servers"), {QStringLiteral(" 8.8.8.8 "), QStringLiteral("dns.test")});
    makeEngine();
    EXPECT_EQ(engine->dnsServers(), QStringList{QStringLiteral("8.8.8.8")});

    waitOrThrow(engine->setDnsServers({QStringLiteral("  9.9.9.9 "), QStringLiteral("9.9.9.9"), QStringLiteral("dns.test"),
                                       QStringLiteral("2620:fe::fe"), QStringLiteral("300.1.1.1")}));
    const QStringList kept{QStringLiteral("9.9.9.9"), QStringLiteral("2620:fe::fe")};
    EXPECT_EQ(engine->dnsServers(), kept);
    EXPECT_EQ(stored().getStringList(QStringLiteral("ostrel.vpn.dns_servers")), kept);
    EXPECT_EQ(engine->dnsServersLabel(), QStringLiteral("9.9.9.9, 2620:fe::fe"));

    // Only invalid entries: the default pair; and nothing at all when that is already the list.
    waitOrThrow(engine->setDnsServers({QStringLiteral("x"), QStringLiteral("")}));
    EXPECT_EQ(engine->dnsServers(), defaultDnsServers());
    const int before = changes;
    // Removed behind the engine's back, so that a needless write by the setter would show up as
    // the key returning.
    prefs->remove(QStringLiteral("ostrel.vpn.dns_servers"));
    waitOrThrow(engine->setDnsServers({QStringLiteral("bad")}));
    EXPECT_EQ(changes, before);
    EXPECT_FALSE(stored().contains(QStringLiteral("ostrel.vpn.dns_servers")));
}

TEST_F(SettingsTest, SettersShowThenStore)
{
    makeEngine();
    QStringList seenStored;
    // Records what the store holds at the moment of each signal, which tells whether the write has
    // happened by then.
    QObject::connect(engine.get(), &V2rayEngine::changed, [this, &seenStored] {
        seenStored.append(prefs->getString(QStringLiteral("ostrel.vpn.routing_mode")).value_or(QString()));
    });
    waitOrThrow(engine->setRoutingMode(VpnRoutingMode::smartGlobal));
    // The old value seen here was written by the first-start migration when the engine loaded an
    // empty store.
    EXPECT_EQ(seenStored, QStringList{QStringLiteral("full_global")});  // listeners hear before the write
    EXPECT_EQ(stored().getString(QStringLiteral("ostrel.vpn.routing_mode")), QStringLiteral("smart_global"));
    // Setting the mode keeps the boolean key in step: true for the smart mode.
    EXPECT_EQ(stored().getBool(QStringLiteral("ostrel.vpn.smart_route")), true);
    // Setting the present value again must not signal, so the listener still has one entry.
    waitOrThrow(engine->setRoutingMode(VpnRoutingMode::smartGlobal));
    EXPECT_EQ(seenStored.size(), 1);

    waitOrThrow(engine->setIpv6(true));
    EXPECT_EQ(stored().getBool(QStringLiteral("ostrel.vpn.ipv6")), true);
    // The restart finds the migration flag set by the first start; without it, loading would force
    // full global again and lose the chosen mode.
    makeEngine();
    EXPECT_TRUE(engine->ipv6());
    EXPECT_EQ(engine->routingMode(), VpnRoutingMode::smartGlobal);
}

// An invalid text is reported in the returned result and not by an exception, so a caller has to
// look at isValid to learn whether anything was stored.
TEST_F(SettingsTest, SmartRouteRulesAreStoredOnlyWhenValid)
{
    makeEngine();
    QString twelve;
    // Eleven suffix rules and the closing MATCH give the "12 rules" of the label; the blank line
    // at the end is dropped by normalisation.
    for (int i = 0; i < 11; ++i)
        twelve += QStringLiteral("DOMAIN-SUFFIX,site%1.test,PROXY\n").arg(i);
    twelve += QStringLiteral("MATCH,DIRECT\n\n");
    const VpnSmartRouteValidationResult ok = waitOrThrow(engine->setSmartRouteRules(twelve));
    EXPECT_TRUE(ok.isValid());
    EXPECT_EQ(engine->smartRouteRulesLabel(), QStringLiteral("12 rules"));
    EXPECT_EQ(stored().getString(QStringLiteral("ostrel.vpn.smart_route_rules")), ok.normalizedRules);

    const VpnSmartRouteValidationResult bad = waitOrThrow(engine->setSmartRouteRules(QStringLiteral("DOMAIN,a b,DIRECT")));
    EXPECT_FALSE(bad.isValid());
    // The refused text replaces the earlier rules neither in memory nor in the file.
    EXPECT_EQ(engine->smartRouteRules(), ok.normalizedRules);
    EXPECT_EQ(stored().getString(QStringLiteral("ostrel.vpn.smart_route_rules")), ok.normalizedRules);

    // A stored text that no longer validates shows as such.
    prefs->setString(QStringLiteral("ostrel.vpn.smart_route_rules"), QStringLiteral("  GEOIP,CN,DIRECT  "));
    // Loading trims the text but keeps it even though it does not validate, so the user's rules
    // are not lost.
    makeEngine();
    EXPECT_EQ(engine->smartRouteRules(), QStringLiteral("GEOIP,CN,DIRECT"));
    EXPECT_EQ(engine->smartRouteRulesLabel(), QStringLiteral("Invalid rules"));

    const int before = changes;
    // The first call removes the stored text; the second finds nothing to remove and still
    // signals, hence two more changes.
    waitOrThrow(engine->resetSmartRouteRules());
    waitOrThrow(engine->resetSmartRouteRules());
    EXPECT_EQ(changes, before + 2);  // notifies even without custom rules
    EXPECT_EQ(engine->smartRouteRulesLabel(), QStringLiteral("Bundled"));
    EXPECT_FALSE(stored().contains(QStringLiteral("ostrel.vpn.smart_route_rules")));
}

// Every setting is changed while idle, then the connection is made, so the reset has lists, keys
// and a live tunnel to deal with.
TEST_F(SettingsTest, ResetPutsEverythingBackAndRefusesWhileItRuns)
{
    // Seeded directly in the store, to show that the reset removes this key too.
    prefs->setBool(QStringLiteral("ostrel.vpn.kill_switch_profile_strict"), true);
    makeEngine();
    waitOrThrow(engine->setRoutingMode(VpnRoutingMode::pac));
    waitOrThrow(engine->setDnsServers({QStringLiteral("9.9.9.9")}));
    waitOrThrow(engine->blockDomain(QStringLiteral("shop.test")));
    waitOrThrow(engine->setAppBlocked(QStringLiteral("Steam"), true));
    waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("YouTube"), {65536, 0}));
    connect();

    // Holds the bridge's disconnect open so that the reset is still running when the next two
    // calls arrive.
    bridge->holdDisconnect = true;
    // A QCoro task starts at once, so the reset is already waiting for the bridge when this line
    // returns.
    auto reset = engine->resetVpn();
    // Both attempts are made while the list is built, before the loop body runs, so both meet the
    // reset in progress. They are refused and not queued.
    for (std::exception_ptr refused : {failureOf(engine->resetVpn()), failureOf(engine->connectByUri(kLink, std::nullopt))}) {
        ASSERT_TRUE(errorAs<StateError>(refused));
        EXPECT_EQ(errorAs<StateError>(refused)->message(), QStringLiteral("VPN recovery is in progress"));
    }
    // The hold is lifted first, then the waiting disconnect is let go; only then can the reset
    // finish.
    bridge->holdDisconnect = false;
    bridge->releaseDisconnect();
    waitOrThrow(std::move(reset));
    EXPECT_FALSE(engine->isRecovering());
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);
    // The refused reset did not disconnect a second time.
    EXPECT_EQ(bridge->count(QStringLiteral("disconnect")), 1);
    EXPECT_EQ(engine->routingMode(), VpnRoutingMode::fullGlobal);
    EXPECT_EQ(engine->dnsServers(), defaultDnsServers());
    EXPECT_TRUE(engine->blockedDomains().isEmpty());
    EXPECT_TRUE(engine->blockedApps().isEmpty());
    EXPECT_TRUE(engine->appSpeedLimits().isEmpty());
    const PreferencesStore after = stored();
    // The lists and the strict key are removed outright, whereas the routing mode is written with
    // its default.
    for (const char *gone : {"ostrel.vpn.dns_servers", "ostrel.vpn.blocked_domains.v1", "ostrel.vpn.blocked_apps.v1",
                             "ostrel.vpn.app_speed_limits.v1", "ostrel.vpn.kill_switch_profile_strict"})
        EXPECT_FALSE(after.contains(QString::fromLatin1(gone))) << gone;
    EXPECT_EQ(after.getString(QStringLiteral("ostrel.vpn.routing_mode")), QStringLiteral("full_global"));
}

// Nothing can be created under /proc, so each write of this store fails. The recovering flag has
// to be cleared on this path too, or every later reset and connect would be refused as already in
// progress.
TEST_F(SettingsTest, ResetThatCannotSaveFailsAndClearsRecovering)
{
    prefs = std::make_shared<PreferencesStore>(QStringLiteral("/proc/ostrel-no-such-dir/prefs.json"));
    makeEngine();
    const std::exception_ptr failed = failureOf(engine->resetVpn());
    ASSERT_TRUE(errorAs<StateError>(failed));
    EXPECT_EQ(errorAs<StateError>(failed)->message(), QStringLiteral("Could not save VPN recovery defaults"));
    EXPECT_FALSE(engine->isRecovering());
    EXPECT_EQ(engine->routingMode(), VpnRoutingMode::fullGlobal);  // the defaults stay in memory
}

// A text that is not a JSON object, or a limit that is not a number, rejects the whole map: "fast"
// for YouTube also costs Steam its valid limit. An entry that is not an object, such as Zoom's 7,
// is skipped alone. Zero means no limit in that direction.
TEST_F(SettingsTest, SpeedLimitsLoadClampedOrNotAtAll)
{
    const struct {
        const char *stored;
        AppSpeedLimits expected;
    } cases[] = {
        {"null", {}},
        {"[1,2]", {}},
        {"{\"YouTube\":{\"up\":\"fast\",\"down\":65536},\"Steam\":{\"up\":65536,\"down\":0}}", {}},
        {"{not json", {}},
        {"{\"Ostrel\":{\"up\":65536,\"down\":65536},\"Others\":{\"up\":65536,\"down\":0},\"\":{\"up\":65536}}", {}},
        // truncated, clamped; an entry with nothing left is dropped
        {"{\"Steam\":{\"up\":65536.9,\"down\":10000},\"YouTube\":{\"up\":10,\"down\":200000000},\"Zoom\":7}",
         {{QStringLiteral("Steam"), AppSpeedLimit{65536, 0}}}},
    };
    // In the last row 65536.9 is cut to 65536 and 10000 becomes 0, so Steam keeps one direction.
    // YouTube's 10 and 200000000 both end as no limit, so that entry disappears.
    for (const auto &c : cases) {
        prefs->setString(QStringLiteral("ostrel.vpn.app_speed_limits.v1"), QString::fromUtf8(c.stored));
        makeEngine();
        EXPECT_EQ(engine->appSpeedLimits(), c.expected) << c.stored;
    }

    // At most 32 apps are kept.
    Json many = Json::object();
    // Forty entries exceed the cap, and the first 32 in the order of the file stay. An object
    // sorted by key would end at app37 instead of app31, because app10 sorts before app2.
    for (int i = 0; i < 40; ++i)
        many["app" + std::to_string(i)] = Json{{"up", 65536}, {"down", 65536}};
    prefs->setString(QStringLiteral("ostrel.vpn.app_speed_limits.v1"), QString::fromStdString(many.dump()));
    makeEngine();
    EXPECT_EQ(engine->appSpeedLimits().size(), 32);
    EXPECT_EQ(engine->appSpeedLimits().last().first, QStringLiteral("app31"));
}

TEST_F(SettingsTest, SpeedLimitsApplyLiveAndLiftTheMute)
{
    // Both apps start with their throttle alerts muted, and the key is the one that the mutes
    // class itself uses.
    prefs->setStringList(QString::fromLatin1(MonitorThrottleMutes::kKey), {QStringLiteral("YouTube"), QStringLiteral("Steam")});
    makeEngine();
    waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("YouTube"), {65536, 131072}));
    EXPECT_EQ(bridge->count(QStringLiteral("speed limits")), 0);  // idle: stored only
    EXPECT_EQ(stored().getString(QStringLiteral("ostrel.vpn.app_speed_limits.v1")),
              QStringLiteral("{\"YouTube\":{\"up\":65536,\"down\":131072}}"));

    connect();
    waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("Steam"), {0, 65536}));
    ASSERT_TRUE(bridge->lastSpeedLimits);
    // Each push carries the whole map and not just the changed app, so YouTube's limit, set while
    // idle, reaches the tunnel here. A direction without a limit is sent as 0.
    EXPECT_EQ(bridge->lastSpeedLimits->dump(), "{\"YouTube\":{\"up\":65536,\"down\":131072},\"Steam\":{\"up\":0,\"down\":65536}}");
    EXPECT_EQ(engine->speedLimitWireMap(), *bridge->lastSpeedLimits);

    // The same limit again: nothing to do.
    waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("YouTube"), {65536, 131072}));
    // An unchanged limit is noticed before the bridge is called, so the count stays at 1.
    EXPECT_EQ(bridge->count(QStringLiteral("speed limits")), 1);

    // 10,000 clamps to none: the entry goes and the app's alerts come back.
    prefs->setStringList(QString::fromLatin1(MonitorThrottleMutes::kKey), {QStringLiteral("YouTube"), QStringLiteral("Steam")});
    waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("YouTube"), {10000, 0}));
    EXPECT_EQ(engine->appSpeedLimits(), (AppSpeedLimits{{QStringLiteral("Steam"), AppSpeedLimit{0, 65536}}}));
    EXPECT_EQ(stored().getStringList(QString::fromLatin1(MonitorThrottleMutes::kKey)), QStringList{QStringLiteral("Steam")});

    // A refused push leaves the limits as they were.
    bridge->speedLimitsError = std::make_exception_ptr(SpeedLimitsFailed(QStringLiteral("vpn.internal")));
    // The push comes before the new limit is kept: Zoom never enters the list, and the one entry
    // left is Steam.
    EXPECT_TRUE(failureOf(engine->setAppSpeedLimit(QStringLiteral("Zoom"), {65536, 0})));
    EXPECT_EQ(engine->appSpeedLimits().size(), 1);

    // "Ostrel", "Others" and empty names are never limited.
    bridge->speedLimitsError = nullptr;
    // These names are ignored without an error. The bridge accepts pushes again by now, so a limit
    // that was let through would show in the size.
    for (const QString &app : {QStringLiteral("Ostrel"), QStringLiteral("Others"), QString()})
        waitOrThrow(engine->setAppSpeedLimit(app, {65536, 65536}));
    EXPECT_EQ(engine->appSpeedLimits().size(), 1);
}

// The engine stays idle throughout, so the limits are checked without any bridge call. Each of the
// two app lists takes 32 entries and the destination list takes 1000.
TEST_F(SettingsTest, ListsStopAtTheirLimits)
{
    makeEngine();
    for (int i = 0; i < 32; ++i) {
        waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("app%1").arg(i), {65536, 0}));
        waitOrThrow(engine->setAppBlocked(QStringLiteral("app%1").arg(i), true));
    }
    const std::exception_ptr limited = failureOf(engine->setAppSpeedLimit(QStringLiteral("one more"), {65536, 0}));
    ASSERT_TRUE(errorAs<BlocklistFull>(limited));
    EXPECT_STREQ(errorAs<BlocklistFull>(limited)->what(), "BlocklistFull(1000)");
    EXPECT_TRUE(errorAs<BlocklistFull>(failureOf(engine->setAppBlocked(QStringLiteral("one more"), true))));
    // Replacing a present app's limit at the cap is no addition.
    waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("app3"), {0, 65536}));
    // Replacing a limit moves the app to the end of the list.
    EXPECT_EQ(engine->appSpeedLimits().last(), (std::pair{QStringLiteral("app3"), AppSpeedLimit{0, 65536}}));
    // The list is full at this point, yet no error comes: the reserved name is ignored before the
    // limit is checked.
    waitOrThrow(engine->setAppBlocked(QStringLiteral("Others"), true));
    EXPECT_FALSE(engine->blockedApps().contains(QStringLiteral("Others")));
    waitOrThrow(engine->setAppBlocked(QStringLiteral("app0"), false));
    EXPECT_EQ(engine->blockedApps().size(), 31);
    EXPECT_EQ(stored().getStringList(QStringLiteral("ostrel.vpn.blocked_apps.v1"))->size(), 31);

    QSet<QString> full;
    // Filled through the sync in one step, which leaves the list exactly at the size where a
    // further blockDomain is refused.
    for (int i = 0; i < 1000; ++i)
        full.insert(QStringLiteral("site%1.test").arg(i));
    waitOrThrow(engine->replaceBlockedDomainsFromSync(full));  // no limit for the sync's list
    EXPECT_TRUE(errorAs<BlocklistFull>(failureOf(engine->blockDomain(QStringLiteral("one-more.test")))));
    // The text is normalised to "site7.test" and found in the list before the limit is checked.
    waitOrThrow(engine->blockDomain(QStringLiteral("SITE7.test")));  // already there: no error
}

// Destinations are compared, stored and sent in their normalised form, and the stored and sent
// lists are sorted.
TEST_F(SettingsTest, BlockedDestinations)
{
    // On loading, the first two entries fall together as "b.test" and the one with a space is
    // dropped. A protected name already stored, here localhost, is kept, although blockDomain
    // refuses to add it.
    prefs->setStringList(QStringLiteral("ostrel.vpn.blocked_domains.v1"),
                         {QStringLiteral("B.test"), QStringLiteral("b.test."), QStringLiteral("bad name"), QStringLiteral("localhost")});
    makeEngine();
    EXPECT_EQ(engine->sortedBlockedDomains(), (QStringList{QStringLiteral("b.test"), QStringLiteral("localhost")}));

    // Refusals.
    const std::exception_ptr invalid = failureOf(engine->blockDomain(QStringLiteral("a..test")));
    ASSERT_TRUE(errorAs<FormatError>(invalid));
    EXPECT_EQ(errorAs<FormatError>(invalid)->message(), QStringLiteral("Invalid destination domain"));
    // Protection is checked on the normalised name, so capitals and a trailing dot do not get
    // around it.
    for (const QString &kept : {QStringLiteral("LOCALHOST."), QStringLiteral("www.msftconnecttest.com")}) {
        const std::exception_ptr refused = failureOf(engine->blockDomain(kept));
        ASSERT_TRUE(errorAs<StateError>(refused));
        EXPECT_EQ(errorAs<StateError>(refused)->message(), QStringLiteral("This protected system domain cannot be blocked"));
    }

    // Idle: stored without a bridge call; the next connect gets the sorted list.
    waitOrThrow(engine->blockDomain(QStringLiteral("a.test")));
    EXPECT_EQ(bridge->count(QStringLiteral("blocked")), 0);
    EXPECT_EQ(stored().getStringList(QStringLiteral("ostrel.vpn.blocked_domains.v1")),
              (QStringList{QStringLiteral("a.test"), QStringLiteral("b.test"), QStringLiteral("localhost")}));
    waitOrThrow(engine->connectByUri(kLink, std::nullopt));
    settleEvents();
    EXPECT_EQ(bridge->lastBlocked, (QStringList{QStringLiteral("a.test"), QStringLiteral("b.test"), QStringLiteral("localhost")}));
    bridge->calls.clear();

    // Connected: each change reloads the tunnel; the same destination in another case does nothing.
    waitOrThrow(engine->blockDomain(QStringLiteral("A.TEST")));
    EXPECT_TRUE(bridge->calls.isEmpty());
    waitOrThrow(engine->blockDomain(QStringLiteral("2001:0DB8::0:1")));
    // The address is sent in compressed form and comes first because digits sort before letters.
    EXPECT_EQ(bridge->calls.last(), QStringLiteral("blocked 2001:db8::1,a.test,b.test,localhost"));
    waitOrThrow(engine->allowDomain(QStringLiteral("B.test")));
    waitOrThrow(engine->allowDomain(QStringLiteral("not-blocked.test")));
    waitOrThrow(engine->allowDomain(QStringLiteral("bad name")));
    // Only the new address and the removal of "b.test" reach the bridge. Allowing a destination
    // that is not blocked, or a text that is no valid name, does nothing and raises no error,
    // unlike blockDomain.
    EXPECT_EQ(bridge->count(QStringLiteral("blocked")), 2);
    EXPECT_FALSE(engine->blockedDomains().contains(QStringLiteral("b.test")));

    // A failed reload leaves the list as it was, unless the sync brought it.
    bridge->blockedError = std::make_exception_ptr(std::runtime_error("reload refused"));
    EXPECT_TRUE(failureOf(engine->blockDomain(QStringLiteral("c.test"))));
    EXPECT_FALSE(engine->blockedDomains().contains(QStringLiteral("c.test")));
    // The sync replaces the whole list. It normalises the names and leaves out invalid and
    // protected ones, so three entries become one. The result is kept and stored although the
    // reload fails, and the failure is not passed on to the caller.
    waitOrThrow(engine->replaceBlockedDomainsFromSync({QStringLiteral("Sync.test"), QStringLiteral("localhost"), QStringLiteral("x y")}));
    EXPECT_EQ(engine->sortedBlockedDomains(), QStringList{QStringLiteral("sync.test")});
    EXPECT_EQ(stored().getStringList(QStringLiteral("ostrel.vpn.blocked_domains.v1")), QStringList{QStringLiteral("sync.test")});

    // The sign-out path: an empty set empties the list.
    bridge->blockedError = nullptr;
    waitOrThrow(engine->replaceBlockedDomainsFromSync({}));
    EXPECT_TRUE(engine->blockedDomains().isEmpty());
    // The key stays with an empty list, whereas a reset removes it.
    EXPECT_EQ(stored().getStringList(QStringLiteral("ostrel.vpn.blocked_domains.v1")), QStringList{});
}

// Changes to the list run one at a time, and each starts from the list its predecessor left. If
// the second were computed when it was called, it would send only "two.test" and the first change
// would be lost.
TEST_F(SettingsTest, OverlappingChangesToOneListAllTakeEffect)
{
    makeEngine();
    connect();
    // Keeps the first reload unfinished, so that the next two changes are requested while it is
    // under way.
    bridge->holdBlocked = true;
    auto first = engine->blockDomain(QStringLiteral("one.test"));
    auto second = engine->blockDomain(QStringLiteral("two.test"));
    auto third = engine->allowDomain(QStringLiteral("one.test"));
    settleEvents();
    EXPECT_EQ(bridge->count(QStringLiteral("blocked")), 1);  // the others wait their turn
    // Cleared before the release, because the waiting changes start their own reloads once the
    // first is done and would otherwise be held as well.
    bridge->holdBlocked = false;
    bridge->releaseBlocked();
    waitOrThrow(std::move(first));
    waitOrThrow(std::move(second));
    waitOrThrow(std::move(third));
    EXPECT_EQ(engine->sortedBlockedDomains(), QStringList{QStringLiteral("two.test")});
    // The calls follow the order of the requests: one is added, two is added to it, then one is
    // taken away again.
    EXPECT_EQ(bridge->calls, (QStringList{QStringLiteral("blocked one.test"), QStringLiteral("blocked one.test,two.test"),
                                          QStringLiteral("blocked two.test")}));
}
