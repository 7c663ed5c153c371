/*
 * Opens the account, identity, devices, link and deletion pages offscreen, drives them through
 * their models or by pressing buttons, and compares model state, visible items and recorded
 * navigation. The first test to run builds one container and one set of screen objects, which
 * later tests reuse, because the QML singletons are tied to them. The back end account is
 * therefore shared too: a device revoked or a code approved in one test stays so for the next,
 * which makes the order of the tests matter. Most pages get a harness of their own, so warnings
 * are judged page by page. Waiting is done on model state, followed by a frame where items on
 * screen are examined.
 */
#include "account_test_support.h"
#include "manual_clock.h"
#include "qml_harness.h"

#include "features/identity/presentation/identity_screen_model.h"
#include "features/settings/application/devices_providers.h"
#include "features/settings/application/profile_providers.h"
#include "features/settings/presentation/settings_screens.h"

#include <QPointer>
#include <QQuickItem>
#include <QtTest/QTest>

namespace ostrel::settings::test {
namespace {

using ostrel::testing::ManualClock;

// The account, identity and devices pages built offscreen against the test back end: every
// state loads without a single QML warning; screenshots land in screens/ of the working
// directory.
class AccountPagesTest : public AccountBackendTest {
public:
    // Users go before what they use: the engine first, since its QML holds the screen objects,
    // then the screens, which were built on the container, then the container, and the back end
    // last. Releasing the container earlier would leave the screens with a dangling reference.
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        identityScreens.reset();
        screens.reset();
        shared.reset();
        AccountBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        AccountBackendTest::SetUp();
        // As in the base class, a fatal failure there returns only from that SetUp, and a
        // container built on null clients would then be kept for the whole suite.
        if (HasFatalFailure())
            return;
        // The singletons serve one engine for the run, so they keep one container.
        if (!shared) {
            // Runs for the first test alone. The session made here belongs to that test's fixture,
            // but it lives on afterwards because the container's override holds a shared pointer
            // to it.
            bundle = freshBundle();
            shared = makeContainer(bundle);
            sharedStore = store;
            // Navigation is recorded and not carried out: a page that wants to go somewhere adds a
            // location to visited(), and the page under test stays open.
            const SettingsNavigation navigation{
                .push = [](const QString &location) { visited().push_back(location); },
                .pop = [] { visited().push_back(QStringLiteral("pop")); },
                .canPop = [] { return false; },
                .go = [](const QString &location) { visited().push_back(location); },
            };
            // The callbacks look up their state at the moment they run, so a test can change the
            // camera permission long after the screens were built. Timers come from the manual
            // clock and fire when a test advances it, not as real time passes.
            SettingsScreenParts parts{
                .now = [] { return QDateTime::currentDateTime(); },
                .timers = clock().timers(),
                .camera = std::make_shared<QrCamera>(),
                .cameraPermission = []() -> QCoro::Task<bool> { co_return cameraGranted(); },
                .lifecycle = &lifecycle(),
                .stopVpn = [] { ++vpnStops(); },
            };
            // Both screen objects keep working on *shared, and the QML types are registered with
            // their raw pointers, so neither may be replaced while the engine is alive.
            screens = std::make_unique<SettingsScreens>(*shared, navigation, parts);
            registerSettingsQmlTypes(screens.get());
            loadEndonymFonts();
            identityScreens = std::make_unique<identity::IdentityScreens>(*shared, navigation);
            identity::registerIdentityQmlTypes(identityScreens.get());
        }
        container = shared.get();
        // Gives each test an empty record. Tests read visited().back(), which must not show a
        // location left by an earlier test, and which needs at least one entry to be valid.
        visited().clear();
    }

    // A static inside a function, so that the callbacks stored in the screens refer to one list
    // that outlives the individual fixtures.
    static std::vector<QString> &visited()
    {
        static std::vector<QString> locations;
        return locations;
    }
    // Keeps the value the previous test left, so a test that depends on the camera sets it before
    // opening the page.
    static bool &cameraGranted()
    {
        static bool granted = true;
        return granted;
    }
    // Never reset: the value is the total for the whole run.
    static int &vpnStops()
    {
        static int stops = 0;
        return stops;
    }
    static ManualClock &clock()
    {
        static ManualClock manual;
        return manual;
    }
    // The screens receive its address, so it must stay put for as long as they exist; a static
    // local does.
    static platform::AppLifecycle &lifecycle()
    {
        static platform::AppLifecycle own;
        return own;
    }

    // One fixed size for the pages opened this way, so their screenshots can be compared.
    QQuickItem *open(QmlHarness &harness, const QUrl &page, const QVariantMap &arguments = {})
    {
        return harness.showPage(page, arguments, QSize(400, 800));
    }
    static void screenshot(QmlHarness &harness, const QString &name)
    {
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("account_") + name));
    }
    static QQuickItem *child(QQuickItem *item, const QString &name) { return findNamedItem(item, name); }
    // Searches depth first and tests an item before its children. The label alone is not enough:
    // an item that has the right label but no press() method is passed over and the search goes on
    // below it. A null root gives null, so a missing page ends in a failed assertion at the caller
    // and not in a crash.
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
    // Not fatal, so the test continues; the message lists the warnings themselves.
    static void expectClean(QmlHarness &harness)
    {
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::shared_ptr<FaultySecureStore> sharedStore;
    static inline std::unique_ptr<SettingsScreens> screens;
    static inline std::unique_ptr<identity::IdentityScreens> identityScreens;
    // The account behind the shared container. Static, because tests after the first never call
    // freshBundle here and still compare the pages with its email and user id.
    static inline api::MobileAuthBundle bundle;
    core::ProviderContainer *container = nullptr;
};

TEST_F(AccountPagesTest, TheAccountProfileAndIdentityPages)
{
    QmlHarness harness;
    QQuickItem *account = open(harness, accountScreenUrl());
    ASSERT_TRUE(account) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<AccountScreenModel>(account);
    ASSERT_TRUE(vm);
    // The page is shown before its data has arrived, so the model is polled until the list is in.
    ASSERT_TRUE(waitUntil([&] { return vm->devicesState() == QStringLiteral("data"); }));
    ASSERT_TRUE(waitUntil([&] { return container->read(profileProvider).hasValue(); }));
    // The two seeded devices and this one, which registers itself as the list loads; the current
    // device is sorted to the top.
    EXPECT_EQ(vm->deviceRows().size(), 3);
    EXPECT_EQ(vm->deviceRows()[0].toMap()[QStringLiteral("current")], true);
    screenshot(harness, QStringLiteral("account"));
    // The page stays open, since the navigation callback merely notes the location.
    vm->openProfile();
    EXPECT_EQ(visited().back(), "/settings/profile/edit");
    // Refreshing is awaited before the warnings are read, so that any raised by the reload are
    // included.
    vm->refresh();
    ASSERT_TRUE(waitUntil([&] { return !vm->refreshing(); }));
    expectClean(harness);

    QmlHarness profileHarness;
    QQuickItem *profile = open(profileHarness, profileEditScreenUrl());
    ASSERT_TRUE(profile) << profileHarness.warnings().join('\n').toStdString();
    auto *profileVm = pageModel<ProfileEditModel>(profile);
    // Read without waiting: the address has to be there as soon as the page opens.
    EXPECT_EQ(profileVm->email(), bundle.email);
    screenshot(profileHarness, QStringLiteral("profile_edit"));
    expectClean(profileHarness);

    QmlHarness identityHarness;
    QQuickItem *identity = open(identityHarness, identity::identityScreenUrl());
    ASSERT_TRUE(identity) << identityHarness.warnings().join('\n').toStdString();
    auto *identityVm = pageModel<identity::IdentityScreenModel>(identity);
    // The card name and the sessions need not arrive together, so the wait covers both before
    // anything is compared or captured.
    ASSERT_TRUE(waitUntil([&] { return identityVm->sessions().size() == 3 && !identityVm->cardName().isEmpty(); }));
    EXPECT_EQ(identityVm->userId(), bundle.userId);
    screenshot(identityHarness, QStringLiteral("identity"));
    identityVm->manageDevices();
    EXPECT_EQ(visited().back(), "/settings/devices");
    expectClean(identityHarness);
}

// 100 signed-in sessions: the identity page builds about two screens of them, and a session
// that changes or goes away changes its own row, the others keep their items.
TEST_F(AccountPagesTest, TheIdentityPageBuildsTheSessionsOnScreen)
{
    // Static, so the provider override can use it without a capture. Each load copies the value it
    // has at that time, which lets the test swap the list and then invalidate the provider.
    static api::DevicesSummary listed;
    // Builds the sessions from `from` up to 99: starting at 0 gives 100 of them, starting at 1
    // gives 99 and drops sid-0. A non-empty secondLabel replaces the text of sid-1 and leaves its
    // id alone, so it is the same session renamed.
    const auto sessions = [](int from, const QString &secondLabel) {
        api::DevicesSummary summary;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = from; i < 100; ++i) {
            api::DeviceSession session;
            session.sid = QStringLiteral("sid-%1").arg(i);
            session.label = i == 1 && !secondLabel.isEmpty() ? secondLabel : QStringLiteral("Laptop %1").arg(i);
            // One hour further back per session, so sid-3 was last seen three hours ago and no two
            // sessions tie when ordered by time.
            session.lastSeenAt = now.addSecs(-3600 * i);
            summary.sessions.append(session);
        }
        summary.currentSid = QStringLiteral("sid-0");
        return summary;
    };
    listed = sessions(0, {});
    api::Profile profile;
    profile.id = QStringLiteral("usr_1");
    profile.email = QStringLiteral("ada@example.com");
    // A container apart from the shared one, with both providers overridden, so the hundred
    // sessions neither touch the back end nor leak into other tests.
    core::ProviderContainer own(
        {devicesSummaryProvider.overrideWith([](core::Ref &) -> QCoro::Task<api::DevicesSummary> { co_return listed; }),
         profileProvider.overrideWithValue(profile)});
    // Created by hand and handed to the page as its vm, so the test owns it. The block below ends
    // the harness, and with it the QML bound to the model, before the model is deleted; the
    // container was declared earlier and outlives both.
    auto *vm = new identity::IdentityScreenModel(own, SettingsNavigation{}, {});
    {
    QmlHarness harness;
    QQuickItem *frame = harness.showFile(identity::identityScreenUrl().toString(),
                                         {{QStringLiteral("width"), 400},
                                          {QStringLiteral("height"), 800},
                                          {QStringLiteral("vm"), QVariant::fromValue<QObject *>(vm)}});
    ASSERT_TRUE(frame) << harness.warnings().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return vm->sessions().size() == 100; }));
    harness.waitForFrame();
    // The marker tells a row that was not built from one whose label is empty.
    const auto label = [&](const char *sid) {
        QQuickItem *row = child(frame, QStringLiteral("identity.session.") + QString::fromLatin1(sid));
        QQuickItem *text = row ? child(row, QStringLiteral("label")) : nullptr;
        return text ? text->property("text").toString() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(label("sid-1"), "Laptop 1");
    // Looks for all 100 rows by name and counts those that exist as items. The bounds are loose on
    // purpose: fewer than 30 proves that rows are built on demand, without tying the test to an
    // exact row height.
    int built = 0;
    for (int i = 0; i < 100; ++i)
        built += child(frame, QStringLiteral("identity.session.sid-%1").arg(i)) ? 1 : 0;
    EXPECT_GT(built, 2);
    EXPECT_LT(built, 30);
    screenshot(harness, QStringLiteral("identity_sessions"));

    // The first session goes and the second is renamed: the third keeps its item.
    const QPointer<QQuickItem> third = child(frame, QStringLiteral("identity.session.sid-2"));
    ASSERT_TRUE(third);
    // sid-0 disappears, sid-1 gets a new label, and sid-2 moves from index 2 to index 1. Matching
    // rows by position would rebuild or reassign its item; matching by sid keeps it.
    listed = sessions(1, QStringLiteral("Renamed laptop"));
    own.invalidate(devicesSummaryProvider);
    ASSERT_TRUE(waitUntil([&] { return vm->sessions().size() == 99; }));
    // The model already has 99 entries here, but the items follow with the next frame.
    harness.waitForFrame();
    EXPECT_FALSE(child(frame, QStringLiteral("identity.session.sid-0")));
    EXPECT_EQ(label("sid-1"), "Renamed laptop");
    EXPECT_EQ(child(frame, QStringLiteral("identity.session.sid-2")), third.data());
    expectClean(harness);
    }
    delete vm;
}

TEST_F(AccountPagesTest, TheDevicesPageWithItsBannerDetailsAndSheet)
{
    // This device is refused for the limit: the banner shows.
    backend->addFault({{"path", "/api/me/devices"}, {"method", "POST"}, {"mode", "status"}, {"status", 409},
                       {"body", R"({"status":409,"code":"device_limit","reason":"device_limit"})"}, {"times", 1}});
    // The summary may still be cached from an earlier test, in which case no registration would be
    // sent and the fault never met. Invalidating after the fault is planted makes the next load
    // run into it.
    container->invalidate(devicesSummaryProvider);
    QmlHarness harness;
    QQuickItem *page = open(harness, devicesScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<DevicesScreenModel>(page);
    ASSERT_TRUE(waitUntil([&] { return vm->limitBanner(); }));
    // Visibility is a property of the items, which can lag behind the model until a frame has been
    // drawn.
    harness.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("devices.limitBanner"))->isVisible());
    EXPECT_EQ(vm->seats().size(), 5);
    screenshot(harness, QStringLiteral("devices_banner"));

    // Registered again: this device on top, a linked one opened.
    vm->refresh();
    ASSERT_TRUE(waitUntil([&] { return !vm->limitBanner() && vm->thisDevice().size() == 1; }));
    // value(0) yields an empty variant when the list is empty, so a missing device leads to an
    // empty sid and not to an access out of range.
    const QString other = vm->others().value(0).toMap().value(QStringLiteral("sid")).toString();
    vm->toggle(other);
    harness.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("devices.detail.") + other)->isVisible());
    screenshot(harness, QStringLiteral("devices_expanded"));

    // The sheet: a refusal shows inside it, and the confirm works again.
    backend->addFault({{"path", "/api/me/devices/revoke-others"}, {"mode", "status"}, {"status", 403},
                       {"body", R"({"status":403,"code":"forbidden","title":"Forbidden"})"}, {"times", 1}});
    QMetaObject::invokeMethod(page, "openRevokeOthers");
    QTest::qWait(600);  // the sheet slides up
    // Searched from the root of the window and not from the page, so the button is found even if
    // the sheet is not a child of the page. The label comes from the model's own texts, which
    // saves repeating the wording here.
    QQuickItem *confirm = button(harness.window()->contentItem(), vm->texts()[QStringLiteral("revokeOthersConfirm")].toString());
    ASSERT_TRUE(confirm);
    screenshot(harness, QStringLiteral("devices_sheet"));
    QMetaObject::invokeMethod(confirm, "press");
    ASSERT_TRUE(waitUntil([&] { return vm->sheetErrorView() == QStringLiteral("friendly"); }));
    // If the sheet stayed busy after the refusal, the second press could not start a new attempt.
    EXPECT_FALSE(vm->sheetBusy());
    screenshot(harness, QStringLiteral("devices_sheet_error"));
    // Uses the same item again, which works because the refusal left the sheet open. Afterwards
    // the shared account has no other devices, and later tests inherit that.
    QMetaObject::invokeMethod(confirm, "press");
    ASSERT_TRUE(waitUntil([&] { return vm->others().isEmpty(); }));
    expectClean(harness);
}

TEST_F(AccountPagesTest, TheLinkPages)
{
    // The scanner: the tip first, then the rejected banner.
    cameraGranted() = true;
    prefs->remove(kLinkScanTipSeenKey);
    QmlHarness harness;
    QQuickItem *scan = open(harness, deviceLinkScanScreenUrl());
    ASSERT_TRUE(scan) << harness.warnings().join('\n').toStdString();
    auto *scanVm = pageModel<DeviceLinkScanModel>(scan);
    ASSERT_TRUE(waitUntil([&] { return scanVm->camera() == QStringLiteral("on"); }));
    EXPECT_TRUE(scanVm->tipShown());
    screenshot(harness, QStringLiteral("link_scan_tip"));
    scanVm->dismissTip();
    screenshot(harness, QStringLiteral("link_scan_viewfinder"));
    // Hands a scanned text to the model as the camera would. It is not a link code, and the
    // rejection is visible as soon as the call returns.
    screens->parts().camera->deliver(QStringLiteral("hello there"));
    EXPECT_TRUE(scanVm->rejected());
    // Gives the banner real time to appear. It cannot expire meanwhile, because its timer runs on
    // the manual clock; advancing that clock is what clears it.
    QTest::qWait(300);
    screenshot(harness, QStringLiteral("link_scan_rejected"));
    clock().advance();
    EXPECT_FALSE(scanVm->rejected());
    expectClean(harness);

    // Must be changed before the second scanner opens, since the page asks for permission as it
    // starts.
    cameraGranted() = false;
    QmlHarness offHarness;
    QQuickItem *off = open(offHarness, deviceLinkScanScreenUrl());
    ASSERT_TRUE(off);
    auto *offVm = pageModel<DeviceLinkScanModel>(off);
    ASSERT_TRUE(waitUntil([&] { return offVm->camera() == QStringLiteral("off"); }));
    offHarness.waitForFrame();
    EXPECT_TRUE(child(off, QStringLiteral("devices.scan.cameraOff"))->isVisible());
    screenshot(offHarness, QStringLiteral("link_scan_camera_off"));
    expectClean(offHarness);

    QmlHarness codeHarness;
    QQuickItem *code = open(codeHarness, deviceLinkScreenUrl());
    ASSERT_TRUE(code);
    auto *codeVm = pageModel<DeviceLinkCodeModel>(code);
    // Five characters are too few, so submitting sets an error and does not navigate. The full
    // code is accepted in the form people type it: "abcd-2345" is upper-cased and loses its
    // hyphen, giving ABCD2345 in the recorded location.
    codeVm->setText(QStringLiteral("abcd2"));
    codeVm->submit();
    EXPECT_FALSE(codeVm->error().isEmpty());
    codeVm->setText(QStringLiteral("abcd-2345"));
    EXPECT_TRUE(codeVm->canContinue());
    screenshot(codeHarness, QStringLiteral("link_code"));
    codeVm->submit();
    EXPECT_EQ(visited().back(), "/settings/devices/link/confirm?code=ABCD2345");
    expectClean(codeHarness);
}

TEST_F(AccountPagesTest, TheConfirmPageInEveryPhase)
{
    // One row per code tried at the end: the code to open, the phase to wait for and the name of
    // the screenshot.
    struct Step {
        const char *code;
        const char *phase;
        const char *shot;
    };
    // Held answers show loading, then ready; the approval is held to show approving.
    backend->addFault({{"path", "/api/me/device-links/ABCD2345"}, {"method", "GET"}, {"mode", "delay_head"}, {"ms", 600}, {"times", 1}});
    QmlHarness harness;
    QQuickItem *page = open(harness, deviceLinkConfirmScreenUrl(), {{QStringLiteral("code"), QStringLiteral("ABCD2345")}});
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    // The page item can exist before its model is set, so the property is awaited before the model
    // is fetched.
    ASSERT_TRUE(waitUntil([&] { return page->property("vm").value<QObject *>() != nullptr; }));
    auto *vm = pageModel<DeviceLinkConfirmModel>(page);
    EXPECT_EQ(vm->phase(), "loading");
    screenshot(harness, QStringLiteral("link_confirm_loading"));
    ASSERT_TRUE(waitUntil([&] { return vm->phase() == QStringLiteral("ready"); }));
    screenshot(harness, QStringLiteral("link_confirm_ready"));
    // Planted once the look-up is done, ahead of the call it is meant to slow down.
    backend->addFault({{"path", "/api/me/device-links/ABCD2345/approve"}, {"mode", "delay_head"}, {"ms", 600}, {"times", 1}});
    vm->approve();
    // The phase changes inside approve() itself, before any answer, so it is checked without
    // waiting.
    EXPECT_EQ(vm->phase(), "approving");
    screenshot(harness, QStringLiteral("link_confirm_approving"));
    // From here on the back end regards ABCD2345 as used, which the first row of the closing loop
    // relies on.
    ASSERT_TRUE(waitUntil([&] { return vm->phase() == QStringLiteral("done"); }));
    screenshot(harness, QStringLiteral("link_confirm_done"));
    expectClean(harness);

    // The failed phase with each of its actions.
    {
        // The planted answer stands in for the real one, so this page shows the limit although the
        // code has already been approved.
        backend->addFault({{"path", "/api/me/device-links/ABCD2345"}, {"method", "GET"}, {"mode", "status"}, {"status", 409},
                           {"body", R"({"status":409,"code":"device_limit","reason":"device_limit"})"}, {"times", 1}});
        QmlHarness limit;
        QQuickItem *limited = open(limit, deviceLinkConfirmScreenUrl(), {{QStringLiteral("code"), QStringLiteral("ABCD2345")}});
        ASSERT_TRUE(limited);
        ASSERT_TRUE(waitUntil([&] { return limited->property("vm").value<QObject *>() != nullptr; }));
        auto *limitVm = pageModel<DeviceLinkConfirmModel>(limited);
        ASSERT_TRUE(waitUntil([&] { return limitVm->phase() == QStringLiteral("failed"); }));
        limit.waitForFrame();
        // The failure decides which action is offered: at the limit, retrying would not help, so
        // the page leads to the device list instead.
        EXPECT_TRUE(child(limited, QStringLiteral("devices.link.manage"))->isVisible());
        EXPECT_FALSE(child(limited, QStringLiteral("devices.link.retry"))->isVisible());
        screenshot(limit, QStringLiteral("link_confirm_limit"));
        expectClean(limit);

        // Several drops, because the client may send a GET again; a resend that got through would
        // show the state of the code and not a network failure.
        backend->addFault({{"path", "/api/me/device-links/ABCD2345"}, {"method", "GET"}, {"mode", "drop"}, {"times", 4}});
        QmlHarness offline;
        QQuickItem *dropped = open(offline, deviceLinkConfirmScreenUrl(), {{QStringLiteral("code"), QStringLiteral("ABCD2345")}});
        ASSERT_TRUE(dropped);
        ASSERT_TRUE(waitUntil([&] { return dropped->property("vm").value<QObject *>() != nullptr; }));
        auto *droppedVm = pageModel<DeviceLinkConfirmModel>(dropped);
        ASSERT_TRUE(waitUntil([&] { return droppedVm->phase() == QStringLiteral("failed"); }));
        offline.waitForFrame();
        EXPECT_TRUE(child(dropped, QStringLiteral("devices.link.retry"))->isVisible());
        screenshot(offline, QStringLiteral("link_confirm_network"));
        expectClean(offline);
    }

    // The first code was approved above and the second is empty. Neither can be mended by trying
    // again or by removing a device, so closing is the one action left.
    for (const Step &step : {Step{"ABCD2345", "failed", "link_confirm_used"}, Step{"", "failed", "link_confirm_not_found"}}) {
        QmlHarness failed;
        QQuickItem *again = open(failed, deviceLinkConfirmScreenUrl(), {{QStringLiteral("code"), QString::fromLatin1(step.code)}});
        ASSERT_TRUE(again);
        ASSERT_TRUE(waitUntil([&] { return again->property("vm").value<QObject *>() != nullptr; }));
        auto *failedVm = pageModel<DeviceLinkConfirmModel>(again);
        ASSERT_TRUE(waitUntil([&] { return failedVm->phase() == QString::fromLatin1(step.phase); }));
        EXPECT_EQ(failedVm->failedAction(), "close");
        screenshot(failed, QString::fromLatin1(step.shot));
        expectClean(failed);
    }
}

// Last: it schedules the account's deletion.
TEST_F(AccountPagesTest, TheDeletionPages)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, deleteAccountScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<DeleteAccountModel>(page);
    screenshot(harness, QStringLiteral("delete_form"));
    // The word must match exactly: lower case fails, and so does a space before or after it, which
    // shows that the input is not trimmed.
    for (const char *typed : {"delete", " DELETE", "DELETE "}) {
        vm->setConfirmText(QString::fromLatin1(typed));
        EXPECT_FALSE(vm->canDelete()) << typed;
    }
    vm->setConfirmText(QStringLiteral("DELETE"));
    ASSERT_TRUE(vm->canDelete());
    // Submitting asks for confirmation first. The dialog's button is looked up from the root of
    // the window once a frame has been drawn, and pressing it is what sends the request.
    vm->submit(page);
    harness.waitForFrame();
    QQuickItem *confirm = button(harness.window()->contentItem(), QStringLiteral("Delete"));
    ASSERT_TRUE(confirm);
    QMetaObject::invokeMethod(confirm, "press");
    ASSERT_TRUE(waitUntil([&] { return vm->scheduled(); }));
    // The counter covers the whole run, so 1 means that this deletion stopped the VPN once and
    // that no earlier test did.
    EXPECT_EQ(vpnStops(), 1);
    // The model remains busy after success, unlike the revoke sheet, which is released after its
    // refusal.
    EXPECT_TRUE(vm->busy());
    EXPECT_TRUE(vm->scheduledBody().contains(bundle.email));
    screenshot(harness, QStringLiteral("delete_scheduled"));
    expectClean(harness);

    // The pending deletion becomes known through the profile, so the copy cached before the
    // request has to be loaded again; the wait ends once the deletion is there.
    container->invalidate(profileProvider);
    ASSERT_TRUE(waitUntil([&] { return container->read(accountDeletionProvider).has_value(); }));
    QmlHarness pendingHarness;
    QQuickItem *pending = open(pendingHarness, deletionPendingScreenUrl());
    ASSERT_TRUE(pending) << pendingHarness.warnings().join('\n').toStdString();
    auto *pendingVm = pageModel<DeletionPendingModel>(pending);
    EXPECT_EQ(pendingVm->title(), "Your account will be deleted in 7 days");
    screenshot(pendingHarness, QStringLiteral("deletion_pending"));
    // Both checks after this read the state at once, without polling, so the task may finish only
    // when the cancellation has reached the provider and the model is idle again.
    waitOrThrow(pendingVm->cancelAndWait(pending));
    EXPECT_EQ(container->read(accountDeletionProvider), std::nullopt);
    EXPECT_FALSE(pendingVm->busy());
    expectClean(pendingHarness);
}

}  // namespace
}  // namespace ostrel::settings::test
