// The VPN pages built offscreen against the test back end, with a scripted tunnel: every state
// loads without a single QML warning; screenshots land in screens/ of the working directory.

#include "qml_harness.h"
#include "vpn_screens_test_support.h"

#include "features/vpn/presentation/vpn_screens.h"

#include <QDir>
#include <QMouseEvent>
#include <QQuickItem>
#include <QTest>

#include <algorithm>

using namespace ostrel;
using namespace ostrel::vpn;
using namespace ostrel::vpn::test;

namespace {

// A complete link that parses without the service. The part after the # is the server's display
// name, percent-encoded as a link requires.
const QString kNodeLink = QStringLiteral("vless://u@127.0.0.1:443?security=tls#NL%20%C2%B7%20Amsterdam");

// Owns the screens object that the QML types refer to. It is registered once for the run, so
// whatever it touches is static and outlives a single test: the container pointer, the list of
// opened locations and the object itself.
class VpnPagesTest : public VpnScreensTest {
public:
    // Goes in the reverse order of building: the QML engine first, because its pages use the
    // registered object, then that object, then what the base suite set up under both.
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        VpnScreensTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        VpnScreensTest::SetUp();
        // A failed ASSERT in the base set-up leaves only that function, so this one has to stop by
        // itself before it uses a container that may not exist.
        if (HasFatalFailure())
            return;
        // The singleton serves one engine for the run; it reaches each test's container.
        current() = container.get();
        // The navigation callbacks capture nothing and write to static storage, because they live
        // longer than the test that made them. Push and go land in the same list, so a check on it
        // tells where the page led but not by which of the two; pop does nothing and canPop is
        // false.
        if (!screens) {
            screens = std::make_unique<VpnScreens>(*current(), VpnNavigation{
                                                                   .push = [](const QString &l) { pushed().append(l); },
                                                                   .pop = [] {},
                                                                   .canPop = [] { return false; },
                                                                   .go = [](const QString &l) { pushed().append(l); },
                                                               });
            registerVpnQmlTypes(screens.get());
        }
        pushed().clear();
    }

    // Returns a reference to the static pointer, so SetUp can assign through it. The pointer owns
    // nothing: the container belongs to the running test.
    static core::ProviderContainer *&current()
    {
        static core::ProviderContainer *container = nullptr;
        return container;
    }
    static QStringList &pushed()
    {
        static QStringList locations;
        return locations;
    }

    // Waits for a frame first, so the picture shows the state just set and callers need no wait of
    // their own. A file that cannot be written fails the test but does not stop it.
    static void screenshot(QmlHarness &harness, const QString &name)
    {
        harness.waitForFrame();
        QDir().mkpath(QStringLiteral("screens"));
        EXPECT_TRUE(harness.grab().save(QStringLiteral("screens/vpn_%1.png").arg(name)));
    }
    // Each page keeps its model in a property named "vm". A missing property or a model of another
    // type gives null, so callers assert the result before they use it.
    template <typename Model>
    static Model *modelOf(QQuickItem *page)
    {
        return qobject_cast<Model *>(page->property("vm").value<QObject *>());
    }
    // Searches the visual tree depth first, the item itself included, and returns the first match.
    // Hidden items are found too, so a test asks for visibility separately; null means that the
    // item was not built, which is how the absence of "vpn-error" is checked.
    static QQuickItem *child(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *below : item->childItems()) {
            if (QQuickItem *found = child(below, name))
                return found;
        }
        return nullptr;
    }

    static inline std::unique_ptr<VpnScreens> screens;
};

}  // namespace

// One test for the pages: the QML singleton serves one engine and so one container.
TEST_F(VpnPagesTest, HomeAndLocations)
{
    // One container serves the singleton: this test's.
    signIn("pages");
    // The automatic pick is switched off before the server is set, so that a measurement cannot
    // put another server in its place.
    container->notifier(vpnAutoPickProvider)->set(false);
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(VpnNode::fromParsedVpnUri(parseVpnUri(kNodeLink))));
    container->set(devModeProvider, false);
    // Keeps the connect pending until releaseConnect() below, which gives the page time to draw
    // "Cancel" and the picture of it.
    bridge->holdConnect = true;
    bridge->connections = Json{{"downloadTotal", 0}, {"uploadTotal", 0}, {"connections", Json::array()}};

    QmlHarness harness;
    QQuickItem *page = harness.showPage(vpnHomeScreenUrl(), {}, QSize(400, 860));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = modelOf<VpnHomeModel>(page);
    ASSERT_TRUE(vm);
    // The ellipsis in the caption goes once the usage is known; waiting for that keeps the picture
    // of the idle page from catching it half loaded.
    ASSERT_TRUE(settleUntil([&] { return !vm->usageCaption().contains(QStringLiteral("\u2026")); }));
    harness.waitForFrame();
    EXPECT_EQ(child(page, QStringLiteral("vpn-connect-button"))->property("label").toString(), "Connect");
    // The picked server's country flag, built only for a country.
    QQuickItem *flag = child(page, QStringLiteral("vpn-egress-flag"));
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->isVisible());
    EXPECT_EQ(flag->property("countries").toStringList(), QStringList{vm->egressCountry()});
    screenshot(harness, QStringLiteral("home_idle"));

    vm->toggle();
    // The label is read from the drawn item, so a frame has to pass after the model's toggle.
    harness.waitForFrame();
    EXPECT_EQ(child(page, QStringLiteral("vpn-connect-button"))->property("label").toString(), "Cancel");
    screenshot(harness, QStringLiteral("home_connecting"));

    bridge->releaseConnect();
    ASSERT_TRUE(settleUntil([&] { return vm->connected(); }));
    *pings = {28};
    vm->toggleDetails();
    qint64 down = 0;
    qint64 up = 0;
    // The bridge reports totals, so the amounts are added up and do not fall. Down grows by 180000
    // to 420000 bytes a second (6 * 40000 on top), up by 20000 to 56000 (4 * 9000 on top); cycles
    // of 7 and 5 seconds keep the two curves from moving together. Forty-seven turns of one second
    // give the 00:00:47 checked below.
    for (int second = 0; second < 47; ++second) {
        down += 180000 + (second % 7) * 40000;
        up += 20000 + (second % 5) * 9000;
        // Set before the clock moves, so the tick of this second reads this second's totals.
        bridge->connections = Json{{"downloadTotal", down}, {"uploadTotal", up}, {"connections", Json::array()}};
        clock->advance(1000);
    }
    harness.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("vpn-details-drawer"))->isVisible());
    EXPECT_EQ(vm->timerText(), "00:00:47");
    screenshot(harness, QStringLiteral("home_connected"));
    // Developer mode adds the live card and the native log panel.
    probes->append([]() -> QCoro::Task<VpnSystemProbeReport> {
        VpnSystemProbeReport report;
        report.connectivity = {true, QStringLiteral("204 31ms"), std::nullopt};
        report.egressIp = {true, QStringLiteral("203.0.113.7"), std::nullopt};
        co_return report;
    });
    container->set(devModeProvider, true);
    engine()->addDesktopLog(QStringLiteral("[desktop_vpn] connect ok t=412"));
    clock->advance(3000);
    harness.waitForFrame();
    ASSERT_TRUE(child(page, QStringLiteral("vpn-log-panel")));
    ASSERT_TRUE(child(page, QStringLiteral("vpn-live-diag")));
    ASSERT_TRUE(settleUntil([&] { return probes->isEmpty(); }));
    screenshot(harness, QStringLiteral("home_developer"));
    container->set(devModeProvider, false);
    // The harness gathers the warnings from the page's loading onwards, so this one check covers
    // the idle, connecting, connected and developer states together.
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();

    // The kill switch's blocking dialog, in the page's words (it never blocks on this platform).
    {
        // The dialog is loaded by itself with the open page's model, in its own harness so that
        // its warnings are judged apart. The texts are compared with the model's own map, so a
        // change of wording needs no change here, while a label bound to the wrong key still
        // fails.
        QmlHarness dialog;
        QQuickItem *body = dialog.showFile(QStringLiteral("qrc:/ostrel/vpn/VpnKillSwitchDialog.qml"),
                                           {{QStringLiteral("vm"), QVariant::fromValue<QObject *>(vm)},
                                            {QStringLiteral("width"), 360}});
        ASSERT_TRUE(body) << dialog.warnings().join('\n').toStdString();
        const QVariantMap texts = vm->killSwitchTexts();
        EXPECT_EQ(body->property("title").toString(), texts.value(QStringLiteral("title")).toString());
        EXPECT_EQ(child(body, QStringLiteral("kill-switch-blocking-disconnect"))->property("label").toString(),
                  texts.value(QStringLiteral("disconnect")).toString());
        EXPECT_EQ(child(body, QStringLiteral("kill-switch-blocking-pick"))->property("label").toString(),
                  texts.value(QStringLiteral("pick")).toString());
        EXPECT_TRUE(dialog.warnings().isEmpty()) << dialog.warnings().join('\n').toStdString();
    }

    // The usage bar opens the network screen; the egress row the locations. By the keyboard
    // alone, from the home as it opens, Tab reaches the one and then the other, and Return or
    // Enter on each opens what a click opens.
    {
        QmlHarness keys;
        QQuickItem *home = keys.showPage(vpnHomeScreenUrl(), {}, QSize(400, 860));
        ASSERT_TRUE(home) << keys.warnings().join('\n').toStdString();
        QQuickWindow &window = *keys.window();
        // Key events and the focus chain need an active window, and the harness has another one
        // open already.
        window.requestActivate();
        keys.waitForFrame();
        for (const char *name : {"vpn-usage-bar", "vpn-egress-row"}) {
            const QQuickItem *target = child(home, QLatin1String(name));
            ASSERT_TRUE(target) << name;
            // The click takes a point in the window, so the item's centre is mapped to the scene
            // first.
            QTest::mouseClick(&window, Qt::LeftButton, {},
                              target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        }
        // Copied before the list is cleared: what the clicks opened is the measure for the
        // keyboard walk below.
        const QStringList clicked = pushed();
        EXPECT_EQ(clicked, (QStringList{QStringLiteral("/network"), QStringLiteral("/vpn/locations")}));
        pushed().clear();
        QStringList walked;
        ASSERT_TRUE(tabTo(window, QStringLiteral("vpn-usage-bar"), 12, &walked)) << walked.join(' ').toStdString();
        QTest::keyClick(&window, Qt::Key_Return);
        // This walk starts from the usage bar, where the last one ended, so it also checks that
        // the egress row comes after it. Return and Enter are different key codes, the main key
        // and the one on the number pad, and each is tried on one of the items.
        ASSERT_TRUE(tabTo(window, QStringLiteral("vpn-egress-row"), 4, &walked)) << walked.join(' ').toStdString();
        QTest::keyClick(&window, Qt::Key_Enter);
        EXPECT_EQ(pushed(), clicked);
        EXPECT_TRUE(keys.warnings().isEmpty()) << keys.warnings().join('\n').toStdString();
    }

    // The locations with the demo servers and their measured latencies.
    waitOrThrow(engine()->disconnect(QStringLiteral("home_toggle")));
    // Another session's tunnel found running: named in its own words, with Disconnect.
    bridge->runningAtStart = RunningTunnel::Owner::otherSession;
    waitOrThrow(engine()->attachRunningTunnel());
    harness.waitForFrame();
    QQuickItem *notice = child(page, QStringLiteral("vpn-tunnel-notice"));
    ASSERT_TRUE(notice && notice->isVisible());
    EXPECT_EQ(notice->property("text").toString(),
              "Another session on this computer started this tunnel. Disconnect stops it for that session too.");
    EXPECT_EQ(vm->eyebrow(), "ANOTHER SESSION");
    // A tunnel of another session is a notice and not a fault, so the error panel must not be
    // built beside it.
    EXPECT_FALSE(child(page, QStringLiteral("vpn-error")));
    EXPECT_EQ(child(page, QStringLiteral("vpn-connect-button"))->property("label").toString(), "Disconnect");
    screenshot(harness, QStringLiteral("home_other_session"));
    // Set back before the disconnect, so the bridge no longer reports a tunnel of another session
    // to the parts that follow.
    bridge->runningAtStart = RunningTunnel::Owner::none;
    waitOrThrow(engine()->disconnect(QStringLiteral("home_toggle")));
    // This app's tunnel stopped by another session's Disconnect: said so, not as a server that
    // could not be reached.
    bridge->holdConnect = false;
    harness.waitForFrame();
    vm->toggle();
    ASSERT_TRUE(settleUntil([&] { return vm->connected(); }));
    // Changed only once the tunnel is up, then read by the check that runs as the clock moves one
    // second. The stopped marker is what leads to the notice about the other session and not to
    // the error panel.
    bridge->health = TunnelHealth{false, QStringLiteral("vpn.internal"), QStringLiteral("the VPN service reports state=idle"),
                                  TunnelHealth::Other::stopped};
    clock->advance(1000);
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::failed; }));
    harness.waitForFrame();
    notice = child(page, QStringLiteral("vpn-tunnel-notice"));
    ASSERT_TRUE(notice && notice->isVisible());
    EXPECT_EQ(notice->property("text").toString(),
              "Another session on this computer disconnected the tunnel. Connect starts it again.");
    EXPECT_FALSE(child(page, QStringLiteral("vpn-error")));
    EXPECT_EQ(child(page, QStringLiteral("vpn-connect-button"))->property("label").toString(), "Connect");
    screenshot(harness, QStringLiteral("home_stopped_by_other_session"));
    // Healthy again before the next connect, or the new tunnel would be taken for a stopped one at
    // its first check. The disconnect brings the engine out of the failed stage.
    bridge->health = TunnelHealth{};
    waitOrThrow(engine()->disconnect(QStringLiteral("home_toggle")));
    // A click on a drawn "Connect" connects; a double click on the drawn "Disconnect" (both
    // presses before the next frame) stops the tunnel and connects nothing.
    {
        harness.waitForFrame();
        QQuickItem *button = child(page, QStringLiteral("vpn-connect-button"));
        ASSERT_EQ(button->property("label").toString(), "Connect");
        // Worked out anew at each click, since the button's label, and with it perhaps its size,
        // changes between them.
        const auto centre = [button] {
            return button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        };
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre());
        ASSERT_TRUE(settleUntil([&] { return vm->connected(); }));
        // The model is connected before the page shows it. The frame puts "Disconnect" on screen,
        // so the next press is one the user aimed at that label.
        harness.waitForFrame();
        ASSERT_EQ(button->property("label").toString(), "Disconnect");
        // Counts over the bridge's whole history, connects of the earlier parts included, so only
        // the difference between two counts says anything.
        const auto connects = [&] {
            return std::count_if(bridge->calls.begin(), bridge->calls.end(),
                                 [](const QString &call) { return call.startsWith(QStringLiteral("connect ")); });
        };
        const auto connectsBefore = connects();
        // Sends both clicks with no frame between them. The first stops the tunnel; by the second
        // the model may be idle already while the screen still says "Disconnect", and it must not
        // be taken as a wish to connect.
        QTest::mouseDClick(harness.window(), Qt::LeftButton, {}, centre());
        settleEvents();
        harness.waitForFrame();
        // Events run once more after the frame, so a connect that the frame itself set off would
        // have reached the bridge before the count.
        settleEvents();
        EXPECT_EQ(stage(), EngineStage::idle);
        EXPECT_EQ(connects(), connectsBefore);
        EXPECT_EQ(button->property("label").toString(), "Connect");

        // A double click as the platform counts it, its second press after "Connect" is on
        // screen: the second press belongs to the first click and connects nothing.
        {
            // Sends the single events by hand, because a frame has to fall between the two clicks
            // and the second must arrive as a press followed by a double-click event. The buttons
            // argument is the state after the event, hence none on a release.
            const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
                const QPointF at = centre();
                QMouseEvent event(type, at, harness.window()->mapToGlobal(at), Qt::LeftButton, buttons, {});
                QCoreApplication::sendEvent(harness.window(), &event);
            };
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre());
            ASSERT_TRUE(settleUntil([&] { return vm->connected(); }));
            harness.waitForFrame();
            ASSERT_EQ(button->property("label").toString(), "Disconnect");
            const auto connectsFirst = connects();
            send(QEvent::MouseButtonPress, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
            settleEvents();
            harness.waitForFrame();
            // Makes sure that the second press really meets a drawn "Connect", which is what sets
            // this case apart from the one before.
            ASSERT_EQ(button->property("label").toString(), "Connect");
            send(QEvent::MouseButtonPress, Qt::LeftButton);
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
            settleEvents();
            harness.waitForFrame();
            settleEvents();
            EXPECT_EQ(stage(), EngineStage::idle);
            EXPECT_EQ(connects(), connectsFirst);
            EXPECT_EQ(button->property("label").toString(), "Connect");
        }

        // Two quick presses on "Disconnect" from the keyboard, the second while the next frame,
        // which took the items' state after the first, is still being drawn: the user has not
        // seen "Connect" yet, so it does nothing. Once that frame is on screen, a press connects.
        QQuickWindow &window = *harness.window();
        window.requestActivate();
        QStringList walked;
        ASSERT_TRUE(tabTo(window, QStringLiteral("vpn-connect-button"), 30, &walked)) << walked.join(' ').toStdString();
        // Both cases press the same key twice; they differ only in when the second press comes,
        // and so in whether the tunnel ends up connected.
        struct Case {
            const char *name;
            bool duringNextFrame;
            bool endsConnected;
        };
        for (const Case &c : {Case{"second press while the next frame is drawn", true, false},
                              Case{"second press once the next frame is shown", false, true}}) {
            SCOPED_TRACE(c.name);
            // Each turn starts from a stopped tunnel with "Connect" drawn, whatever the turn
            // before left.
            waitOrThrow(engine()->disconnect(QStringLiteral("home_toggle")));
            harness.waitForFrame();
            QTest::keyClick(&window, Qt::Key_Space);
            ASSERT_TRUE(settleUntil([&] { return vm->connected(); }));
            harness.waitForFrame();
            ASSERT_EQ(button->property("label").toString(), "Disconnect");
            const auto connectsFirst = connects();
            // The first frame that takes "Connect" from the items: the second press comes after
            // its sync and before its swap, or once it is on screen.
            bool syncedConnect = false;
            bool secondPressed = false;
            const auto secondPress = [&] {
                // Marked before the key is sent: handling the key may bring on another frame,
                // whose handler would otherwise press a second time.
                secondPressed = true;
                QTest::keyClick(&window, Qt::Key_Space);
            };
            // A direct connection runs the handler at the very moment the window emits the signal.
            // Queued, it would run after the frame had gone by, and the label read would not be
            // the one the frame took.
            const QMetaObject::Connection sync = QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [&] {
                syncedConnect = syncedConnect || button->property("label").toString() == QLatin1String("Connect");
            }, Qt::DirectConnection);
            // afterRendering comes once the frame is drawn and before it is shown. Requiring
            // syncedConnect leaves out frames that still carry "Disconnect".
            const QMetaObject::Connection rendered = QObject::connect(&window, &QQuickWindow::afterRendering, &window, [&] {
                if (c.duringNextFrame && syncedConnect && !secondPressed)
                    secondPress();
            }, Qt::DirectConnection);
            QTest::keyClick(&window, Qt::Key_Space);
            harness.waitForFrame();
            // The handlers hold references to this turn's variables, so they must be gone before
            // the turn ends.
            QObject::disconnect(sync);
            QObject::disconnect(rendered);
            // Without this check a frame that still took "Disconnect" would let the case pass
            // without its moment having been met.
            ASSERT_TRUE(syncedConnect);
            if (!c.duringNextFrame)
                secondPress();
            ASSERT_TRUE(secondPressed);
            settleEvents();
            // A press that counts adds exactly one connect. For the press that must do nothing, a
            // further frame and its events pass first, so that a late connect would show in the
            // count.
            if (c.endsConnected) {
                EXPECT_TRUE(settleUntil([&] { return vm->connected(); }));
                EXPECT_EQ(connects(), connectsFirst + 1);
            } else {
                harness.waitForFrame();
                settleEvents();
                EXPECT_EQ(stage(), EngineStage::idle);
                EXPECT_EQ(connects(), connectsFirst);
            }
            harness.waitForFrame();
            EXPECT_EQ(button->property("label").toString(), c.endsConnected ? "Disconnect" : "Connect");
        }
        // The second case ends connected; the parts below start with the tunnel down.
        waitOrThrow(engine()->disconnect(QStringLiteral("home_toggle")));
    }
    // Measured and awaited before the page opens, so the times are there when its rows are built.
    waitOrThrow(container->notifier(vpnNodeLatencyProvider)->measure());
    // Each page from here on gets its own harness, so a warning is pinned to the page that gave
    // it. The page variable is reused, while vm still belongs to the first home page.
    QmlHarness list;
    page = list.showPage(vpnLocationsScreenUrl(), {}, QSize(400, 860));
    ASSERT_TRUE(page) << list.warnings().join('\n').toStdString();
    auto *locations = modelOf<VpnLocationsModel>(page);
    ASSERT_TRUE(locations);
    ASSERT_TRUE(settleUntil([&] {
        return locations->meSection()["state"] == QStringLiteral("rows") && locations->byoSection()["state"] == QStringLiteral("rows");
    }));
    list.waitForFrame();
    ASSERT_TRUE(child(page, QStringLiteral("me-latency-nl-ams-02")));
    EXPECT_EQ(child(page, QStringLiteral("me-latency-nl-ams-02"))->property("text").toString(), "20ms");
    // Hysteria 2: listed, dimmed, never measured.
    EXPECT_FALSE(child(page, QStringLiteral("me-latency-jp-tyo-01"))->property("visible").toBool());
    // A server that cannot be dialled is dimmed, and the row next to it has full opacity, so the
    // dimming is shown to be that row's own.
    EXPECT_LT(child(page, QStringLiteral("me-node-jp-tyo-01"))->property("opacity").toDouble(), 1.0);
    EXPECT_EQ(child(page, QStringLiteral("me-node-nl-ams-02"))->property("opacity").toDouble(), 1.0);
    screenshot(list, QStringLiteral("locations"));
    // Typed key by key, as a person does.
    const QStringList lost = typeWord(*list.window(), child(page, QStringLiteral("locations-search")), QStringLiteral("ams"));
    EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
    EXPECT_EQ(locations->search(), QStringLiteral("ams"));
    // Set on the model directly, since typing has been covered just above. The screenshot waits
    // for the frame that shows the result.
    locations->setSearch(QStringLiteral("zzz"));
    screenshot(list, QStringLiteral("locations_no_match"));
    EXPECT_TRUE(list.warnings().isEmpty()) << list.warnings().join('\n').toStdString();

    // By the keyboard alone, from the page as it opens: Tab reaches the search, where typed keys
    // land, and the own server, whose rename Left and Return open as the swipe does.
    {
        QmlHarness keys;
        QQuickItem *opened = keys.showPage(vpnLocationsScreenUrl(), {}, QSize(400, 860));
        ASSERT_TRUE(opened) << keys.warnings().join('\n').toStdString();
        auto *keyed = modelOf<VpnLocationsModel>(opened);
        // The own server's row exists only once its list has loaded; before that Tab would have
        // nothing to reach.
        ASSERT_TRUE(settleUntil([&] { return keyed->byoSection()["state"] == QStringLiteral("rows"); }));
        QQuickWindow &window = *keys.window();
        window.requestActivate();
        keys.waitForFrame();
        QStringList walked;
        ASSERT_TRUE(tabTo(window, QStringLiteral("locations-search"), 6, &walked)) << walked.join(' ').toStdString();
        typeText(&window, QStringLiteral("home"));
        EXPECT_EQ(keyed->search(), QStringLiteral("home"));
        // Clears the word typed above, so the walk to the own server goes through the full list.
        // The frame lets the rows come back before Tab is pressed.
        keyed->setSearch(QString());
        keys.waitForFrame();
        ASSERT_TRUE(tabTo(window, QStringLiteral("byo-row-byo-1"), 8, &walked)) << walked.join(' ').toStdString();
        pushed().clear();
        // Left uncovers the actions and moves the focus to the first one, rename. Return on it
        // opens the manage page and hands the focus back to the row, so the keyboard user is not
        // left on a button that slides away.
        QTest::keyClick(&window, Qt::Key_Left);
        EXPECT_EQ(focusedName(window), QStringLiteral("byo-rename-byo-1"));
        QTest::keyClick(&window, Qt::Key_Return);
        EXPECT_EQ(pushed(), QStringList{QStringLiteral("/vpn/byo/byo-1")});
        EXPECT_EQ(focusedName(window), QStringLiteral("byo-row-byo-1"));
        auto *swipe = child(opened, QStringLiteral("byo-swipe-byo-1"))->property("swipe").value<QObject *>();
        // The row slides shut in an animation on real time, which the test's clock does not drive,
        // so its position is waited for and not read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return swipe->property("value").toReal() == 0; }, 5000));
        EXPECT_TRUE(keys.warnings().isEmpty()) << keys.warnings().join('\n').toStdString();
    }

    // Adding an own server, with its command shown; managing one.
    QmlHarness adding;
    page = adding.showPage(byoAddScreenUrl(), {}, QSize(400, 1200));
    ASSERT_TRUE(page) << adding.warnings().join('\n').toStdString();
    auto *add = modelOf<VpnByoAddModel>(page);
    ASSERT_TRUE(add);
    screenshot(adding, QStringLiteral("byo_add"));
    add->generate();
    // The command and the install state arrive separately, and the page shows both, so the picture
    // waits for the two of them.
    ASSERT_TRUE(settleUntil([&] { return !add->command().isEmpty() && add->installState().has_value(); }));
    adding.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("byo-command-block"))->isVisible());
    screenshot(adding, QStringLiteral("byo_add_command"));
    EXPECT_TRUE(adding.warnings().isEmpty()) << adding.warnings().join('\n').toStdString();

    QmlHarness managing;
    // The page gets its server id as an initial property, and byo-1 is the own server already
    // shown in the locations list.
    page = managing.showPage(byoManageScreenUrl(), {{QStringLiteral("nodeId"), QStringLiteral("byo-1")}}, QSize(400, 860));
    ASSERT_TRUE(page) << managing.warnings().join('\n').toStdString();
    auto *manage = modelOf<VpnByoManageModel>(page);
    ASSERT_TRUE(manage);
    ASSERT_TRUE(settleUntil([&] { return manage->view() == QStringLiteral("body"); }));
    // Opens the question for the picture and leaves it unanswered, so the server is not deleted.
    manage->askDelete();
    screenshot(managing, QStringLiteral("byo_manage"));
    EXPECT_TRUE(managing.warnings().isEmpty()) << managing.warnings().join('\n').toStdString();

    // The developer pages: diagnostics (reached in developer mode) and the quick link screen,
    // which no route reaches, built directly.
    container->set(activeServiceProvider, std::optional<MobileService>(MobileService{3, QStringLiteral("Ostrel Plus")}));
    QmlHarness diagnostics;
    page = diagnostics.showPage(vpnDiagnosticsScreenUrl(), {}, QSize(400, 1800));
    ASSERT_TRUE(page) << diagnostics.warnings().join('\n').toStdString();
    // The diagnostics page keeps this panel's model in a property of its own, so modelOf(), which
    // looks at "vm", is of no use here.
    auto *remote = qobject_cast<VpnReportPanelModel *>(page->property("remoteConfig").value<QObject *>());
    ASSERT_TRUE(remote);
    // Any state but loading will do: the check is about the page drawing without warnings, not
    // about the report's result.
    ASSERT_TRUE(settleUntil([&] { return remote->state() != QStringLiteral("loading"); }));
    diagnostics.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("vpn-xray-probe")));
    EXPECT_TRUE(child(page, QStringLiteral("vpn-target-node")));
    screenshot(diagnostics, QStringLiteral("diagnostics"));
    EXPECT_TRUE(diagnostics.warnings().isEmpty()) << diagnostics.warnings().join('\n').toStdString();
    // At the narrowest window each token row's label ends before its value begins.
    {
        QmlHarness narrow;
        QQuickItem *small = narrow.showPage(vpnDiagnosticsScreenUrl(), {}, QSize(360, 1800));
        ASSERT_TRUE(small) << narrow.warnings().join('\n').toStdString();
        narrow.waitForFrame();
        // Finds the token rows by their shape, an item with a "row" property and a string label,
        // whatever their object names. A lambda cannot call itself by name, so it is handed in as
        // an argument, and the return type is written out for the recursive call.
        const auto rowsUnder = [](QQuickItem *item, QList<QQuickItem *> &rows, const auto &self) -> void {
            if (item->property("row").isValid() && item->property("label").typeId() == QMetaType::QString)
                rows.append(item);
            for (QQuickItem *below : item->childItems())
                self(below, rows, self);
        };
        QList<QQuickItem *> rows;
        rowsUnder(small, rows, rowsUnder);
        // Keeps the loop below from passing over an empty list if the rows should change their
        // shape.
        ASSERT_GE(rows.size(), 4);
        for (QQuickItem *row : rows) {
            const QList<QQuickItem *> parts = row->childItems();
            // The two texts are told apart by their C++ class: the label is a plain Text, the
            // value a TextEdit. Only the row's direct children are searched.
            const auto label = std::find_if(parts.begin(), parts.end(), [](QQuickItem *part) { return part->inherits("QQuickText"); });
            const auto value = std::find_if(parts.begin(), parts.end(), [](QQuickItem *part) { return part->inherits("QQuickTextEdit"); });
            ASSERT_TRUE(label != parts.end() && value != parts.end());
            // contentWidth is the width of the text itself, where the item's own width may be
            // stretched by the layout. A label at x 0 with 120 px of text needs its value to begin
            // at 120 or later.
            EXPECT_LE((*label)->x() + (*label)->property("contentWidth").toReal(), (*value)->x())
                << row->property("label").toString().toStdString();
        }
        screenshot(narrow, QStringLiteral("diagnostics_360"));
        EXPECT_TRUE(narrow.warnings().isEmpty()) << narrow.warnings().join('\n').toStdString();
    }

    // Built by its address like the others; the status line is checked as drawn and must say that
    // this screen parses a link without dialling it.
    QmlHarness quick;
    page = quick.showPage(devQuickVmessScreenUrl(), {}, QSize(400, 860));
    ASSERT_TRUE(page) << quick.warnings().join('\n').toStdString();
    EXPECT_EQ(child(page, QStringLiteral("quick-status"))->property("text").toString(), "windows \u00b7 parse-only");
    screenshot(quick, QStringLiteral("dev_quick_vmess"));
    EXPECT_TRUE(quick.warnings().isEmpty()) << quick.warnings().join('\n').toStdString();
}
