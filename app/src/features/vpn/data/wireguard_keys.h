#pragma once

#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"

#include <models/vpn_models.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vpn {

inline const QString kWireguardDeviceKeyKey = QStringLiteral("ostrel.vpn.wg_device_key.v1");
inline const QString kWireguardPairingsKey = QStringLiteral("ostrel.vpn.wg_pairings.v1");

// This device's X25519 key pair, each key 32 bytes in padded standard Base64. The private key
// is never printed.
struct WireguardDeviceKeyPair {
    QString privateKey;
    QString publicKey;

    // "WireguardDeviceKeyPair(publicKey: …)"
    QString toString() const;
};

// Raw X25519 keys as bytes.
struct X25519KeyBytes {
    QByteArray privateKey;
    QByteArray publicKey;
};
using X25519Generator = std::function<X25519KeyBytes()>;
// A fresh key pair from OpenSSL; throws std::runtime_error when OpenSSL fails.
X25519KeyBytes generateX25519KeyPair();
// The public key of a 32-byte private key; throws std::runtime_error for any other input.
QByteArray x25519PublicKeyOf(const QByteArray &privateKey);

// Read, write and delete of one text by key.
class WireguardKeyStorage {
public:
    virtual ~WireguardKeyStorage() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

class SecureWireguardKeyStorage final : public WireguardKeyStorage {
public:
    explicit SecureWireguardKeyStorage(std::shared_ptr<platform::SecureStore> secure) : secure_(std::move(secure)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    std::shared_ptr<platform::SecureStore> secure_;
};

// One key pair at a time, for the account that last needed one, kept as
// {"account", "private"} in the key storage.
class WireguardDeviceKeyStore {
public:
    WireguardDeviceKeyStore(std::shared_ptr<WireguardKeyStorage> storage, X25519Generator generate = generateX25519KeyPair)
        : storage_(std::move(storage)), generate_(std::move(generate))
    {
    }

    // None when the record is missing, unreadable or of another account.
    QCoro::Task<std::optional<WireguardDeviceKeyPair>> load(QString accountId);
    // The account's pair; a new one replaces any other record. A failed write reaches the caller.
    QCoro::Task<WireguardDeviceKeyPair> loadOrCreate(QString accountId);
    // Throws for a text that is not the Base64 of 32 bytes.
    static QString publicKeyOf(const QString &privateKey);
    // Deletes the record; failures are ignored.
    QCoro::Task<> wipe();

private:
    std::shared_ptr<WireguardKeyStorage> storage_;
    X25519Generator generate_;
};

// The pairings of one account's own servers, in the preferences as {"account", "nodes"}.
class WireguardPairingCache {
public:
    explicit WireguardPairingCache(std::shared_ptr<platform::PreferencesStore> prefs) : prefs_(std::move(prefs)) {}

    // Only a complete pairing of that account and node.
    std::optional<api::WireguardPairing> get(const QString &accountId, const QString &nodeId) const;
    // Drops the entries of any other account. PreferencesWriteError when the write fails.
    void put(const QString &accountId, const QString &nodeId, const api::WireguardPairing &pairing);
    void remove(const QString &accountId, const QString &nodeId);
    void clear();

private:
    nlohmann::ordered_json nodesOf(const QString &accountId) const;
    void write(const QString &accountId, nlohmann::ordered_json nodes);

    std::shared_ptr<platform::PreferencesStore> prefs_;
};

}  // namespace ostrel::vpn
