/*
 * Stores a key profile and a list of encrypted entries for each user, and checks only the shape of
 * what clients send, since opening an entry takes a key the client holds. A profile has to be
 * created before entries can be added; later writes replace its wraps or single entries. For the
 * demo account the code plays the client too: it makes a vault key, wraps it under a password and
 * a recovery code, and seals sample entries. Control routes change the iteration minimum, reset a
 * vault, fill the demo one or plant a profile, on the same state the signed-in routes use.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

// Two uses depend on this number: the default minimum, and the work for the demo wraps, which the
// demo profile names as kdf_iterations. The derivation and the profile must agree, or the demo
// password would derive another key.
constexpr long long kMinIterations = 600000;

// The minimum the server asks for, set by a control call; the demo vault is made with 600,000.
struct VaultSettings {
    long long minIterations = kMinIterations;
};

struct Item {
    long long id;
    std::string kind;
    std::string ciphertext;
    std::string iv;
    std::string createdAt;
    std::string updatedAt;

    Json toJson() const
    {
        return Json{{"id", id},
                    {"kind", kind},
                    {"ciphertext", ciphertext},
                    {"iv", iv},
                    {"created_at", createdAt},
                    {"updated_at", updatedAt}};
    }
};

struct Vault {
    Json profile;  // null until the device creates one
    std::vector<Item> items;
    // Only counts up, so the id of a deleted entry is not given out again; a reset starts it at 1.
    long long nextItem = 1;
    // Empty for other accounts and after a reset, which the demo-entries route takes as the sign
    // that there is nothing to seal with.
    QByteArray demoKey;  // the demo account's vault key, to seal entries added for measuring
};

// The demo account's vault opens with this master password (recovery code below); the
// entries are encrypted exactly as the app encrypts them, so a person can try the vault.
constexpr const char *kDemoMasterPassword = "demo-vault-2025";
constexpr const char *kDemoRecoveryCode = "0A1B-2C3D-4E5F-6A7B-8C9D-0E1F-2A3B-4C5D";

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count);
    return bytes;
}

// PBKDF2 with HMAC-SHA256 gives the 32 bytes AES-256 needs. It uses the constant, not the minimum
// set by the control call, and each call costs 600,000 iterations.
QByteArray wrappingKey(const char *password, const QByteArray &salt)
{
    QByteArray key(32, '\0');
    PKCS5_PBKDF2_HMAC(password, int(std::strlen(password)), reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()), int(kMinIterations), EVP_sha256(), 32, reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

// AES-256-GCM: the encrypted bytes followed by the 16-byte tag.
QByteArray seal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain)
{
    // GCM does not pad, so the encrypted bytes are as long as the plain ones and the tag fits
    // right behind them: a 32-byte key gives 48 bytes.
    QByteArray out(plain.size() + 16, '\0');
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    int length = 0;
    // The cipher is chosen first without key or nonce, because the nonce length has to be set
    // before the nonce itself is given.
    EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr);
    EVP_EncryptInit_ex(context, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(nonce.constData()));
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(out.data()), &length,
                      reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()));
    // Adds no bytes in GCM but completes the tag, so it has to run before the tag is read.
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char *>(out.data()) + length, &length);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, out.data() + plain.size());
    EVP_CIPHER_CTX_free(context);
    return out;
}

// The nonce goes in front so that the wrap can be opened on its own: 12 bytes of nonce, 32 of key
// and 16 of tag make the 60 bytes that profileProblem asks for, or 80 base64 characters.
std::string wrap(const QByteArray &wrapping, const QByteArray &vaultKey)
{
    const QByteArray nonce = randomBytes(12);
    return (nonce + seal(wrapping, nonce, vaultKey)).toBase64().toStdString();
}

void addSealed(Vault &vault, const Json &entry)
{
    // Every entry is sealed with the same vault key, so each needs a nonce of its own; repeating
    // one under GCM would break its secrecy. Unlike in wrap, the nonce is stored beside the
    // ciphertext, as iv.
    const QByteArray nonce = randomBytes(12);
    const QByteArray plain = QByteArray::fromStdString(entry.dump());
    vault.items.push_back({vault.nextItem++, "login", seal(vault.demoKey, nonce, plain).toBase64().toStdString(),
                           nonce.toBase64().toStdString(), isoFromNow(-30 * 24 * 3600), isoFromNow(-2 * 24 * 3600)});
}

Vault seedVault(const User &user)
{
    Vault vault;
    if (user.id != "usr_demo")
        return vault;  // every other account starts without a vault
    // Separate salts, so the password and the recovery code are derived independently of each
    // other.
    const QByteArray masterSalt = randomBytes(16);
    const QByteArray recoverySalt = randomBytes(16);
    // One random key seals the entries and is wrapped twice, so either the password or the
    // recovery code opens the same vault. The recovery code goes into the derivation with its
    // dashes, exactly as written.
    const QByteArray vaultKey = randomBytes(32);
    vault.profile = Json{{"kdf_salt", masterSalt.toBase64().toStdString()},
                         {"recovery_kdf_salt", recoverySalt.toBase64().toStdString()},
                         {"kdf_iterations", kMinIterations},
                         {"kdf_algo", "pbkdf2-sha256"},
                         {"wrapped_by_master", wrap(wrappingKey(kDemoMasterPassword, masterSalt), vaultKey)},
                         {"wrapped_by_recovery", wrap(wrappingKey(kDemoRecoveryCode, recoverySalt), vaultKey)}};
    const std::vector<Json> entries{
        {{"title", "github.com"}, {"url", "github.com"}, {"username", "demo@example.com"},
         {"password", "t7#Vq9!mPz2w$Lk4"}, {"strength", "strong"}},
        {{"title", "Home Wi-Fi"}, {"username", ""}, {"password", "sunflower42"}, {"strength", "medium"}},
        {{"title", "bank.example"}, {"url", "bank.example"}, {"username", "demo.user"},
         {"password", "correct horse battery staple"}, {"strength", "strong"}},
    };
    // Must be set before the loop, because addSealed seals with vault.demoKey.
    vault.demoKey = vaultKey;
    for (const Json &entry : entries)
        addSealed(vault, entry);
    return vault;
}

// Decoding is strict: a character outside the alphabet refuses the text. A decodedSize of 0
// accepts any length, but empty text is refused in either case.
bool isBase64(const std::string &text, std::size_t decodedSize = 0)
{
    if (text.empty())
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded && (decodedSize == 0 || std::size_t(decoded.decoded.size()) == decodedSize);
}

// The refusal for a profile body, or none. Wrapped keys are nonce, key and tag: 60 bytes.
std::optional<Response> profileProblem(const std::optional<Json> &body, bool withRecovery, long long minimum)
{
    if (!body)
        return okRefusal(422, "validation", "The key profile must be a JSON object.");
    // Problems are gathered instead of returned one by one, so a single refusal names every field
    // that is wrong.
    Json details = Json::object();
    if (!isBase64(textMember(body, "kdf_salt"), 16))
        details["kdf_salt"] = "16 bytes in base64";
    // A missing member becomes null and fails the integer check, so get() runs only on an integer.
    const Json iterations = body->value("kdf_iterations", Json());
    if (!iterations.is_number_integer() || iterations.get<long long>() < minimum)
        details["kdf_iterations"] = "at least " + std::to_string(minimum);
    if (!isBase64(textMember(body, "wrapped_by_master"), 60))
        details["wrapped_by_master"] = "60 bytes in base64";
    if (withRecovery) {
        if (!isBase64(textMember(body, "recovery_kdf_salt"), 16))
            details["recovery_kdf_salt"] = "16 bytes in base64";
        if (!isBase64(textMember(body, "wrapped_by_recovery"), 60))
            details["wrapped_by_recovery"] = "60 bytes in base64";
    }
    if (!details.empty())
        return okRefusal(422, "validation", "The key profile is not complete.", std::move(details));
    return std::nullopt;
}

// Stops at the first problem, unlike profileProblem. Whether the ciphertext really opens cannot be
// checked here.
std::optional<Response> itemProblem(const std::optional<Json> &body)
{
    const std::string ciphertext = textMember(body, "ciphertext");
    // 17 bytes are the 16-byte tag and at least one encrypted byte.
    if (!isBase64(ciphertext) || QByteArray::fromBase64(QByteArray::fromStdString(ciphertext)).size() < 17)
        return okRefusal(422, "validation", "ciphertext must be base64 of the encrypted entry and its tag.");
    if (!isBase64(textMember(body, "iv"), 12))
        return okRefusal(422, "validation", "iv must be base64 of a 12-byte nonce.");
    if (textMember(body, "kind").empty())
        return okRefusal(422, "validation", "kind is required.");
    return std::nullopt;
}

// Compares ids as text, so a malformed id finds nothing. The pointer goes into the vector and must
// not be kept across adding or removing entries.
Item *itemOf(Vault &vault, const std::string &id)
{
    for (Item &item : vault.items) {
        if (std::to_string(item.id) == id)
            return &item;
    }
    return nullptr;
}

}  // namespace

void addVaultRoutes(Router &router, Store &store)
{
    auto vaults = std::make_shared<PerUser<Vault>>(seedVault);
    // One object for all accounts: the control route writes it, and the profile routes read it at
    // each request.
    auto settings = std::make_shared<VaultSettings>();

    // {"min_kdf_iterations": N}: the minimum the profile answer names and the writes require.
    router.post("/__control/vault/settings", [settings](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        const Json minimum = body ? body->value("min_kdf_iterations", Json()) : Json();
        if (!minimum.is_number_integer() || minimum.get<long long>() < 1)
            return problemResponse(400, "Bad Request", "invalid_request", "min_kdf_iterations must be a positive integer");
        // Applies to profile writes from now on; profiles already stored are not checked again.
        settings->minIterations = minimum.get<long long>();
        return jsonResponse(200, Json{{"min_kdf_iterations", settings->minIterations}});
    });

    // {"email"}: that account starts again without a vault, as a new user does.
    router.post("/__control/vault/reset", [vaults, &store](const Request &request) {
        User *user = store.userByEmail(textMember(jsonObjectBody(request), "email"));
        if (!user)
            return problemResponse(400, "Bad Request", "invalid_request", "email must name a known account");
        // Clears the profile, the entries and the demo key together. For the demo account this
        // leaves an empty vault, not a newly seeded one.
        vaults->of(*user) = Vault();
        return jsonResponse(200, Json{{"reset", true}});
    });

    // {"count"}: the demo account's vault gets that many more entries, for measuring a big vault.
    router.post("/__control/vault/demo-entries", [vaults, &store](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        const Json count = body ? body->value("count", Json()) : Json();
        User *user = store.userByEmail("demo@example.com");
        // The integer check stands before the range checks because get() would throw on a value
        // that is not a number.
        if (!user || !count.is_number_integer() || count.get<long long>() < 1 || count.get<long long>() > 100000)
            return problemResponse(400, "Bad Request", "invalid_request", "count must be 1 to 100000");
        Vault &vault = vaults->of(*user);
        if (vault.demoKey.isEmpty())
            return problemResponse(409, "Conflict", "invalid_request", "the demo vault was reset");
        for (long long i = 0; i < count.get<long long>(); ++i) {
            // Read before addSealed advances the counter, so the names carry the entry's own id:
            // after the three seeded entries the next is "site4.example" with id 4.
            const std::string n = std::to_string(vault.nextItem);
            addSealed(vault, Json{{"title", "site" + n + ".example"}, {"url", "site" + n + ".example"},
                                  {"username", "user" + n}, {"password", "pw-" + n + "-Xq7!"}, {"strength", "medium"}});
        }
        return jsonResponse(200, Json{{"entries", vault.items.size()}});
    });

    // {"email", "profile"}: that account's key profile becomes the object as given, for shapes
    // the app itself never writes (a recovery wrap under "kdf_salt", say).
    router.post("/__control/vault/profile", [vaults, &store](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        User *user = store.userByEmail(textMember(body, "email"));
        if (!user || !body->value("profile", Json()).is_object())
            return problemResponse(400, "Bad Request", "invalid_request", "email must name a known account and profile an object");
        // Stored without profileProblem. Even an empty object counts as a vault afterwards,
        // because the other routes test only for null.
        vaults->of(*user).profile = (*body)["profile"];
        return jsonResponse(200, Json{{"stored", true}});
    });

    router.get("/api/me/vault/profile", signedInOk(store, [vaults, settings](const Caller &caller, const Request &) {
        const Vault &vault = vaults->of(*caller.user);
        // A null profile tells the client that the account has no vault yet. The minimum comes
        // along so that the client can choose an iteration count the writes accept.
        return okAnswer(Json{{"profile", vault.profile}, {"min_kdf_iterations", settings->minIterations}});
    }));

    router.post("/api/me/vault/profile", signedInOk(store, [vaults, settings](const Caller &caller, const Request &request) {
        Vault &vault = vaults->of(*caller.user);
        // Creating happens once. Overwriting a profile would drop the wraps of the key that the
        // stored entries are sealed with.
        if (!vault.profile.is_null())
            return okRefusal(409, "vault.exists", "This account already has a vault.");
        const std::optional<Json> body = jsonObjectBody(request);
        if (auto problem = profileProblem(body, true, settings->minIterations))
            return *problem;
        // Copied member by member, so anything else in the body is dropped and kdf_algo is the
        // server's value, not the client's.
        vault.profile = Json{{"kdf_salt", (*body)["kdf_salt"]},
                             {"recovery_kdf_salt", (*body)["recovery_kdf_salt"]},
                             {"kdf_iterations", (*body)["kdf_iterations"]},
                             {"kdf_algo", "pbkdf2-sha256"},
                             {"wrapped_by_master", (*body)["wrapped_by_master"]},
                             {"wrapped_by_recovery", (*body)["wrapped_by_recovery"]}};
        return okAnswer(Json{{"created", true}});
    }));

    // After a recovery: a new master wrap; the recovery wrap stays unless a new one is sent.
    router.put("/api/me/vault/profile", signedInOk(store, [vaults, settings](const Caller &caller, const Request &request) {
        Vault &vault = vaults->of(*caller.user);
        if (vault.profile.is_null())
            return okRefusal(404, "vault.not_found", "This account has no vault yet.");
        const std::optional<Json> body = jsonObjectBody(request);
        // Either recovery member alone turns the check on for both, so a new salt cannot be stored
        // without the wrap derived with it, or the other way round.
        const bool withRecovery = body && (body->contains("recovery_kdf_salt") || body->contains("wrapped_by_recovery"));
        if (auto problem = profileProblem(body, withRecovery, settings->minIterations))
            return *problem;
        // Written only after the whole body has passed, so a refused update leaves the old wraps
        // working. Members not named here, such as kdf_algo, stay.
        for (const char *key : {"kdf_salt", "kdf_iterations", "wrapped_by_master"})
            vault.profile[key] = (*body)[key];
        if (withRecovery) {
            for (const char *key : {"recovery_kdf_salt", "wrapped_by_recovery"})
                vault.profile[key] = (*body)[key];
        }
        return okAnswer(Json{{"updated", true}});
    }));

    router.get("/api/me/vault/items", signedInOk(store, [vaults](const Caller &caller, const Request &) {
        Json list = Json::array();
        for (const Item &item : vaults->of(*caller.user).items)
            list.push_back(item.toJson());
        return okAnswer(std::move(list));
    }));

    router.post("/api/me/vault/items", signedInOk(store, [vaults](const Caller &caller, const Request &request) {
        Vault &vault = vaults->of(*caller.user);
        // An entry without a profile would have no stored wrap of the key it was sealed with.
        if (vault.profile.is_null())
            return okRefusal(409, "vault.not_found", "Create the vault first.");
        const std::optional<Json> body = jsonObjectBody(request);
        if (auto problem = itemProblem(body))
            return *problem;
        Item item{vault.nextItem++, textMember(body, "kind"), textMember(body, "ciphertext"), textMember(body, "iv"),
                  nowIso(), nowIso()};
        // Stored as a copy, so the local item can still build the answer, which gives the client
        // the new id.
        vault.items.push_back(item);
        return okAnswer(item.toJson());
    }));

    router.put("/api/me/vault/items/{id}", signedInOk(store, [vaults](const Caller &caller, const Request &request) {
        Vault &vault = vaults->of(*caller.user);
        Item *item = itemOf(vault, request.params.at("id"));
        if (!item)
            return okRefusal(404, "vault.item_not_found", "No such entry.");
        const std::optional<Json> body = jsonObjectBody(request);
        if (auto problem = itemProblem(body))
            return *problem;
        // Kind, ciphertext and iv are replaced together, since a ciphertext opens only with the
        // nonce it was sealed with. The id and createdAt stay.
        item->kind = textMember(body, "kind");
        item->ciphertext = textMember(body, "ciphertext");
        item->iv = textMember(body, "iv");
        item->updatedAt = nowIso();
        return okAnswer(item->toJson());
    }));

    router.del("/api/me/vault/items/{id}", signedInOk(store, [vaults](const Caller &caller, const Request &request) {
        Vault &vault = vaults->of(*caller.user);
        const std::string id = request.params.at("id");
        // Looked up first because erase_if says nothing when no entry matches; deleting the same
        // entry twice gives 404 the second time.
        if (!itemOf(vault, id))
            return okRefusal(404, "vault.item_not_found", "No such entry.");
        std::erase_if(vault.items, [&](const Item &item) { return std::to_string(item.id) == id; });
        return okAnswer(nullptr);
    }));
}

std::string demoVaultLine()
{
    // Built from the same constants that seedVault wraps the key with, so the line shown always
    // fits the seeded vault.
    return std::string("[vault] the demo account's vault opens with the master password ") + kDemoMasterPassword +
           " (recovery code " + kDemoRecoveryCode + ")";
}

}  // namespace ostrel::backend
