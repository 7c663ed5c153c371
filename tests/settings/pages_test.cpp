#include "account_test_support.h"
#include "qml_harness.h"
#include "settings_test_support.h"

#include "vpn_engine_doubles.h"

#include "api/api_client_providers.h"
#include "api/api_providers.h"
#include "features/mail/application/mail_providers.h"
#include "features/settings/application/devices_providers.h"
#include "features/settings/application/settings_app_sources.h"
#include "features/settings/presentation/settings_save_notice.h"
#include "features/settings/presentation/settings_screens.h"
#include "features/support/application/support_providers.h"
#include "features/update/application/app_update_controller.h"
#include "features/update/presentation/update_gate_model.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "app/window_placement.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include <blocklist_client.h>
#include <config_client.h>
#include <push_client.h>
#include <tickets_client.h>

#include <QDir>
#include <QPointer>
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
            shared = makeContainer(
                freshBundle(),
                {ui::ostrelThemeProvider.overrideWith([prefs = prefs] {
                     return std::make_shared<ui::OstrelThemeController>([prefs](core::Ref &) { return prefs; });
                 }),
                 app::pushClientProvider.overrideWithValue(std::make_shared<api::PushClient>(backend->baseUrl(), http, 5s)),
                 app::blocklistClientProvider.overrideWithValue(std::make_shared<api::BlocklistClient>(backend->baseUrl(), http)),
                 app::configClientProvider.overrideWithValue(std::make_shared<api::ConfigClient>(backend->baseUrl(), http, 5s)),
                 app::ticketsClientProvider.overrideWithValue(std::make_shared<api::TicketsClient>(backend->baseUrl(), http, 5s)),
                 update::installedVersionProvider.overrideWithValue(QStringLiteral("2.3.0")),
                 settingsGrantedFeaturesProvider.overrideWithValue(QSet<QString>{QStringLiteral("drive"), QStringLiteral("agents")}),
                 vpn::vpnTunnelBridgeProvider.overrideWithValue(std::make_shared<ostrel::testing::ScriptedTunnelBridge>()),
                 vpn::vpnEngineClockProvider.overrideWithValue(std::make_shared<ostrel::testing::FakeEngineClock>()),
                 vpn::vpnLatencyProbeProvider.overrideWithValue(nullptr),
                 app::apiHttpClientProvider.overrideWithValue(http),
                 vpn::mobileVpnClientOverride(app::apiHttpClientProvider, backend->origin())});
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
            loadEndonymFonts();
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
    // The settings home once the profile has loaded; null (with a failure) when it did not.
    QQuickItem *showHome(QmlHarness &harness, QSize size = QSize(420, 820))
    {
        QQuickItem *page = harness.showPage(settingsScreenUrl(), {}, size);
        auto *vm = pageModel<SettingsHomeModel>(page);
        if (!vm) {
            ADD_FAILURE() << harness.warnings().join('\n').toStdString();
            return nullptr;
        }
        if (!waitUntil([&] { return container->read(profileProvider).hasValue() && !vm->profileLoading(); })) {
            ADD_FAILURE() << "the profile did not load";
            return nullptr;
        }
        return page;
    }
    // Clicks the theme segment's cell `glyph` on the home's appearance row, as a person does;
    // true once the home shows `mode`.
    static bool pickTheme(QmlHarness &harness, QQuickItem *page, const char *glyph, ui::OstrelMode mode)
    {
        QQuickItem *row = findNamedItem(page, QStringLiteral("settings.row.appearance"));
        QQuickItem *cell = row ? findNamedItem(row, QStringLiteral("settings.theme.") + QLatin1String(glyph)) : nullptr;
        if (!cell || !cell->isVisible())
            return false;
        const QPoint at = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint();
        if (!harness.window()->contentItem()->contains(at))
            return false;
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, at);
        return waitUntil([&] { return pageModel<SettingsHomeModel>(page)->themeMode() == int(mode); });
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
    QQuickItem *page = showHome(harness);
    ASSERT_TRUE(page);
    auto *vm = pageModel<SettingsHomeModel>(page);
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

// The sheets of the settings pages: the page, its call that opens the sheet, the sheet's name.
struct SheetCase {
    const char *name;
    QUrl (*page)();
    const char *open;
    const char *sheet;
};
constexpr SheetCase kSheets[] = {
    {"reset", settingsScreenUrl, "openResetSheet", "settings.resetSheet"},
    {"dns", developerScreenUrl, "openDnsSheet", "dev.dnsSheet"},
};
// Sheets with no field focused at first, and the last control of each that Tab reaches.
struct KeyboardSheetCase {
    SheetCase sheet;
    const char *lastControl;
};
constexpr KeyboardSheetCase kKeyboardSheets[] = {
    {{"reset", settingsScreenUrl, "openResetSheet", "settings.resetSheet"}, "settings.resetSheet.reset"},
    {{"proxy mode", developerScreenUrl, "openModeSheet", "dev.modeSheet"}, "dev.mode.2"},
    {{"dns", developerScreenUrl, "openDnsSheet", "dev.dnsSheet"}, "dev.dnsSave"},
};

// Opens the page's sheet and waits until it is fully open; gives the sheet's root.
QQuickItem *openPageSheet(QmlHarness &harness, QQuickItem *page, const SheetCase &sheetCase)
{
    QMetaObject::invokeMethod(page, sheetCase.open);
    QQuickItem *sheet = nullptr;
    const QString name = QString::fromLatin1(sheetCase.sheet);
    if (!waitUntil([&] { return (sheet = findNamedItem(harness.window()->contentItem(), name)) != nullptr; }))
        return nullptr;
    QObject *controller = sheet->property("controller").value<QObject *>();
    if (!controller || !waitUntil([&] { return controller->property("value").toReal() == 1; }))
        return nullptr;
    harness.waitForFrame();
    return sheet;
}

// The visible texts under `root`, in the order of the visual tree.
void collectShownTexts(QQuickItem *root, QList<QQuickItem *> &texts)
{
    if (!root->isVisible())
        return;
    if (root->inherits("QQuickText") && !root->property("text").toString().isEmpty())
        texts.append(root);
    for (QQuickItem *child : root->childItems())
        collectShownTexts(child, texts);
}

// A click on a sheet's own title, text or padding leaves it open (the DNS sheet keeps what was
// typed); a click on the barrier above it closes it.
TEST_F(SettingsPagesTest, ASheetStaysOpenUnderClicksOnItsOwnBody)
{
    for (const SheetCase &sheetCase : kSheets) {
        SCOPED_TRACE(sheetCase.name);
        QmlHarness harness;
        QQuickItem *page = harness.showPage(sheetCase.page());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        harness.waitForFrame();
        QQuickItem *sheet = openPageSheet(harness, page, sheetCase);
        ASSERT_TRUE(sheet);
        QObject *controller = sheet->property("controller").value<QObject *>();
        QList<QQuickItem *> texts;
        collectShownTexts(sheet, texts);
        ASSERT_GE(texts.size(), 2);
        const auto centre = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
        const std::pair<const char *, QPoint> spots[] = {
            {"title", centre(texts[0])},
            {"text", centre(texts[1])},
            {"padding", sheet->mapToScene(QPointF(8, sheet->height() / 2)).toPoint()},
        };
        for (const auto &[spot, at] : spots) {
            SCOPED_TRACE(spot);
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, at);
            harness.waitForFrame();
            EXPECT_FALSE(controller->property("closing").toBool());
            EXPECT_EQ(controller->property("value").toReal(), 1);
        }
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(waitUntil([&] {
            return !findNamedItem(harness.window()->contentItem(), QString::fromLatin1(sheetCase.sheet));
        }));
        expectClean(harness);
    }
}

// In a window wider than the page column, a sheet keeps to a centred column of at most 560 px.
TEST_F(SettingsPagesTest, InAWideWindowASheetKeepsToTheCentredColumn)
{
    for (const SheetCase &sheetCase : kSheets) {
        SCOPED_TRACE(sheetCase.name);
        QmlHarness harness;
        QQuickItem *page = harness.showPage(sheetCase.page(), {}, QSize(1400, 820));
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        harness.waitForFrame();
        QQuickItem *sheet = openPageSheet(harness, page, sheetCase);
        ASSERT_TRUE(sheet);
        const QRectF box = sheet->mapRectToScene(QRectF(0, 0, sheet->width(), sheet->height()));
        EXPECT_LE(box.width(), 560);
        EXPECT_GE(box.width(), 360);
        EXPECT_NEAR(box.center().x(), 700, 1);
        screenshot(harness, QStringLiteral("wide_%1_sheet").arg(QLatin1String(sheetCase.name)));
        expectClean(harness);
    }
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

TEST_F(SettingsPagesTest, TheDeveloperPageWithItsSheets)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(developerScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<DeveloperScreenModel>(page);
    ASSERT_TRUE(vm);
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("dev-admin-drive")));
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("dev-admin-agents")));
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("dev-admin-vault")));
    EXPECT_EQ(vm->proxyModeValue(), QStringLiteral("Full Global"));
    screenshot(harness, QStringLiteral("developer"));
    vm->open(QStringLiteral("/settings/developer/speed-limits"));
    EXPECT_EQ(visited().back(), "/settings/developer/speed-limits");

    QMetaObject::invokeMethod(page, "openModeSheet");
    QTest::qWait(600);
    screenshot(harness, QStringLiteral("developer_mode_sheet"));
    QQuickItem *optimized = findNamedItem(harness.window()->contentItem(), QStringLiteral("dev.mode.0"));
    ASSERT_TRUE(optimized);
    expectClean(harness);
    vm->chooseRoutingMode(0);
    ASSERT_TRUE(waitUntil([&] { return vm->proxyModeValue() == QStringLiteral("Optimized Network"); }));
    vm->chooseRoutingMode(2);
    QTest::qWait(400);

    QMetaObject::invokeMethod(page, "openDnsSheet");
    QTest::qWait(600);
    screenshot(harness, QStringLiteral("developer_dns_sheet"));
    expectClean(harness);
}

TEST_F(SettingsPagesTest, TheLanguageNotificationsAndAppearancePages)
{
    {
        QmlHarness harness;
        QQuickItem *page = harness.showPage(languageScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<LanguageScreenModel>(page);
        ASSERT_TRUE(vm);
        EXPECT_EQ(vm->rows().size(), 28);
        harness.waitForFrame();
        screenshot(harness, QStringLiteral("language"));
        expectClean(harness);
    }
    {
        QmlHarness harness;
        QQuickItem *page = harness.showPage(notificationsScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<NotificationsScreenModel>(page);
        ASSERT_TRUE(vm);
        ASSERT_TRUE(waitUntil([&] { return vm->rows().size() == 3; }));
        harness.waitForFrame();
        screenshot(harness, QStringLiteral("notifications"));
        expectClean(harness);
    }
    {
        QmlHarness harness;
        QQuickItem *page = harness.showPage(appearanceScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<AppearanceScreenModel>(page);
        ASSERT_TRUE(vm);
        // No native side here: the pick ends in the error toast and the tiles take taps again.
        vm->select(2, page);
        ASSERT_TRUE(waitUntil([&] { return !vm->loading(); }));
        EXPECT_EQ(toasts().shown->back().kind, ui::OstrelToastKind::Error);
        harness.waitForFrame();
        screenshot(harness, QStringLiteral("appearance"));
        expectClean(harness);
    }
}

TEST_F(SettingsPagesTest, TheVpnSettingPages)
{
    auto engine = container->read(vpn::v2rayEngineProvider);
    ostrel::testing::waitOrThrow(engine->blockDomain(QStringLiteral("ads.example")));
    {
        QmlHarness harness;
        QQuickItem *page = harness.showPage(blockedDomainsScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        harness.waitForFrame();
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("blocklist.unblock.ads.example")));
        screenshot(harness, QStringLiteral("blocked_domains"));
        expectClean(harness);
    }
    {
        QmlHarness harness;
        QQuickItem *page = harness.showPage(smartRouteRulesScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<SmartRouteRulesModel>(page);
        ASSERT_TRUE(vm);
        vm->setText(QStringLiteral("GEOIP,CN,DIRECT\nFOO,a,DIRECT\nDOMAIN,a.com\nMATCH\n[Other]\nFINAL,PROXY"));
        harness.waitForFrame();
        screenshot(harness, QStringLiteral("rules_invalid"));
        expectClean(harness);
    }
    {
        QmlHarness harness;
        QQuickItem *page = harness.showPage(autoConnectScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<AutoConnectScreenModel>(page);
        ASSERT_TRUE(vm);
        vm->setEnabled(true);
        ASSERT_TRUE(waitUntil([&] { return vm->enabled(); }));
        EXPECT_TRUE(vm->addName(QStringLiteral("  Home  ")));
        ASSERT_TRUE(waitUntil([&] { return vm->trusted() == QStringList{QStringLiteral("Home")}; }));
        EXPECT_FALSE(vm->addName(QStringLiteral("   ")));
        // This desktop reads no Wi-Fi name.
        vm->trustCurrent(page);
        ASSERT_TRUE(waitUntil([&] { return !toasts().shown->empty(); }));
        EXPECT_EQ(toasts().messages().last(), QStringLiteral("Couldn't read the Wi-Fi name. You can type it instead."));
        harness.waitForFrame();
        screenshot(harness, QStringLiteral("auto_connect"));
        vm->setEnabled(false);
        expectClean(harness);
    }
}

TEST_F(SettingsPagesTest, TheUpdateNoticeAndCard)
{
    control(QStringLiteral("/__control/app-version"),
            {{"platform", "linux"}, {"latest", "2.4.0"}, {"min_supported", "2.0.0"}, {"force_update", false}});
    platform::AppLifecycle lifecycle;
    update::UpdateGateModel gate(*container, lifecycle, [](QUrl) -> QCoro::Task<bool> { co_return true; });
    gate.firstFrame();
    ASSERT_TRUE(waitUntil([&] { return gate.suggestionVisible(); }));
    {
        QmlHarness harness;
        QQuickItem *card = harness.showFile(QStringLiteral("qrc:/qt/qml/Ostrel/qml/UpdateAvailableCard.qml"),
                                            {{QStringLiteral("gate"), QVariant::fromValue<QObject *>(&gate)},
                                             {QStringLiteral("width"), 396}});
        ASSERT_TRUE(card) << harness.warnings().join('\n').toStdString();
        screenshot(harness, QStringLiteral("update_card"));
        expectClean(harness);
    }
    control(QStringLiteral("/__control/app-version"),
            {{"platform", "linux"}, {"latest", "2.4.0"}, {"min_supported", "2.4.0"}, {"force_update", false}});
    ostrel::testing::waitOrThrow(container->notifier(update::appUpdateControllerProvider)->check());
    ASSERT_TRUE(gate.forced());
    {
        QmlHarness harness;
        QQuickItem *notice = harness.showFile(QStringLiteral("qrc:/qt/qml/Ostrel/qml/UpdateRequiredScreen.qml"),
                                              {{QStringLiteral("gate"), QVariant::fromValue<QObject *>(&gate)},
                                               {QStringLiteral("width"), 420}, {QStringLiteral("height"), 820}});
        ASSERT_TRUE(notice) << harness.warnings().join('\n').toStdString();
        EXPECT_EQ(gate.texts().value(QStringLiteral("versions")).toString(), QStringLiteral("Installed 2.3.0 · required 2.4.0"));
        screenshot(harness, QStringLiteral("update_required"));
        expectClean(harness);
    }
    control(QStringLiteral("/__control/app-version"),
            {{"platform", "linux"}, {"latest", "0.1.0"}, {"min_supported", "0.1.0"}, {"force_update", false}});
    ostrel::testing::waitOrThrow(container->notifier(update::appUpdateControllerProvider)->check());
}
// The object name of the control that holds the keyboard focus (the control around a focused
// text field included).
QString focusedName(QQuickWindow *window)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            return item->objectName();
    }
    return {};
}

// Escape closes each sheet with no field focused, as the barrier does; Tab reaches its
// controls, the last one included, and Escape closes it from there too.
TEST_F(SettingsPagesTest, EscapeClosesEverySheetWithNoFieldFocused)
{
    for (const auto &[sheetCase, lastControl] : kKeyboardSheets) {
        SCOPED_TRACE(sheetCase.name);
        QmlHarness harness;
        QQuickItem *page = harness.showPage(sheetCase.page());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        harness.window()->requestActivate();
        harness.waitForFrame();
        for (const bool tabbed : {false, true}) {
            SCOPED_TRACE(tabbed ? "after Tab" : "first");
            ASSERT_TRUE(openPageSheet(harness, page, sheetCase));
            if (tabbed) {
                QStringList walked;
                for (int i = 0; i < 8 && !walked.contains(QLatin1String(lastControl)); ++i) {
                    QTest::keyClick(harness.window(), Qt::Key_Tab);
                    walked.append(focusedName(harness.window()));
                }
                EXPECT_TRUE(walked.contains(QLatin1String(lastControl))) << walked.join(' ').toStdString();
            }
            QTest::keyClick(harness.window(), Qt::Key_Escape);
            EXPECT_TRUE(waitUntil([&] {
                return !findNamedItem(harness.window()->contentItem(), QString::fromLatin1(sheetCase.sheet));
            }));
        }
        expectClean(harness);
    }
}

// By the keyboard alone: Tab walks the settings rows top to bottom and Shift+Tab back, Return
// on a row opens it, the reset sheet's buttons take the focus in turn, and the version line
// turns developer mode on and off.
TEST_F(SettingsPagesTest, TabWalksTheRowsAndTheResetSheetsButtons)
{
    QmlHarness harness;
    QQuickItem *page = showHome(harness);
    ASSERT_TRUE(page);
    harness.waitForFrame();
    QQuickWindow *window = harness.window();
    window->requestActivate();

    QStringList walked;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        const QString name = focusedName(window);
        if (!walked.isEmpty() && name == walked.first())
            break;
        walked.append(name);
    }
    QStringList rows;
    for (const QString &name : walked) {
        if (name.startsWith(QLatin1String("settings.row.")))
            rows.append(name);
    }
    ASSERT_GE(rows.size(), 8) << walked.join(' ').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("settings.row.devices")));
    EXPECT_TRUE(rows.contains(QStringLiteral("settings.row.resetVpn")));
    // In reading order: each row stands below the one before.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QQuickItem *above = findNamedItem(page, rows[i - 1]);
        const QQuickItem *below = findNamedItem(page, rows[i]);
        EXPECT_LT(above->mapToItem(page, QPointF()).y(), below->mapToItem(page, QPointF()).y()) << rows[i].toStdString();
    }
    // Tab went round to the first; Shift+Tab walks back from the last.
    ASSERT_EQ(focusedName(window), walked.first());
    for (qsizetype i = walked.size() - 1; i >= walked.size() - 4; --i) {
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusedName(window), walked[i]);
    }

    // Return on the focused devices row opens it.
    findNamedItem(page, QStringLiteral("settings.row.devices"))->forceActiveFocus();
    ASSERT_EQ(focusedName(window), QStringLiteral("settings.row.devices"));
    visited().clear();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_FALSE(visited().empty());
    EXPECT_EQ(visited().back(), QStringLiteral("/settings/devices"));

    // Return on the reset row opens its sheet; Tab reaches Cancel then Reset, Shift+Tab goes back.
    findNamedItem(page, QStringLiteral("settings.row.resetVpn"))->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    QQuickItem *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = findNamedItem(window->contentItem(), QStringLiteral("settings.resetSheet"))) != nullptr; }));
    QObject *controller = sheet->property("controller").value<QObject *>();
    ASSERT_TRUE(waitUntil([&] { return controller->property("value").toReal() == 1; }));
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(focusedName(window), QStringLiteral("settings.resetSheet.cancel"));
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(focusedName(window), QStringLiteral("settings.resetSheet.reset"));
    screenshot(harness, QStringLiteral("reset_sheet_focus"));
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(window), QStringLiteral("settings.resetSheet.cancel"));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !findNamedItem(window->contentItem(), QStringLiteral("settings.resetSheet")); }));
    EXPECT_TRUE(toasts().shown->empty());

    // Seven Returns on the version line turn developer mode on and seven more off; the keyboard
    // stays on the version line all the while, in view when the developer row comes in above it.
    ASSERT_TRUE(tabTo(*window, QStringLiteral("settings.versionTap"), 40));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !!findNamedItem(page, QStringLiteral("settings.row.developer")) == on; }));
        harness.waitForFrame();
        EXPECT_EQ(focusedName(window), QStringLiteral("settings.versionTap"));
        const QQuickItem *tap = findNamedItem(page, QStringLiteral("settings.versionTap"));
        const QQuickItem *list = tap->parentItem();
        while (list && !list->inherits("QQuickFlickable"))
            list = list->parentItem();
        ASSERT_TRUE(list);
        const QRectF shown = tap->mapRectToItem(list, QRectF(0, 0, tap->width(), tap->height()));
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), list->height());
    }
    expectClean(harness);
}

// A data folder that takes no writes (full, read-only): the theme segment still switches, the
// first change that is not saved says so, later ones say nothing, and the file keeps the mode
// saved last. A folder that takes the write says nothing.
TEST_F(SettingsPagesTest, AThemeChangeTheDataFolderRefusesIsToldOnce)
{
    QmlHarness harness;
    // Tall enough for the App section's segment without scrolling.
    QQuickItem *page = showHome(harness, QSize(420, 1800));
    ASSERT_TRUE(page);
    harness.waitForFrame();
    // Every row holds the segment; the appearance row shows it.
    const auto pick = [&](const char *glyph, ui::OstrelMode mode) { return pickTheme(harness, page, glyph, mode); };
    const auto prefs = container->read(platform::sharedPreferencesProvider);
    const auto storedMode = [&] {
        return platform::PreferencesStore(prefs->path()).getString(QString::fromLatin1(ui::kThemeModeKey));
    };

    ASSERT_TRUE(pick("sun", ui::OstrelMode::Light));
    ASSERT_TRUE(pick("moon", ui::OstrelMode::Dark));
    EXPECT_EQ(storedMode(), QStringLiteral("dark"));
    EXPECT_TRUE(toasts().shown->empty());

    // A directory where the ".tmp" must go refuses the write, even root's.
    const QString blocker = prefs->path() + QStringLiteral(".tmp");
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/blocker")));
    ASSERT_TRUE(pick("sun", ui::OstrelMode::Light));
    ASSERT_EQ(toasts().messages(), QStringList{QStringLiteral("The theme could not be saved")});
    EXPECT_EQ(toasts().shown->front().kind, ui::OstrelToastKind::Error);
    ASSERT_TRUE(pick("monitor", ui::OstrelMode::System));
    EXPECT_EQ(toasts().shown->size(), 1u);
    EXPECT_EQ(storedMode(), QStringLiteral("dark"));
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    // No QML warning: only the log lines of the two writes refused.
    QStringList unexpected = harness.warnings();
    unexpected.removeIf([](const QString &line) {
        return line.startsWith(QLatin1String("[prefs] write failed: ")) ||
               line.startsWith(QLatin1String("[settings] theme mode not stored: "));
    });
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('\n').toStdString();
}

// What the app writes on its own (here the window's place after a move and a resize) on a data
// folder that takes no writes is never told and spends nothing: the user's theme change after
// it is the one change told, by name. Whether the folder refused from the start or since.
TEST_F(SettingsPagesTest, TheAppsOwnWritesAreNeverToldAndTheUsersThemeChangeIs)
{
    const auto prefs = container->read(platform::sharedPreferencesProvider);
    const QString blocker = prefs->path() + QStringLiteral(".tmp");
    for (const bool fromTheStart : {true, false}) {
        SCOPED_TRACE(fromTheStart ? "refused from the start" : "refused since the page showed");
        container->invalidate(settingsSaveNoticeProvider);  // a new run's notice
        toasts().shown->clear();
        if (fromTheStart) {
            ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/blocker")));
        }
        QmlHarness harness;
        QQuickItem *page = showHome(harness, QSize(420, 1800));
        ASSERT_TRUE(page);
        harness.waitForFrame();
        const int mode = pageModel<SettingsHomeModel>(page)->themeMode();
        if (!fromTheStart) {
            ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/blocker")));
        }
        app::WindowPlacementKeeper keeper(harness.window(), prefs);
        harness.window()->setPosition(harness.window()->position() + QPoint(30, 20));
        keeper.keep();
        harness.window()->resize(harness.window()->size() - QSize(0, 40));
        keeper.keep();
        ostrel::testing::settleEvents();
        EXPECT_TRUE(toasts().shown->empty()) << toasts().messages().join(u',').toStdString();

        const bool light = mode != int(ui::OstrelMode::Light);
        ASSERT_TRUE(light ? pickTheme(harness, page, "sun", ui::OstrelMode::Light)
                          : pickTheme(harness, page, "moon", ui::OstrelMode::Dark));
        ostrel::testing::settleEvents();
        EXPECT_EQ(toasts().messages(), QStringList{QStringLiteral("The theme could not be saved")});
        ASSERT_TRUE(QDir(blocker).removeRecursively());
    }
}

// A change made away from the settings home, here the auto-connect rule, that the data folder
// refuses is told too, once; the rule holds for the run, and a later refused change says nothing.
TEST_F(SettingsPagesTest, AnAutoConnectChangeTheDataFolderRefusesIsToldOnce)
{
    container->invalidate(settingsSaveNoticeProvider);  // a new run's notice
    QmlHarness harness;
    QQuickItem *page = harness.showPage(autoConnectScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<AutoConnectScreenModel>(page);
    ASSERT_TRUE(vm);
    const auto prefs = container->read(platform::sharedPreferencesProvider);
    const QString blocker = prefs->path() + QStringLiteral(".tmp");
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/blocker")));
    const bool before = vm->enabled();
    vm->setEnabled(!before);
    ASSERT_TRUE(waitUntil([&] { return !toasts().shown->empty(); }));
    EXPECT_EQ(vm->enabled(), !before);
    EXPECT_EQ(toasts().messages(), QStringList{QStringLiteral("Settings could not be saved")});
    EXPECT_EQ(toasts().shown->front().kind, ui::OstrelToastKind::Error);
    vm->setEnabled(before);
    ASSERT_TRUE(waitUntil([&] { return vm->enabled() == before; }));
    QTest::qWait(20);
    EXPECT_EQ(toasts().shown->size(), 1u);
    ASSERT_TRUE(QDir(blocker).removeRecursively());
}

// The items of the home's sections and rows, by name.
QHash<QString, QPointer<QQuickItem>> sectionAndRowItems(QQuickItem *root)
{
    QHash<QString, QPointer<QQuickItem>> found;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        const QString name = item->objectName();
        if (name.startsWith(QLatin1String("settings.section.")) || name.startsWith(QLatin1String("settings.row.")))
            found.insert(name, item);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return found;
}

// A change of one row (the theme picked, the support badge going and coming back) changes that
// row alone, and a row added or taken away (the developer row) leaves the others: every other
// section and row stays the item it was, and the row that holds the keyboard keeps it.
TEST_F(SettingsPagesTest, AChangeOfOneRowKeepsTheItemsOfTheOthers)
{
    QmlHarness harness;
    // Tall enough for the App section's segment and the version footer without scrolling.
    QQuickItem *page = showHome(harness, QSize(420, 1800));
    ASSERT_TRUE(page);
    auto *vm = pageModel<SettingsHomeModel>(page);
    const auto unread = [&] { return container->read(support::ticketsUnreadProvider).count; };
    // The seeded account holds one staff reply not read yet.
    ASSERT_TRUE(waitUntil([&] {
        return container->read(devicesSummaryProvider).hasValue() &&
               container->read(currentDeviceLabelProvider).hasValue() &&
               !container->read(mail::mailOverviewProvider).isLoading() && unread() == 1;
    }));
    harness.waitForFrame();
    QQuickWindow *window = harness.window();
    const QHash<QString, QPointer<QQuickItem>> before = sectionAndRowItems(page);
    ASSERT_TRUE(before.contains(QStringLiteral("settings.row.help")));
    ASSERT_TRUE(before.contains(QStringLiteral("settings.section.app")));
    const auto expectSameItems = [&](const char *step, const QStringList &added = {}) {
        SCOPED_TRACE(step);
        const QHash<QString, QPointer<QQuickItem>> now = sectionAndRowItems(page);
        for (const QString &name : added)
            EXPECT_TRUE(now.contains(name)) << name.toStdString();
        EXPECT_EQ(now.size(), before.size() + added.size());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            EXPECT_TRUE(it.value()) << it.key().toStdString() << " was destroyed";
            EXPECT_EQ(now.value(it.key()).data(), it.value().data()) << it.key().toStdString();
        }
    };
    const QPointer<QQuickItem> help = before.value(QStringLiteral("settings.row.help"));
    const auto badgeShown = [&] {
        QQuickItem *badge = help ? findNamedItem(help, QStringLiteral("settings-support-badge")) : nullptr;
        return badge && badge->isVisible();
    };
    EXPECT_TRUE(badgeShown());

    // The theme picked: the appearance row reads the new mode.
    QQuickItem *sun = findNamedItem(before.value(QStringLiteral("settings.row.appearance")), QStringLiteral("settings.theme.sun"));
    ASSERT_TRUE(sun);
    QTest::mouseClick(window, Qt::LeftButton, {}, sun->mapToScene(QPointF(sun->width() / 2, sun->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return vm->themeMode() == int(ui::OstrelMode::Light); }));
    harness.waitForFrame();
    expectSameItems("theme");
    EXPECT_TRUE(textsUnder(before.value(QStringLiteral("settings.row.appearance"))).contains(QStringLiteral("Light")));

    // The keyboard on the help row while its badge goes (the reply read elsewhere) and comes
    // back (a new reply).
    window->requestActivate();
    for (int i = 0; i < 40 && focusedName(window) != QLatin1String("settings.row.help"); ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(focusedName(window), QStringLiteral("settings.row.help"));
    const QString token = container->read(auth::magicLinkSessionProvider)->bundle()->tokens.accessToken;
    ASSERT_EQ(backend->call("GET", QStringLiteral("/api/me/tickets/1202"), {},
                            {{"Authorization", "Bearer " + token.toUtf8()}}).status, 200);
    const auto expectUnread = [&](qint64 count, const char *step) {
        SCOPED_TRACE(step);
        container->notifier(support::ticketsUnreadProvider)->refresh();
        ASSERT_TRUE(waitUntil([&] { return unread() == count; }));
        harness.waitForFrame();
        EXPECT_EQ(badgeShown(), count > 0);
        expectSameItems(step);
        EXPECT_EQ(focusedName(window), QStringLiteral("settings.row.help"));
    };
    expectUnread(0, "badge gone");

    const QString email = container->read(auth::magicLinkSessionProvider)->bundle()->email;
    ASSERT_EQ(backend->call("POST", QStringLiteral("/__control/tickets/reply"),
                            QByteArray::fromStdString(nlohmann::json{{"email", email.toStdString()}, {"ticket_id", 1202}}.dump()),
                            {{"Content-Type", "application/json"}}).status, 201);
    expectUnread(1, "badge back");

    // Seven taps on the version footer add the developer row below the help row, and seven
    // more take it away.
    QQuickItem *version = findNamedItem(page, QStringLiteral("settings.version"));
    ASSERT_TRUE(version);
    const auto tapVersionSevenTimes = [&] {
        const QPoint at = version->mapToScene(QPointF(version->width() / 2, version->height() / 2)).toPoint();
        for (int tap = 0; tap < 7; ++tap)
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
    };
    tapVersionSevenTimes();
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, QStringLiteral("settings.row.developer")); }));
    harness.waitForFrame();
    expectSameItems("developer row added", {QStringLiteral("settings.row.developer")});
    screenshot(harness, QStringLiteral("home_full"));
    tapVersionSevenTimes();
    ASSERT_TRUE(waitUntil([&] { return !findNamedItem(page, QStringLiteral("settings.row.developer")); }));
    expectSameItems("developer row gone");

    vm->setThemeMode(int(ui::OstrelMode::System));
    ASSERT_TRUE(waitUntil([&] { return vm->themeMode() == int(ui::OstrelMode::System); }));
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
