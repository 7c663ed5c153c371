#pragma once

#include <models/vault_models.h>

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace ostrel::vault {

using Json = nlohmann::ordered_json;

// What the vault's cryptography refuses. A wrong password, a changed wrap or a changed entry
// all end as VaultAuthenticationError; callers treat every failure alike.
class VaultFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class VaultStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class VaultAuthenticationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 32-byte vault key, only ever in memory; its bytes are wiped when the last holder drops it.
class VaultKey {
public:
    explicit VaultKey(QByteArray bytes);
    ~VaultKey();
    VaultKey(const VaultKey &) = delete;
    VaultKey &operator=(const VaultKey &) = delete;

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
using VaultKeyRef = std::shared_ptr<const VaultKey>;

// A new vault: its key profile for the server and the key itself.
struct CreatedVault {
    Json payload;
    VaultKeyRef vaultKey;
};

struct EncryptedEntry {
    QString ciphertext;  // base64 of the encrypted bytes and the 16-byte tag
    QString iv;          // base64 of the 12-byte nonce
};

// A salt and the vault key wrapped under the key derived from a password and that salt.
struct PasswordWrap {
    QString salt;
    QString wrapped;
};

// Primitives of the vault, exposed for their known-answer checks.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);
QByteArray hkdfSha256(const QByteArray &keyMaterial, const QByteArray &salt, const QByteArray &info, int length);
// Constant-time: the XOR of the lengths, ORed with the XOR of each pair up to the shorter one.
bool sameBytes(const QByteArray &a, const QByteArray &b);

// All the vault's cryptography: the key profile (the vault key wrapped under the master
// password and under the recovery code), unlocking, the rewrap after a recovery, entries, the
// recovery code and entries of the older format. No state of its own: one constant instance
// serves the app. Each password derivation runs on a worker of its own; everything else runs
// on the caller's thread.
class VaultCrypto {
public:
    using RandomSource = std::function<QByteArray(int count)>;

    static constexpr int kSaltSize = 16;
    static constexpr int kKeySize = 32;
    static constexpr int kWrappedSize = 60;
    // A count from the server above this is refused: far above any real profile's, and low
    // enough that one derivation ends within seconds rather than minutes.
    static constexpr qint64 kMaxIterations = 10000000;

    // `random` defaults to the system's secure source. `legacyLabel` is the HKDF info of older
    // entries; when it is empty they are never opened.
    explicit VaultCrypto(RandomSource random = {}, QByteArray legacyLabel = defaultLegacyLabel());

    static QByteArray defaultLegacyLabel();
    bool readsLegacyEntries() const { return !m_legacyLabel.isEmpty(); }

    // Derives the two wrapping keys one after the other with `iterations`.
    QCoro::Task<CreatedVault> createVault(qint64 iterations, QString masterPassword, QString recoveryCode) const;
    QCoro::Task<VaultKeyRef> unlock(QString secret, api::VaultProfile profile, bool withRecoveryCode = false) const;
    // The master part of the key profile under a new password: "kdf_salt", "kdf_iterations",
    // "wrapped_by_master".
    QCoro::Task<Json> rewrap(qint64 iterations, QString newMasterPassword, VaultKeyRef vaultKey) const;
    // A fresh salt and wrap of the key under `password`, checked by opening it again.
    QCoro::Task<PasswordWrap> wrapUnder(qint64 iterations, QString password, VaultKeyRef vaultKey) const;
    QString generateRecoveryCode() const;

    EncryptedEntry encryptEntry(const VaultKey &vaultKey, const Json &entry) const;
    Json decryptEntry(const QByteArray &key, const QString &ciphertext, const QString &iv) const;
    Json decryptLegacyEntry(const QString &userId, const QString &ciphertext, const QString &iv) const;

    // Runs PBKDF2-HMAC-SHA256 (32 bytes) on a worker of its own and awaits it.
    static QCoro::Task<QByteArray> deriveWrappingKey(QString password, QByteArray salt, qint64 iterations);

private:
    QString wrap(const QByteArray &wrappingKey, const QByteArray &keyBytes) const;
    static QByteArray unwrap(const QByteArray &wrappingKey, const QString &wrapped);
    QByteArray randomBytes(int count) const;

    RandomSource m_random;
    QByteArray m_legacyLabel;
};

}  // namespace ostrel::vault
