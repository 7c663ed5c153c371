/*
 * Checks how two stored keys, the developer-mode override and the kill-switch test key, decide
 * what OstrelDevConfig answers. A test opens a PreferencesStore on a file in the fixture's
 * directory, loads a config from it and toggles. The config's answers are then compared with what
 * a second store reads from the same path, so state held in memory and state saved on disk are
 * told apart.
 */
#include "dev_config.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using ostrel::OstrelDevConfig;
using ostrel::platform::PreferencesStore;
using ostrel::platform::PreferencesWriteError;

namespace {

const QString kOverride = QString::fromLatin1(OstrelDevConfig::kDevModeOverrideKey);
const QString kKillSwitch = QString::fromLatin1(OstrelDevConfig::kKillSwitchTestKey);

class DevConfigTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prefs.json")); }
};

TEST_F(DevConfigTest, NoStoredKeyIsOffAndFirstToggleStoresTrue)
{
    PreferencesStore prefs(path());
    OstrelDevConfig config;
    config.loadAtStartUp(prefs);
    EXPECT_EQ(config.devModeOverride(), std::nullopt);
    EXPECT_FALSE(config.devModeOn());

    // With nothing stored the mode is off, so the first toggle returns true. The second stores an
    // explicit false rather than removing the key, which is why the override then reads false and
    // not nullopt.
    EXPECT_TRUE(config.toggle(prefs));
    EXPECT_EQ(PreferencesStore(path()).getBool(kOverride), true);
    EXPECT_FALSE(config.toggle(prefs));
    EXPECT_EQ(PreferencesStore(path()).getBool(kOverride), false);
    EXPECT_EQ(config.devModeOverride(), false);
}

TEST_F(DevConfigTest, KillSwitchTestModeNeedsDeveloperModeAtStartUp)
{
    struct Case {
        const char *name;
        std::function<void(PreferencesStore &)> store;
        std::optional<bool> devModeOverride;
        bool killSwitchTestMode;
    };
    const Case cases[] = {
        {"override absent", [](PreferencesStore &) {}, std::nullopt, false},
        {"override false", [](PreferencesStore &p) { (void)p.setBool(kOverride, false); }, false, false},
        {"override true", [](PreferencesStore &p) { (void)p.setBool(kOverride, true); }, true, true},
        {"override of another kind", [](PreferencesStore &p) { (void)p.setString(kOverride, "true"); }, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one path. Without this, a row would start with the override that the row
        // before it had stored.
        QFile::remove(path());
        PreferencesStore prefs(path());
        // The kill-switch key is true in every row, so the override alone decides the result.
        ASSERT_TRUE(prefs.setBool(kKillSwitch, true));
        c.store(prefs);
        OstrelDevConfig config;
        config.loadAtStartUp(prefs);
        EXPECT_EQ(config.devModeOverride(), c.devModeOverride);
        EXPECT_EQ(config.killSwitchTestMode(), c.killSwitchTestMode);
    }

    // Decided once: developer mode switched on later leaves the test mode off, and
    // switched off later leaves it on.
    QFile::remove(path());
    PreferencesStore prefs(path());
    ASSERT_TRUE(prefs.setBool(kKillSwitch, true));
    OstrelDevConfig off;
    off.loadAtStartUp(prefs);
    EXPECT_TRUE(off.toggle(prefs));
    EXPECT_FALSE(off.killSwitchTestMode());

    // The toggle of `off` stored true, so this config loads with both keys true and its own toggle
    // turns the mode off.
    OstrelDevConfig on;
    on.loadAtStartUp(prefs);
    EXPECT_FALSE(on.toggle(prefs));
    EXPECT_TRUE(on.killSwitchTestMode());
}

TEST_F(DevConfigTest, FailedToggleReachesCallerAndHoldsForTheRun)
{
    PreferencesStore prefs(path());
    OstrelDevConfig config;
    config.loadFromPrefs(prefs);
    // The directory takes the name of the store's ".tmp" file, so the save fails and toggle()
    // throws. The new state still holds in memory: devModeOn() is true while the file has no
    // override.
    ASSERT_TRUE(QDir().mkpath(path() + QStringLiteral(".tmp/blocker")));
    EXPECT_THROW(config.toggle(prefs), PreferencesWriteError);
    EXPECT_TRUE(config.devModeOn());
    EXPECT_FALSE(PreferencesStore(path()).contains(kOverride));
}

}  // namespace
