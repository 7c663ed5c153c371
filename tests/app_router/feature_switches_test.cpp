/*
 * Checks the plain functions behind the feature switches: how the server's map is adapted to this
 * device, which feature a location belongs to, where to go when that feature is off, and how the
 * granted features are read from a profile list. They keep no state between calls, so each
 * expectation stands alone.
 */
#include "features/entitlement/application/granted_features_provider.h"
#include "features/entitlement/domain/app_feature_switches.h"

#include <gtest/gtest.h>

using namespace ostrel::entitlement;

namespace {

TEST(AppFeatureSwitches, OnThisDeviceTheEsimMarketplaceIsOffAndEverythingElseOnUnlessSaid)
{
    const AppFeatureSwitchMap none = forThisDevice({});
    EXPECT_FALSE(appFeatureEnabled(none, QStringLiteral("esim")));
    for (const char *feature : {"vpn", "call", "mail", "drive", "vault", "agents", "anything"})
        EXPECT_TRUE(appFeatureEnabled(none, QString::fromLatin1(feature))) << feature;

    // The device rule wins over the server: esim stays off although true was sent. The other
    // entries are kept, even for a feature this program has no name for.
    const AppFeatureSwitchMap server =
        forThisDevice({{QStringLiteral("esim"), true}, {QStringLiteral("call"), false}, {QStringLiteral("beta"), true}});
    EXPECT_FALSE(appFeatureEnabled(server, QStringLiteral("esim")));
    EXPECT_FALSE(appFeatureEnabled(server, QStringLiteral("call")));
    EXPECT_TRUE(server.contains(QStringLiteral("beta")));
}

TEST(AppFeatureSwitches, TheFeatureOfALocation)
{
    // A prefix counts only up to a segment border, so /call/sms/7 belongs to call and /callx to
    // nothing. The query is ignored, and /call/active is an exception that stays free of the call
    // switch.
    struct Case {
        const char *location;
        const char *feature;  // nullptr: none
    } cases[] = {
        {"/call/active", nullptr},
        {"/call/active?x=1", nullptr},
        {"/call/sms/7", "call"},
        {"/call", "call"},
        {"/callx", nullptr},
        {"/settings/vpn-rules", "vpn"},
        {"/settings/vpnx", nullptr},
        {"/settings/vpn", "vpn"},
        {"/settings/vpn/more", "vpn"},
        {"/network-monitor", "vpn"},
        {"/network/live", "vpn"},
        {"/home?tab=1", "vpn"},
        {"/esim/review/p1", "esim"},
        {"/mail", "mail"},
        {"/drive/p2p", "drive"},
        {"/vault/3", "vault"},
        {"/agents", "agents"},
        {"/identity", nullptr},
        {"/settings", nullptr},
        {"/affiliate", nullptr},
    };
    for (const Case &c : cases) {
        const auto feature = appFeatureForLocation(QString::fromLatin1(c.location));
        if (c.feature)
            EXPECT_EQ(feature, QString::fromLatin1(c.feature)) << c.location;
        else
            EXPECT_EQ(feature, std::nullopt) << c.location;
    }
}

TEST(AppFeatureSwitches, TheFallbackOfASwitchedOffLocation)
{
    // The fallbacks are tried in order: /home while vpn is on, then /esim while esim is on. After
    // that the flag decides between /settings and the welcome page.
    const AppFeatureSwitchMap vpnOff{{QStringLiteral("vpn"), false}, {QStringLiteral("esim"), false}};
    EXPECT_EQ(appFeatureFallback(forThisDevice({}), false), QStringLiteral("/home"));
    // This map skips forThisDevice(), so the absent esim entry counts as on.
    EXPECT_EQ(appFeatureFallback({{QStringLiteral("vpn"), false}}, false), QStringLiteral("/esim"));
    EXPECT_EQ(appFeatureFallback(vpnOff, true), QStringLiteral("/settings"));
    EXPECT_EQ(appFeatureFallback(vpnOff, false), QStringLiteral("/onboard/welcome"));
}

TEST(GrantedFeatures, TheNonEmptyTextsOfTheProfileList)
{
    // The empty text is dropped and the repeated vault is kept once.
    EXPECT_EQ(grantedFeaturesOf({QStringLiteral("vault"), QString(), QStringLiteral("drive"), QStringLiteral("vault")}),
              (QSet<QString>{QStringLiteral("vault"), QStringLiteral("drive")}));
    EXPECT_TRUE(grantedFeaturesOf({}).isEmpty());
}

}  // namespace
