#include "account_test_support.h"
#include "qml_harness.h"
#include "settings_test_support.h"

#include "features/settings/presentation/settings_screens.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include <QQuickItem>
#include <QtTest/QTest>

namespace ostrel::settings::test {
namespace {

// The settings pages built offscreen against the test back end: every state loads without a
// single QML warning; screenshots land in screens/ of the working directory.
class SettingsPagesTest : public AccountBackendTest {
public:
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        AccountBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        AccountBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        // The singleton serves one engine for the run, so it keeps one container.
        if (!shared) {
            shared = makeContainer(freshBundle(), {ui::ostrelThemeProvider.overrideWith([prefs = prefs] {
                                       return std::make_shared<ui::OstrelThemeController>(
                                           [prefs](core::Ref &) { return prefs; });
                                   })});
            const SettingsNavigation navigation{
                .push = [](const QString &location) { visited().push_back(location); },
                .pop = [] { visited().push_back(QStringLiteral("pop")); },
                .canPop = [] { return false; },
                .go = [](const QString &location) { visited().push_back(location); },
            };
            SettingsScreenParts parts;
            parts.toasts = toasts().toasts();
            parts.resetSteps = [] {
                VpnResetSteps steps;
                steps.writeAutoConnectDefaults = [] { return true; };
                steps.resetEngine = []() -> QCoro::Task<> { co_return; };
                steps.clearSelection = []() -> QCoro::Task<> { co_return; };
                steps.clearChoices = [] {};
                steps.reloadAutoConnect = [] {};
                return steps;
            };
            screens = std::make_unique<SettingsScreens>(*shared, navigation, parts);
            registerSettingsQmlTypes(screens.get());
        }
        container = shared.get();
        visited().clear();
        toasts().shown->clear();
    }

    static std::vector<QString> &visited()
    {
        static std::vector<QString> locations;
        return locations;
    }
    static ToastLog &toasts()
    {
        static ToastLog log;
        return log;
    }
    static void screenshot(QmlHarness &harness, const QString &name)
    {
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("settings_") + name));
    }
    static void expectClean(QmlHarness &harness)
    {
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
    static QQuickItem *button(QQuickItem *root, const QString &label)
    {
        if (!root)
            return nullptr;
        if (root->property("label").toString() == label && root->metaObject()->indexOfMethod("press()") >= 0)
            return root;
        for (QQuickItem *below : root->childItems()) {
            if (QQuickItem *found = button(below, label))
                return found;
        }
        return nullptr;
    }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<SettingsScreens> screens;
    core::ProviderContainer *container = nullptr;
};

TEST_F(SettingsPagesTest, TheHomeWithItsRowsDeveloperRowAndResetSheet)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(settingsScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<SettingsHomeModel>(page);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(waitUntil([&] { return container->read(profileProvider).hasValue() && !vm->profileLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return container->read(devicesSummaryProvider).hasValue(); }));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("settings.row.devices")));
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("settings.section.settings-call-group")));
    screenshot(harness, QStringLiteral("home"));

    // The theme segment applies at once.
    vm->setThemeMode(int(ui::OstrelMode::Dark));
    ASSERT_TRUE(waitUntil([&] { return vm->themeMode() == int(ui::OstrelMode::Dark); }));
    harness.waitForFrame();
    screenshot(harness, QStringLiteral("home_dark"));
    vm->setThemeMode(int(ui::OstrelMode::System));

    // Developer mode on: the row with its chip.
    container->notifier(vpn::devModeProvider)->set(true);
    harness.waitForFrame();
    QQuickItem *developer = findNamedItem(page, QStringLiteral("settings.row.developer"));
    ASSERT_TRUE(developer);
    vm->tapRow(QStringLiteral("developer"));
    EXPECT_EQ(visited().back(), "/settings/developer");
    container->notifier(vpn::devModeProvider)->set(false);

    // The reset sheet: reset closes it with its toast.
    vm->tapRow(QStringLiteral("resetVpn"));
    QTest::qWait(600);  // the sheet slides up
    QQuickItem *reset = findNamedItem(harness.window()->contentItem(), QStringLiteral("settings.resetSheet.reset"));
    ASSERT_TRUE(reset);
    screenshot(harness, QStringLiteral("reset_sheet"));
    QMetaObject::invokeMethod(reset, "press");
    ASSERT_TRUE(waitUntil([&] { return !toasts().shown->empty(); }));
    EXPECT_EQ(toasts().messages(), QStringList{QStringLiteral("VPN reset. Tap Connect when you want to use Ostrel again.")});
    QTest::qWait(400);
    expectClean(harness);
}

TEST_F(SettingsPagesTest, TheKillSwitchPage)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(killSwitchScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    QQuickItem *toggle = findNamedItem(page, QStringLiteral("killSwitch.toggle"));
    ASSERT_TRUE(toggle);
    QMetaObject::invokeMethod(toggle, "tap");
    EXPECT_FALSE(toggle->property("value").toBool());
    screenshot(harness, QStringLiteral("kill_switch"));
    auto *vm = pageModel<KillSwitchScreenModel>(page);
    ASSERT_TRUE(vm);
    vm->back();
    EXPECT_EQ(visited().back(), "/settings");
    expectClean(harness);
}

// Last: signing out leaves the shared container signed out.
TEST_F(SettingsPagesTest, ZSignedOutTheHomeShowsOnlyTheReset)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(settingsScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<SettingsHomeModel>(page);
    ASSERT_TRUE(vm);
    vm->signOut(page);
    ASSERT_TRUE(waitUntil([&] { return !vm->signedIn() && !vm->signingOut(); }));
    EXPECT_EQ(visited().back(), "/home");
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("settings.signedOut"))->isVisible());
    screenshot(harness, QStringLiteral("signed_out"));
    expectClean(harness);
}

}  // namespace
}  // namespace ostrel::settings::test
