/*
 * Makes and keeps the device's X25519 key pair and caches pairings by node. The key record goes
 * through the key storage, the pairings through the preferences, each as one JSON object that
 * names its account. A record of another account reads as absent, and the next write replaces it.
 * Only the private key is stored; the public key is derived from it on each load.
 */
#include "features/vpn/data/wireguard_keys.h"

#include "core/platform/crypto_calls.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace ostrel::vpn {

namespace {

using Json = nlohmann::ordered_json;

// X25519 private and public keys both have this size, so one constant serves the buffers and the
// checks.
constexpr std::size_t kKeyBytes = 32;

// Deleters for unique_ptr, so that OpenSSL objects are also freed when a later step throws.
struct PkeyFree {
    void operator()(EVP_PKEY *key) const { OSTREL_CRYPTO(EVP_PKEY_free)(key); }
};
struct PkeyContextFree {
    void operator()(EVP_PKEY_CTX *context) const { OSTREL_CRYPTO(EVP_PKEY_CTX_free)(context); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

QByteArray rawKey(EVP_PKEY *key, bool isPrivate)
{
    QByteArray bytes(qsizetype(kKeyBytes), '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes written, which is
    // why it is checked along with the result.
    std::size_t length = kKeyBytes;
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    const int ok = isPrivate ? OSTREL_CRYPTO(EVP_PKEY_get_raw_private_key)(key, out, &length)
                             : OSTREL_CRYPTO(EVP_PKEY_get_raw_public_key)(key, out, &length);
    if (ok != 1 || length != kKeyBytes)
        throw std::runtime_error("X25519 key could not be read");
    return bytes;
}

std::optional<QByteArray> strictBase64(const QString &text)
{
    // Without the abort option Qt skips characters that are not Base64, and a damaged text could
    // pass as a different key.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

}  // namespace

// Gives the public key only. The private key must stay out of this text, as it may end up in a
// log.
QString WireguardDeviceKeyPair::toString() const
{
    return QStringLiteral("WireguardDeviceKeyPair(publicKey: ") + publicKey + u')';
}

X25519KeyBytes generateX25519KeyPair()
{
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> context(
        OSTREL_CRYPTO(EVP_PKEY_CTX_new_id)(EVP_PKEY_X25519, nullptr));
    EVP_PKEY *made = nullptr;
    // The checks run in order and stop at the first failure, so a null context never reaches
    // OpenSSL. The new key gets an owner right after them.
    if (!context || OSTREL_CRYPTO(EVP_PKEY_keygen_init)(context.get()) != 1
        || OSTREL_CRYPTO(EVP_PKEY_keygen)(context.get(), &made) != 1)
        throw std::runtime_error("X25519 key generation failed");
    const Pkey key(made);
    return {rawKey(key.get(), true), rawKey(key.get(), false)};
}

QByteArray x25519PublicKeyOf(const QByteArray &privateKey)
{
    // OpenSSL is told to read 32 bytes from the pointer below, so a shorter array would be read
    // past its end.
    if (std::size_t(privateKey.size()) != kKeyBytes)
        throw std::runtime_error("an X25519 private key has 32 bytes");
    const Pkey key(OSTREL_CRYPTO(EVP_PKEY_new_raw_private_key)(EVP_PKEY_X25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(privateKey.constData()), kKeyBytes));
    if (!key)
        throw std::runtime_error("X25519 private key refused");
    return rawKey(key.get(), false);
}

QCoro::Task<std::optional<QString>> SecureWireguardKeyStorage::read(QString key)
{
    QCoro::Task<std::optional<QString>> reading = secure_->read(key);
    co_return co_await std::move(reading);
}

QCoro::Task<> SecureWireguardKeyStorage::write(QString key, QString value)
{
    QCoro::Task<> writing = secure_->write(key, value);
    co_await std::move(writing);
}

QCoro::Task<> SecureWireguardKeyStorage::remove(QString key)
{
    QCoro::Task<> removing = secure_->remove(key);
    co_await std::move(removing);
}

// Throws for text that is not Base64, and through x25519PublicKeyOf also for Base64 of another
// length than 32 bytes.
QString WireguardDeviceKeyStore::publicKeyOf(const QString &privateKey)
{
    const std::optional<QByteArray> bytes = strictBase64(privateKey);
    if (!bytes)
        throw std::runtime_error("the private key is not Base64");
    return QString::fromLatin1(x25519PublicKeyOf(*bytes).toBase64());
}

// Gives none, instead of throwing, when the storage fails, the record does not read, it belongs to
// another account or its key is bad.
QCoro::Task<std::optional<WireguardDeviceKeyPair>> WireguardDeviceKeyStore::load(QString accountId)
{
    std::optional<QString> text;
    try {
        QCoro::Task<std::optional<QString>> reading = storage_->read(kWireguardDeviceKeyKey);
        text = co_await std::move(reading);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!text || text->isEmpty())
        co_return std::nullopt;
    try {
        const Json record = Json::parse(text->toStdString());
        if (!record.is_object())
            co_return std::nullopt;
        const auto account = record.find("account");
        const auto key = record.find("private");
        if (account == record.end() || !account->is_string() || key == record.end() || !key->is_string())
            co_return std::nullopt;
        if (QString::fromStdString(account->get<std::string>()) != accountId)
            co_return std::nullopt;
        const QString privateKey = QString::fromStdString(key->get<std::string>());
        // Deriving the public key also tests the private one: a damaged key throws here and ends
        // as none.
        co_return WireguardDeviceKeyPair{privateKey, publicKeyOf(privateKey)};
    } catch (...) {
        co_return std::nullopt;
    }
}

// There is one record for the device, not one per account. When it belongs to A and B asks, load
// gives none and the new key for B overwrites A's.
QCoro::Task<WireguardDeviceKeyPair> WireguardDeviceKeyStore::loadOrCreate(QString accountId)
{
    QCoro::Task<std::optional<WireguardDeviceKeyPair>> loading = load(accountId);
    if (std::optional<WireguardDeviceKeyPair> kept = co_await std::move(loading))
        co_return *kept;
    const X25519KeyBytes made = generate_();
    WireguardDeviceKeyPair pair{QString::fromLatin1(made.privateKey.toBase64()), QString::fromLatin1(made.publicKey.toBase64())};
    const Json record{{"account", accountId.toStdString()}, {"private", pair.privateKey.toStdString()}};
    QCoro::Task<> writing = storage_->write(kWireguardDeviceKeyKey, QString::fromStdString(record.dump()));
    // Awaited before the pair is returned, so a failed write reaches the caller as an exception
    // and no key is handed out that was not stored.
    co_await std::move(writing);
    co_return pair;
}

QCoro::Task<> WireguardDeviceKeyStore::wipe()
{
    // A failed removal is swallowed, so the caller cannot tell from this call whether the record
    // is gone.
    try {
        QCoro::Task<> removing = storage_->remove(kWireguardDeviceKeyKey);
        co_await std::move(removing);
    } catch (...) {
    }
}

Json WireguardPairingCache::nodesOf(const QString &accountId) const
{
    const std::optional<QString> text = prefs_ ? prefs_->getString(kWireguardPairingsKey) : std::nullopt;
    if (!text)
        return Json::object();
    // With the last argument false the parser does not throw; malformed text gives a discarded
    // value, which is no object and so ends at the check below.
    const Json cache = Json::parse(text->toStdString(), nullptr, false);
    if (!cache.is_object())
        return Json::object();
    const auto account = cache.find("account");
    const auto nodes = cache.find("nodes");
    if (account == cache.end() || !account->is_string() || QString::fromStdString(account->get<std::string>()) != accountId
        || nodes == cache.end() || !nodes->is_object())
        return Json::object();
    return *nodes;
}

void WireguardPairingCache::write(const QString &accountId, Json nodes)
{
    // Without preferences the cache quietly stays empty, whereas a write that fails throws.
    if (!prefs_)
        return;
    const Json cache{{"account", accountId.toStdString()}, {"nodes", std::move(nodes)}};
    if (const platform::PrefsWriteResult written = prefs_->setString(kWireguardPairingsKey, QString::fromStdString(cache.dump()));
        !written)
        throw platform::PreferencesWriteError(written.error);
}

std::optional<api::WireguardPairing> WireguardPairingCache::get(const QString &accountId, const QString &nodeId) const
{
    const Json nodes = nodesOf(accountId);
    const auto entry = nodes.find(nodeId.toStdString());
    if (entry == nodes.end() || !entry->is_object())
        return std::nullopt;
    // A pairing that does not read or is not complete counts as none; its entry stays stored until
    // it is replaced or removed.
    try {
        api::WireguardPairing pairing = api::WireguardPairing::fromJson(*entry);
        if (pairing.isComplete())
            return pairing;
    } catch (...) {
    }
    return std::nullopt;
}

void WireguardPairingCache::put(const QString &accountId, const QString &nodeId, const api::WireguardPairing &pairing)
{
    // Starts from this account's nodes only. If the cache holds A's pairings and B puts one,
    // nodesOf gives an empty object and the write leaves just B's.
    Json nodes = nodesOf(accountId);
    nodes[nodeId.toStdString()] = pairing.toJson();
    write(accountId, std::move(nodes));
}

void WireguardPairingCache::remove(const QString &accountId, const QString &nodeId)
{
    Json nodes = nodesOf(accountId);
    // Erasing an unknown node changes nothing, but the cache is written again all the same.
    nodes.erase(nodeId.toStdString());
    write(accountId, std::move(nodes));
}

void WireguardPairingCache::clear()
{
    // Drops the pairings of whichever account the cache holds.
    if (prefs_)
        prefs_->remove(kWireguardPairingsKey);
}

}  // namespace ostrel::vpn
