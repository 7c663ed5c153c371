// The auto-connect rule: reading and cleaning what is stored, the switch-off at every build,
// save and refresh, and the Wi-Fi reading over a scripted platform and this desktop's.

#include "auth_test_support.h"

#include "core/platform/method_channel.h"
#include "features/vpn/application/auto_connect.h"

using namespace ostrel;
using namespace ostrel::vpn;
using ostrel::testing::waitOrThrow;

// Expected values name only the fields a case cares about, and whole structs are compared, so each
// case also pins the defaults of the fields it leaves out.
TEST(AutoConnectSettingsTest, DecodesWhatIsStored)
{
    // Fields fall back one at a time, not as a whole object. With "enabled":"true" and
    // "cellular":"no" the two wrongly typed fields take their defaults while wifi and onBoot from
    // the same object are kept. In the trusted list "  Home " is trimmed to "Home", the second
    // "Home" is then a duplicate, and the empty text, the number 7 and the name of 33 characters
    // are dropped, which leaves Home and Office.
    const struct {
        const char *stored;
        AutoConnectSettings expected;
    } cases[] = {
        {"", {}},
        {"not json", {}},
        {"[true]", {}},
        // An unknown wifi text reads as untrusted; the rule stays on until the next build.
        {R"({"enabled":true,"wifi":"sometimes"})", {.enabled = true}},
        {R"({"enabled":"true","wifi":"never","cellular":"no","onBoot":false})",
         {.wifi = AutoConnectWifi::never, .cellular = true, .onBoot = false}},
        {R"({"wifi":"all","cellular":false,"trusted":["  Home ","Home","",7,"123456789012345678901234567890123","Office"]})",
         {.wifi = AutoConnectWifi::all, .cellular = false, .trusted = {"Home", "Office"}}},
        {R"({"trusted":"Home"})", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AutoConnectSettings::decode(QString::fromUtf8(c.stored)), c.expected) << c.stored;
    // A key that was never stored reads like unusable text: plain defaults and no error.
    EXPECT_EQ(AutoConnectSettings::decode(std::nullopt), AutoConnectSettings());

    // Sixty different names, so neither trimming nor the duplicate rule can shorten the list; only
    // the cap does, and it keeps the first 50 in their order.
    QStringList sixty;
    for (int i = 0; i < 60; ++i)
        sixty.append(QStringLiteral("net-%1").arg(i));
    EXPECT_EQ(AutoConnectSettings::cleanNames(sixty), sixty.mid(0, 50));
    // Names are compared with case: "home" and "Home" both stay, and only the repeated "home"
    // goes. The first occurrence decides the place.
    EXPECT_EQ(AutoConnectSettings::cleanNames({"home", "Home", "home"}), (QStringList{"home", "Home"}));

    // Every value round-trips through its wire text.
    for (const AutoConnectWifi wifi : {AutoConnectWifi::all, AutoConnectWifi::untrusted, AutoConnectWifi::never}) {
        // The name has a letter outside ASCII, so the round trip also covers the text encoding.
        const AutoConnectSettings settings{.enabled = true, .wifi = wifi, .trusted = {"Café"}};
        EXPECT_EQ(AutoConnectSettings::decode(settings.encode()), settings);
    }
    // copyWith cleans names as decode does: " a " becomes "a", and the second "a" is then a
    // duplicate.
    EXPECT_EQ(AutoConnectSettings().copyWith({.trusted = QStringList{" a ", "a"}}).trusted, QStringList{"a"});
}

TEST(AutoConnectControllerTest, EveryBuildSwitchesTheRuleOffAndSaveKeepsPaused)
{
    // The store is shared between the test and the container, so the test can look at what the
    // controller wrote and not only at the state it shows.
    QTemporaryDir dir;
    auto prefs = std::make_shared<platform::PreferencesStore>(dir.filePath("prefs.json"));
    // Must be stored before the provider is first built, because the build reads it. The rule is
    // on and the wifi text is unknown, so the build has something to change in both fields.
    prefs->setString(kAutoConnectKey, R"({"enabled":true,"wifi":"sometimes","trusted":["Home"]})");
    core::ProviderContainer container({platform::sharedPreferencesProvider.overrideWithValue(prefs)});
    const AutoConnectState built = waitOrThrow(container.future(autoConnectProvider));
    EXPECT_FALSE(built.settings.enabled);
    EXPECT_EQ(built.settings.wifi, AutoConnectWifi::untrusted);
    EXPECT_TRUE(built.ready);
    EXPECT_FALSE(built.paused);
    // The switch-off is written back as well as shown. If only the state changed, the store would
    // still say enabled and this comparison would fail.
    EXPECT_EQ(AutoConnectSettings::decode(prefs->getString(kAutoConnectKey)), built.settings);

    // Saving shows at once and stores; turning the rule on clears paused, other changes keep it.
    auto controller = container.notifier(autoConnectProvider);
    const auto stateNow = [&] { return container.read(autoConnectProvider).value(); };
    // Only enabled changes; the trusted "Home" and the wifi choice come along from the built
    // settings.
    const AutoConnectSettings on = built.settings.copyWith({.enabled = true});
    waitOrThrow(controller->save(on));
    EXPECT_EQ(stateNow().settings, on);
    EXPECT_EQ(prefs->getString(kAutoConnectKey), on.encode());
    waitOrThrow(controller->refreshStatus());
    // The whole state is compared, so a refresh that dropped the settings just saved, or touched
    // either flag, would show here.
    EXPECT_EQ(stateNow(), (AutoConnectState{on, true, false}));

    // A rebuild switches it off again.
    container.invalidate(autoConnectProvider);
    // The store held an enabled rule just before this, so false can only come from the build
    // itself.
    EXPECT_FALSE(waitOrThrow(container.future(autoConnectProvider)).settings.enabled);
    EXPECT_EQ(AutoConnectSettings::decode(prefs->getString(kAutoConnectKey)).enabled, false);
}

namespace {

// Makes a platform whose answers are fixed by the arguments. An empty serviceOn stands for a check
// that throws, while an empty secure is a normal answer meaning unknown; that is why a failing
// security check needs its own flag.
WifiPlatform scripted(bool granted, bool grantOnRequest, std::optional<QString> name, std::optional<bool> serviceOn,
                      std::optional<bool> secure = std::nullopt, bool failSecure = false)
{
    // Shared by the two permission calls and by copies of the platform, so a grant given on
    // request is seen by a later permission check.
    auto permission = std::make_shared<bool>(granted);
    WifiPlatform platform;
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // the platform being called must stay alive until the task has finished.
    platform.locationPermissionGranted = [permission]() -> QCoro::Task<bool> { co_return *permission; };
    // A request can only add the permission: one that was granted before stays granted even when
    // grantOnRequest is false.
    platform.requestLocationPermission = [permission, grantOnRequest]() -> QCoro::Task<bool> {
        *permission = *permission || grantOnRequest;
        co_return *permission;
    };
    platform.wifiName = [name]() -> QCoro::Task<std::optional<QString>> { co_return name; };
    platform.locationServiceEnabled = [serviceOn]() -> QCoro::Task<std::optional<bool>> {
        if (!serviceOn)
            throw std::runtime_error("no answer");
        co_return serviceOn;
    };
    platform.wifiIsSecure = [secure, failSecure]() -> QCoro::Task<std::optional<bool>> {
        if (failSecure)
            throw std::runtime_error("no handler");
        co_return secure;
    };
    return platform;
}

}  // namespace

TEST(CurrentWifiTest, ReadsTheNameOrSaysWhyItIsMissing)
{
    // A reading holds the reason the name is missing, the name, and whether the network is secure;
    // in each case either the reason or the name is set, not both. Quotes go only as a pair, so
    // "\"Home\"" gives Home but a lone quote is a name. Without permission the service check picks
    // the reason: false gives servicesOff, while true or a failure gives denied, even if the
    // platform could have told a name.
    const struct {
        const char *name;
        WifiPlatform platform;
        WifiReading expected;
    } cases[] = {
        {"quoted name", scripted(true, false, QStringLiteral("\"Home\""), true, true), {std::nullopt, "Home", true}},
        {"lone quote kept", scripted(true, false, QStringLiteral("\""), true), {std::nullopt, "\"", std::nullopt}},
        {"blanks trimmed", scripted(true, false, QStringLiteral(" Cafe "), true, false), {std::nullopt, "Cafe", false}},
        {"secure unknown on failure", scripted(true, false, QStringLiteral("Cafe"), true, true, true), {std::nullopt, "Cafe", std::nullopt}},
        {"unknown ssid", scripted(true, false, QStringLiteral("<unknown ssid>"), true), {WifiNameMissing::none, std::nullopt, std::nullopt}},
        {"granted on request", scripted(false, true, QStringLiteral("Home"), true), {std::nullopt, "Home", std::nullopt}},
        {"denied", scripted(false, false, QStringLiteral("Home"), true), {WifiNameMissing::denied, std::nullopt, std::nullopt}},
        {"services off", scripted(false, false, std::nullopt, false), {WifiNameMissing::servicesOff, std::nullopt, std::nullopt}},
        {"service check fails", scripted(false, false, std::nullopt, std::nullopt), {WifiNameMissing::denied, std::nullopt, std::nullopt}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(waitOrThrow(readCurrentWifi(c.platform)), c.expected) << c.name;

    // This desktop has no Wi-Fi name; the reader of the provider says so.
    core::ProviderContainer container;
    // The provider holds a function, so it is read first and then called. Nothing is overridden
    // here, which makes this the reader the platform really gets.
    EXPECT_EQ(waitOrThrow(container.read(currentWifiReaderProvider)()), (WifiReading{WifiNameMissing::none, std::nullopt, std::nullopt}));
    EXPECT_EQ(waitOrThrow(readCurrentWifiIsSecure(desktopWifiPlatform())), std::nullopt);
}
