// The locations screen over the test back end's account: sections, search and counts, the
// service list's notice and retry, the row colours, and what each choice commits.

#include "vpn_screens_test_support.h"

#include "row_signals.h"

#include "core/platform/quit_wait.h"
#include "features/vpn/application/fastest_server.h"
#include "features/vpn/presentation/vpn_byo_actions.h"
#include "features/vpn/presentation/vpn_locations_model.h"
#include "features/vpn/presentation/vpn_locations_views.h"

#include <exceptions.h>

#include <cmath>

using namespace ostrel;
using namespace ostrel::vpn;
using namespace ostrel::vpn::test;

namespace {

// Each test builds its own model over the base fixture's container and reads it as a page would:
// section maps for headers and states, and one flat list of rows. The helpers return copies, so a
// test calls them again after each change.
class LocationsModelTest : public VpnScreensTest {
protected:
    // Pumps the pending events once before returning, so a first fetch may still be under way; a
    // test that needs the lists waits on loaded() or on a section's state. The model reads the
    // container as it is now, so provider overrides and faults meant for the first load go in
    // before this call.
    std::unique_ptr<VpnLocationsModel> open()
    {
        auto model = std::make_unique<VpnLocationsModel>(*container, navigation());
        settleEvents();
        return model;
    }
    // True once nothing is loading, which a failed list or an empty one with a message satisfies
    // too: the signed-out test passes here with no service rows at all. Pasted links are not part
    // of the condition, so tests that need them wait on localSection() as well.
    bool loaded(VpnLocationsModel &model)
    {
        return settleUntil([&] {
            return model.meSection()["state"] != QStringLiteral("loading") && !container->read(byoServersProvider).isLoading() &&
                   !container->read(meVpnServersProvider).isLoading();
        });
    }
    // The rows of one kind in the page's list, as maps.
    static QVariantList rowsOf(VpnLocationsModel &model, const char *kind)
    {
        // The sections share one list and are told apart by the "kind" value. Their order is kept,
        // so index 1 of the "me" rows is nl-ams-02 in the tests below.
        QVariantList found;
        for (const ui::OstrelMapRow &row : model.rows()->rows()) {
            if (row.row.value(QStringLiteral("kind")) == QLatin1String(kind))
                found.append(row.row);
        }
        return found;
    }
    static QStringList ids(const QVariantList &rows)
    {
        QStringList found;
        for (const QVariant &row : rows)
            found.append(row.toMap()["id"].toString());
        return found;
    }
    void addPasted(const QString &id, const QString &label, const QString &link)
    {
        // The link is written straight to the store, which the provider does not take part in, so
        // the provider is invalidated afterwards. In the other order it could read the list again
        // before the link is in it.
        waitOrThrow(container->read(localVpnNodeStoreProvider)->save(LocalVpnNode{id, label, link, QDateTime::currentDateTimeUtc()}));
        container->invalidate(localVpnNodesProvider);
    }
};

}  // namespace

TEST(LocationsViews, NoticeTextsAndColours)
{
    // Only the status is set, so the mapped text can depend on nothing else in the answer. The
    // error travels as an exception_ptr, the form the mapping functions take.
    const auto api = [](int status) { return std::make_exception_ptr(api::OstrelApiException(api::Problem{.status = status})); };
    const std::pair<std::exception_ptr, const char *> notices[] = {
        {api(451), "\u25cf NOT AVAILABLE IN YOUR REGION"}, {api(401), "\u25cf SESSION EXPIRED"},
        {api(502), "\u25cf OSTREL SERVICE UNAVAILABLE"},   {api(503), "\u25cf OSTREL SERVICE UNAVAILABLE"},
        {api(404), "\u25cf COULDN'T LOAD SERVERS"},
        {std::make_exception_ptr(api::OstrelTransportException(QStringLiteral("down"))), "\u25cf COULDN'T LOAD SERVERS"},
    };
    for (const auto &[error, title] : notices)
        EXPECT_EQ(locations::mapServicesError(error).title, QString::fromUtf8(title));
    // The title can be shared while the body differs: an error with an HTTP status suggests only a
    // pull, and one that carries no answer, here a plain runtime_error, also suggests checking the
    // connection.
    EXPECT_EQ(locations::mapServicesError(api(404)).body, "Couldn't load your servers. Pull to refresh.");
    EXPECT_EQ(locations::mapServicesError(std::make_exception_ptr(std::runtime_error("x"))).body,
              "Couldn't load your servers. Check your connection and pull to refresh.");
    EXPECT_TRUE(locations::isUnavailableInCountry(api(451)));
    EXPECT_FALSE(locations::isUnavailableInCountry(api(503)));

    // The limits belong to the upper colour: 0.29 is ok and 0.3 already accent, 0.59 accent and
    // 0.6 danger. Values outside 0 to 1 take the colour of the nearer end. NaN is false in each
    // ordered comparison, so it needs its own row here: it must come out as danger and not as a
    // free server.
    const std::pair<double, const char *> loads[] = {{0.29, "ok"}, {0.3, "accent"}, {0.59, "accent"}, {0.6, "danger"},
                                                     {1.0, "danger"}, {1.7, "danger"}, {-0.2, "ok"}, {std::nan(""), "danger"}};
    for (const auto &[load, colour] : loads)
        EXPECT_EQ(locations::loadColor(load), QString::fromUtf8(colour)) << load;
    // Clamping agrees with the colours above: 1.7 becomes 1.0, which is danger, and -0.2 becomes
    // 0.0, which is ok.
    EXPECT_EQ(locations::clampedLoad(1.7), 1.0);
    EXPECT_EQ(locations::clampedLoad(-0.2), 0.0);

    // As with the load, a limit belongs to the slower colour: 149 is ok and 150 accent, 299 accent
    // and 300 danger. A missing time counts as the worst one. A true second argument overrides the
    // time: 40 would be ok, yet gives muted.
    EXPECT_EQ(locations::latencyColor(149, false), "ok");
    EXPECT_EQ(locations::latencyColor(150, false), "accent");
    EXPECT_EQ(locations::latencyColor(299, false), "accent");
    EXPECT_EQ(locations::latencyColor(300, false), "danger");
    EXPECT_EQ(locations::latencyColor(std::nullopt, false), "danger");
    EXPECT_EQ(locations::latencyColor(40, true), "muted");

    // Only the device limit's status gets the device limit's words; a server fault must not tell
    // the user to free a device.
    EXPECT_EQ(home::wireguardPairErrorText(api(422)), "This server has reached its device limit.");
    EXPECT_NE(home::wireguardPairErrorText(api(500)), "This server has reached its device limit.");
}

TEST_F(LocationsModelTest, SectionsSearchAndCounts)
{
    signIn();
    auto model = open();
    ASSERT_TRUE(loaded(*model));
    // The header counts the rows that pass the search, not the servers of the account: 4 with no
    // search here, 0 once "zzz" matches nothing.
    EXPECT_EQ(model->meSection()["header"], "OSTREL REGIONS \u00b7 4");
    EXPECT_EQ(ids(rowsOf(*model, "me")),
              (QStringList{"de-fra-01", "nl-ams-02", "us-nyc-01", "jp-tyo-01"}));
    EXPECT_EQ(model->byoSection()["count"], "1");
    EXPECT_EQ(model->byoSection()["state"], "rows");
    EXPECT_FALSE(model->localSection()["shown"].toBool());  // nothing pasted
    EXPECT_FALSE(model->devSection()["shown"].toBool());    // no test servers in this build
    EXPECT_TRUE(model->testSpeed()["shown"].toBool());

    // A service row: the place, its code, the load.
    const QVariantMap frankfurt = rowsOf(*model, "me").first().toMap();
    EXPECT_EQ(frankfurt["title"], "Frankfurt");
    EXPECT_EQ(frankfurt["code"], "DE");
    EXPECT_EQ(frankfurt["loadColor"], "accent");  // 0.31

    // Read after loading, so that the filtering done for the first lists stays out of the count.
    // The four setSearch calls below must add exactly four runs, however often the sections and
    // rows are read in between.
    const int runs = model->filterRuns();
    model->setSearch(QStringLiteral("Tokyo"));
    EXPECT_EQ(ids(rowsOf(*model, "me")), QStringList{"jp-tyo-01"});
    model->setSearch(QStringLiteral("netherlands"));  // the country name of the code
    EXPECT_EQ(ids(rowsOf(*model, "me")), QStringList{"nl-ams-02"});
    model->setSearch(QStringLiteral(" amsterdam"));  // not trimmed
    EXPECT_TRUE(rowsOf(*model, "me").isEmpty());
    model->setSearch(QStringLiteral("zzz"));
    EXPECT_EQ(model->meSection()["state"], "message");
    EXPECT_EQ(model->meSection()["message"], "No servers match \"zzz\".");
    EXPECT_EQ(model->meSection()["header"], "OSTREL REGIONS \u00b7 0");
    EXPECT_EQ(model->byoSection()["message"], "No servers match \"zzz\".");
    // The tile and the speed test follow the filtered list as well: with no row left there is no
    // node to show and nothing to measure, though the account still has its servers.
    EXPECT_FALSE(model->tile()["hasNode"].toBool());
    EXPECT_FALSE(model->testSpeed()["shown"].toBool());
    EXPECT_EQ(model->filterRuns(), runs + 4);

    // An engine change redraws without filtering again.
    engine()->markConnectingPreflight(QStringLiteral("x"));
    // The model hears of the engine's change through events, so they have to run before the count
    // is read; otherwise the check would pass without the redraw having happened.
    settleEvents();
    EXPECT_EQ(model->filterRuns(), runs + 4);
}

TEST_F(LocationsModelTest, SignedOutShowsWhatNeedsNoAccount)
{
    // The link is stored without a sign-in and with an empty label, which is why the row's title
    // falls back to "(unnamed)". Its second line is the host and port alone, without the user part
    // before the @.
    addPasted(QStringLiteral("p1"), QString(), QStringLiteral("vless://u@127.0.0.5:8443"));
    auto model = open();
    ASSERT_TRUE(loaded(*model));
    EXPECT_FALSE(model->byoSection()["shown"].toBool());
    EXPECT_EQ(model->meSection()["message"], "No sublink servers yet.\nAn active subscription will populate this list.");
    EXPECT_EQ(model->tile()["trailing"], "cta");
    EXPECT_EQ(model->tile()["second"], "Sign in to pick a server");
    // Pasted links come from their own store and not from the account, and loaded() does not wait
    // for them.
    ASSERT_TRUE(settleUntil([&] { return model->localSection()["shown"].toBool(); }));
    const QVariantMap pasted = rowsOf(*model, "local").first().toMap();
    EXPECT_EQ(pasted["title"], "(unnamed)");
    EXPECT_EQ(pasted["second"], "127.0.0.5:8443");
    // Signed out, adding and choosing both lead to the welcome page, hence the same entry twice.
    // The choice must also leave no active server behind, or a later connect would use a server
    // picked without an account.
    model->add();
    model->selectLocal(QStringLiteral("p1"));
    EXPECT_EQ(visited, (QStringList{"go /onboard/welcome", "go /onboard/welcome"}));
    EXPECT_FALSE(container->read(activeSublinkServerProvider));
}

TEST_F(LocationsModelTest, TheServiceListRetriesEveryThreeSecondsButNotAfter451)
{
    signIn();
    // Set before the model is built, so that its very first fetch already fails.
    fault("/api/me/vpn/config", {{"mode", "status"}, {"status", 503}, {"body", R"({"title":"Down","status":503})"}});
    auto model = open();
    ASSERT_TRUE(settleUntil([&] { return model->meSection()["state"] == QStringLiteral("error"); }));
    EXPECT_EQ(model->meSection()["errorTitle"], "\u25cf OSTREL SERVICE UNAVAILABLE");
    EXPECT_EQ(model->meSection()["header"], "OSTREL REGIONS \u00b7 0");
    // The faults are cleared before the clock moves, so the retry due at 3000 ms meets a working
    // service. With the clock moved first, that retry would fail too and the next one would come
    // after a longer pause.
    ASSERT_TRUE(model->retryArmed());
    backend->clearFaults();
    clock->advance(3000);
    ASSERT_TRUE(settleUntil([&] { return model->meSection()["state"] == QStringLiteral("rows"); }));
    EXPECT_FALSE(model->retryArmed());

    // This time the list has been shown already and the failure comes from a pull. The region's
    // notice takes over and no retry is armed, since asking again from the same place brings the
    // same refusal.
    fault("/api/me/vpn/config", {{"mode", "status"}, {"status", 451}, {"body", R"({"title":"Region","status":451})"}});
    model->refresh();
    // This wait relies on refresh() raising refreshing() before it returns; were it raised later,
    // the wait could end before the fetch has begun.
    ASSERT_TRUE(settleUntil([&] { return !model->refreshing(); }));
    EXPECT_EQ(model->meSection()["errorTitle"], "\u25cf NOT AVAILABLE IN YOUR REGION");
    EXPECT_FALSE(model->retryArmed());
}

// A minute against a server list that keeps failing: an answer too large or unreadable comes
// back the same, so it is fetched again only on a pull; a refusal or a server fault is fetched
// again by itself, with ever longer pauses.
TEST_F(LocationsModelTest, AFailingServiceListIsFetchedAgainOnlyOnAPullOrWithLongerPauses)
{
    signIn();
    const std::string down = R"({"title":"Down","status":503})";
    // byItself says whether the passing of time alone brings another fetch. The large body is 5 <<
    // 20 = 5 * 1048576 = 5242880 bytes; the unreadable one comes with status 200, so it fails in
    // parsing and not by its status.
    const struct {
        const char *kind;
        nlohmann::json fault;
        bool byItself;
    } cases[] = {
        {"too large", {{"mode", "big_body"}, {"bytes", 5 << 20}}, false},
        {"unreadable", {{"mode", "status"}, {"status", 200}, {"body", "not json"}}, false},
        {"refused", {{"mode", "status"}, {"status", 404}, {"body", R"({"title":"Gone","status":404})"}}, true},
        {"server fault", {{"mode", "status"}, {"status", 503}, {"body", down}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Faults and recorded requests outlive a turn of the loop, so both are cleared before the
        // next model opens. The request count then belongs to this case alone.
        backend->clearFaults();
        fault("/api/me/vpn/config", c.fault);
        backend->clearRequests();
        auto model = open();
        ASSERT_TRUE(settleUntil([&] { return model->meSection()["state"] == QStringLiteral("error"); }));
        // Taken once the error is shown, so the fetches made on opening stay out of the difference
        // computed below.
        const std::size_t first = requestsTo("/api/me/vpn/config").size();
        // The minute passes second by second, and each fetch may finish before the clock moves on,
        // because the next pause starts from a finished failure. One jump of 60 s would leave the
        // answers no time to arrive between the timers.
        for (int second = 0; second < 60; ++second) {
            clock->advance(1000);
            ASSERT_TRUE(settleUntil([&] { return !container->read(meVpnServersProvider).isLoading(); }));
        }
        const std::size_t again = requestsTo("/api/me/vpn/config").size() - first;
        // The pauses double: 3, 6, 12 and 24 s end at 3, 9, 21 and 45 s, and a further 48 s would
        // end at 93 s, past the minute. That makes four fetches, and the bounds allow one more or
        // one fewer.
        if (c.byItself) {
            // At 3, 9, 21 and 45 s.
            EXPECT_GE(again, 3u);
            EXPECT_LE(again, 5u);
        } else {
            EXPECT_EQ(again, 0u);
            model->refresh();
            ASSERT_TRUE(settleUntil([&] { return !model->refreshing(); }));
            // Exactly one more request: the pull goes through where the clock alone did nothing,
            // and its failure does not start a series of retries.
            EXPECT_EQ(requestsTo("/api/me/vpn/config").size(), first + 1);
        }
    }
}

// A quit while the fastest server is measured waits for the measurement, whose probes end
// within their bound: nothing of it is left suspended when the app's runtime goes.
TEST_F(LocationsModelTest, AQuitWaitsForTheFastestServerMeasurement)
{
    signIn();
    // Started and not awaited: the task is kept so that the measurement stays in flight while the
    // quit is tried. The check of running below makes sure that there is something to wait for,
    // since a drain with nothing pending would prove nothing.
    auto measuring = container->notifier(vpnNodeLatencyProvider)->measure();
    ASSERT_TRUE(container->read(vpnNodeLatencyProvider).running);
    // The probes run in real time, not on the test's clock, so the drain gets a real limit of ten
    // seconds. True means that the work ended within it, and running must have gone false by then.
    EXPECT_TRUE(platform::QuitWait::instance().drain(std::chrono::seconds(10)));
    EXPECT_FALSE(container->read(vpnNodeLatencyProvider).running);
    // The finished task is still awaited, so that an exception thrown inside the measurement fails
    // the test and is not lost.
    waitOrThrow(std::move(measuring));
}

TEST_F(LocationsModelTest, ChoicesCommitAndSwitchOnlyALiveTunnel)
{
    signIn();
    auto model = open();
    ASSERT_TRUE(loaded(*model));

    // Idle: the choice is recorded, nothing dials.
    model->selectMeNode(QStringLiteral("nl-ams-02"));
    // The choice goes on after the call returns. The page's pop is the sign that it went through,
    // so the providers are read after it.
    ASSERT_TRUE(settleUntil([&] { return visited.contains(QStringLiteral("pop")); }));
    EXPECT_EQ(container->read(activeVpnNodeIdProvider), QStringLiteral("nl-ams-02"));
    EXPECT_EQ(container->read(activeSublinkServerProvider)->remark, QStringLiteral("NL \u00b7 Amsterdam"));
    // A choice by hand switches the automatic pick off; left on, the next measurement could
    // replace what the user chose.
    EXPECT_FALSE(container->read(vpnAutoPickProvider));
    EXPECT_EQ(bridge->count(QStringLiteral("connect ")), 0);
    EXPECT_TRUE(rowsOf(*model, "me")[1].toMap()["chosen"].toBool());

    // Live: the tunnel switches to the next choice.
    waitOrThrow(engine()->connectByUri(container->read(activeSublinkServerProvider)->rawUri, QStringLiteral("NL")));
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::connected; }));
    // The pop of the earlier choice is still in the list and would end the next wait at once.
    visited.clear();
    model->selectMeNode(QStringLiteral("de-fra-01"));
    ASSERT_TRUE(settleUntil([&] { return visited.contains(QStringLiteral("pop")); }));
    // A switch waits out a short pause before it dials, and the pause runs on the test's clock:
    // without these 300 ms the second connect would not come.
    clock->advance(300);
    ASSERT_TRUE(settleUntil([&] { return bridge->count(QStringLiteral("connect ")) == 2; }));
    // Other calls may follow the connect, so the id is looked for in the last call of all and in
    // the last connect.
    EXPECT_TRUE(bridge->calls.last().contains(QStringLiteral("de-fra-01")) ||
                bridge->calls.filter(QStringLiteral("connect ")).last().contains(QStringLiteral("de-fra-01")));

    // The own server: its link, its node id kept as the own-server choice.
    visited.clear();
    model->selectByoNode(QStringLiteral("byo-1"));
    ASSERT_TRUE(settleUntil([&] { return visited.contains(QStringLiteral("pop")); }));
    ASSERT_TRUE(container->read(activeByoSelectionProvider));
    EXPECT_EQ(container->read(activeByoSelectionProvider)->nodeId, QStringLiteral("byo-1"));
    EXPECT_EQ(container->read(activeSublinkServerProvider)->remark, QStringLiteral("Home server"));
    // The two kinds of choice exclude each other: taking the own server clears the service's node
    // id, so no service row stays marked as chosen beside it.
    EXPECT_FALSE(container->read(activeVpnNodeIdProvider));
    // The switch's pause ends, so that no switch is left waiting.
    clock->advance(300);
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::connected; }));
    EXPECT_TRUE(home::isConnectedThroughByo(*container, QStringLiteral("byo-1")));

    // Stopping, after the user's Disconnect: a choice made meanwhile is recorded and dials
    // nothing once the tunnel is down.
    bridge->holdDisconnect = true;
    auto stopping = engine()->disconnect(QStringLiteral("home_toggle"));
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::disconnecting; }));
    const qsizetype connects = bridge->count(QStringLiteral("connect "));
    visited.clear();
    model->selectMeNode(QStringLiteral("nl-ams-02"));
    ASSERT_TRUE(settleUntil([&] { return visited.contains(QStringLiteral("pop")); }));
    EXPECT_EQ(container->read(activeVpnNodeIdProvider), QStringLiteral("nl-ams-02"));
    bridge->holdDisconnect = false;
    bridge->releaseDisconnect();
    waitOrThrow(std::move(stopping));
    // Lets the pause of a switch pass after the tunnel is down. Had the choice queued a switch, it
    // would dial here, and the count of connects would no longer match the one taken before.
    clock->advance(300);
    settleEvents();
    EXPECT_EQ(stage(), EngineStage::idle);
    EXPECT_EQ(bridge->count(QStringLiteral("connect ")), connects);
}

TEST_F(LocationsModelTest, AKindThisDeviceCannotDialStaysListedButIsNotChosen)
{
    signIn();
    auto model = open();
    ASSERT_TRUE(loaded(*model));
    QStringList refused;
    for (const QVariant &row : rowsOf(*model, "me")) {
        if (!row.toMap()["dialable"].toBool())
            refused.append(row.toMap()["id"].toString());
    }
    EXPECT_EQ(refused, QStringList{"jp-tyo-01"});  // Hysteria 2

    const auto profile = vpnProfileProvider(QStringLiteral("jp-tyo-01"));
    // Kept to the end of the test, so the profile has a listener from before the choice and the
    // wait below can follow its load to the end.
    core::Subscription hold = container->listen(profile, [](const auto &) {});
    model->selectMeNode(QStringLiteral("jp-tyo-01"));
    ASSERT_TRUE(settleUntil([&] { return !container->read(profile).isLoading(); }));
    settleEvents();
    // Checked after the profile has loaded: any earlier, the missing pop could just mean that the
    // choice was still waiting for it.
    EXPECT_FALSE(visited.contains(QStringLiteral("pop")));
    // The comparison is with the refused id and not with an empty choice, since another server may
    // have been picked on its own.
    EXPECT_NE(container->read(activeVpnNodeIdProvider), QStringLiteral("jp-tyo-01"));
}

TEST_F(LocationsModelTest, OwnServerRowsRefuseWhatIsNotReadyAndDeleteAfterConfirming)
{
    signIn();
    auto model = open();
    ASSERT_TRUE(loaded(*model));
    QStringList toasts;
    // A second own server that is still setting up.
    waitOrThrow(container->read(vpnRepositoryProvider)->createByoServer(QStringLiteral("Attic")));
    container->invalidate(byoServersProvider);
    ASSERT_TRUE(settleUntil([&] { return rowsOf(*model, "byo").size() == 2; }));
    const QVariantMap attic = rowsOf(*model, "byo")[1].toMap();
    EXPECT_FALSE(attic["ready"].toBool());
    EXPECT_EQ(attic["second"], "OFFLINE");
    // All requests are counted, whatever their path, so a refused choice must not even ask the
    // service for the server's profile or state.
    const int before = int(backend->requests().size());
    model->selectByoNode(attic["id"].toString());
    settleEvents();
    EXPECT_FALSE(visited.contains(QStringLiteral("pop")));
    EXPECT_EQ(int(backend->requests().size()), before);  // refused without a request

    // Declined: nothing happens; confirmed: gone.
    bool answer = false;
    QString asked;
    // Stands in for the dialog. It reads the answer when it is asked, so one callback declines the
    // first deletion and confirms the second, and it keeps the title to show that the server was
    // named.
    model->setConfirm([&](QString title, QString, QString, QString) -> QCoro::Task<bool> {
        asked = title;
        co_return answer;
    });
    model->deleteByoNode(attic["id"].toString());
    settleEvents();
    EXPECT_EQ(asked, "Delete \"Attic\"?");
    EXPECT_EQ(rowsOf(*model, "byo").size(), 2);
    answer = true;
    model->deleteByoNode(attic["id"].toString());
    ASSERT_TRUE(settleUntil([&] { return rowsOf(*model, "byo").size() == 1; }));
}

TEST_F(LocationsModelTest, RemovingTheChosenPastedLinkClearsTheChoiceButNotTheTunnel)
{
    signIn();
    const QString link = QStringLiteral("vless://u@127.0.0.6:443#Pasted");
    addPasted(QStringLiteral("p1"), QStringLiteral("Pasted"), link);
    auto model = open();
    ASSERT_TRUE(settleUntil([&] { return model->localSection()["state"] == QStringLiteral("rows"); }));
    model->selectLocal(QStringLiteral("p1"));
    ASSERT_EQ(container->read(activeSublinkServerProvider)->rawUri, link);
    // Choosing while idle only records the link, so the tunnel is brought up here with the same
    // link that is then removed.
    waitOrThrow(engine()->connectByUri(link, QStringLiteral("Pasted")));
    ASSERT_TRUE(settleUntil([&] { return stage() == EngineStage::connected; }));
    model->removeLocal(QStringLiteral("p1"));
    ASSERT_TRUE(settleUntil([&] { return !model->localSection()["shown"].toBool(); }));
    EXPECT_FALSE(container->read(activeSublinkServerProvider));
    // The removal clears what the next connect would use; the running tunnel already has its link
    // and stays up until the user stops it.
    EXPECT_EQ(stage(), EngineStage::connected);
}

namespace {

// Latencies as the test shows them.
class ShownLatency : public VpnNodeLatencyNotifier {
public:
    void show(NodeLatencyState next) { setState(std::move(next)); }
};

// Only Amsterdam's time varies. Two calls with the same number give equal times and differ at most
// in the moment of measuring, which is how the tests play a repeated measurement with no news. New
// York has no time at all.
NodeLatencyState latencies(qint64 amsterdam)
{
    NodeLatencyState state;
    state.times = {{QStringLiteral("de-fra-01"), 40}, {QStringLiteral("nl-ams-02"), amsterdam},
                   {QStringLiteral("jp-tyo-01"), 90}, {QStringLiteral("us-nyc-01"), std::nullopt}};
    state.measuredAt = state.attemptedAt = QDateTime::currentDateTimeUtc();
    return state;
}

}  // namespace

TEST_F(LocationsModelTest, ALatencyChangesOnlyItsRowAndTheSameDataChangesNothing)
{
    auto latency = std::make_shared<ShownLatency>();
    // The test and the container share one notifier, so show() reaches what the model watches. The
    // container is replaced before signIn() and open(), since both work on the one in place.
    container = makeVpnContainer({vpnNodeLatencyProvider.overrideWith([latency] { return latency; })});
    signIn();
    auto model = open();
    ASSERT_TRUE(loaded(*model));
    ASSERT_TRUE(settleUntil([&] { return !container->read(vpnNodeLatencyProvider).running; }));
    latency->show(latencies(20));
    settleEvents();
    ASSERT_EQ(ids(rowsOf(*model, "me")).size(), 4);

    // Attached after the first times have settled, so it records nothing of the page's own
    // filling.
    ostrel::testing::RowSignals seen(model->rows());
    // A change carries its first and last row, both included: a range from 0 to 1 gives two keys.
    // The rows are looked up as they stand now, which is right only while none was added, removed
    // or moved, so structural() is checked first.
    const auto changedKeys = [&] {
        QStringList keys;
        for (const QList<QVariant> &change : seen.changed) {
            for (int row = change[0].toModelIndex().row(); row <= change[1].toModelIndex().row(); ++row)
                keys.append(model->rows()->rows()[row].key);
        }
        return keys;
    };
    // From 20 to 25 ms the colour stays ok and the order stays the same, so the text of the one
    // row is all that may change.
    latency->show(latencies(25));
    settleEvents();
    EXPECT_EQ(seen.structural(), 0);
    EXPECT_EQ(changedKeys(), QStringList{"me:nl-ams-02"});
    EXPECT_EQ(rowsOf(*model, "me")[1].toMap()["latency"].toMap()["text"].toString(), "25ms");

    // The same times measured again, an engine tick and a refresh that brings the same servers.
    seen.clear();
    latency->show(latencies(25));
    emit engine()->changed();
    model->refresh();
    ASSERT_TRUE(settleUntil([&] { return !model->refreshing(); }));
    EXPECT_EQ(seen.all(), 0) << changedKeys().join(u' ').toStdString();
}

TEST_F(LocationsModelTest, ARowIsWorkedOutAgainOnlyWhenWhatItShowsChanges)
{
    auto latency = std::make_shared<ShownLatency>();
    container = makeVpnContainer({vpnNodeLatencyProvider.overrideWith([latency] { return latency; })});
    signIn();
    addPasted(QStringLiteral("p1"), QStringLiteral("Pasted"), QStringLiteral("vless://u@127.0.0.6:443#Pasted"));
    auto model = open();
    ASSERT_TRUE(loaded(*model));
    ASSERT_TRUE(settleUntil([&] { return !container->read(vpnNodeLatencyProvider).running; }));
    latency->show(latencies(20));
    ASSERT_TRUE(settleUntil([&] { return rowsOf(*model, "local").size() == 1; }));
    ASSERT_EQ(rowsOf(*model, "me").size(), 4);
    ASSERT_EQ(rowsOf(*model, "byo").size(), 1);
    ASSERT_EQ(container->read(activeVpnNodeIdProvider), QStringLiteral("nl-ams-02"));

    VpnNode chosen;
    chosen.rawUri = QStringLiteral("vless://u@chosen.test:443");
    // The steps run in order, each from the state the last one left: the second repeats the 25 ms
    // that the first brought. rebuilt is the number of rows worked out again; for the language it
    // is all of them, 4 service rows, 1 own server and 1 pasted link.
    const struct {
        const char *change;
        std::function<void()> make;
        int rebuilt;
    } steps[] = {
        {"one server's latency", [&] { latency->show(latencies(25)); }, 1},
        {"nothing: the same times, a tick of the tunnel, a refresh with the same servers",
         [&] {
             latency->show(latencies(25));
             emit engine()->changed();
             model->refresh();
             EXPECT_TRUE(settleUntil([&] { return !model->refreshing(); }));
         },
         0},
        // The measurement on opening chose the quickest, Amsterdam.
        {"another server chosen: the one it was and the one it is",
         [&] {
             container->set(activeSublinkServerProvider, std::optional<VpnNode>(chosen));
             container->set(activeVpnNodeIdProvider, std::optional<QString>(QStringLiteral("de-fra-01")));
         },
         2},
        // The one row left is now the first of its box; the rows hidden meanwhile are kept.
        {"a search", [&] { model->setSearch(QStringLiteral("Tokyo")); }, 1},
        {"the search cleared", [&] { model->setSearch(QString()); }, 1},
        {"the language", [&] { model->retranslate(); }, 6},
    };
    for (const auto &step : steps) {
        // The counter runs on over the model's life, so each step is judged by the difference.
        const int before = model->rowBuilds();
        step.make();
        settleEvents();
        EXPECT_EQ(model->rowBuilds() - before, step.rebuilt) << step.change;
    }
    // After the search and the language the rows still hold what the earlier steps set: the choice
    // on Frankfurt and Amsterdam's last time.
    EXPECT_EQ(rowsOf(*model, "me")[0].toMap()["chosen"], true);
    EXPECT_EQ(rowsOf(*model, "me")[1].toMap()["latency"].toMap()["text"].toString(), "25ms");
}
