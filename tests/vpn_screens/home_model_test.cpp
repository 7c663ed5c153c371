// The home screen's view model over the real engine and account providers: the toggle's
// roads, the connect timeout, the live timer, the throughput samples, and the typed rail and
// fastest flows with their fallbacks, cancels and refusals.

#include "vpn_screens_test_support.h"

#include "features/vpn/presentation/vpn_connect_flows.h"
#include "features/vpn/presentation/vpn_home_model.h"
#include "features/vpn/presentation/vpn_log_panel_model.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/async/with_timeout.h"

#include <exceptions.h>

#include <QSignalSpy>

using namespace ostrel;
using namespace ostrel::vpn;
using namespace ostrel::vpn::test;

namespace {

const QString kNodeLink = QStringLiteral("vless://u@127.0.0.1:443?security=tls#US%20%C2%B7%20New%20York");
const QString kDevLink = QStringLiteral("vless://d@127.0.0.2:443#dev");
const QString kStoredLink = QStringLiteral("vless://s@127.0.0.3:443#stored");

// Parses the link anew on each call, so comparing a provider's value with node() compares contents
// and not one shared object.
VpnNode node() { return VpnNode::fromParsedVpnUri(parseVpnUri(kNodeLink)); }
DevTestServer devServer() { return DevTestServer{-1, QStringLiteral("vless"), kDevLink, QStringLiteral("Dev \u00b7 San Jose"), QStringLiteral("127.0.0.2")}; }
MobileService service() { return MobileService{0, QStringLiteral("Ostrel Plus")}; }

// Fixture for tests that drive the view model itself. What the model did is read from outside:
// dialled links from the scripted bridge's call list, navigation from visited, and messages from
// the toast spy.
class HomeModelTest : public VpnScreensTest {
protected:
    // Builds the model on the current container, so selections and bridge answers that must be
    // there from the start are set before this call. Each call also replaces the spy, so toasts of
    // an earlier model are no longer counted.
    std::unique_ptr<VpnHomeModel> makeModel()
    {
        auto model = std::make_unique<VpnHomeModel>(*container, navigation());
        // The spy is attached before the events are settled, so a toast sent while the model
        // starts up is recorded too.
        toasts = std::make_unique<QSignalSpy>(model.get(), &VpnHomeModel::toast);
        settleEvents();
        return model;
    }
    void setAutoPick(bool on) { container->notifier(vpnAutoPickProvider)->set(on); }
    // Returns the dialled links in order. A call is recorded as "connect " plus the link, so
    // cutting 8 characters leaves the link; "disconnect" does not match the prefix and is not
    // taken for a dial.
    QStringList connects() const
    {
        QStringList found;
        for (const QString &call : bridge->calls) {
            if (call.startsWith(QStringLiteral("connect ")))
                found.append(call.mid(8));
        }
        return found;
    }
    // Joins the signal's first two arguments as text and kind, for example "Connection timed
    // out|error", so one string comparison checks both.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &args : *toasts)
            texts.append(args.at(0).toString() + u'|' + args.at(1).toString());
        return texts;
    }
    // Stores a server link under the service as an earlier session would have left it, and waits
    // for the write to end so that a read straight after finds it.
    void remember(const QString &link)
    {
        waitOrThrow(persistActiveVpnServiceSelection(*container, service(), QStringLiteral("Stored"), link));
    }
    // Builds the body of a refusal. The first arg() fills %1 with the status and the second fills
    // %2 with the code, so 503 and "vpn.refused" give "status":503,"code":"vpn.refused".
    static std::string problem(int status, const char *code)
    {
        return QStringLiteral(R"({"title":"Refused","status":%1,"code":"%2"})").arg(status).arg(QLatin1String(code)).toStdString();
    }

    // Null until makeModel() has run, and toastTexts() dereferences it unchecked, so a test must
    // make a model before it asks for toasts.
    std::unique_ptr<QSignalSpy> toasts;
};

}  // namespace

// Checks the order in which toggle() considers the choices. Rows set several choices at once where
// the order matters, and the outcome is either one navigation or one dial.
TEST_F(HomeModelTest, TheToggleTakesTheFirstRoadThatMatches)
{
    struct Row {
        const char *why;
        bool node, dev, service, autoPick, signedIn;
        // The prefix decides how the row is checked: "push " or "go " means a visited location,
        // and other text must occur in the dialled link.
        QString expected;  // a location visited, or the host dialled
    };
    // Read together, the rows give the order: a chosen server, then a developer server, then
    // auto-pick, then the service, then the locations list. Being signed out turns the server,
    // auto-pick and service roads into the welcome screen, while the developer server still dials
    // and an empty choice still opens the locations.
    const Row rows[] = {
        {"auto-pick beats the service road", false, false, true, true, true, QStringLiteral("nl-ams-02")},
        {"the server beats the developer server", true, true, false, true, true, QStringLiteral("127.0.0.1")},
        {"a developer server needs no sign-in", false, true, true, false, false, QStringLiteral("127.0.0.2")},
        {"the service by the typed rail", false, false, true, false, true, QStringLiteral("de-fra-01")},
        {"nothing chosen, signed in", false, false, false, false, true, QStringLiteral("push /vpn/locations")},
        {"nothing chosen, signed out", false, false, false, false, false, QStringLiteral("push /vpn/locations")},
        {"auto-pick while signed out", false, false, false, true, false, QStringLiteral("go /onboard/welcome")},
        {"the service while signed out", false, false, true, false, false, QStringLiteral("go /onboard/welcome")},
        {"the server while signed out", true, false, false, false, false, QStringLiteral("go /onboard/welcome")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Each row needs an empty record, because the checks below demand exactly one visited
        // location or exactly one dial.
        freshDevice();
        if (row.signedIn)
            signIn();
        setAutoPick(row.autoPick);
        if (row.node)
            container->set(activeSublinkServerProvider, std::optional<VpnNode>(node()));
        if (row.dev)
            container->set(activeDevServerProvider, std::optional<DevTestServer>(devServer()));
        if (row.service)
            container->set(activeServiceProvider, std::optional<MobileService>(service()));
        auto model = makeModel();
        ASSERT_EQ(model->buttonLabel(), "Connect");
        ASSERT_TRUE(model->buttonPrimary());
        model->toggle();
        if (row.expected.startsWith(QStringLiteral("push ")) || row.expected.startsWith(QStringLiteral("go "))) {
            // Checked straight after toggle() with no settling in between, so navigation has to
            // happen inside the call. The stage must stay idle, or the button would read "Cancel"
            // behind the new screen.
            EXPECT_EQ(visited, QStringList{row.expected});
            EXPECT_EQ(stage(), EngineStage::idle);
            continue;
        }
        // The button reads "Cancel" before any network work.
        EXPECT_EQ(model->buttonLabel(), "Cancel");
        EXPECT_FALSE(model->buttonPrimary());
        EXPECT_TRUE(settleUntil([&] { return stage() == EngineStage::connected; })) << connects().join(u' ').toStdString();
        // Stops the test here when the count is wrong, since first() on an empty list is not
        // allowed. A second dial would mean that two roads ran for one tap.
        ASSERT_EQ(connects().size(), 1);
        EXPECT_TRUE(connects().first().contains(row.expected)) << connects().first().toStdString();
        EXPECT_EQ(model->buttonLabel(), "Disconnect");
        EXPECT_TRUE(visited.isEmpty());
        EXPECT_FALSE(model->connectTimeoutRunning());  // the stage left connecting
    }
}

// Two places hold the choice: the stored selection, which a disconnect clears, and the active
// server provider, which keeps its value so that the next Connect has a server to dial.
TEST_F(HomeModelTest, DisconnectForgetsTheStoredChoiceButKeepsTheActiveOne)
{
    signIn();
    setAutoPick(false);
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(node()));
    auto model = makeModel();
    model->toggle();
    ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
    // The selection is stored apart from the stage change, so it gets its own wait. Without it the
    // check after the disconnect could pass simply because nothing had been written yet.
    ASSERT_TRUE(settleUntil([&] { return waitOrThrow(container->future(activeVpnSelectionProvider)).has_value(); }));
    model->toggle();
    EXPECT_TRUE(settleUntil([&] { return stage() == EngineStage::idle; }));
    EXPECT_TRUE(settleUntil([&] { return !waitOrThrow(container->future(activeVpnSelectionProvider)).has_value(); }));
    EXPECT_EQ(container->read(activeSublinkServerProvider), node());
    EXPECT_EQ(model->buttonLabel(), "Connect");
}

// Covers three cases: a dial that hangs until the timeout, a timeout that fires when the tunnel is
// already up, and a model destroyed with its timeout still armed.
TEST_F(HomeModelTest, TheConnectTimeoutKeepsItsFirstDeadlineAndRereadsTheStage)
{
    signIn();
    setAutoPick(false);
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(node()));
    // Holding the dial keeps the stage at connecting while the scripted clock moves, so the
    // timeout is what ends the attempt.
    bridge->holdConnect = true;
    auto model = makeModel();
    model->toggle();
    settleEvents();
    ASSERT_TRUE(model->connectTimeoutRunning());
    clock->advance(20000);
    model->startConnectTimeout();  // the earlier deadline stands
    // 20 s and 15 s make 35 s since the first start, but only 15 s since the second. The timer
    // must be finished by now, which shows that the second call did not move the deadline.
    clock->advance(15000);
    EXPECT_FALSE(model->connectTimeoutRunning());
    EXPECT_TRUE(settleUntil([&] { return bridge->count(QStringLiteral("disconnect")) > 0; }));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Connection timed out|error"))) << toastTexts().join(u',').toStdString();
    // Lets the held dial return before the container and bridge are replaced. The late success
    // must not be left running into the second half of the test.
    bridge->releaseConnect();
    settleEvents();

    // While connected the timeout does nothing when it fires.
    model.reset();
    // The model was built on the old container, so it is destroyed first and the device is renewed
    // after that.
    freshDevice();
    signIn();
    setAutoPick(false);
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(node()));
    model = makeModel();
    model->toggle();
    ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
    model->startConnectTimeout();
    // 36 s is past the 35 s within which the first half's timeout fired, so this timer has fired
    // too. It finds the stage at connected and must neither disconnect nor show a toast.
    clock->advance(36000);
    EXPECT_EQ(bridge->count(QStringLiteral("disconnect")), 0);
    EXPECT_TRUE(model->connected());
    // Looks only at the second model's toasts, because makeModel() replaced the spy that saw
    // "Connection timed out".
    EXPECT_TRUE(toasts->isEmpty());

    // Leaving the screen drops the timer.
    model->startConnectTimeout();
    // The count is compared with itself and not with zero, since the engine's own polling runs on
    // the same clock while the tunnel is up.
    const int armed = clock->activeTimers();
    model.reset();
    EXPECT_LT(clock->activeTimers(), armed);
}

// Follows one connection from start to end on the scripted clock: timer text, the two sample
// series, the ping cells of the drawer, and what remains of them after the disconnect.
TEST_F(HomeModelTest, LiveTimerSamplesAndDrawerFollowTheConnection)
{
    signIn();
    setAutoPick(false);
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(node()));
    // Totals start at zero, so the later jump to 5000 and 700 stands out as the one sample that is
    // not zero in each series.
    bridge->connections = Json{{"downloadTotal", 0}, {"uploadTotal", 0}, {"connections", Json::array()}};
    auto model = makeModel();
    EXPECT_EQ(model->timerText(), "00:00:00");
    model->toggleDetails();  // not connected: nothing
    EXPECT_FALSE(model->detailsOpen());
    model->toggle();
    ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
    EXPECT_EQ(model->egressMain(), "New York");
    // The series has its full length from the start; new samples replace old ones, and the length
    // is checked again after 65 of them.
    EXPECT_EQ(model->down().size(), VpnHomeModel::kSamples);

    *pings = {30, 34};
    model->toggleDetails();
    EXPECT_TRUE(model->drawerShown());
    // Waits for the first scripted ping, 30, before time moves on, so that the value 34 seen later
    // is known to come from a second ping.
    ASSERT_TRUE(settleUntil([&] { return model->drawerCells().first().toMap()["value"] == QStringLiteral("30"); }));
    // Moves in steps of one second so that the totals can change between two ticks. In the 60th
    // second they rise from 0 to 5000 and 700, which makes that second's samples 5000 down and 700
    // up.
    for (int second = 1; second <= 65; ++second) {
        if (second == 60)
            bridge->connections = Json{{"downloadTotal", 5000}, {"uploadTotal", 700}, {"connections", Json::array()}};
        clock->advance(1000);
    }
    // 65 steps of one second are 1 minute and 5 seconds.
    EXPECT_EQ(model->timerText(), "00:01:05");
    EXPECT_TRUE(model->down().contains(5000.0));
    EXPECT_TRUE(model->up().contains(700.0));
    EXPECT_EQ(model->down().size(), VpnHomeModel::kSamples);
    // The 10 s ping brought the second sample and its jitter.
    EXPECT_EQ(model->drawerCells().first().toMap()["value"], QStringLiteral("34"));
    // The jitter is the distance between the two pings, 34 - 30 = 4 ms. The half before the dot
    // has no value here and shows a dash.
    EXPECT_EQ(model->drawerFacts().first().toMap()["value"], QStringLiteral("\u2014 \u00b7 4 ms"));

    // Disconnect: the samples stay for 2 s, then both series are zeros; the drawer flag stays.
    model->toggle();
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::idle; }));
    EXPECT_EQ(model->timerText(), "00:00:00");
    // The drawer is shown when it is open and the tunnel is up. The disconnect takes away the
    // second condition while detailsOpen() stays true.
    EXPECT_FALSE(model->drawerShown());
    EXPECT_TRUE(model->detailsOpen());
    // 1900 ms is just inside the 2 s for which the samples are kept; the next 200 ms bring the
    // total to 2100 ms and past it.
    clock->advance(1900);
    EXPECT_TRUE(model->down().contains(5000.0));
    clock->advance(200);
    EXPECT_EQ(model->down(), QList<qreal>(VpnHomeModel::kSamples, 0.0));
    EXPECT_EQ(model->up(), QList<qreal>(VpnHomeModel::kSamples, 0.0));
}

// A cancel has to reach a flow that is waiting on the network. The flow compares its connect
// intent with the engine's current one when the answer comes, and stops if they differ.
TEST_F(HomeModelTest, CancelWhileTheTypedRailWaitsStopsItBeforeItDials)
{
    signIn();
    setAutoPick(false);
    // Drops the cached subscription list so that the rail has to fetch it and runs into the delay
    // set below. With a cached list there would be no wait to cancel.
    container->invalidate(myVpnSubscriptionsProvider);
    fault("/api/me/vpn", {{"mode", "delay_head"}, {"ms", 1500}, {"times", 1}});
    container->set(activeServiceProvider, std::optional<MobileService>(service()));
    auto model = makeModel();
    model->toggle();
    ASSERT_EQ(model->buttonLabel(), "Cancel");
    // The button reads "Cancel" at this point, so this second press cancels the attempt and does
    // not start another.
    model->toggle();
    EXPECT_TRUE(settleUntil([&] { return stage() == EngineStage::idle; }));
    // The list arrives; the rail sees the moved intent and dials nothing.
    settleUntil([] { return false; }, 2500);
    // The wait above has a condition that stays false, so it lasts its full 2.5 s, longer than the
    // 1.5 s delay. The empty list therefore covers the time after the late answer as well.
    EXPECT_TRUE(connects().isEmpty());
    EXPECT_EQ(stage(), EngineStage::idle);
    EXPECT_TRUE(toasts->isEmpty());
}

// The flows as the toggle starts them, without the screen's hydrator turning a remembered
// link into the chosen server.
class ConnectFlowTest : public HomeModelTest {
protected:
    // Stands in for the view model towards the flows: toasts go into shown, and timeout calls are
    // counted instead of arming a timer. The callbacks capture the fixture, so it must outlive a
    // flow that uses them.
    home::ConnectScreen screen()
    {
        home::ConnectScreen screen;
        screen.screen = &owner;
        screen.toast = [this](const QString &message, const QString &kind) { shown.append(message + u'|' + kind); };
        screen.startTimeout = [this] { ++timeoutStarts; };
        screen.cancelTimeout = [this] { ++timeoutCancels; };
        return screen;
    }
    // Does the toggle's preparation by hand and then starts the rail. The access token is
    // dereferenced unchecked, so the test must have signed in before.
    void typedRail(std::optional<ActiveVpnSelection> previous)
    {
        home::ConnectContext context;
        context.container = container.get();
        context.engine = engine();
        context.service = service();
        context.accessToken = *container->read(magicLinkSessionAccessToken);
        // The intent is taken before the preflight and travels with the context. A later
        // disconnect or new intent makes this one stale, and that is how the flow learns that it
        // was overtaken.
        context.intent = engine()->beginConnectIntent();
        engine()->markConnectingPreflight(service().label);
        // Passes the earlier selection as already loaded, so the rail does not read the store;
        // nullopt means that there is no last server to fall back on.
        context.previous = home::PendingSelection::ready(std::move(previous));
        context.screen = screen();
        home::typedRailConnect(std::move(context));
    }
    static ActiveVpnSelection stored() { return ActiveVpnSelection::sublink(QStringLiteral("Stored"), kStoredLink); }

    // Lives as long as the fixture, so the flows in these tests do not meet a screen that has
    // gone; that case is tested with a real model further down.
    QObject owner;
    QStringList shown;
    int timeoutStarts = 0;
    int timeoutCancels = 0;
};

// The configuration request is refused in different ways. The status decides whether the rail
// looks for another link or ends the attempt.
TEST_F(ConnectFlowTest, TypedRailFailuresOfTheConfiguration)
{
    struct Row {
        const char *why;
        int status;
        bool stored;
        QString dialled;  // a part of the link dialled, empty for none
        QString toast;    // "text|kind", "*|error" for any error text, empty for none
        EngineStage stage;
    };
    // 503 allows a fallback: first the stored server link, then the link in the service's own
    // body, and only the second is announced with a toast. 451 and 404 end the attempt although a
    // stored link is there, which shows that the fallback depends on the status and not just on
    // having a link.
    const Row rows[] = {
        {"503 with a stored server link dials it", 503, true, QStringLiteral("127.0.0.3"), QString(), EngineStage::connected},
        {"503 without one takes the service's link body", 503, false, QStringLiteral("Frankfurt"),
         QStringLiteral("Using fallback connection|info"), EngineStage::connected},
        {"451 ends at once with the region text", 451, true, QString(),
         QStringLiteral("VPN isn't available in your region.|error"), EngineStage::idle},
        {"404 ends the attempt with a friendly error", 404, true, QString(), QStringLiteral("*|error"), EngineStage::idle},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        freshDevice();
        shown.clear();
        timeoutCancels = 0;
        signIn();
        answer("/api/me/vpn/config", row.status, problem(row.status, "vpn.refused"));
        typedRail(row.stored ? std::optional<ActiveVpnSelection>(stored()) : std::nullopt);
        // typedRail() has already put the stage at connecting, so this wait ends when the attempt
        // does and does not pass on the idle stage from before.
        ASSERT_TRUE(settleUntil([&] { return stage() != EngineStage::connecting; })) << engineStageName(stage()).toStdString();
        settleEvents();
        EXPECT_EQ(stage(), row.stage) << engineStageName(stage()).toStdString();
        if (row.dialled.isEmpty()) {
            EXPECT_TRUE(connects().isEmpty());
        } else {
            ASSERT_EQ(connects().size(), 1);
            EXPECT_TRUE(connects().first().contains(row.dialled)) << connects().first().toStdString();
        }
        if (row.toast.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();
        } else if (row.toast.startsWith(u'*')) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown.first().endsWith(QStringLiteral("|error"))) << shown.first().toStdString();
            // "|error" alone is 6 characters, so a size above 7 means at least two characters of
            // text in front of it.
            EXPECT_GT(shown.first().size(), 7);
        } else {
            EXPECT_EQ(shown, QStringList{row.toast});
        }
        // An attempt that ends in idle cancels the timeout itself, exactly once. After a
        // successful fallback the flow makes no such call; in the real screen the timeout stops
        // when the stage leaves connecting.
        EXPECT_EQ(timeoutCancels, row.stage == EngineStage::idle ? 1 : 0);
    }
}

// Calls the fallback step directly. Its result says whether the step dealt with the failure: false
// sends the caller on to its next option, true ends the matter even if nothing was dialled.
TEST_F(ConnectFlowTest, TheLastNodeStepStopsWhenOvertaken)
{
    signIn();
    // Blank or missing links are no node; a fault other than time-out, transport or 5xx is not handled.
    home::ConnectContext context;
    context.container = container.get();
    context.engine = engine();
    context.service = service();
    context.intent = engine()->beginConnectIntent();
    context.screen = screen();
    const auto failure503 = std::make_exception_ptr(api::OstrelApiException(api::Problem{.status = 503}));
    context.previous = home::PendingSelection::ready(ActiveVpnSelection::sublink(QStringLiteral("Blank"), QStringLiteral(" ")));
    // A time-out is a failure that this step accepts, so the false result here comes from the
    // blank link alone.
    EXPECT_FALSE(waitOrThrow(home::dialLastNode(context, std::make_exception_ptr(core::TimeoutError(10s)))));
    context.previous = home::PendingSelection::ready(stored());
    // The reverse of the check above: the link is usable and the 404 is what makes the step
    // decline.
    EXPECT_FALSE(waitOrThrow(home::dialLastNode(context, std::make_exception_ptr(api::OstrelApiException(api::Problem{.status = 404})))));

    // A disconnect while the remembered selection loads: handled, nothing dialled.
    remember(kStoredLink);
    // The gate holds the store's read open, which creates the moment between asking for the
    // selection and receiving it.
    ostrel::testing::Gate gate;
    store->holdReads = &gate;
    // load() starts the read from the store instead of passing a value, so holdReads has to be set
    // before this line.
    context.previous = home::PendingSelection::load(container->read(activeVpnSelectionStoreProvider));
    auto dialling = home::dialLastNode(context, failure503);
    // Makes the context's intent stale while the step is still waiting for the selection.
    waitOrThrow(engine()->disconnect(QStringLiteral("home_toggle")));
    // Detached before it is opened, so later reads do not stop at a gate that is local to this
    // test.
    store->holdReads = nullptr;
    gate.open();
    // True although nothing was dialled: the user's disconnect settled the attempt, and false
    // would let the caller go on to another fallback.
    EXPECT_TRUE(waitOrThrow(std::move(dialling)));
    EXPECT_TRUE(connects().isEmpty());

    // Not overtaken: the node is stored again under the service and dialled.
    context.intent = engine()->beginConnectIntent();
    // The disconnect made the old intent stale, so a new one was taken above; with the old one
    // this call would stop again without dialling.
    context.previous = home::PendingSelection::ready(stored());
    EXPECT_TRUE(waitOrThrow(home::dialLastNode(context, failure503)));
    EXPECT_EQ(connects(), QStringList{kStoredLink});
    EXPECT_EQ(waitOrThrow(container->future(activeVpnSelectionProvider)),
              ActiveVpnSelection::sublink(QStringLiteral("Stored"), kStoredLink));
}

// Three runs of the fastest flow: profiles refused with 404, profiles lost in transit, and a
// normal pick. The first two differ in whether the stored server may be used.
TEST_F(ConnectFlowTest, FastestFlowFallsBackOrEndsWithItsOwnReason)
{
    // No candidate at all.
    signIn();
    setAutoPick(true);
    fault("/api/vpn/profile", {{"mode", "status"}, {"status", 404}});
    home::connectAutoFastest(*container, screen());
    // Read straight after the call, without settling events: the flow names the attempt and moves
    // to connecting before it waits for the network.
    EXPECT_EQ(engine()->snapshot().activeRemark, QStringLiteral("Auto \u00b7 Fastest"));
    EXPECT_EQ(stage(), EngineStage::connecting);
    ASSERT_TRUE(settleUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Could not load this server. Please try again.|error")});
    EXPECT_EQ(stage(), EngineStage::idle);
    EXPECT_TRUE(connects().isEmpty());

    // Every profile lost: the stored server link is dialled instead.
    freshDevice();
    shown.clear();
    signIn();
    setAutoPick(true);
    remember(kStoredLink);
    // A dropped connection counts as a transport failure, unlike the 404 above, so the flow may
    // turn to the stored link instead of ending with an error.
    fault("/api/vpn/profile", {{"mode", "drop"}});
    home::connectAutoFastest(*container, screen());
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::connected; }));
    EXPECT_EQ(connects(), QStringList{kStoredLink});
    // No toast is shown for this fallback, so the log line is the trace that tells it from a
    // normal pick.
    EXPECT_TRUE(container->read(vpnLogProvider)->asText().contains(QStringLiteral("[vpn] auto pick failed \u2192 last node")));
    EXPECT_TRUE(shown.isEmpty());

    // A pick that works makes the fastest server the chosen one.
    freshDevice();
    signIn();
    setAutoPick(true);
    // Set back to zero because the earlier runs share this counter.
    timeoutStarts = 0;
    home::connectAutoFastest(*container, screen());
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::connected; }));
    EXPECT_TRUE(connects().first().contains(QStringLiteral("nl-ams-02")));
    EXPECT_EQ(container->read(activeSublinkServerProvider)->host, QStringLiteral("nl-ams-02.vpn.example.net"));
    EXPECT_EQ(timeoutStarts, 1);  // only after the measurement
}

// The model is destroyed while the measurement is still running. The flow must notice on its
// return that its screen has gone and must not start a tunnel.
TEST_F(HomeModelTest, AMeasurementThatEndsAfterTheScreenWentDialsNothing)
{
    signIn();
    setAutoPick(true);
    fault("/api/vpn/profile", {{"mode", "delay_head"}, {"ms", 600}});
    auto model = makeModel();
    model->toggle();
    model.reset();
    settleUntil([] { return false; }, 1500);
    // The wait above runs for 1.5 s against a reply delay of 600 ms, so the measurement has had
    // time to come back before the list is checked.
    EXPECT_TRUE(connects().isEmpty());
    EXPECT_EQ(stage(), EngineStage::connecting);  // until "Cancel" or the engine's own watchdog
}

// The panel exists only while developer mode is on. It reads the native log on a timer, and its
// title carries the number of lines.
TEST_F(HomeModelTest, DeveloperModeAddsTheNativeLogPanel)
{
    auto model = makeModel();
    EXPECT_FALSE(model->logPanel());
    container->set(devModeProvider, true);
    settleEvents();
    auto *panel = qobject_cast<VpnLogPanelModel *>(model->logPanel());
    ASSERT_TRUE(panel);
    // The first read arrives asynchronously, so the title is waited for. The 0 in parentheses is
    // the line count, which becomes 2 after the two entries below.
    ASSERT_TRUE(settleUntil([&] { return panel->title() == QStringLiteral("VPN LOG \u00b7 native (0) \u00b7 b9"); }));
    EXPECT_TRUE(panel->lines().isEmpty());

    engine()->addDesktopLog(QStringLiteral("connect FAIL reason=probe"));
    engine()->addDesktopLog(QStringLiteral("tunnel up"));
    clock->advance(3000);  // the 3 s refresh
    ASSERT_TRUE(settleUntil([&] { return panel->lines().size() == 2; }));
    EXPECT_EQ(panel->title(), "VPN LOG \u00b7 native (2) \u00b7 b9");
    // The two entries differ in kind: the failed connect is marked as a warning and the plain
    // status line is not.
    EXPECT_TRUE(panel->lines()[0].toMap()["warn"].toBool());
    EXPECT_FALSE(panel->lines()[1].toMap()["warn"].toBool());

    panel->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), panel->text());
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("VPN log copied|success")));
    panel->clear();
    ASSERT_TRUE(settleUntil([&] { return panel->lines().isEmpty(); }));

    container->set(devModeProvider, false);
    settleEvents();
    // The panel is gone from the model once the mode is off, so the pointer taken above is not
    // used after this point.
    EXPECT_FALSE(model->logPanel());
}

// The quit left the tunnel up on Amsterdam; at the next start Frankfurt answers first and the
// home's latency refresh picks it before the service answers. The home names the tunnel's
// own server, and the next choice once that tunnel is down.
TEST_F(HomeModelTest, ATunnelTakenOverAtStartShowsItsOwnServer)
{
    signIn();
    setAutoPick(true);
    auto model = makeModel();
    model->toggle();
    ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
    ASSERT_TRUE(connects().first().contains(QStringLiteral("nl-ams-02")));
    // Taken by value, because the model it came from is destroyed before the comparison.
    const std::optional<QString> amsterdam = model->location().title;
    ASSERT_TRUE(amsterdam);

    model.reset();
    container.reset();
    (*times.micros)[QStringLiteral("de-fra-01.vpn.example.net")] = 10000;
    // The new bridge and container act as a new start of the app. The bridge's call list begins
    // empty, so connects() further down covers only what happens after that start.
    bridge = std::make_shared<ScriptedTunnelBridge>();
    bridge->runningAtStart = RunningTunnel::Owner::thisApp;
    container = makeVpnContainer();
    signIn();
    model = makeModel();
    // First lets the latency refresh choose Frankfurt, now the quickest at 10000 microseconds.
    // Only then do the chosen server and the running tunnel's server differ, which is what the
    // test needs.
    ASSERT_TRUE(settleUntil([&] {
        const auto chosen = container->read(activeSublinkServerProvider);
        return chosen && chosen->host == QStringLiteral("de-fra-01.vpn.example.net");
    }));
    // Reading the provider starts the search for a running tunnel. It comes after the wait above
    // so that the tunnel is found late, with another server already chosen.
    container->read(vpnRunningTunnelAtStartProvider);
    ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
    EXPECT_EQ(model->location().title, amsterdam);
    EXPECT_TRUE(model->egressMain().contains(*amsterdam)) << model->egressMain().toStdString();
    // The running tunnel is attached to and not dialled again.
    EXPECT_TRUE(connects().isEmpty());

    // Once that tunnel ends, by itself too, the home names the next choice.
    bridge->feed->push(DesktopVpnState::disconnected);
    ASSERT_TRUE(settleUntil([&] { return !engine()->isLive(); }));
    // With the tunnel gone its server no longer takes precedence, so the title changes to the
    // choice made at start.
    EXPECT_EQ(model->location().title, QStringLiteral("Frankfurt"));
}

// Another session's tunnel found at start: named as such, and Disconnect stops it.
TEST_F(HomeModelTest, ATunnelOfAnotherSessionOffersOnlyItsDisconnect)
{
    signIn();
    setAutoPick(true);
    bridge->runningAtStart = RunningTunnel::Owner::otherSession;
    auto model = makeModel();
    container->read(vpnRunningTunnelAtStartProvider);
    // Waits for both signs, since the attach call is recorded on the bridge and the stage changes
    // in the engine. Exactly one attach is expected.
    ASSERT_TRUE(settleUntil([&] { return bridge->count(QStringLiteral("attach")) == 1 && stage() != EngineStage::idle; }));
    EXPECT_EQ(model->tunnelNotice(),
              QStringLiteral("Another session on this computer started this tunnel. Disconnect stops it for that session too."));
    EXPECT_EQ(model->error(), QString());  // no "Couldn't reach the server" panel
    EXPECT_EQ(model->buttonLabel(), QStringLiteral("Disconnect"));
    EXPECT_FALSE(model->buttonPrimary());

    // The tunnel is not this app's own, yet the press must end it and must not dial: one
    // disconnect, no connect.
    model->toggle();
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::idle; }));
    EXPECT_EQ(bridge->count(QStringLiteral("disconnect")), 1);
    EXPECT_TRUE(connects().isEmpty());
    EXPECT_EQ(model->tunnelNotice(), QString());
    EXPECT_EQ(model->buttonLabel(), QStringLiteral("Connect"));
    EXPECT_TRUE(model->buttonPrimary());
}

// Whose tunnel the home names: another session's found at start is a tunnel that runs (not
// "Not connected."), in neutral words; a guest is not offered to stop another user's tunnel.
TEST_F(HomeModelTest, TheHomeSaysWhoseTunnelRunsAndOffersAGuestNoDisconnect)
{
    struct Case {
        const char *who;
        bool signedIn;
        const char *notice;
        const char *button;
    };
    const Case cases[] = {
        {"signed in", true, "Another session on this computer started this tunnel. Disconnect stops it for that session too.",
         "Disconnect"},
        {"guest", false, "Another session on this computer started this tunnel. Sign in to use your own.", "Connect"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        // The container goes before the bridge it was built with is replaced. The new bridge's
        // counts start at zero, so the attach and disconnect counts below hold for this case
        // alone.
        container.reset();
        bridge = std::make_shared<ScriptedTunnelBridge>();
        bridge->runningAtStart = RunningTunnel::Owner::otherSession;
        container = makeVpnContainer();
        visited.clear();
        if (c.signedIn)
            signIn();
        setAutoPick(true);
        auto model = makeModel();
        container->read(vpnRunningTunnelAtStartProvider);
        ASSERT_TRUE(settleUntil([&] { return bridge->count(QStringLiteral("attach")) == 1 && stage() != EngineStage::idle; }));
        EXPECT_EQ(model->eyebrow(), QStringLiteral("ANOTHER SESSION"));
        const QVariantList headline = model->headline();
        ASSERT_EQ(headline.size(), 1);
        EXPECT_EQ(headline[0].toMap()[QStringLiteral("text")].toString(), QStringLiteral("A tunnel of another session is running."));
        EXPECT_EQ(headline[0].toMap()[QStringLiteral("color")].toString(), QStringLiteral("ink"));
        EXPECT_EQ(model->tunnelNotice(), QString::fromUtf8(c.notice));
        EXPECT_EQ(model->error(), QString());
        EXPECT_EQ(model->buttonLabel(), QString::fromUtf8(c.button));
        // The main style goes with Connect: the guest gets it, while the signed-in user sees a
        // plain Disconnect.
        EXPECT_EQ(model->buttonPrimary(), !c.signedIn);
        model->toggle();
        settleEvents();
        // A guest's tap asks for a sign-in; the other user's tunnel stays.
        EXPECT_EQ(bridge->count(QStringLiteral("disconnect")), c.signedIn ? 1 : 0);
        EXPECT_EQ(visited.contains(QStringLiteral("go /onboard/welcome")), !c.signedIn) << visited.join(u',').toStdString();
        EXPECT_TRUE(connects().isEmpty());
    }
}

// This app's tunnel that another session took over or stopped, or that a restart of the
// service ended: said in those words, never as a server this app could not reach; Connect is
// offered again.
TEST_F(HomeModelTest, ATunnelAnotherSessionTookOverOrStoppedIsSaidAsSuch)
{
    // One row for each reason that the service reports. The row holds the texts and colour the
    // home must show; a takeover uses "ink" because a tunnel still runs, the other two use
    // "danger".
    struct Case {
        TunnelHealth::Other other;
        const char *eyebrow;
        const char *headline;
        const char *color;
        const char *notice;
    };
    const Case cases[] = {
        {TunnelHealth::Other::tookOver, "ANOTHER SESSION", "Another session took over the tunnel.", "ink",
         "Another session on this computer connected, so its tunnel replaced this one. Connect takes it back."},
        {TunnelHealth::Other::stopped, "NO TUNNEL", "Another session stopped the tunnel.", "danger",
         "Another session on this computer disconnected the tunnel. Connect starts it again."},
        // A restart of the service is no other session's doing.
        {TunnelHealth::Other::serviceRestarted, "NO TUNNEL", "The VPN service restarted.", "danger",
         "The Ostrel VPN service restarted, which ended the tunnel. Connect starts it again."},
    };
    signIn();
    setAutoPick(false);
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(node()));
    auto model = makeModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headline);
        // One model goes through all the cases, so the bridge is made healthy again before the
        // press. Otherwise the new tunnel would be reported lost by the old case's answer.
        bridge->health = TunnelHealth{};
        bridge->connections = Json::object();
        model->toggle();
        ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
        bridge->health = TunnelHealth{false, QStringLiteral("vpn.internal"), QStringLiteral("the VPN service reports state=idle"), c.other};
        // The bridge keeps its counts over the cases, so the number before the loss is the base
        // for the check that no disconnect is sent.
        const int disconnects = bridge->count(QStringLiteral("disconnect"));
        // One second brings the next health poll, which reads the unhealthy answer set above.
        clock->advance(1000);
        ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::failed; }));
        EXPECT_EQ(model->error(), QString());  // no "Couldn't reach the server" panel
        EXPECT_EQ(model->eyebrow(), QString::fromUtf8(c.eyebrow));
        const QVariantList headline = model->headline();
        ASSERT_EQ(headline.size(), 1);
        EXPECT_EQ(headline[0].toMap()[QStringLiteral("text")].toString(), QString::fromUtf8(c.headline));
        EXPECT_EQ(headline[0].toMap()[QStringLiteral("color")].toString(), QString::fromUtf8(c.color));
        EXPECT_EQ(model->tunnelNotice(), QString::fromUtf8(c.notice));
        EXPECT_EQ(model->buttonLabel(), QStringLiteral("Connect"));
        EXPECT_TRUE(model->buttonPrimary());
        // Nothing goes to the other session's tunnel.
        EXPECT_EQ(bridge->count(QStringLiteral("disconnect")), disconnects);
        // The engine lets go of its side with "release" as the last call. A "disconnect" could
        // stop a tunnel that now belongs to someone else.
        EXPECT_EQ(bridge->calls.last(), QStringLiteral("release"));
    }
}

// A service that stops answering under a connected tunnel is told as the VPN service being
// unavailable, not as a server that cannot be reached; Connect is offered again.
TEST_F(HomeModelTest, AServiceThatStopsAnsweringIsToldAsSuch)
{
    signIn();
    setAutoPick(false);
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(node()));
    auto model = makeModel();
    bridge->connections = Json::object();
    model->toggle();
    ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
    // Here the health carries no other-session reason but the mark that the service is
    // unreachable, so an error text is expected, unlike in the takeover cases, where error() stays
    // empty.
    bridge->health = TunnelHealth{false, QStringLiteral("vpn.ipc.timeout"), QStringLiteral("the VPN service did not answer")};
    bridge->health.serviceUnreachable = true;
    clock->advance(1000);
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::failed; }));
    EXPECT_EQ(ui::classifyFriendlyError(model->error()), ui::FriendlyErrorKind::VpnServiceUnavailable) << model->error().toStdString();
    EXPECT_EQ(model->buttonLabel(), QStringLiteral("Connect"));
}

// After a tunnel lost to a service that did not answer, the service is asked on the poll's
// cadence, one question at a time, while the home says it is unavailable; once it answers
// after a restart the home tells the restart, offers Connect and stops asking. A Connect or
// a sign-out while it is away stops the asking too.
TEST_F(HomeModelTest, AServiceBackAfterAnAbsenceIsToldAsARestart)
{
    enum class Then { serviceReturns, connect, signOut };
    signIn();
    setAutoPick(false);
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(node()));
    auto model = makeModel();
    // Listening keeps the sign-out handling active during the test. The callback is empty because
    // the provider's own work is what counts.
    auto stopOnSignOut = container->listen(vpnSignOutDisconnectProvider, [](const std::monostate &) {});  // as the app's root
    const qint64 period = V2rayEngine::kOtherSessionPeriod.count();
    // The sign-out comes last because the earlier rounds need the account: each round begins with
    // a Connect to a server, which asks for a sign-in when signed out.
    for (const Then then : {Then::serviceReturns, Then::connect, Then::signOut}) {
        SCOPED_TRACE(int(then));
        bridge->health = TunnelHealth{};
        // Two separate answers are scripted: health is what the poll of a live tunnel gets, and
        // serviceAnswer is what the questions after the loss get.
        bridge->serviceAnswer = ScriptedTunnelBridge::unreachable();
        bridge->connections = Json::object();
        model->toggle();
        ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
        bridge->health = ScriptedTunnelBridge::unreachable();
        clock->advance(1000);
        ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::failed; }));
        const int asked = bridge->count(QStringLiteral("service"));
        // Settling after each period lets one answer arrive before the next question is due, so
        // five periods give exactly five questions.
        for (int i = 0; i < 5; ++i) {
            clock->advance(period);
            settleEvents();
        }
        // Asked once a period, and still away: the notice stays.
        EXPECT_EQ(bridge->count(QStringLiteral("service")) - asked, 5);
        EXPECT_EQ(ui::classifyFriendlyError(model->error()), ui::FriendlyErrorKind::VpnServiceUnavailable) << model->error().toStdString();
        EXPECT_EQ(model->buttonLabel(), QStringLiteral("Connect"));

        switch (then) {
        case Then::serviceReturns: {
            bridge->serviceAnswer = TunnelHealth{false, QStringLiteral("vpn.internal"), QStringLiteral("the VPN service reports state=idle"),
                                                 TunnelHealth::Other::serviceRestarted};
            clock->advance(period);
            ASSERT_TRUE(settleUntil([&] { return engine()->snapshot().otherSession == OtherSessionTunnel::serviceRestarted; }));
            EXPECT_EQ(model->error(), QString());
            const QVariantList headline = model->headline();
            ASSERT_EQ(headline.size(), 1);
            EXPECT_EQ(headline[0].toMap()[QStringLiteral("text")].toString(), QStringLiteral("The VPN service restarted."));
            EXPECT_EQ(model->buttonLabel(), QStringLiteral("Connect"));
            EXPECT_TRUE(model->buttonPrimary());
            break;
        }
        case Then::connect:
            // The health is restored before the press, or the next poll would end the new tunnel
            // as well. serviceAnswer still says unreachable, so the asking has to stop because of
            // the Connect itself.
            bridge->health = TunnelHealth{};
            model->toggle();
            ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
            break;
        case Then::signOut:
            waitOrThrow(container->read(auth::magicLinkSessionProvider)->signOut());
            settleEvents();
            break;
        }
        // Whatever ended the wait, the count must stay at this number over three more periods.
        const int stopped = bridge->count(QStringLiteral("service"));
        for (int i = 0; i < 3; ++i) {
            clock->advance(period);
            settleEvents();
        }
        EXPECT_EQ(bridge->count(QStringLiteral("service")), stopped);
        // Only the Connect round ends with a live tunnel. It is taken down here so that the next
        // round's press connects instead of disconnecting.
        if (model->connected()) {
            waitOrThrow(engine()->disconnect(QStringLiteral("home_toggle")));
            settleEvents();
        }
    }
}

// A region switch reads Cancel from the tap until the new tunnel is up; a press at any time
// before that stops it: idle at the end, and the press dials nothing.
TEST_F(HomeModelTest, APressDuringARegionSwitchCancelsIt)
{
    // A moment to press the button, and whether the switch has reached the dial by then.
    struct Case {
        int pressAtMs;  // after the tap on the new region
        bool inConnect; // the new link is being dialled when the press comes
    };
    // The moments lie closely around 300 ms, where the switch begins to dial: at 299 ms the new
    // link has not gone out, at 300 ms it has. The last case presses long after the dial began.
    const Case cases[] = {{0, false}, {1, false}, {150, false}, {220, false}, {299, false}, {300, true}, {1200, true}};
    signIn();
    setAutoPick(false);
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(node()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pressAtMs);
        auto model = makeModel();
        bridge->holdConnect = false;
        bridge->connections = Json::object();
        model->toggle();
        ASSERT_TRUE(settleUntil([&] { return model->connected(); }));
        // The bridge keeps its calls over the cases, so this number, with the first connection
        // included, is the base for the comparison at the end.
        const int dialled = int(connects().size());
        // Set only after the first connection is up, which a held dial would have blocked. It
        // keeps the new dial pending so that the press falls within it.
        bridge->holdConnect = c.inConnect;
        auto switching = engine()->switchServer(kDevLink, QStringLiteral("dev"));
        settleEvents();
        for (int spent = 0; spent < c.pressAtMs; spent += 50) {
            EXPECT_EQ(model->buttonLabel(), QStringLiteral("Cancel")) << "at " << spent << " ms";
            // The last step is cut to the time that is left, so the press comes at the exact
            // moment: 299 ms is five steps of 50 and one of 49.
            clock->advance(std::min(50, c.pressAtMs - spent));
            settleEvents();
        }
        EXPECT_EQ(model->buttonLabel(), QStringLiteral("Cancel"));
        const int before = int(connects().size());
        model->toggle();
        settleEvents();
        // One second carries the clock past the 300 ms mark in the early cases, so a switch that
        // had survived the press would dial here and show up in the counts.
        clock->advance(1000);
        settleEvents();
        // The dial succeeds only after the cancel. The late success must not bring the stage back
        // to connected.
        if (c.inConnect)
            bridge->releaseConnect();
        ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::idle; })) << engineStageName(stage()).toStdString();
        clock->advance(1000);
        settleEvents();
        EXPECT_EQ(stage(), EngineStage::idle);
        EXPECT_EQ(int(connects().size()), before);  // the press dialled nothing
        // Pressed before the dial, the new link must not have gone out at all; pressed during it,
        // one dial is already in the list, so only the check above applies.
        if (!c.inConnect) {
            EXPECT_EQ(int(connects().size()), dialled) << connects().join(u' ').toStdString();
        }
        // The cancelled switch must also finish its task, and it does so before the next case
        // starts another one on the same engine.
        waitOrThrow(std::move(switching));
    }
}

// A sign-out leaves no trace of the account on the home: neither its usage figure nor its
// server.
TEST_F(HomeModelTest, AfterSignOutTheHomeShowsNoUsageFigureAndNoServer)
{
    signIn();
    setAutoPick(true);
    auto model = makeModel();
    // " GB" in the caption is the sign that a usage figure is shown. Waiting for it and for a
    // selection first gives the sign-out something to remove.
    ASSERT_TRUE(settleUntil([&] { return model->usageCaption().contains(QStringLiteral(" GB")); })) << model->usageCaption().toStdString();
    ASSERT_TRUE(settleUntil([&] { return model->location().hasSelection; }));
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signOut());
    settleEvents();
    ASSERT_TRUE(settleUntil([&] { return !model->usageCaption().contains(QStringLiteral(" GB")); }, 3000))
        << model->usageCaption().toStdString();
    // A dash stands for no figure, which differs from a used share of zero.
    EXPECT_EQ(model->usagePercent(), QStringLiteral("\u2014")) << model->usagePercent().toStdString();
    EXPECT_FALSE(model->location().hasSelection) << model->location().title.value_or(QString()).toStdString();
    EXPECT_FALSE(model->location().title) << model->location().title.value_or(QString()).toStdString();
    // Not on a later refresh either.
    clock->advance(60000);
    settleEvents();
    // A minute on the clock gives timed refreshes the chance to run; they must not bring the
    // figure or the server back from data held over from the account.
    EXPECT_FALSE(model->usageCaption().contains(QStringLiteral(" GB"))) << model->usageCaption().toStdString();
    EXPECT_FALSE(model->location().hasSelection);
}
