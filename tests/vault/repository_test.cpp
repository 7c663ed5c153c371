/*
 * Runs the vault repository through provider containers against a test back end that records
 * requests and can be told to fail, then checks both the results and the traffic. The usual path
 * is to make a container for an account, create a vault, put its key in vaultKeyProvider, and then
 * save, load or recover. That key is the shared state: setting an empty VaultKeyRef locks the
 * vault. Tasks are run to their end by waitOrThrow where success is expected, and by settle,
 * errorIs or errorText where a failure is.
 */
#include "vault_test_support.h"

#include <exceptions.h>

#include <QElapsedTimer>
#include <QTimer>

using namespace ostrel::vault;
using namespace ostrel::vault::test;
using nlohmann::json;
namespace core = ostrel::core;
namespace auth = ostrel::auth;

namespace {

// The helpers take the container as a parameter because a test may run two containers over one
// account, with different crypto settings.
class VaultRepositoryTest : public VaultBackendTest {
protected:
    std::shared_ptr<VaultRepository> repository(core::ProviderContainer &container)
    {
        return container.read(vaultRepositoryProvider);
    }
    // Asks the repository again at each call. That matters after a recovery, which replaces the
    // salt and the wrap that an earlier profile carried.
    api::VaultProfile profileOf(core::ProviderContainer &container)
    {
        const api::VaultProfileState state = waitOrThrow(repository(container)->profile());
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // profile is recorded as a failure and the test goes on with a default one.
        EXPECT_TRUE(state.profile.has_value());
        return state.profile.value_or(api::VaultProfile{});
    }
    // A fresh account with a vault, unlocked in the container.
    void createAndUnlock(core::ProviderContainer &container, const QString &master = QStringLiteral("master password"),
                         const QString &code = QStringLiteral("1111-2222-3333-4444-5555-6666-7777-8888"))
    {
        // save and load take the key from vaultKeyProvider and fail with "vault is locked" while
        // it is empty, so the key that create returns is put there before any entry is touched.
        const VaultKeyRef key = waitOrThrow(repository(container)->create(master, 600000, code));
        container.set(vaultKeyProvider, key);
    }
    // Goes past the repository, straight to the client, so a test can store entries that the
    // repository would not write itself, such as garbage or the legacy format.
    void putItem(const api::MobileAuthBundle &bundle, const EncryptedEntry &entry)
    {
        waitOrThrow(client->create(bundle.tokens.accessToken, entry.ciphertext, entry.iv));
    }
    // Reads through the provider, which gives empty contents while the vault is locked; the
    // repository's own load() fails in that state.
    VaultContents loaded(core::ProviderContainer &container)
    {
        return waitOrThrow(container.future(vaultItemsProvider));
    }
};

TEST_F(VaultRepositoryTest, TheDemoVaultOpensWithItsPasswordAndItsCode)
{
    auto container = makeContainer(demoBundle());
    const api::VaultProfile profile = profileOf(*container);
    const VaultKeyRef byPassword = waitOrThrow(repository(*container)->unlock(profile, kDemoMasterPassword));
    // The last argument marks the secret as a recovery code, so the recovery wrap is opened
    // instead of the master one.
    const VaultKeyRef byCode = waitOrThrow(container->read(vaultCryptoProvider)->unlock(kDemoRecoveryCode, profile, true));
    // Both wraps hold the same vault key, so the two ways in must end with identical bytes.
    EXPECT_EQ(byPassword->bytes(), byCode->bytes());

    container->set(vaultKeyProvider, byPassword);
    const VaultContents contents = loaded(*container);
    // Stops the test here on a wrong size, since the lines below index into the list.
    ASSERT_EQ(contents.entries.size(), 3);
    EXPECT_EQ(contents.failed, 0);
    EXPECT_EQ(contents.entries[0].site(), "github.com");
    EXPECT_EQ(contents.entries[1].site(), "Home Wi-Fi");
    EXPECT_EQ(contents.entries[1].url(), "");
    EXPECT_EQ(contents.entries[2].password(), "correct horse battery staple");

    // A wrong password derives a wrapping key that cannot open the wrap, so the caller gets a
    // typed error and not a useless key.
    EXPECT_TRUE(errorIs<VaultAuthenticationError>(repository(*container)->unlock(profile, QStringLiteral("demo-vault-2024"))));
}

TEST_F(VaultRepositoryTest, CreationUsesTheServerMinimumRaisedToTheFloor)
{
    const struct {
        qint64 minimum;
        // The count sent is the larger of the server's minimum and 600000: 100000 is raised to
        // 600000, while 1000000 is kept.
        qint64 sent;
    } cases[] = {{100000, 600000}, {1000000, 1000000}};
    for (const auto &c : cases) {
        backend->clearRequests();
        // The profile belongs to the account, so each case starts with a new one that has no vault
        // yet.
        auto container = makeContainer(freshBundle());
        const VaultKeyRef key = waitOrThrow(repository(*container)->create(QStringLiteral("master password"), c.minimum,
                                                                           QStringLiteral("AAAA-BBBB")));
        ASSERT_TRUE(key);
        const json posts = requestsTo("POST", "/api/me/vault/profile");
        ASSERT_EQ(posts.size(), 1u);
        const json body = bodyOf(posts[0]);
        EXPECT_EQ(body["kdf_iterations"], c.sent);
        std::vector<std::string> keys;
        for (const auto &[name, value] : body.items())
            keys.push_back(name);
        std::sort(keys.begin(), keys.end());
        // Comparing the whole list of names, and not just looking for a few, also shows that no
        // further field, such as the password or the code, goes to the server.
        EXPECT_EQ(keys, (std::vector<std::string>{"kdf_iterations", "kdf_salt", "recovery_kdf_salt", "wrapped_by_master",
                                                  "wrapped_by_recovery"}));
        // The server's own profile opens with the password.
        EXPECT_EQ(waitOrThrow(repository(*container)->unlock(profileOf(*container), QStringLiteral("master password")))->bytes(),
                  key->bytes());
    }
    // No minimum in the answer: 600,000.
    EXPECT_EQ(api::VaultProfileState::fromJson(json::object()).minKdfIterations, 600000);
    // A minimum of zero ends at the floor as well.
    EXPECT_EQ(VaultRepository::iterationCount(0), 600000);
}

TEST_F(VaultRepositoryTest, RecoveryCodesAreNormalised)
{
    // Hex digits are kept and put in upper case, everything else is dropped, and the rest is
    // joined in groups of four. "0a1b 2c3d-4e" leaves ten digits, so the groups have 4, 4 and 2.
    // "zz-gg" holds no hex digit and becomes empty.
    const struct {
        const char *typed;
        const char *normal;
    } cases[] = {
        {"0a1b 2c3d-4e5f", "0A1B-2C3D-4E5F"},
        {"0A1B2C3D4E", "0A1B-2C3D-4E"},
        {"0a1b 2c3d-4e", "0A1B-2C3D-4E"},
        {"  ", ""},
        {"zz-gg", ""},
        {"0a1b-2c3d-4e5f-6a7b-8c9d-0e1f-2a3b-4c5d", "0A1B-2C3D-4E5F-6A7B-8C9D-0E1F-2A3B-4C5D"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VaultRepository::normalizeRecoveryCode(QString::fromUtf8(c.typed)), QString::fromUtf8(c.normal)) << c.typed;
}

TEST_F(VaultRepositoryTest, TheRecoveryCodeKeepsWorkingWhenTheMinimumRises)
{
    const QString code = QStringLiteral("1111-2222-3333-4444-5555-6666-7777-8888");
    auto container = makeContainer(freshBundle());
    // Kept for comparison: a recovery changes the password, not the vault key, and entries
    // encrypted earlier stay readable because of that.
    const VaultKeyRef original = waitOrThrow(repository(*container)->create(QStringLiteral("first master"), 600000, code));

    // The minimum meets the profile's count: the count and the recovery wrap stay.
    backend->clearRequests();
    // The code is typed with other spacing on purpose; once normalised it is the same code as at
    // creation.
    waitOrThrow(repository(*container)->recover(profileOf(*container), 600000, QStringLiteral("second master"),
                                                QStringLiteral("11112222 3333 4444-5555666677778888")));
    json puts = requestsTo("PUT", "/api/me/vault/profile");
    ASSERT_EQ(puts.size(), 1u);
    // Three fields, against the five that creation sends.
    EXPECT_EQ(bodyOf(puts[0]).size(), 3u);
    EXPECT_EQ(bodyOf(puts[0])["kdf_iterations"], 600000);

    // A higher minimum: new count, and the code wrapped again under it.
    setMinimum(700000);
    backend->clearRequests();
    const VaultKeyRef recovered =
        waitOrThrow(repository(*container)->recover(profileOf(*container), 700000, QStringLiteral("third master"), code));
    EXPECT_EQ(recovered->bytes(), original->bytes());
    puts = requestsTo("PUT", "/api/me/vault/profile");
    ASSERT_EQ(puts.size(), 1u);
    const json raised = bodyOf(puts[0]);
    // One count serves both wraps. If it rose to 700000 for the password alone, the code would be
    // derived with 700000 rounds against a wrap made with 600000 and would no longer open it.
    EXPECT_EQ(raised["kdf_iterations"], 700000);
    EXPECT_TRUE(raised.contains("recovery_kdf_salt"));
    EXPECT_TRUE(raised.contains("wrapped_by_recovery"));

    // A second recovery with the same code still works, and so does the newest password.
    const VaultKeyRef again =
        waitOrThrow(repository(*container)->recover(profileOf(*container), 700000, QStringLiteral("fourth master"), code));
    EXPECT_EQ(again->bytes(), original->bytes());
    EXPECT_EQ(waitOrThrow(repository(*container)->unlock(profileOf(*container), QStringLiteral("fourth master")))->bytes(),
              original->bytes());
    // The master wrap was replaced, so the password before the newest one must stop working.
    EXPECT_TRUE(errorIs<VaultAuthenticationError>(
        repository(*container)->unlock(profileOf(*container), QStringLiteral("third master"))));

    // A wrong code sends nothing.
    backend->clearRequests();
    // Just the last digit differs, so the code is well formed and the failure comes from opening
    // the recovery wrap, not from normalising.
    EXPECT_TRUE(errorIs<VaultAuthenticationError>(repository(*container)->recover(
        profileOf(*container), 700000, QStringLiteral("fifth master"), QStringLiteral("1111-2222-3333-4444-5555-6666-7777-8889"))));
    // The wrap has to open before anything is written; otherwise a mistyped code could replace the
    // working password.
    EXPECT_TRUE(requestsTo("PUT", "/api/me/vault/profile").empty());
}

// A profile whose recovery wrap was made with "kdf_salt" and names no salt of its own: the
// rewrap replaces that salt, so the code must keep its salt to open the vault again.
TEST_F(VaultRepositoryTest, TheRecoveryCodeKeepsWorkingWithoutItsOwnSalt)
{
    const QString code = QStringLiteral("1111-2222-3333-4444-5555-6666-7777-8888");
    const api::MobileAuthBundle bundle = freshBundle();
    auto container = makeContainer(bundle);
    const VaultCrypto crypto;
    // Built locally, without the repository, so that the profile can be reshaped before the back
    // end stores it.
    const CreatedVault created = waitOrThrow(crypto.createVault(600000, QStringLiteral("first master"), code));
    const std::string salt = created.payload.at("kdf_salt").get<std::string>();
    // Derives the code's wrapping key from the master's salt, which is what gives this profile its
    // special shape. The code goes in here already in its normal form.
    const QByteArray byCode =
        waitOrThrow(VaultCrypto::deriveWrappingKey(code, QByteArray::fromBase64(QByteArray::fromStdString(salt)), 600000));
    // "recovery_kdf_salt" is left out on purpose; adding it would turn this into an ordinary
    // profile.
    json shape = json::object();
    shape["kdf_salt"] = salt;
    shape["kdf_iterations"] = 600000;
    shape["wrapped_by_master"] = created.payload.at("wrapped_by_master").get<std::string>();
    shape["wrapped_by_recovery"] =
        ostrel::platform::aesGcmSeal(byCode, created.vaultKey->bytes()).toBase64().toStdString();
    // The control endpoint stores the profile for the account with this email, so the hand-made
    // shape does not have to pass through create().
    const auto stored = backend->call("POST", QStringLiteral("/__control/vault/profile"),
                                      QByteArray::fromStdString(json{{"email", bundle.email.toStdString()}, {"profile", shape}}.dump()),
                                      {{"Content-Type", "application/json"}});
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    // Checks the precondition: the parsed profile must report the salt as absent. Were it filled
    // in on the way, the loop below would test the ordinary case.
    ASSERT_FALSE(profileOf(*container).recoveryKdfSalt.has_value());

    // Two rounds are needed. The first opens the code with the old "kdf_salt" and then replaces
    // that salt; the second succeeds if the first one kept the old salt for the code. A single
    // round would pass even if that salt were lost.
    for (const char *master : {"second master", "third master"}) {
        const VaultKeyRef recovered =
            waitOrThrow(repository(*container)->recover(profileOf(*container), 600000, QString::fromLatin1(master), code));
        EXPECT_EQ(recovered->bytes(), created.vaultKey->bytes()) << master;
    }
    EXPECT_EQ(waitOrThrow(repository(*container)->unlock(profileOf(*container), QStringLiteral("third master")))->bytes(),
              created.vaultKey->bytes());
}

TEST_F(VaultRepositoryTest, LegacyEntriesMoveUnderTheVaultKey)
{
    const api::MobileAuthBundle bundle = freshBundle();
    // The label lets this container's crypto open legacy entries; the default crypto used further
    // down has none.
    auto container = makeContainer(bundle, {vaultCryptoProvider.overrideWithValue(
                                               std::make_shared<const VaultCrypto>(VaultCrypto::RandomSource{}, kTestLegacyLabel))});
    createAndUnlock(*container);
    const VaultKeyRef key = container->read(vaultKeyProvider);
    Json current = Json::object();
    current["title"] = "current.example";
    putItem(bundle, container->read(vaultCryptoProvider)->encryptEntry(*key, current));
    putItem(bundle, legacyEntry(bundle.userId, R"({"site":"old.example","username":"u"})"));
    putItem(bundle, legacyEntry(bundle.userId, R"({"site":"nodot","title":"Kept title"})"));
    putItem(bundle, legacyEntry(bundle.userId, R"({"site":"","password":"p"})"));
    // Well-formed base64 that no key ever sealed, so it opens neither under the vault key nor as a
    // legacy entry and stays in the failed count.
    putItem(bundle, EncryptedEntry{QString::fromLatin1(QByteArray(40, 'g').toBase64()),
                                   QString::fromLatin1(QByteArray(12, 'n').toBase64())});
    // The ids come from the server. The indexes below rely on the list keeping the order of the
    // calls above: 0 is current, 1 to 3 are legacy, 4 is garbage.
    const QList<api::VaultItem> items = waitOrThrow(client->list(bundle.tokens.accessToken));
    ASSERT_EQ(items.size(), 5);

    // The legacy item with a dot gets title and url; its re-save fails once.
    backend->addFault({{"path", "/api/me/vault/items/" + std::to_string(items[1].id)}, {"method", "PUT"},
                       {"mode", "status"}, {"status", 500}, {"body", "{}"}, {"times", 1}});
    backend->clearRequests();
    VaultContents contents = waitOrThrow(repository(*container)->load());
    EXPECT_EQ(contents.failed, 2);  // the garbage and the failed re-save
    // Five items stored, two failed, three returned. An entry whose re-save fails is left out even
    // though it could be read.
    ASSERT_EQ(contents.entries.size(), 3);
    EXPECT_EQ(contents.entries[0].id, items[0].id);
    // "nodot" adds no url because it has no dot, and the title already present wins over the site.
    EXPECT_EQ(contents.entries[1].data.dump(), R"({"title":"Kept title"})");
    EXPECT_EQ(contents.entries[2].data.dump(), R"({"password":"p"})");
    // The current item was never re-saved.
    json puts = json::array();
    // Gathers PUT requests to any path, so a re-save of an unexpected item would show up too.
    for (const json &entry : backend->requests())
        if (entry.value("method", std::string()) == "PUT")
            puts.push_back(entry["path"]);
    // Three plain strings in braces make a JSON array, not an object. The refused PUT for item 1
    // appears once: the load goes on to the next item without trying it again.
    EXPECT_EQ(puts, (json{"/api/me/vault/items/" + std::to_string(items[1].id),
                          "/api/me/vault/items/" + std::to_string(items[2].id),
                          "/api/me/vault/items/" + std::to_string(items[3].id)}));

    // The next load tries the failed one again; the rest now open under the vault key.
    backend->clearRequests();
    contents = waitOrThrow(repository(*container)->load());
    // Just the garbage is left, as the fault was set for one request and has been used up.
    EXPECT_EQ(contents.failed, 1);
    ASSERT_EQ(contents.entries.size(), 4);
    // The site is removed and title and url are added at the end, so "username" now comes first.
    EXPECT_EQ(contents.entries[1].data.dump(), R"({"username":"u","title":"old.example","url":"old.example"})");
    EXPECT_EQ(requestsTo("PUT", "/api/me/vault/items/" + std::to_string(items[1].id)).size(), 1u);
    EXPECT_EQ(requestsTo("PUT", "/api/me/vault/items/" + std::to_string(items[2].id)).size(), 0u);

    // Without a label (this build) older entries stay unread.
    auto plain = makeContainer(bundle);
    // Reuses the key from the other container, so the entries already moved open here without any
    // label.
    plain->set(vaultKeyProvider, key);
    putItem(bundle, legacyEntry(bundle.userId, R"({"site":"planted.example"})"));
    backend->clearRequests();
    contents = loaded(*plain);
    // The garbage and the legacy entry just added. The four moved or current entries are still
    // returned.
    EXPECT_EQ(contents.failed, 2);
    EXPECT_EQ(contents.entries.size(), 4);
    for (const json &request : backend->requests())
        EXPECT_NE(request.value("method", std::string()), "PUT") << request["path"];
}

TEST_F(VaultRepositoryTest, ConvertingLegacyEntries)
{
    // "site" is always removed. A non-empty string becomes the title if there is none, and also
    // the url if it contains a dot: "a.b" gives both, "nodot" just the title. An empty site or the
    // number 7 adds nothing, and an existing title or url is kept.
    const struct {
        const char *legacy;
        const char *converted;
    } cases[] = {
        {R"({"site":"a.b","x":1})", R"({"x":1,"title":"a.b","url":"a.b"})"},
        {R"({"site":"nodot"})", R"({"title":"nodot"})"},
        {R"({"site":""})", R"({})"},
        {R"({"site":"a.b","title":"T","url":"u"})", R"({"title":"T","url":"u"})"},
        {R"({"site":7})", R"({})"},
        {R"({"title":"T"})", R"({"title":"T"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VaultRepository::toWebSchema(Json::parse(c.legacy)).dump(), c.converted) << c.legacy;
}

TEST_F(VaultRepositoryTest, SavingAndRemovingEntries)
{
    auto container = makeContainer(freshBundle());
    createAndUnlock(*container);
    Json entry = Json::object();
    entry["title"] = "new.example";
    entry["password"] = "pw";
    waitOrThrow(repository(*container)->save(entry));
    const json posts = requestsTo("POST", "/api/me/vault/items");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(bodyOf(posts[0])["kind"], "login");
    // Drops whatever list the provider holds, so that the next read fetches from the back end.
    container->invalidate(vaultItemsProvider);
    VaultContents contents = loaded(*container);
    ASSERT_EQ(contents.entries.size(), 1);
    // The full text is compared, so the round trip may neither add a field nor change the order of
    // the fields.
    EXPECT_EQ(contents.entries[0].data.dump(), entry.dump());

    waitOrThrow(repository(*container)->remove(contents.entries[0].id));
    container->invalidate(vaultItemsProvider);
    EXPECT_TRUE(loaded(*container).entries.isEmpty());
    // "contents" is a copy taken before the removal, so its id now names an item that is gone.
    // settle keeps the error for a closer look instead of throwing it.
    const auto missing = settle(repository(*container)->remove(contents.entries[0].id));
    const auto *refused = ostrel::testing::errorAs<api::OstrelApiException>(missing.error);
    ASSERT_TRUE(refused) << ostrel::testing::errorText(missing.error);
    EXPECT_EQ(refused->status(), 404);

    // Locked: nothing is sent.
    container->set(vaultKeyProvider, VaultKeyRef());
    backend->clearRequests();
    // The missing key has to be noticed before any request goes out, which the empty record below
    // confirms.
    EXPECT_EQ(errorText(repository(*container)->save(entry)), "vault is locked");
    EXPECT_EQ(errorText(repository(*container)->load()), "vault is locked");
    EXPECT_TRUE(backend->requests().empty());
}

TEST_F(VaultRepositoryTest, TheItemsFollowTheKeyAndTheSession)
{
    auto container = makeContainer(freshBundle());
    // Locked: empty, without a call.
    EXPECT_EQ(loaded(*container), VaultContents{});
    EXPECT_TRUE(requestsTo("GET", "/api/me/vault/items").empty());

    createAndUnlock(*container);
    Json entry = Json::object();
    entry["title"] = "a";
    waitOrThrow(repository(*container)->save(entry));
    container->invalidate(vaultItemsProvider);
    EXPECT_EQ(loaded(*container).entries.size(), 1);

    // Signing out drops the key; signing in again (any account) finds the vault locked.
    auto session = container->read(auth::magicLinkSessionProvider);
    waitOrThrow(session->signOut());
    EXPECT_FALSE(container->read(vaultKeyProvider));
    EXPECT_EQ(loaded(*container), VaultContents{});
    // Without a session the profile call fails with an error of its own, unlike the items
    // provider, which gives empty contents.
    EXPECT_EQ(errorText(repository(*container)->profile()), "vault API called while signed out");
    waitOrThrow(session->signIn(freshBundle()));
    EXPECT_FALSE(container->read(vaultKeyProvider));
    EXPECT_EQ(loaded(*container), VaultContents{});
    // The new account has no vault.
    EXPECT_FALSE(waitOrThrow(container->future(vaultProfileProvider)).profile);
}

TEST_F(VaultRepositoryTest, FailuresOfTheBackEndReachTheCaller)
{
    auto container = makeContainer(freshBundle());
    createAndUnlock(*container);
    // The body is an error envelope and the fault lasts for one request, so it is used up before
    // the next fault is added.
    backend->addFault({{"path", "/api/me/vault/items"}, {"method", "GET"}, {"mode", "status"}, {"status", 403},
                       {"body", R"({"ok":false,"error":{"code":"forbidden","message":"no"}})"}, {"times", 1}});
    const auto refused = settle(repository(*container)->load());
    const auto *api = ostrel::testing::errorAs<api::OstrelApiException>(refused.error);
    ASSERT_TRUE(api) << ostrel::testing::errorText(refused.error);
    EXPECT_EQ(api->status(), 403);
    // No answer arrives at all here, so there is no status to report and the error has a different
    // type. The high count keeps the fault in place should the request be repeated.
    backend->addFault({{"path", "/api/me/vault/items"}, {"method", "GET"}, {"mode", "drop"}, {"times", 20}});
    const auto dropped = settle(repository(*container)->load());
    EXPECT_TRUE(ostrel::testing::errorAs<api::OstrelTransportException>(dropped.error))
        << ostrel::testing::errorText(dropped.error);
}

TEST(VaultEntryReaders, NamesInitialsAndStrength)
{
    const struct {
        const char *data;
        // The name is the first non-empty string among title, url and site; a title of 7 is
        // skipped, and the username does not stand in. Without a name the initial is a middle dot.
        // A missing or empty strength reads as "medium". One expected name is split into two
        // literals because b and c are hex digits and would otherwise be read as part of the \x84
        // escape.
        const char *site, *initial, *strength;
    } cases[] = {
        {R"({"title":"github.com","url":"x.y","strength":"strong"})", "github.com", "G", "strong"},
        {R"({"title":"","url":"bank.example"})", "bank.example", "B", "medium"},
        {R"({"site":"old"})", "old", "O", "medium"},
        {R"({"title":7,"username":"u"})", "", "\u00B7", "medium"},
        {R"({})", "", "\u00B7", "medium"},
        {R"({"title":"\ud835\udd04bc"})", "\xF0\x9D\x94\x84" "bc", "\xF0\x9D\x94\x84", "medium"},  // one code point
        {R"({"title":"émile","strength":""})", "émile", "É", "medium"},
    };
    for (const auto &c : cases) {
        const VaultEntryView view{1, Json::parse(c.data)};
        EXPECT_EQ(view.site(), QString::fromUtf8(c.site)) << c.data;
        EXPECT_EQ(view.initial(), QString::fromUtf8(c.initial)) << c.data;
        EXPECT_EQ(view.strength(), QString::fromUtf8(c.strength)) << c.data;
    }
}

TEST_F(VaultRepositoryTest, SecretsLeaveTheClipboardAfterThirtySecondsOnLockAndOnSignOut)
{
    auto container = makeContainer(freshBundle());
    auto copies = container->read(vaultClipboardProvider);

    copies->copySecret(QStringLiteral("secret one"));
    EXPECT_EQ(clipboard->held, "secret one");
    // The test clock records the delay it was asked for, so thirty seconds are checked without
    // waiting; advance() then lets the timer fire.
    ASSERT_EQ(clock.state->delay, std::chrono::milliseconds(30000));
    clock.advance();
    EXPECT_EQ(clipboard->held, "");

    // Something the user copied since stays.
    copies->copySecret(QStringLiteral("secret two"));
    // When the timer fires, the clipboard must still hold the copied secret to be cleared. Here it
    // does not, so the text is left alone.
    clipboard->held = QStringLiteral("the user's own text");
    clock.advance();
    EXPECT_EQ(clipboard->held, "the user's own text");

    // A plain copy is never cleared.
    copies->copy(QStringLiteral("user name"));
    // The timers of both secrets have fired by now, so a pending one could only come from this
    // plain copy.
    EXPECT_FALSE(clock.pending());

    // Locking clears it at once.
    createAndUnlock(*container);
    copies->copySecret(QStringLiteral("secret three"));
    container->set(vaultKeyProvider, VaultKeyRef());
    // Waits for the clearing, as it need not be finished when set() returns.
    EXPECT_TRUE(waitUntil([&] { return clipboard->held.isEmpty(); }));
    // The timer must go as well, or it would still fire for a secret that is already cleared.
    EXPECT_FALSE(clock.pending());

    // So does signing out, also while locked (a recovery code copied at set-up).
    copies->copySecret(QStringLiteral("1111-2222"));
    // The key is already empty, so signing out does not change it; the clearing has to follow from
    // the session and not from the key alone.
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signOut());
    EXPECT_TRUE(waitUntil([&] { return clipboard->held.isEmpty(); }));
}

// Entries are opened off the window's thread in steps; a lock that comes while the list is on
// its way or being opened ends the load, so nothing opened under the old key is shown.
TEST_F(VaultRepositoryTest, ALockDuringTheLoadWins)
{
    const api::MobileAuthBundle bundle = freshBundle();
    auto container = makeContainer(bundle);
    createAndUnlock(*container);
    const VaultKeyRef key = container->read(vaultKeyProvider);
    const auto crypto = container->read(vaultCryptoProvider);
    constexpr int kEntries = 300;  // more than one step
    for (int i = 0; i < kEntries; ++i) {
        Json entry = Json::object();
        entry["title"] = "site-" + std::to_string(i);
        // Encrypted here and sent through the client, so the set-up does not depend on the
        // repository's save().
        putItem(bundle, crypto->encryptEntry(*key, entry));
    }

    // Unlocked throughout: every entry, in the list's order.
    const VaultContents all = waitOrThrow(repository(*container)->load());
    // The size is checked first because the loop below indexes up to kEntries. Opening in steps
    // must neither lose entries at a step's edge nor change their order.
    ASSERT_EQ(all.entries.size(), kEntries);
    EXPECT_EQ(all.failed, 0);
    for (int i = 0; i < kEntries; ++i)
        EXPECT_EQ(all.entries[i].data.at("title"), "site-" + std::to_string(i)) << i;

    // Locked while the list is fetched.
    QCoro::Task<VaultContents> loading = repository(*container)->load();
    // A QCoro task starts running when it is called, so the load has begun with the key still set,
    // and the lock arrives while it is waiting.
    container->set(vaultKeyProvider, VaultKeyRef());
    EXPECT_EQ(errorText(std::move(loading)), "vault is locked");

    // Locked and opened again meanwhile: the new unlock loads for itself.
    container->set(vaultKeyProvider, key);
    QCoro::Task<VaultContents> reloading = repository(*container)->load();
    container->set(vaultKeyProvider, VaultKeyRef());
    // The new key has the same bytes as the old one, yet the load begun before the lock must still
    // fail and not hand its entries to the second unlock.
    container->set(vaultKeyProvider, waitOrThrow(repository(*container)->unlock(profileOf(*container),
                                                                                 QStringLiteral("master password"))));
    EXPECT_EQ(errorText(std::move(reloading)), "vault is locked");
}

// The derivation runs on a worker: the UI loop keeps turning while an unlock derives.
TEST_F(VaultRepositoryTest, TheUiLoopDoesNotStallDuringAnUnlock)
{
    const VaultCrypto crypto;
    // The high count makes the derivation last long enough for the 5 ms ticker to fire many times
    // while it runs.
    const api::VaultProfile profile = api::VaultProfile::fromJson(
        waitOrThrow(crypto.createVault(2000000, QStringLiteral("master password"), QStringLiteral("C0DE"))).payload);
    // A systematic stall shows on every try; one slow try under load is retried once.
    qint64 longest = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTimer ticker;
        QElapsedTimer sinceTick;
        int ticks = 0;
        longest = 0;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The first tick is not measured, since its gap includes starting the timer. From then
            // on each gap between two ticks counts, and the longest is kept.
            if (ticks++ > 0)
                longest = std::max(longest, sinceTick.elapsed());
            sinceTick.restart();
        });
        sinceTick.start();
        ticker.start();
        // waitOrThrow keeps the event loop running while it waits, so the ticker can fire. A
        // derivation on this thread would hold back every tick until it was done.
        const VaultKeyRef key = waitOrThrow(crypto.unlock(QStringLiteral("master password"), profile));
        ticker.stop();
        ASSERT_TRUE(key);
        // Guards the measurement: with the loop blocked throughout there would be no gap to
        // measure, "longest" would stay 0, and the limit below would pass on nothing.
        EXPECT_GT(ticks, 10);
        if (longest <= 50)
            break;
    }
    // "longest" starts at 0 again for each attempt, so this judges the last one made: a first try
    // at 80 ms followed by a second at 20 ms passes.
    EXPECT_LE(longest, 50) << "the longest pause of the UI loop, in ms";
}

}  // namespace
