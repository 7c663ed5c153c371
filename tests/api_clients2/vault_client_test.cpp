/*
 * Takes the vault client through a profile's and an item's life on the test backend, then through
 * failures and record defaults. Keys and contents are opaque base64 texts that must come back
 * exactly as they were sent. The first test starts with no profile, creates one, rewraps it, and
 * then creates, changes and removes an item; each step builds on the state left by the one before.
 */
#include "client_test_support.h"
#include "vault_client.h"

#include <QByteArray>

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

namespace {
// Base64 of one byte repeated, with an exact decoded length: 16 bytes give 24 characters and 60
// give 80. A different fill letter per field shows at once if two fields get swapped.
std::string base64Of(int bytes, char fill) { return QByteArray(bytes, fill).toBase64().toStdString(); }

// A complete profile with exactly the 600000 iterations that the backend reports as its minimum,
// so any lower count is refused.
Json creationProfile()
{
    return Json{{"kdf_salt", base64Of(16, 's')},
                {"recovery_kdf_salt", base64Of(16, 'r')},
                {"kdf_iterations", 600000},
                {"wrapped_by_master", base64Of(60, 'm')},
                {"wrapped_by_recovery", base64Of(60, 'w')}};
}
}  // namespace

class VaultClientTest : public ClientTest {
protected:
    VaultClient client() const { return VaultClient(base(), http, kNormal); }
};

TEST_F(VaultClientTest, ProfileAndEncryptedEntries)
{
    const VaultClient vault = client();
    // Having no vault yet is a successful answer without a profile, not an error. It already
    // carries the minimum iteration count, which a caller needs before it can create one.
    const auto none = run(vault.profile(token));
    ASSERT_TRUE(none.ok()) << none.errorText();
    EXPECT_FALSE(none.value->profile);
    EXPECT_EQ(none.value->minKdfIterations, 600000);

    ASSERT_TRUE(run(vault.createProfile(token, creationProfile())).ok());
    // The profile goes out unchanged. This has to be checked before the next profile() call,
    // because back() is the latest request to a path that both calls share.
    EXPECT_EQ(json::parse(requestsTo("/me/vault/profile").back()["body"].get<std::string>()), creationProfile());
    const auto created = run(vault.profile(token));
    ASSERT_TRUE(created.ok()) << created.errorText();
    ASSERT_TRUE(created.value->profile);
    EXPECT_EQ(created.value->profile->kdfIterations, 600000);
    EXPECT_EQ(created.value->profile->recoveryKdfSalt, QString::fromStdString(base64Of(16, 'r')));

    // Only the master password's side is replaced; no recovery field is sent. The wrapped recovery
    // key must still be the "w" bytes from creation afterwards, since losing it would leave the
    // recovery route without its key.
    const Json rewrap{{"kdf_salt", base64Of(16, 'n')}, {"kdf_iterations", 700000}, {"wrapped_by_master", base64Of(60, 'x')}};
    ASSERT_TRUE(run(vault.rewrapProfile(token, rewrap)).ok());
    const auto rewrapped = run(vault.profile(token));
    EXPECT_EQ(rewrapped.value->profile->kdfIterations, 700000);
    EXPECT_EQ(rewrapped.value->profile->wrappedByRecovery, QString::fromStdString(base64Of(60, 'w')));
    // A second creation is refused with 409 and does not overwrite the profile, which would
    // replace the wrapped keys of an existing vault.
    const auto again = run(vault.createProfile(token, creationProfile()));
    ASSERT_TRUE(again.errorAs<OstrelApiException>()) << again.errorText();
    EXPECT_EQ(again.errorAs<OstrelApiException>()->code(), "vault.exists");
    EXPECT_EQ(again.errorAs<OstrelApiException>()->status(), 409);

    const QString ciphertext = QString::fromStdString(base64Of(40, 'c'));
    const QString iv = QString::fromStdString(base64Of(12, 'i'));
    // create is given no kind and the item comes back as "login"; update is where the kind can be
    // changed.
    const auto item = run(vault.create(token, ciphertext, iv));
    ASSERT_TRUE(item.ok()) << item.errorText();
    EXPECT_EQ(item.value->kind, "login");
    EXPECT_EQ(item.value->ciphertext, ciphertext);
    const auto changed = run(vault.update(token, item.value->id, "note", ciphertext, iv));
    ASSERT_TRUE(changed.ok()) << changed.errorText();
    EXPECT_EQ(changed.value->kind, "note");
    EXPECT_EQ(requestsTo("/me/vault/items/" + std::to_string(item.value->id)).back()["method"], "PUT");
    const auto list = run(vault.list(token));
    ASSERT_TRUE(list.ok()) << list.errorText();
    ASSERT_EQ(list.value->size(), 1);
    ASSERT_TRUE(run(vault.remove(token, item.value->id)).ok());
    EXPECT_TRUE(run(vault.list(token)).value->isEmpty());
}

TEST_F(VaultClientTest, FailuresOfEveryKind)
{
    const VaultClient normal = client();
    const VaultClient quick(base(), http, kQuick);
    using Case = FailureCase<VaultClient>;
    const QString t = token;
    // Problem details are not read here: a 409 with title "Nope" and code "x" gives just
    // "internal" and "HTTP 409", where the mail client would use both. "ok": false is a refusal
    // under 201 too. Once a profile is present its fields are required, and the error names the
    // missing one. A creation answered without data fails, unlike the mail client's, so a caller
    // never takes a default item for a stored one.
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const VaultClient &c) { return discard(c.profile("stale")); },
         apiError(401, "unauthorized", "Sign in to continue")},
        {"weak iterations", "", {},
         [t](const VaultClient &c) {
             // A copy with one field spoiled: 1000 iterations against a minimum of 600000. The
             // refusal is the backend's, so the client itself does not stop a weak profile.
             Json profile = creationProfile();
             profile["kdf_iterations"] = 1000;
             return c.createProfile(t, profile);
         },
         apiError(422, "validation", "The key profile is not complete.")},
        {"forbidden", "/me/vault/items", answerFault(403, R"({"ok":false,"error":{"message":"Locked","code":"vault.locked"}})"),
         [t](const VaultClient &c) { return discard(c.list(t)); }, apiError(403, "vault.locked", "Locked")},
        {"refused inside 201", "/me/vault/items", answerFault(201, R"({"ok":false})"),
         [t](const VaultClient &c) { return discard(c.list(t)); }, apiError(201, "internal", "HTTP 201")},
        {"problem status ignored", "/me/vault/items", answerFault(409, R"({"title":"Nope","status":409,"code":"x"})"),
         [t](const VaultClient &c) { return discard(c.list(t)); }, apiError(409, "internal", "HTTP 409")},
        {"an error page", "/me/vault/items", answerFault(500, "<html>"),
         [t](const VaultClient &c) { return discard(c.list(t)); }, transportError("malformed body from " + url("/me/vault/items"))},
        {"answer stalls", "/me/vault/profile", stallFault(), [t](const VaultClient &c) { return discard(c.profile(t)); },
         transportError("timeout contacting " + url("/me/vault/profile")), true},
        {"connection dropped", "/me/vault/items", dropFault(), [t](const VaultClient &c) { return discard(c.list(t)); },
         transportError("network error contacting " + url("/me/vault/items"))},
        {"half a profile", "/me/vault/profile", answerFault(200, R"({"data":{"profile":{"kdf_salt":"a","kdf_iterations":600000}}})"),
         [t](const VaultClient &c) { return discard(c.profile(t)); }, formatError("\"wrapped_by_master\" is required")},
        {"item id a text", "/me/vault/items", answerFault(200, R"({"data":[{"id":"1"}]})"),
         [t](const VaultClient &c) { return discard(c.list(t)); }, formatError()},
        {"created without data", "/me/vault/items", answerFault(200, R"({"ok":true})", {{"method", "POST"}}),
         [t](const VaultClient &c) { return discard(c.create(t, "c", "i")); }, formatError("\"data\" is required")},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST(VaultRecords, DefaultsAndTwiceTheMinimum)
{
    // The minimum is read from the answer even when there is no profile, so a server can raise it,
    // here to 1200000.
    const VaultProfileState doubled =
        VaultProfileState::fromJson(Json::parse(R"({"profile":null,"min_kdf_iterations":1200000})"));
    EXPECT_FALSE(doubled.profile);
    EXPECT_EQ(doubled.minKdfIterations, 1200000);
    // 4.0 is a whole number and passes as id 4, whereas the text "1" is refused in the table
    // above. An empty creation time does not fail the item, and a missing kind reads as "login".
    const VaultItem item = VaultItem::fromJson(Json::parse(R"({"id":4.0,"created_at":""})"));
    EXPECT_EQ(item.id, 4);
    EXPECT_EQ(item.kind, "login");
}
