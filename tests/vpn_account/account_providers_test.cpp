// The account's VPN data through the providers, as the screens read it: signed-out values,
// the remote cache per account, the 10 s limits, the own-server repository, invoices; the
// remembered server choice with its hydrator; the servers kept on this device.

#include "auth_test_support.h"

#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/vpn_account_providers.h"

#include "core/async/with_timeout.h"
#include "vpn_engine_doubles.h"

#include <exceptions.h>

#include <QTimer>

using namespace ostrel;
using namespace ostrel::vpn;
using auth::test::BackendTest;
using ostrel::testing::waitOrThrow;

namespace {

// Runs the work that is ready now, without waiting for a timer or a network reply to come due.
// Tests that need such a result wait for the future first and call this for the follow-up work.
void settle()
{
    // One pass may not be enough, since a resumed coroutine can post further events; the fixed
    // count also keeps the loop from running on when events keep coming.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Adds VPN clients, a sign-in and error helpers to the back end fixture. vpnContainer sends real
// requests to the test back end, while engineContainer replaces the tunnel bridge and the clock so
// that a test can script both.
class VpnAccountTest : public BackendTest {
protected:
    std::unique_ptr<core::ProviderContainer> vpnContainer()
    {
        // Both clients share this one HTTP client, but one is given the back end's base URL and
        // the other its origin.
        auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
        return makeContainer({
            app::vpnClientProvider.overrideWithValue(std::make_shared<api::VpnClient>(backend->baseUrl(), http)),
            mobileVpnClientProvider.overrideWithValue(std::make_shared<MobileVpnClient>(backend->origin(), http)),
        });
    }
    api::MobileAuthBundle signIn(core::ProviderContainer &container, const std::string &name = "vpn")
    {
        const api::MobileAuthBundle bundle = signedInBundle(name);
        // Signs in through the container's own session, so its providers see the change as they
        // would in the app. The bundle goes back to the caller for checks on the token and the
        // user id.
        waitOrThrow(container.read(auth::magicLinkSessionProvider)->signIn(bundle));
        return bundle;
    }
    // The engine as the app builds it, on a scripted bridge and a fake clock.
    std::unique_ptr<core::ProviderContainer> engineContainer(std::shared_ptr<ostrel::testing::ScriptedTunnelBridge> bridge,
                                                             std::shared_ptr<ostrel::testing::FakeEngineClock> clock,
                                                             std::vector<core::Override> extra = {})
    {
        // The casts are there because the overrides take the interface type. The caller keeps its
        // own pointers to the bridge and the clock, and through them steers the engine while it
        // runs.
        extra.push_back(vpnTunnelBridgeProvider.overrideWithValue(std::static_pointer_cast<VpnTunnelBridge>(bridge)));
        extra.push_back(vpnEngineClockProvider.overrideWithValue(std::static_pointer_cast<EngineClock>(clock)));
        extra.push_back(vpnLatencyProbeProvider.overrideWithValue(V2rayEngine::HealthProbe{}));
        return makeContainer(std::move(extra));
    }
    // Gives the error the provider's future failed with, or null when it succeeded, so EXPECT_TRUE
    // on the result means that the read failed.
    template <typename P>
    std::exception_ptr failureOf(core::ProviderContainer &container, const P &provider)
    {
        try {
            waitOrThrow(container.future(provider));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    static QString messageOf(const std::exception_ptr &error)
    {
        // Rethrowing is the way to get at the type behind an exception pointer. Handlers are tried
        // in order, so the VPN exception's own message comes before the general what(), and a type
        // that matches neither gives an empty string.
        try {
            std::rethrow_exception(error);
        } catch (const MobileVpnException &e) {
            return e.message();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
        }
        return {};
    }
};

}  // namespace

// Lists and the summary read as empty while signed out, but a config or a sublink asked for by id
// is an error. The request count comes last so that it covers all the reads above it.
TEST_F(VpnAccountTest, SignedOutValuesWithoutARequest)
{
    auto container = vpnContainer();
    EXPECT_TRUE(waitOrThrow(container->future(meVpnServersProvider)).isEmpty());
    EXPECT_TRUE(waitOrThrow(container->future(myServicesProvider)).isEmpty());
    EXPECT_TRUE(waitOrThrow(container->future(byoServersProvider)).servers.isEmpty());
    EXPECT_FALSE(waitOrThrow(container->future(vpnSummaryProvider)));
    EXPECT_TRUE(waitOrThrow(container->future(myVpnSubscriptionsProvider)).isEmpty());
    EXPECT_TRUE(waitOrThrow(container->future(invoicesProvider)).isEmpty());
    EXPECT_EQ(messageOf(failureOf(*container, vpnConfigProvider(QStringLiteral("s")))), QStringLiteral("Not signed in"));
    EXPECT_EQ(messageOf(failureOf(*container, serviceSublinkProvider(0))), QStringLiteral("Not signed in"));
    EXPECT_FALSE(container->read(magicLinkSessionAccessToken));
    try {
        waitOrThrow(container->read(vpnRepositoryProvider)->renameByoServer(QStringLiteral("byo-1"), QStringLiteral("x")));
        // Reached when the rename did not throw; without this line a call that went through would
        // pass unnoticed.
        ADD_FAILURE() << "renamed while signed out";
    } catch (const StateError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("vpn API called while signed out"));
    }
    EXPECT_TRUE(backend->requests().empty());
}

// The order matters: the first reads fill the cache while the back end still answers, then the
// faults cut it off, and the second account signs in with the faults still in place.
TEST_F(VpnAccountTest, TheRemoteCacheAnswersPerAccountWhenTheBackEndCannot)
{
    auto container = vpnContainer();
    const auto first = signIn(*container, "cache-one");
    // value(0) gives a default service for an empty list, so a missing service shows up as a wrong
    // label and not as an index out of range.
    EXPECT_EQ(waitOrThrow(container->future(myServicesProvider)).value(0).label, QStringLiteral("Ostrel Plus"));
    ASSERT_EQ(waitOrThrow(container->future(myVpnSubscriptionsProvider)).size(), 2);
    const MobileSublink body = waitOrThrow(container->future(serviceSublinkProvider(0)));
    EXPECT_EQ(body.uriLines().size(), 6);
    // An invoice without a page to view gives an empty optional, which is a normal answer here and
    // not an error.
    EXPECT_EQ(waitOrThrow(container->read(invoiceViewUrlProvider)(1002)), std::nullopt);
    EXPECT_EQ(container->read(magicLinkSessionAccessToken), first.tokens.accessToken);

    // The back end is gone: the cached values stand in.
    fault("/api/me/vpn", {{"mode", "drop"}});
    fault("/api/me/vpn/sub", {{"mode", "drop"}});
    // Drops the value the container already holds, so the next read has to fetch again. Without it
    // the read would be answered from memory and neither the fault nor the stored cache would be
    // tried.
    container->invalidate(myVpnSubscriptionsProvider);
    container->invalidate(serviceSublinkProvider(0));
    EXPECT_EQ(waitOrThrow(container->future(myVpnSubscriptionsProvider)).size(), 2);
    EXPECT_EQ(waitOrThrow(container->future(serviceSublinkProvider(0))).sublinkBody, body.sublinkBody);

    // A second account on this device has nothing cached: the fetch's error.
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signOut());
    const auto second = signIn(*container, "cache-two");
    EXPECT_TRUE(failureOf(*container, myVpnSubscriptionsProvider));
    EXPECT_TRUE(failureOf(*container, serviceSublinkProvider(0)));
    // Entries are stored under the user id: the first account's outlives its sign-out, and the
    // second account's failed fetches leave nothing under its own key.
    EXPECT_TRUE(waitOrThrow(store->values.read(SecureRemoteVpnCacheStore::keyFor(first.userId))).has_value());
    EXPECT_FALSE(waitOrThrow(store->values.read(SecureRemoteVpnCacheStore::keyFor(second.userId))).has_value());
}

// Tells the two limits apart by their delays. The own-server answer comes after 20 s, past the 10
// s limit, so that read fails; the config answer comes after 10.5 s, which is past 10 s but well
// within 30 s, so that read succeeds. The delays run in real time, so this test takes over 20 s.
TEST_F(VpnAccountTest, OwnServerListsGiveUpAfterTenSeconds)
{
    auto container = vpnContainer();
    signIn(*container, "slow");
    fault("/api/vpn/byo-servers", {{"mode", "delay_head"}, {"ms", 20000}});
    EXPECT_THROW(waitOrThrow(container->future(byoServersProvider)), core::TimeoutError);
    // The VPN domain client's own 30 s apply to the service's nodes.
    fault("/api/me/vpn/config", {{"mode", "delay_head"}, {"ms", 10500}, {"times", 1}});
    EXPECT_FALSE(waitOrThrow(container->future(meVpnServersProvider)).isEmpty());
}

// Walks one server through its life: the node id from the enrolment is what the rename and both
// deletes use, so the steps depend on each other and on their order.
TEST_F(VpnAccountTest, RepositoryCallsAsTheSignedInUser)
{
    auto container = vpnContainer();
    signIn(*container, "repo");
    auto repository = container->read(vpnRepositoryProvider);
    const api::ByoEnrollment enrolment = waitOrThrow(repository->createByoServer(QStringLiteral("Office")));
    EXPECT_FALSE(enrolment.nodeId.isEmpty());
    EXPECT_EQ(waitOrThrow(repository->renameByoServer(enrolment.nodeId, QStringLiteral("Office 2"))).name, QStringLiteral("Office 2"));
    waitOrThrow(repository->deleteByoServer(enrolment.nodeId));
    // Deleting a server that is already gone is reported as an API error and not passed over as
    // done.
    EXPECT_THROW(waitOrThrow(repository->deleteByoServer(enrolment.nodeId)), api::OstrelApiException);
    EXPECT_EQ(waitOrThrow(container->read(byoServerDetailFetcherProvider)(QStringLiteral("byo-1"))).name,
              QStringLiteral("Home server"));
    EXPECT_EQ(waitOrThrow(container->future(invoicesProvider)).size(), 2);
    // There is no value to compare; the check is that the call ends without throwing.
    waitOrThrow(container->read(emailInvoiceProvider)(1001));
}

// Needs no back end: the store is built directly on secure storage in memory, so the test can
// plant damaged data under the key the cache reads.
TEST(RemoteVpnCache, ReadsWhatItCanAndKeepsBothWriters)
{
    auto secure = std::make_shared<platform::InMemorySecureStore>();
    SecureRemoteVpnCacheStore cache(secure);
    // One bad part must not cost the others. The entry 5 is no subscription, config "a" has
    // neither an id nor links, and sublink "x7" does not read, so one subscription, config "b" and
    // sublink 7 are left.
    waitOrThrow(secure->write(SecureRemoteVpnCacheStore::keyFor(QStringLiteral("u")), QString::fromUtf8(R"({
        "subscriptions": [{"subId": "s1"}, 5],
        "configs": {"a": {"subId": "", "uris": []}, "b": {"subId": "b", "uris": ["vless://x@h"]}},
        "sublinks": {"7": {"service_id": 7, "source_url": "s", "sublink_body": "b", "fetched_at": "2026-01-01T00:00:00Z"},
                     "x7": {"service_id": 8}},
        "updatedAt": "yesterday"})")));
    const auto snapshot = waitOrThrow(cache.load(QStringLiteral("u")));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->subscriptions.size(), 1);
    EXPECT_EQ(snapshot->configs.keys(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(snapshot->sublinks.keys(), QList<qint64>{7});
    // A time that cannot be read becomes the epoch, so the snapshot still loads and counts as very
    // old.
    EXPECT_EQ(snapshot->updatedAt.toUTC(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));

    // The two writers of one account interleave their loads and writes; both parts stay.
    MobileSublink sublink;
    sublink.serviceId = 3;
    sublink.fetchedAt = QDateTime::currentDateTimeUtc();
    // Both tasks are started before either is waited for. Waiting for the first before starting
    // the second would run them one after the other, and the lost update this guards against could
    // not happen.
    auto one = cache.replaceSublink(sublink, QStringLiteral("v"));
    auto two = cache.replaceSubscriptions({api::OstrelVpnSubscription{}}, QStringLiteral("v"));
    waitOrThrow(std::move(one));
    waitOrThrow(std::move(two));
    const auto both = waitOrThrow(cache.load(QStringLiteral("v")));
    // Both parts have to be there: a writer that stored a snapshot loaded before the other's write
    // would erase the other's part.
    ASSERT_TRUE(both);
    EXPECT_EQ(both->subscriptions.size(), 1);
    EXPECT_TRUE(both->sublinks.contains(3));
}

// Adds nothing to the base fixture; it gives the selection tests a suite name of their own.
class VpnSelectionTest : public BackendTest {};

TEST_F(VpnSelectionTest, StoredSelectionsThatDoNotReadAreRemoved)
{
    // Each row is a stored text and whether it survives loading. A service needs an id, and 0 is a
    // valid one, so a missing id and an id of 0 end differently. A link must not be blank, and the
    // trojan link is refused while the vless link is kept. Null for the label and the service id
    // is accepted.
    const struct {
        const char *stored;
        bool kept;
    } rows[] = {
        {R"({"kind": "service", "label": "Pro"})", false},
        {R"({"kind": "sublink", "rawUri": "   "})", false},
        {R"({"kind": "sublink", "rawUri": "trojan://x@h"})", false},
        {R"({"kind": "other"})", false},
        {R"({"kind": 3})", false},
        {R"(not json)", false},
        {R"({"kind": "service", "serviceId": 0, "label": "Pro"})", true},
        {R"({"kind": "dev", "rawUri": "vless://u@h#Dev", "label": null, "serviceId": null})", true},
    };
    for (const auto &row : rows) {
        // A new container for each row, so that a selection loaded for an earlier row cannot
        // answer for this one.
        auto container = makeContainer();
        waitOrThrow(store->values.write(kActiveSelectionKey, QString::fromUtf8(row.stored)));
        const auto loaded = waitOrThrow(container->future(activeVpnSelectionProvider));
        EXPECT_EQ(loaded.has_value(), row.kept) << row.stored;
        // The same flag is checked against the store: text that does not read is deleted, not just
        // ignored, and a good selection is left in place.
        EXPECT_EQ(waitOrThrow(store->values.read(kActiveSelectionKey)).has_value(), row.kept) << row.stored;
    }
    // A value an older build left in the preferences moves to the secure store.
    waitOrThrow(store->values.remove(kActiveSelectionKey));
    // The last row above was kept, so its value had to be removed first; otherwise the secure
    // store would hold a selection already and this older one would not be the only source.
    prefs->setString(kActiveSelectionKey, QStringLiteral(R"({"kind":"sublink","rawUri":"vless://u@h","label":"Old"})"));
    auto container = makeContainer();
    EXPECT_EQ(waitOrThrow(container->future(activeVpnSelectionProvider))->label, QStringLiteral("Old"));
    EXPECT_FALSE(prefs->contains(kActiveSelectionKey));
    EXPECT_TRUE(waitOrThrow(store->values.read(kActiveSelectionKey)).has_value());
}

TEST_F(VpnSelectionTest, PersistFunctionsAndNodes)
{
    auto container = makeContainer();
    const MobileService service{0, QStringLiteral("Plus"), QStringLiteral("Active"), std::nullopt};
    // A link of spaces counts as no link, so the choice is saved as the service itself.
    waitOrThrow(persistActiveVpnServiceSelection(*container, service, std::nullopt, QStringLiteral("  ")));
    EXPECT_EQ(waitOrThrow(container->future(activeVpnSelectionProvider))->kind, ActiveVpnSelectionKind::service);
    waitOrThrow(persistActiveVpnServiceSelection(*container, service, std::nullopt, QStringLiteral("vless://u@h#Link")));
    const auto sublink = waitOrThrow(container->future(activeVpnSelectionProvider));
    EXPECT_EQ(sublink->kind, ActiveVpnSelectionKind::sublink);
    // The label comes from the service, not from the "#Link" name at the end of the link.
    EXPECT_EQ(sublink->label, QStringLiteral("Plus"));
    // Compares the stored text as a whole, so a change in the order of the keys or leaving out the
    // null service id fails here too.
    EXPECT_EQ(waitOrThrow(store->values.read(kActiveSelectionKey)),
              QStringLiteral(R"({"kind":"sublink","rawUri":"vless://u@h#Link","label":"Plus","serviceId":null})"));
    EXPECT_FALSE(prefs->contains(kActiveSelectionKey));  // never in the plain preferences

    // Which name a node shows: a blank label falls back to the name in the link, and any other
    // label wins over it after its outer spaces are cut, so " Mine " becomes "Mine".
    EXPECT_EQ(ActiveVpnSelection::sublink(QStringLiteral("  "), QStringLiteral("vless://u@h#Own")).toVpnNode()->remark,
              QStringLiteral("Own"));
    EXPECT_EQ(ActiveVpnSelection::sublink(QStringLiteral(" Mine "), QStringLiteral("vless://u@h#Own")).toVpnNode()->remark,
              QStringLiteral("Mine"));
    waitOrThrow(clearActiveVpnSelection(*container));
    EXPECT_FALSE(waitOrThrow(container->future(activeVpnSelectionProvider)));
}

TEST_F(VpnSelectionTest, TheHydratorBringsTheChoiceBack)
{
    // A developer server comes back as a server link.
    waitOrThrow(store->values.write(kActiveSelectionKey, QStringLiteral(R"({"kind":"dev","rawUri":"vless://u@h#Dev","label":"D"})")));
    {
        auto container = makeContainer();
        // The hydrator has no value of interest and works by being listened to. The handle is kept
        // in a variable because dropping it would end the listening before the hydrator has done
        // its work.
        auto kept = container->listen(activeVpnSelectionHydratorProvider, [](const std::monostate &) {});
        // The selection has to be loaded first; settle then lets the hydrator's write to the picks
        // go through.
        waitOrThrow(container->future(activeVpnSelectionProvider));
        settle();
        ASSERT_TRUE(container->read(activeSublinkServerProvider));
        // The stored label "D" is used and not the link's own name "Dev".
        EXPECT_EQ(container->read(activeSublinkServerProvider)->remark, QStringLiteral("D"));
        EXPECT_FALSE(container->read(activeDevServerProvider));
    }
    // A choice made while the write is pending wins.
    {
        auto container = makeContainer();
        auto kept = container->listen(activeVpnSelectionHydratorProvider, [](const std::monostate &) {});
        waitOrThrow(container->future(activeVpnSelectionProvider));
        const VpnNode mine = VpnNode::fromParsedVpnUri(parseVpnUri(QStringLiteral("vless://u@other#Mine")));
        // Set after the selection has loaded but before settle, which is the gap in which the
        // hydrator's write is still waiting. With settle first, "D" would already be in place and
        // this would only show one value replacing another.
        container->set(activeSublinkServerProvider, std::optional<VpnNode>(mine));
        settle();
        EXPECT_EQ(container->read(activeSublinkServerProvider)->remark, QStringLiteral("Mine"));
    }
}

// Follows one stored service through three states: signed out it cannot be matched, after sign-in
// it is found in the loaded list, and the next sign-out clears the picks but not the stored
// choice.
TEST_F(VpnSelectionTest, AServiceComesBackOnceTheServicesLoadAndSignOutDropsThePicks)
{
    auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
    auto container = makeContainer({mobileVpnClientProvider.overrideWithValue(std::make_shared<MobileVpnClient>(backend->origin(), http))});
    waitOrThrow(store->values.write(kActiveSelectionKey, QStringLiteral(R"({"kind":"service","serviceId":0,"label":"Plus"})")));
    auto kept = container->listen(activeVpnSelectionHydratorProvider, [](const std::monostate &) {});
    // The reset on sign-out works the same way as the hydrator and needs a listener of its own for
    // the whole test.
    auto reset = container->listen(activePicksResetOnSignOutProvider, [](const std::monostate &) {});
    waitOrThrow(container->future(activeVpnSelectionProvider));
    settle();
    EXPECT_FALSE(container->read(activeServiceProvider));  // signed out: no services yet
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(signedInBundle("hydrate")));
    waitOrThrow(container->future(myServicesProvider));
    settle();
    ASSERT_TRUE(container->read(activeServiceProvider));
    // The label is that of the service the back end returned, not the "Plus" in the stored text,
    // so the id is what brought it back.
    EXPECT_EQ(container->read(activeServiceProvider)->label, QStringLiteral("Ostrel Plus"));

    // A second kind of pick, so that the sign-out below has both a service and a server link to
    // clear.
    container->set(activeSublinkServerProvider,
                   std::optional<VpnNode>(VpnNode::fromParsedVpnUri(parseVpnUri(QStringLiteral("vless://u@h#L")))));
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signOut());
    settle();
    EXPECT_FALSE(container->read(activeServiceProvider));
    EXPECT_FALSE(container->read(activeSublinkServerProvider));
    EXPECT_TRUE(waitOrThrow(store->values.read(kActiveSelectionKey)).has_value());  // remembered still
}

// Six rows go in and two come out. The unreadable date, the missing label and the trojan link each
// cost their own row, and the fixed test row is removed as well, which leaves "new" and "old".
TEST_F(VpnSelectionTest, ServersKeptOnThisDevice)
{
    // Each row is kept as a JSON text of its own, so the stored list is an array of strings and
    // not of objects.
    const auto row = [](const char *id, const char *label, const char *link, const char *created) {
        return QString::fromStdString(api::Json{{"id", id}, {"label", label}, {"rawUri", link}, {"createdAt", created}}.dump());
    };
    api::Json stored = api::Json::array({
        row("old", "Old", "vless://u@old#o", "2026-01-01T00:00:00.000Z").toStdString(),
        row("bad-date", "x", "vless://u@h", "soon").toStdString(),
        R"({"id":"no-label","rawUri":"vless://u@h","createdAt":"2026-01-01T00:00:00Z"})",
        row("trojan", "T", "trojan://x@h", "2026-01-02T00:00:00.000Z").toStdString(),
        row("local_fixed_test_shadowsocks", "US \u00b7 Fixed SS test", "ss://YWVzLTEyOC1nY206cHc@h:1", "2026-01-03T00:00:00.000Z").toStdString(),
        row("new", "  New  ", "vless://u@new#n", "2026-01-04T00:00:00.000Z").toStdString(),
    });
    // An older build kept the rows in the preferences: they move to the secure store.
    QStringList legacy;
    for (const auto &entry : stored)
        legacy.append(QString::fromStdString(entry.get<std::string>()));
    // The preferences hold the rows as a plain string list, while the secure store holds them as
    // one JSON array, so the move changes the form as well as the place.
    prefs->setStringList(kLocalNodesKey, legacy);

    auto container = makeContainer();
    auto kept = container->listen(localVpnNodesProvider, [](const auto &) {});
    waitOrThrow(container->future(localVpnNodesProvider));
    const auto rows = waitOrThrow(container->future(localVpnNodesProvider));
    ASSERT_EQ(rows.size(), 2);  // the fixed test row went with the empty setting
    // The newest row comes first: "new" was created on 4 January and "old" on 1 January, the
    // reverse of their order in the stored list.
    EXPECT_EQ(rows[0].id, QStringLiteral("new"));
    EXPECT_EQ(rows[0].toVpnNode().remark, QStringLiteral("New"));
    EXPECT_EQ(rows[1].id, QStringLiteral("old"));
    EXPECT_FALSE(prefs->contains(kLocalNodesKey));
    // The rewrite dropped the rows that do not read.
    EXPECT_EQ(api::Json::parse(waitOrThrow(store->values.read(kLocalNodesKey))->toStdString()).size(), 2u);

    auto nodes = container->read(localVpnNodeStoreProvider);
    // Saving under an id that is already kept replaces that row, so the count stays at 2, and the
    // saved row moves to the front.
    waitOrThrow(nodes->save(LocalVpnNode{QStringLiteral("old"), QStringLiteral("Again"), QStringLiteral("vless://u@old"), QDateTime::currentDateTime()}));
    auto again = waitOrThrow(nodes->load());
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0].label, QStringLiteral("Again"));
    waitOrThrow(container->notifier(localVpnNodesProvider)->remove(QStringLiteral("new")));
    // The provider's value is read without waiting for a new load, so the removal has to update
    // the list in memory and not just the store.
    EXPECT_EQ(container->read(localVpnNodesProvider).value().size(), 1);

    // Only a link of the expected kind may become the fixed test server; a vless link is refused
    // with a format error.
    EXPECT_THROW(waitOrThrow(ensureFixedTestVpnNode(nodes, QStringLiteral("vless://u@h"))), FormatError);
    waitOrThrow(ensureFixedTestVpnNode(nodes, QStringLiteral("ss://YWVzLTEyOC1nY206cHc@h:1")));
    EXPECT_EQ(waitOrThrow(nodes->load()).first().label, QStringLiteral("US \u00b7 Fixed SS test"));
}

// A link read at run time owns its text (a literal's static data would hide a second release).
TEST_F(VpnSelectionTest, TheFixedTestServerKeepsALinkReadAtRunTime)
{
    auto container = makeContainer();
    auto nodes = container->read(localVpnNodeStoreProvider);
    // The spaces at both ends are there on purpose: the saved row has to hold the trimmed link.
    QString link = QStringLiteral("  ss://");
    link += QString::fromLatin1(QByteArray("aes-128-gcm:pw").toBase64()) + QStringLiteral("@h:%1 ").arg(8388);
    waitOrThrow(ensureFixedTestVpnNode(nodes, link));
    // The same call again must leave a single row, since the fixed server is replaced and not
    // added a second time.
    waitOrThrow(ensureFixedTestVpnNode(nodes, link));
    const QList<LocalVpnNode> rows = waitOrThrow(nodes->load());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().rawUri, link.trimmed());
}

namespace {
// Plays the server's switch in the engine test. It starts as on, and setting it rebuilds the
// override that watches it.
const core::StateProvider<bool> testVpnSwitch{"testVpnSwitch", [](core::Ref &) { return true; }};
}  // namespace

// The engine as the app builds it: the shared log, the server's switch, the sign-out stop.
TEST_F(VpnAccountTest, TheEngineProviderFollowsTheSwitchAndTheSession)
{
    auto bridge = std::make_shared<ostrel::testing::ScriptedTunnelBridge>();
    bridge->connections = api::Json::object();
    auto clock = std::make_shared<ostrel::testing::FakeEngineClock>();
    auto container = engineContainer(bridge, clock, {
        vpnServiceSwitchProvider.overrideWith([](core::Ref &ref) { return ref.watch(testVpnSwitch); }),
    });
    // Nothing else in the test listens to this provider, and the disconnect on sign-out depends on
    // it being active. The handle therefore lives until the test ends.
    auto stopOnSignOut = container->listen(vpnSignOutDisconnectProvider, [](const std::monostate &) {});
    // Declared before the subscription that writes to it, so it is destroyed after the
    // subscription has ended.
    std::vector<EngineStage> stages;
    auto watching = container->listen(engineSnapshotProvider, [&stages](const EngineSnapshot &s) { stages.push_back(s.stage); });
    auto engine = container->read(v2rayEngineProvider);

    signIn(*container, "engine");
    waitOrThrow(engine->connectByUri(QStringLiteral("vless://u@127.0.0.1:443#A"), QStringLiteral("A")));
    settle();
    // Fatal, because the steps below mean nothing unless a tunnel is up to be stopped.
    ASSERT_EQ(container->read(engineSnapshotProvider).stage, EngineStage::connected);
    EXPECT_TRUE(container->read(vpnLogProvider)->asText().contains(QStringLiteral("[desktop_vpn] connect start")));

    // The server switches the VPN off: the tunnel stops and connects are refused.
    container->set(testVpnSwitch, false);
    settle();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);
    EXPECT_TRUE(container->read(vpnLogProvider)->asText().contains(QStringLiteral("reason=service_suspended")));
    // Stopping the tunnel is not enough: while the switch is off, a new connect has to fail as
    // well, with the refusal's own type.
    EXPECT_THROW(waitOrThrow(engine->connectByUri(QStringLiteral("vless://u@127.0.0.1:443#A"), {})), EngineRefusedException);

    // Back on; a sign-out disconnects.
    container->set(testVpnSwitch, true);
    waitOrThrow(engine->connectByUri(QStringLiteral("vless://u@127.0.0.1:443#A"), QStringLiteral("A")));
    settle();
    ASSERT_EQ(engine->snapshot().stage, EngineStage::connected);
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signOut());
    settle();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);
    EXPECT_TRUE(container->read(vpnLogProvider)->asText().contains(QStringLiteral("reason=signed_out")));
    // The listener must have seen the final stop too, which shows that the provider passes the
    // engine's changes on and not just that the engine itself is idle.
    EXPECT_EQ(stages.back(), EngineStage::idle);
}

// A cancel while a live tunnel switches servers wins over the switch: whether it comes during
// the switch's own disconnect or during the pause before the new link, nothing connects again.
TEST_F(VpnAccountTest, ACancelDuringAServerSwitchWins)
{
    // The two moments of a switch at which the cancel arrives: while the old tunnel is still
    // closing, or after that but before the new link is opened.
    enum class During { disconnect, pause };
    const struct {
        const char *what;
        During during;
        // Takes both the container and the engine, because a sign-out goes through the session
        // while a disconnect or a reset goes straight to the engine.
        std::function<QCoro::Task<>(core::ProviderContainer &, V2rayEngine &)> cancel;
    } rows[] = {
        {"disconnect during the switch's disconnect", During::disconnect,
         [](core::ProviderContainer &, V2rayEngine &e) { return e.disconnect(QStringLiteral("home_toggle")); }},
        {"disconnect during the pause", During::pause,
         [](core::ProviderContainer &, V2rayEngine &e) { return e.disconnect(QStringLiteral("home_toggle")); }},
        {"reset during the switch's disconnect", During::disconnect,
         [](core::ProviderContainer &, V2rayEngine &e) { return e.resetVpn(); }},
        {"reset during the pause", During::pause, [](core::ProviderContainer &, V2rayEngine &e) { return e.resetVpn(); }},
        {"sign-out during the switch's disconnect", During::disconnect,
         [](core::ProviderContainer &c, V2rayEngine &) { return c.read(auth::magicLinkSessionProvider)->signOut(); }},
        {"sign-out during the pause", During::pause,
         [](core::ProviderContainer &c, V2rayEngine &) { return c.read(auth::magicLinkSessionProvider)->signOut(); }},
    };
    const QString first = QStringLiteral("vless://u@127.0.0.1:443#A");
    const QString next = QStringLiteral("vless://u@127.0.0.2:443#B");
    for (const auto &row : rows) {
        // Bridge, clock and container are new for each row, so the call counts below start at
        // zero.
        auto bridge = std::make_shared<ostrel::testing::ScriptedTunnelBridge>();
        bridge->connections = api::Json::object();
        auto clock = std::make_shared<ostrel::testing::FakeEngineClock>();
        auto container = engineContainer(bridge, clock);
        auto stopOnSignOut = container->listen(vpnSignOutDisconnectProvider, [](const std::monostate &) {});
        auto engine = container->read(v2rayEngineProvider);
        signIn(*container, "switch");
        waitOrThrow(engine->connectByUri(first, QStringLiteral("A")));
        settle();
        ASSERT_EQ(engine->snapshot().stage, EngineStage::connected) << row.what;

        // Holding the bridge's disconnect stops the switch in the middle of closing the old
        // tunnel. In the pause rows the disconnect completes and the switch goes on to wait on the
        // fake clock.
        bridge->holdDisconnect = row.during == During::disconnect;
        // Kept and not waited for, because the switch cannot get past its pause until the clock is
        // advanced further down.
        QCoro::Task<> switching = engine->switchServer(next, QStringLiteral("B"));
        settle();
        // Proves that the switch has reached the bridge before the cancel is sent; a cancel sent
        // too early would test something else.
        ASSERT_EQ(bridge->count(QStringLiteral("disconnect")), 1) << row.what;
        // The switch reads as connecting to the new server through its stop and its pause.
        ASSERT_EQ(engine->snapshot().stage, EngineStage::connecting) << row.what;
        ASSERT_EQ(engine->snapshot().activeRemark, QStringLiteral("B")) << row.what;
        // The cancel starts while the switch is unfinished and is kept as a task too, since it may
        // itself depend on the held disconnect.
        QCoro::Task<> cancelling = row.cancel(*container, *engine);
        settle();
        // The hold is lifted before the release, so that a disconnect the cancel asks for
        // afterwards is not held in its turn.
        bridge->holdDisconnect = false;
        bridge->releaseDisconnect();
        settle();
        // Time passes only now, after the cancel. This is the point at which a switch that had
        // missed the cancel would open the new link.
        clock->advance(300);
        // Both tasks have to end without an error: a switch that was cancelled finishes quietly
        // and does not throw at its caller.
        waitOrThrow(std::move(switching));
        waitOrThrow(std::move(cancelling));
        settle();
        // Moves the clock on once more, so that a connect left on a later timer would still show
        // up in the checks.
        clock->advance(1000);
        EXPECT_EQ(engine->snapshot().stage, EngineStage::idle) << row.what;
        // The one connect is that of the first server; a second would mean that the switch went on
        // after the cancel. The bridge's calls are printed to show where it happened.
        EXPECT_EQ(bridge->count(QStringLiteral("connect ")), 1) << row.what << ": " << bridge->calls.join(u' ').toStdString();
    }
}
