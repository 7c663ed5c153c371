// Own-server WireGuard: the links, the device key and the pairing cache, the pairing's
// fallbacks over a scripted back end, then the real back end: one key per account, the
// device limit, the dial through the engine and the sign-out wipe.

#include "auth_test_support.h"

#include "api/api_client_providers.h"
#include "core/async/with_timeout.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/wireguard_pairing.h"
#include "vpn_engine_doubles.h"
#include "vpn_uri.h"

#include <exceptions.h>
#include <vpn_client.h>

using namespace ostrel;
using namespace ostrel::vpn;
using auth::test::BackendTest;
using auth::test::ControlledSecureStore;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;
using nlohmann::json;

namespace {

// The server key holds "+", "/" and "=" on purpose, so that a link built from this pairing shows
// whether each of them is escaped. With the default address the pairing counts as complete. An
// empty address makes it incomplete, which the cache and fallback tests use.
api::WireguardPairing pairingAt(const QString &endpoint, const QString &address = QStringLiteral("10.66.0.2/32"))
{
    api::WireguardPairing pairing;
    pairing.serverPublicKey = QStringLiteral("c2VydmVyLXB1YmxpYy1rZXk+/w==");
    pairing.endpoint = endpoint;
    pairing.address = address;
    return pairing;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

}  // namespace

TEST(WireguardLinks, BuildsLinksTheReaderAccepts)
{
    struct Case {
        const char *name;
        QString endpoint;
        std::optional<QString> label;
        QString expected;
    };
    // Query values are form-encoded: "+", "/" and "=" become %2B, %2F and %3D, and the space in
    // "node 1" becomes "+". The fragment follows another rule, where a space is %20.
    const QString query = QStringLiteral("?publickey=c2VydmVyLXB1YmxpYy1rZXk%2B%2Fw%3D%3D&address=10.66.0.2%2F32&mtu=1280&byo=node+1");
    // The pairing's endpoint is a bare host, so the builder adds port 51820 itself, and brackets
    // where an IPv6 host lacks them. A label of three spaces trims to nothing and leaves no "#".
    // In the last case "é" becomes its UTF-8 bytes %C3%A9 and the inner "#" becomes %23, while the
    // parentheses stay as they are.
    const Case cases[] = {
        {"IPv6 literal gets brackets", "2001:db8::1", std::nullopt, "wireguard://K%2B%2F%3D@[2001:db8::1]:51820" + query},
        {"bracketed literal unchanged", "[2001:db8::1]", std::nullopt, "wireguard://K%2B%2F%3D@[2001:db8::1]:51820" + query},
        {"blank label, no fragment", "203.0.113.10", QStringLiteral("   "), "wireguard://K%2B%2F%3D@203.0.113.10:51820" + query},
        {"label trimmed and encoded", "vpn.example.net", QStringLiteral(" Home (é) #1 "),
         "wireguard://K%2B%2F%3D@vpn.example.net:51820" + query + "#Home%20(%C3%A9)%20%231"},
    };
    // "K+/=" is no usable key. The builder escapes what it is given without checking it, which
    // keeps the expected text short.
    for (const Case &c : cases)
        EXPECT_EQ(byoWireguardUri("K+/=", c.label, "node 1", pairingAt(c.endpoint)), c.expected) << c.name;

    // With a real key the link reads back, the reader's defaults filling what it leaves out.
    const QString privateKey = QString::fromLatin1(generateX25519KeyPair().privateKey.toBase64());
    // This is the round trip: the builder puts the IPv6 host in brackets, and the reader must hand
    // it back without them.
    const ParsedVpnUri parsed = parseVpnUri(byoWireguardUri(privateKey, QStringLiteral("Home"), "byo-1", pairingAt("2001:db8::1")));
    EXPECT_EQ(parsed.kind, VpnProtocolKind::wireguard);
    EXPECT_EQ(parsed.remark, "Home");
    EXPECT_EQ(parsed.profile.host, "2001:db8::1");
    EXPECT_EQ(parsed.profile.port, 51820);
}

TEST(WireguardLinks, TellsStoredOwnServerLinks)
{
    // The text ends at "byo=", so each case below appends its own node id, or nothing.
    const QString pairedQuery = QStringLiteral("@203.0.113.10:51820?publickey=a&address=b&mtu=1280&byo=");
    // A link names a node when its scheme is wireguard, its user info decodes to ostrel-device-key
    // and its byo value is not empty. In the second case the outer blanks are dropped, %2D reads
    // as "-" and byo%201 as "byo 1". A link that cannot be parsed gives no node instead of an
    // exception.
    const struct {
        QString link;
        std::optional<QString> node;
    } cases[] = {
        {"wireguard://ostrel-device-key" + pairedQuery + "byo-1#Home", QStringLiteral("byo-1")},
        {"  wireguard://ostrel%2Ddevice-key" + pairedQuery + "byo%201  ", QStringLiteral("byo 1")},  // decoded user info
        {"wireguard://cmVhbC1rZXk=" + pairedQuery + "byo-1", std::nullopt},  // a real key: dialled as it is
        {"wireguard://ostrel-device-key" + pairedQuery, std::nullopt},       // empty byo
        {"wireguard://ostrel-device-key@203.0.113.10:51820?publickey=a", std::nullopt},
        {"vless://ostrel-device-key@203.0.113.10:443?byo=byo-1", std::nullopt},
        {"wireguard://ostrel-device-key@[bad" + pairedQuery + "x", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(byoNodeIdOfStoredWireguardUri(c.link), c.node) << c.link.toStdString();
}

TEST(WireguardKeys, OneKeyPerAccountInTheSecureStore)
{
    // The published X25519 test vector (Alice's pair).
    const QString alicePrivate = QString::fromLatin1(hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a").toBase64());
    EXPECT_EQ(WireguardDeviceKeyStore::publicKeyOf(alicePrivate),
              QString::fromLatin1(hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a").toBase64()));
    // Eight base64 characters with one pad hold 5 bytes, while an X25519 key has 32, so the length
    // check must throw.
    EXPECT_THROW(WireguardDeviceKeyStore::publicKeyOf("c2hvcnQ="), std::runtime_error);

    // The test keeps its own pointer to the secure store, to read the raw record and to switch on
    // failures behind the key store's back.
    auto secure = std::make_shared<ControlledSecureStore>();
    WireguardDeviceKeyStore keys(std::make_shared<SecureWireguardKeyStorage>(secure));
    // load() reports a missing key and creates none; creating is left to loadOrCreate().
    EXPECT_EQ(waitOrThrow(keys.load("A")), std::nullopt);
    const WireguardDeviceKeyPair a = waitOrThrow(keys.loadOrCreate("A"));
    // 32 bytes in base64 take 44 characters: 30 bytes make 40, and the last 2 make 4 with one pad.
    EXPECT_EQ(a.privateKey.size(), 44);
    EXPECT_EQ(a.publicKey, WireguardDeviceKeyStore::publicKeyOf(a.privateKey));
    // The text form shows the public half alone, so a key pair that is printed does not reveal the
    // private key.
    EXPECT_EQ(a.toString(), "WireguardDeviceKeyPair(publicKey: " + a.publicKey + ")");
    // The record holds the account and the private key. The public key is not stored, so a loaded
    // pair has to derive it.
    const auto record = json::parse(waitOrThrow(secure->values.read(kWireguardDeviceKeyKey)).value().toStdString());
    EXPECT_EQ(record, (json{{"account", "A"}, {"private", a.privateKey.toStdString()}}));
    EXPECT_EQ(waitOrThrow(keys.loadOrCreate("A")).privateKey, a.privateKey);

    // Account B never sees A's key and replaces the record.
    EXPECT_EQ(waitOrThrow(keys.load("B")), std::nullopt);
    const WireguardDeviceKeyPair b = waitOrThrow(keys.loadOrCreate("B"));
    EXPECT_NE(b.privateKey, a.privateKey);
    // There is one record for the whole store, so creating B's key has destroyed A's. If A came
    // back, it would get a new key.
    EXPECT_EQ(waitOrThrow(keys.load("A")), std::nullopt);

    // Records that do not read behave as missing; a failed write reaches the caller.
    for (const QString &bad : {QStringLiteral("not json"), QStringLiteral("[]"), QStringLiteral("{\"account\":\"B\",\"private\":7}"),
                               QStringLiteral("{\"account\":\"B\",\"private\":\"c2hvcnQ=\"}")}) {
        // Writing straight to the store bypasses the checks of the key store. The four records are
        // no JSON, JSON that is not an object, a private key that is a number, and a key of the
        // wrong length.
        waitOrThrow(secure->values.write(kWireguardDeviceKeyKey, bad));
        EXPECT_EQ(waitOrThrow(keys.load("B")), std::nullopt) << bad.toStdString();
    }
    secure->failReads = true;
    EXPECT_EQ(waitOrThrow(keys.load("B")), std::nullopt);
    // Reads still fail here, so loadOrCreate() finds no key and goes on to write a new one. If the
    // failed write were hidden, the caller would pair with a key that the next call could not
    // find.
    secure->failWrites = true;
    EXPECT_THROW(waitOrThrow(keys.loadOrCreate("B")), platform::SecureStoreError);
    // Unlike a failed write, a failed removal is swallowed by wipe().
    secure->failRemoves = true;
    EXPECT_NO_THROW(waitOrThrow(keys.wipe()));
}

TEST(WireguardKeys, PairingCacheHoldsOneAccountsCompletePairings)
{
    QTemporaryDir dir;
    // The directory is declared before the store whose file lies in it, so it is removed after the
    // store is gone.
    auto prefs = std::make_shared<platform::PreferencesStore>(dir.filePath("prefs.json"));
    WireguardPairingCache cache(prefs);
    cache.put("A", "n1", pairingAt("203.0.113.10"));
    cache.put("A", "n2", pairingAt("203.0.113.11", ""));  // incomplete: stored, never answered
    EXPECT_EQ(cache.get("A", "n1").value().endpoint, "203.0.113.10");
    EXPECT_EQ(cache.get("A", "n2"), std::nullopt);
    EXPECT_EQ(cache.get("B", "n1"), std::nullopt);
    cache.remove("A", "n1");
    EXPECT_EQ(cache.get("A", "n1"), std::nullopt);
    cache.put("A", "n1", pairingAt("203.0.113.10"));
    cache.put("B", "n3", pairingAt("203.0.113.12"));  // drops A's entries
    EXPECT_EQ(cache.get("A", "n1"), std::nullopt);
    EXPECT_EQ(cache.get("B", "n3").value().endpoint, "203.0.113.12");
    // The account matches, so what makes this record unreadable is that "nodes" is a list. It must
    // read as an empty cache and not throw.
    prefs->setString(kWireguardPairingsKey, "{\"account\":\"B\",\"nodes\":[]}");
    EXPECT_EQ(cache.get("B", "n3"), std::nullopt);
    prefs->setString(kWireguardPairingsKey, "{bad");
    EXPECT_EQ(cache.get("B", "n3"), std::nullopt);
    // clear() works on the malformed text left by the step before, and removes the whole entry
    // instead of emptying it.
    cache.clear();
    EXPECT_FALSE(prefs->contains(kWireguardPairingsKey));
}

namespace {

// The service over a pairing function the test scripts.
struct ScriptedPairing {
    // The order of the members matters: prefs needs dir, keys needs secure, cache needs prefs, and
    // service needs keys and cache. They are initialised from top to bottom and destroyed in
    // reverse.
    QTemporaryDir dir;
    std::shared_ptr<platform::PreferencesStore> prefs = std::make_shared<platform::PreferencesStore>(dir.filePath("p.json"));
    std::shared_ptr<ControlledSecureStore> secure = std::make_shared<ControlledSecureStore>();
    std::shared_ptr<WireguardDeviceKeyStore> keys =
        std::make_shared<WireguardDeviceKeyStore>(std::make_shared<SecureWireguardKeyStorage>(secure));
    std::shared_ptr<WireguardPairingCache> cache = std::make_shared<WireguardPairingCache>(prefs);
    // The service asks for the account through a lambda, so a test can change this after
    // construction, for example to sign out.
    std::optional<QString> account = QStringLiteral("acct");
    // The answer is looked up at each request, so it can be replaced between calls. It may also
    // throw, to play a failing back end.
    std::function<api::WireguardPairing()> answer = [] { return pairingAt("203.0.113.10"); };
    QStringList asked;  // "node key"
    // Both lambdas capture this, so the struct must stay where it was built for as long as the
    // service is used. The coroutine takes its strings by value, so they live in its own frame.
    std::shared_ptr<WireguardPairingService> service = std::make_shared<WireguardPairingService>(
        keys, cache, [this] { return account; },
        [this](QString node, QString key) -> QCoro::Task<api::WireguardPairing> {
            // The request is noted before the answer runs, so one whose answer throws is counted
            // too.
            asked.append(node + u' ' + key);
            co_return answer();
        });
};

api::Problem problemWith(int status)
{
    api::Problem problem;
    problem.status = status;
    return problem;
}

}  // namespace

TEST(WireguardPairingFallbacks, CachedPairingsStandInForAFailingBackEnd)
{
    enum class Expect { cached, apiError, transportError, timeout, other };
    // The rule behind the table: a 5xx, a transport error, a time-out or an incomplete answer
    // falls back to the cached pairing, and the error comes through when there is none. A 404
    // drops the cached pairing. A 422 is reported and leaves it alone. An exception of another
    // kind is passed on even with a cache.
    const struct Case {
        const char *name;
        std::function<api::WireguardPairing()> answer;
        bool cached;
        Expect expect;
        bool cacheAfter;
    } cases[] = {
        {"5xx with cache", [] () -> api::WireguardPairing { throw api::OstrelApiException(problemWith(503)); }, true, Expect::cached, true},
        {"5xx without", [] () -> api::WireguardPairing { throw api::OstrelApiException(problemWith(500)); }, false, Expect::apiError, false},
        {"404 drops the cache", [] () -> api::WireguardPairing { throw api::OstrelApiException(problemWith(404)); }, true, Expect::apiError, false},
        {"422 keeps it", [] () -> api::WireguardPairing { throw api::OstrelApiException(problemWith(422)); }, true, Expect::apiError, true},
        {"transport with cache", [] () -> api::WireguardPairing { throw api::OstrelTransportException("down"); }, true, Expect::cached, true},
        {"transport without", [] () -> api::WireguardPairing { throw api::OstrelTransportException("down"); }, false, Expect::transportError, false},
        {"time-out with cache", [] () -> api::WireguardPairing { throw core::TimeoutError(std::chrono::seconds(10)); }, true, Expect::cached, true},
        {"time-out without", [] () -> api::WireguardPairing { throw core::TimeoutError(std::chrono::seconds(10)); }, false, Expect::timeout, false},
        {"incomplete with cache", [] { return pairingAt("203.0.113.99", ""); }, true, Expect::cached, true},
        {"incomplete without", [] { return pairingAt("203.0.113.99", ""); }, false, Expect::transportError, false},
        {"anything else", [] () -> api::WireguardPairing { throw std::logic_error("bug"); }, true, Expect::other, true},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh service, store and cache, so a pairing cached for one case cannot
        // help the next.
        ScriptedPairing s;
        if (c.cached)
            s.cache->put("acct", "n1", pairingAt("198.51.100.7"));
        s.answer = c.answer;
        const auto outcome = auth::test::settle(s.service->pair("n1"));
        switch (c.expect) {
        case Expect::cached:
            ASSERT_FALSE(outcome.error) << c.name;
            EXPECT_EQ(outcome.value->endpoint, "198.51.100.7") << c.name;
            break;
        case Expect::apiError: EXPECT_TRUE(ostrel::testing::errorAs<api::OstrelApiException>(outcome.error)) << c.name; break;
        case Expect::transportError: {
            const auto *e = ostrel::testing::errorAs<api::OstrelTransportException>(outcome.error);
            ASSERT_TRUE(e) << c.name;
            // Here the back end did answer, and the service itself raises the transport error. The
            // message tells it from the "down" that the script throws.
            if (std::string(c.name).starts_with("incomplete")) {
                EXPECT_EQ(e->message(), "incomplete WireGuard pairing");
            }
            break;
        }
        case Expect::timeout: EXPECT_TRUE(ostrel::testing::errorAs<core::TimeoutError>(outcome.error)) << c.name; break;
        case Expect::other: EXPECT_TRUE(ostrel::testing::errorAs<std::logic_error>(outcome.error)) << c.name; break;
        }
        // get() hides incomplete entries, so for "incomplete with cache" this also shows that the
        // bad answer did not overwrite the good pairing.
        EXPECT_EQ(s.cache->get("acct", "n1").has_value(), c.cacheAfter) << c.name;
    }
}

TEST(WireguardPairingFallbacks, PairsCachesAndResolvesDialLinks)
{
    ScriptedPairing s;
    const api::WireguardPairing paired = waitOrThrow(s.service->pair("n1"));
    EXPECT_EQ(paired.endpoint, "203.0.113.10");
    EXPECT_EQ(s.cache->get("acct", "n1").value().endpoint, "203.0.113.10");
    const WireguardDeviceKeyPair keys = waitOrThrow(s.keys->loadOrCreate("acct"));
    // pair() created the key, and loadOrCreate() returned that same one. The back end was sent the
    // node id and the public half.
    EXPECT_EQ(s.asked, QStringList{"n1 " + keys.publicKey});

    // The stored choice carries the placeholder; each dial pairs again and carries the key.
    const QString stored = waitOrThrow(s.service->selectionUri("n1", QStringLiteral(" Home ")));
    EXPECT_TRUE(stored.startsWith("wireguard://ostrel-device-key@203.0.113.10:51820?")) << stored.toStdString();
    // The search uses the escaped form because a 44-character key ends in "=", which a link
    // carries as %3D. A search for the raw key could not find it even if it had leaked.
    EXPECT_FALSE(stored.contains(uriComponentEncode(keys.privateKey)));
    // The stored link still says 203.0.113.10. The new address shows that the dial uses the fresh
    // pairing and takes just the node id and the label from the link.
    s.answer = [] { return pairingAt("203.0.113.20"); };
    const QString dial = waitOrThrow(s.service->resolveDialUri(stored));
    EXPECT_EQ(dial, byoWireguardUri(keys.privateKey, QStringLiteral("Home"), "n1", pairingAt("203.0.113.20")));
    // The three requests are pair(), selectionUri() and resolveDialUri().
    EXPECT_EQ(s.asked.size(), 3);

    // Links that are no stored own-server link are dialled unchanged, without a pairing.
    for (const QString &link : {QStringLiteral("wireguard://cmVhbA==@203.0.113.10:51820?publickey=a&address=b&byo=n1"),
                                QStringLiteral("wireguard://ostrel-device-key@203.0.113.10:51820?publickey=a&address=b&byo="),
                                QStringLiteral("vless://id@host:443#x")})
        EXPECT_EQ(waitOrThrow(s.service->resolveDialUri(link)), link);
    EXPECT_EQ(s.asked.size(), 3);

    // Signed out: nothing is asked; the wipe removes the key and the cache.
    s.account = QString();
    // The account is now an empty string and not an absent value; the service treats it as signed
    // out.
    EXPECT_THROW(waitOrThrow(s.service->pair("n1")), WireguardNotSignedIn);
    // The dial fails instead of returning the stored link, whose placeholder is no key the tunnel
    // could use.
    EXPECT_THROW(waitOrThrow(s.service->resolveDialUri(stored)), WireguardNotSignedIn);
    // wipe() needs no account, so it can still run once the user is signed out.
    waitOrThrow(s.service->wipe());
    EXPECT_EQ(waitOrThrow(s.secure->values.read(kWireguardDeviceKeyKey)), std::nullopt);
    EXPECT_FALSE(s.prefs->contains(kWireguardPairingsKey));
    s.secure->failRemoves = true;
    EXPECT_NO_THROW(waitOrThrow(s.service->wipe()));
}

namespace {

class WireguardBackendTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp() ends just that function, so it has to be checked
        // here before the back end is used.
        if (HasFatalFailure())
            return;
        auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
        container = makeContainer({
            app::vpnClientProvider.overrideWithValue(std::make_shared<api::VpnClient>(backend->baseUrl(), http)),
            mobileVpnClientProvider.overrideWithValue(std::make_shared<MobileVpnClient>(backend->origin(), http)),
            vpnTunnelBridgeProvider.overrideWithValue(bridge),
            vpnEngineClockProvider.overrideWithValue(std::make_shared<ostrel::testing::FakeEngineClock>()),
            vpnLatencyProbeProvider.overrideWithValue(nullptr),
        });
        // Listening brings the sign-out wipe to life. Its value carries nothing, hence the empty
        // callback; what the tests look at is its effect on the store and the preferences.
        keep = container->listen(wireguardSignOutWipeProvider, [](const std::monostate &) {});
    }
    api::MobileAuthBundle signIn(const std::string &name = "wg")
    {
        const api::MobileAuthBundle bundle = signedInBundle(name);
        waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(bundle));
        return bundle;
    }
    std::shared_ptr<WireguardPairingService> service() { return container->read(wireguardPairingServiceProvider); }
    std::optional<QString> storedKey() { return waitOrThrow(store->values.read(kWireguardDeviceKeyKey)); }

    std::shared_ptr<ScriptedTunnelBridge> bridge = std::make_shared<ScriptedTunnelBridge>();
    std::unique_ptr<core::ProviderContainer> container;
    // Declared after the container, so the subscription is released before the container is
    // destroyed.
    core::Subscription keep;
};

}  // namespace

TEST_F(WireguardBackendTest, OneKeyPerAccountAndTheDeviceLimit)
{
    signIn();
    const api::WireguardPairing first = waitOrThrow(service()->pair("byo-1"));
    const api::WireguardPairing again = waitOrThrow(service()->pair("byo-1"));
    EXPECT_TRUE(first.isComplete());
    EXPECT_EQ(first.endpoint, "203.0.113.10");
    EXPECT_EQ(again.peerId, first.peerId);  // the same key keeps its peer
    const json posts = requestsTo("/api/vpn/wireguard/peers");
    // A pairing in the cache does not spare a request: two calls to pair() make two posts. ASSERT,
    // because posts[0] is read below.
    ASSERT_EQ(posts.size(), 2u);
    const QString publicKey = waitOrThrow(container->read(wireguardDeviceKeyStoreProvider)->load(
                                              container->read(auth::magicLinkSessionProvider)->userId().value()))
                                  ->publicKey;
    // The body is compared as a whole, so a further field, such as the private key, would fail the
    // test.
    EXPECT_EQ(bodyOf(posts[0]), (json{{"byo_server_id", "byo-1"}, {"public_key", publicKey.toStdString()}}));
    EXPECT_TRUE(loggedBearer(posts[0]).has_value());

    // Each wipe makes a new key, that is a new device for the server: the sixth is refused.
    for (int device = 2; device <= 5; ++device) {
        // The pairings at the top were device 1, so this loop adds devices 2 to 5 and fills the
        // limit of five.
        waitOrThrow(service()->wipe());
        EXPECT_NO_THROW(waitOrThrow(service()->pair("byo-1"))) << device;
    }
    waitOrThrow(service()->wipe());
    // A try block instead of EXPECT_THROW, because the status and the code of the error are
    // checked as well.
    try {
        waitOrThrow(service()->pair("byo-1"));
        ADD_FAILURE() << "the sixth device was paired";
    } catch (const api::OstrelApiException &e) {
        EXPECT_EQ(e.status(), 422);
        EXPECT_EQ(e.code(), "vpn.wireguard_device_limit");
    }
    // An unknown server is a 404, and nothing stays cached for it.
    EXPECT_THROW(waitOrThrow(service()->pair("byo-404")), api::OstrelApiException);
}

TEST_F(WireguardBackendTest, TheEngineDialsTheKeyAndSignOutWipesIt)
{
    signIn();
    const QString stored = waitOrThrow(service()->selectionUri("byo-1", QStringLiteral("Home server")));
    const std::optional<QString> accountA = container->read(auth::magicLinkSessionProvider)->userId();
    // The key is copied now, since the sign-out below removes it and the end of the test compares
    // it with the next account's key.
    const WireguardDeviceKeyPair keys = *waitOrThrow(container->read(wireguardDeviceKeyStoreProvider)->load(*accountA));

    auto engine = container->read(v2rayEngineProvider);
    // The engine is given the stored link with the placeholder. The real key is put in on the way
    // to the bridge, whose recorded call is checked below.
    waitOrThrow(engine->connectByUri(stored, QStringLiteral("Home server")));
    waitUntil([&] { return engine->snapshot().stage == EngineStage::connected; });
    ASSERT_EQ(bridge->count("connect "), 1);
    // "connect " is 8 characters long, so mid(8) leaves the link alone.
    const QString dialled = bridge->calls.filter("connect ").first().mid(8);
    EXPECT_TRUE(dialled.startsWith("wireguard://" + uriComponentEncode(keys.privateKey) + "@203.0.113.10:51820?"));
    EXPECT_TRUE(dialled.endsWith("#Home%20server"));
    EXPECT_EQ(requestsTo("/api/vpn/wireguard/peers").size(), 2u);  // paired again for the dial

    // Signing out removes the key and the pairings and stops the tunnel. The app may quit at
    // once: the key leaves the store while the tunnel is still stopping and the disk is held.
    ostrel::testing::Gate disk;
    // Both holds must be in place before signOut() is called, because a QCoro task starts running
    // at once and not when it is awaited.
    store->holdChanges = &disk;
    bridge->holdDisconnect = true;
    QCoro::Task<> signingOut = container->read(auth::magicLinkSessionProvider)->signOut();
    EXPECT_TRUE(waitUntil([&] { return !store->values.values().contains(kWireguardDeviceKeyKey); }));
    EXPECT_FALSE(prefs->contains(kWireguardPairingsKey));
    // Both holds are lifted before the wait for the sign-out, so that neither of them can keep it
    // from finishing.
    disk.open();
    bridge->releaseDisconnect();
    waitOrThrow(std::move(signingOut));
    waitUntil([&] { return !storedKey().has_value() && !prefs->contains(kWireguardPairingsKey); });
    EXPECT_GE(bridge->count("disconnect"), 1);
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);

    // The next account gets a key of its own.
    signIn("wg-next");
    // The pairing comes first because it creates the new account's key; load() on its own would
    // find none.
    waitOrThrow(service()->pair("byo-1"));
    const std::optional<QString> accountB = container->read(auth::magicLinkSessionProvider)->userId();
    EXPECT_NE(accountB, accountA);
    EXPECT_NE(waitOrThrow(container->read(wireguardDeviceKeyStoreProvider)->load(*accountB))->privateKey, keys.privateKey);
}

TEST_F(WireguardBackendTest, PairingWaitsForTheDevicesSummaryAndIgnoresItsFailure)
{
    auto waited = std::make_shared<int>(0);
    auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
    // Overrides are fixed when a container is made, so this test needs one of its own, with its
    // own sign-in, beside the fixture's.
    auto withWait = makeContainer({
        app::vpnClientProvider.overrideWithValue(std::make_shared<api::VpnClient>(backend->baseUrl(), http)),
        wireguardDevicesSummaryWaitProvider.overrideWithValue([waited]() -> QCoro::Task<> {
            ++*waited;
            throw std::runtime_error("devices list unavailable");
            // This line is not reached, but it makes the lambda a coroutine. The exception is then
            // stored in the task and appears when that is awaited, not when the lambda is called.
            co_return;
        }),
    });
    waitOrThrow(withWait->read(auth::magicLinkSessionProvider)->signIn(signedInBundle("wg-wait")));
    EXPECT_TRUE(waitOrThrow(withWait->read(wireguardPairingServiceProvider)->pair("byo-1")).isComplete());
    // The wait did run, so the pairing above succeeded in spite of its failure, and it was not
    // tried a second time.
    EXPECT_EQ(*waited, 1);
}
