/*
 * Seals and opens the vault with two layers of keys. A password or recovery code is stretched by
 * PBKDF2 into a wrapping key, which seals the random vault key with AES-GCM; the vault key in turn
 * seals each entry. Changing a password therefore means a new wrap and leaves the entries as they
 * are. Values leave as base64 text, and every opening goes through the same tag check. Older
 * entries take a separate route, with a key derived by HKDF from the user id.
 */
#include "features/vault/data/vault_crypto.h"

#include "core/platform/aes_gcm.h"
#include "core/platform/crypto_calls.h"

#include <ostrel/build_settings.h>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <qcoro/qcorofuture.h>

#include <climits>

namespace ostrel::vault {

namespace {

constexpr int kNonceSize = platform::kAesGcmNonceSize;
constexpr int kTagSize = platform::kAesGcmTagSize;

// The fixed salt of the older entries' key.
constexpr char kLegacySalt[] = "qomexu-d";

auto uchars(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }

QString base64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

QByteArray fromBase64(const QString &text, const char *what)
{
    // A character outside Latin-1 becomes "?", which no base64 text holds.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without an error, so it is refused separately.
    if (!decoded || text.isEmpty())
        throw VaultFormatError(std::string(what) + " is not base64");
    return std::move(decoded.decoded);
}

// nonce | encrypted | tag, as AES-GCM seals it, opened under `key`.
QByteArray open(const QByteArray &key, const QByteArray &sealed)
{
    std::optional<QByteArray> plain = platform::aesGcmOpen(key, sealed);
    if (!plain)
        throw VaultAuthenticationError("the AES-GCM tag does not match");
    return *std::move(plain);
}

}  // namespace

VaultKey::VaultKey(QByteArray bytes) : m_bytes(std::move(bytes)) {}

VaultKey::~VaultKey() { platform::wipe(m_bytes); }

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    if (OSTREL_CRYPTO(PKCS5_PBKDF2_HMAC)(password.constData(), int(password.size()), uchars(salt), int(salt.size()),
                                         iterations, OSTREL_CRYPTO(EVP_sha256)(), length,
                                         reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2-HMAC-SHA256 failed");
    return out;
}

QByteArray hkdfSha256(const QByteArray &keyMaterial, const QByteArray &salt, const QByteArray &info, int length)
{
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(OSTREL_CRYPTO(EVP_KDF_fetch)(nullptr, "HKDF", nullptr),
                                                          OSTREL_CRYPTO(EVP_KDF_free));
    // A failed fetch leaves kdf null and therefore ctx null, so the one check below covers both
    // failures.
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(
        kdf ? OSTREL_CRYPTO(EVP_KDF_CTX_new)(kdf.get()) : nullptr, OSTREL_CRYPTO(EVP_KDF_CTX_free));
    if (!ctx)
        throw std::runtime_error("HKDF-SHA256 is not available");
    char digest[] = "SHA256";
    // The OSSL_PARAM constructors take non-const pointers, hence the local copies. They must live
    // until the derivation ends, because the parameters point into them.
    QByteArray ikm = keyMaterial;
    QByteArray saltCopy = salt;
    QByteArray infoCopy = info;
    // Room for the most that can be set: digest, key, salt, info and the end marker. With salt and
    // info both empty, the marker lands at index 2.
    OSSL_PARAM params[5];
    int n = 0;
    const auto octets = OSTREL_CRYPTO(OSSL_PARAM_construct_octet_string);
    params[n++] = OSTREL_CRYPTO(OSSL_PARAM_construct_utf8_string)(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[n++] = octets(OSSL_KDF_PARAM_KEY, ikm.data(), size_t(ikm.size()));
    if (!saltCopy.isEmpty())
        params[n++] = octets(OSSL_KDF_PARAM_SALT, saltCopy.data(), size_t(saltCopy.size()));
    if (!infoCopy.isEmpty())
        params[n++] = octets(OSSL_KDF_PARAM_INFO, infoCopy.data(), size_t(infoCopy.size()));
    params[n] = OSTREL_CRYPTO(OSSL_PARAM_construct_end)();
    QByteArray out(length, '\0');
    const bool ok =
        OSTREL_CRYPTO(EVP_KDF_derive)(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), size_t(length), params)
        == 1;
    // Wiped before the result is checked, so that a failed derivation leaves no key material in
    // this copy either.
    platform::wipe(ikm);
    if (!ok)
        throw std::runtime_error("HKDF-SHA256 failed");
    return out;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Unequal lengths already make the result false: for 32 and 0 bytes this starts at 32, the
    // loop does not run, and the difference stays nonzero.
    unsigned long long difference = static_cast<unsigned long long>(a.size() ^ b.size());
    const qsizetype shorter = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < shorter; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

VaultCrypto::VaultCrypto(RandomSource random, QByteArray legacyLabel)
    : m_random(random ? std::move(random) : RandomSource(&platform::secureRandomBytes)),
      m_legacyLabel(std::move(legacyLabel))
{
}

QByteArray VaultCrypto::defaultLegacyLabel()
{
    return QByteArray(build::kVaultLegacyLabel.data(), qsizetype(build::kVaultLegacyLabel.size()));
}

QByteArray VaultCrypto::randomBytes(int count) const
{
    // A replaced source could return too few bytes, which would otherwise end up as a short salt,
    // nonce or key.
    QByteArray bytes = m_random(count);
    if (bytes.size() != count)
        throw std::runtime_error("the random source gave the wrong number of bytes");
    return bytes;
}

QCoro::Task<QByteArray> VaultCrypto::deriveWrappingKey(QString password, QByteArray salt, qint64 iterations)
{
    if (iterations < 1)
        throw std::invalid_argument("KDF iterations missing — refusing to guess a default");
    // The upper limit also keeps the later cast to int exact, since 10,000,000 fits in 32 bits.
    if (iterations > kMaxIterations)
        throw std::invalid_argument("KDF iterations above 10,000,000 — refusing a count that would stall the unlock");
    QByteArray passwordBytes = password.toUtf8();
    // The worker gets its own copies and hands back only the key bytes.
    QFuture<QByteArray> work = QtConcurrent::run([passwordBytes, salt, count = int(iterations)]() mutable {
        const platform::CryptoThreadStateRelease release;
        QByteArray key;
        // A failure is turned into an empty key, so the wipe below still runs on the worker. The
        // awaiting side sees the wrong size and throws there.
        try {
            key = pbkdf2Sha256(passwordBytes, salt, count, kKeySize);
        } catch (...) {
        }
        platform::wipe(passwordBytes);
        return key;
    });
    platform::wipe(passwordBytes);
    QByteArray key = co_await work;
    if (key.size() != kKeySize)
        throw std::runtime_error("PBKDF2-HMAC-SHA256 failed");
    co_return key;
}

QString VaultCrypto::wrap(const QByteArray &wrappingKey, const QByteArray &keyBytes) const
{
    // Each wrap draws a new nonce, because AES-GCM must not see the same nonce twice under one
    // key. A 32-byte key gives 12 + 32 + 16 = 60 bytes before base64, the size unwrap() insists
    // on.
    return base64(platform::aesGcmSealWithNonce(wrappingKey, randomBytes(kNonceSize), keyBytes));
}

QByteArray VaultCrypto::unwrap(const QByteArray &wrappingKey, const QString &wrapped)
{
    const QByteArray sealed = fromBase64(wrapped, "the wrapped vault key");
    // Checked before decryption, so a cut or padded wrap is reported as a format error and not as
    // a wrong password.
    if (sealed.size() != kWrappedSize)
        throw VaultFormatError("wrapped vault key has the wrong length");
    return open(wrappingKey, sealed);
}

QCoro::Task<CreatedVault> VaultCrypto::createVault(qint64 iterations, QString masterPassword, QString recoveryCode) const
{
    // Separate salts give unrelated wrapping keys even if the two secrets were equal. Both wrap
    // the same vault key, so either secret opens the same entries.
    const QByteArray masterSalt = randomBytes(kSaltSize);
    const QByteArray recoverySalt = randomBytes(kSaltSize);
    auto vaultKey = std::make_shared<const VaultKey>(randomBytes(kKeySize));
    QByteArray masterKey = co_await deriveWrappingKey(masterPassword, masterSalt, iterations);
    QByteArray recoveryKey = co_await deriveWrappingKey(recoveryCode, recoverySalt, iterations);
    Json payload = Json::object();
    payload["kdf_salt"] = base64(masterSalt).toStdString();
    payload["recovery_kdf_salt"] = base64(recoverySalt).toStdString();
    // One count is stored for both wraps. Whoever raises it later has to renew both, or the wrap
    // left behind can no longer be opened.
    payload["kdf_iterations"] = iterations;
    payload["wrapped_by_master"] = wrap(masterKey, vaultKey->bytes()).toStdString();
    payload["wrapped_by_recovery"] = wrap(recoveryKey, vaultKey->bytes()).toStdString();
    platform::wipe(masterKey);
    platform::wipe(recoveryKey);
    co_return CreatedVault{std::move(payload), std::move(vaultKey)};
}

QCoro::Task<VaultKeyRef> VaultCrypto::unlock(QString secret, api::VaultProfile profile, bool withRecoveryCode) const
{
    std::optional<QString> wrapped = withRecoveryCode ? profile.wrappedByRecovery : profile.wrappedByMaster;
    if (!wrapped)
        throw VaultStateError("this vault has no recovery kit");
    // A profile without a recovery salt of its own had its recovery wrap made with the master
    // salt, so that salt is the fallback.
    const QString saltText = withRecoveryCode ? profile.recoveryKdfSalt.value_or(profile.kdfSalt) : profile.kdfSalt;
    const QByteArray salt = fromBase64(saltText, "the salt");
    QByteArray wrappingKey = co_await deriveWrappingKey(secret, salt, profile.kdfIterations);
    QByteArray keyBytes;
    // A wrong password ends up here. The wrapping key is wiped first, and the rethrow keeps the
    // exception's type for the caller.
    try {
        keyBytes = unwrap(wrappingKey, *wrapped);
    } catch (...) {
        platform::wipe(wrappingKey);
        throw;
    }
    platform::wipe(wrappingKey);
    if (keyBytes.size() != kKeySize)
        throw VaultFormatError("the vault key has the wrong length");
    co_return std::make_shared<const VaultKey>(std::move(keyBytes));
}

QCoro::Task<PasswordWrap> VaultCrypto::wrapUnder(qint64 iterations, QString password, VaultKeyRef vaultKey) const
{
    if (!vaultKey)
        throw VaultStateError("vault is locked");
    const QByteArray salt = randomBytes(kSaltSize);
    QByteArray wrappingKey = co_await deriveWrappingKey(password, salt, iterations);
    const QString wrapped = wrap(wrappingKey, vaultKey->bytes());
    // Stays empty if the new wrap cannot be opened, and an empty array does not match the vault
    // key, so both kinds of failure reach the same check below.
    QByteArray reopened;
    try {
        reopened = unwrap(wrappingKey, wrapped);
    } catch (...) {
    }
    platform::wipe(wrappingKey);
    const bool same = sameBytes(reopened, vaultKey->bytes());
    platform::wipe(reopened);
    // Stops here, before the caller has a wrap to send: replacing a working wrap with one that
    // does not open would shut the user out.
    if (!same)
        throw VaultStateError("rewrap self-check failed; aborting");
    co_return PasswordWrap{base64(salt), wrapped};
}

QCoro::Task<Json> VaultCrypto::rewrap(qint64 iterations, QString newMasterPassword, VaultKeyRef vaultKey) const
{
    QCoro::Task<PasswordWrap> wrapping = wrapUnder(iterations, newMasterPassword, vaultKey);
    const PasswordWrap wrapped = co_await std::move(wrapping);
    Json part = Json::object();
    // The salt is already base64 text from wrapUnder(), so it is not encoded again. The recovery
    // fields are left to the caller.
    part["kdf_salt"] = wrapped.salt.toStdString();
    part["kdf_iterations"] = iterations;
    part["wrapped_by_master"] = wrapped.wrapped.toStdString();
    co_return part;
}

QString VaultCrypto::generateRecoveryCode() const
{
    // 16 random bytes become 32 hex digits, joined below as 8 groups of 4 with 7 dashes, 39
    // characters in all. The dashes and capitals are part of the text the key is derived from, so
    // a typed code must be brought back to exactly this form.
    const QString digits = QString::fromLatin1(randomBytes(16).toHex()).toUpper();
    QStringList groups;
    for (int i = 0; i < digits.size(); i += 4)
        groups.push_back(digits.mid(i, 4));
    return groups.join(QLatin1Char('-'));
}

EncryptedEntry VaultCrypto::encryptEntry(const VaultKey &vaultKey, const Json &entry) const
{
    const QByteArray nonce = randomBytes(kNonceSize);
    const std::string plain = entry.dump();
    const QByteArray sealed =
        platform::aesGcmSealWithNonce(vaultKey.bytes(), nonce, QByteArray(plain.data(), qsizetype(plain.size())));
    // The sealed bytes start with the nonce, which is stored in its own field. For 20 bytes of
    // JSON, sealed holds 12 + 20 + 16 = 48 bytes, and the ciphertext field gets the last 36.
    return EncryptedEntry{base64(sealed.mid(kNonceSize)), base64(nonce)};
}

Json VaultCrypto::decryptEntry(const QByteArray &key, const QString &ciphertext, const QString &iv) const
{
    const QByteArray sealedTail = fromBase64(ciphertext, "the entry's ciphertext");
    const QByteArray nonce = fromBase64(iv, "the entry's iv");
    if (sealedTail.size() < kTagSize)
        throw std::out_of_range("the entry's ciphertext is shorter than its tag");
    if (nonce.size() != kNonceSize)
        throw VaultFormatError("the entry's iv is not a 12-byte nonce");
    // Puts nonce and ciphertext back into the single block that encryptEntry() split.
    QByteArray plain = open(key, nonce + sealedTail);
    // With exceptions turned off, bad JSON gives a discarded value, so the decrypted text is wiped
    // before either refusal below.
    Json parsed = Json::parse(plain.constData(), plain.constData() + plain.size(), nullptr, false);
    platform::wipe(plain);
    if (parsed.is_discarded())
        throw VaultFormatError("vault entry is not JSON in UTF-8");
    if (!parsed.is_object())
        throw VaultFormatError("vault entry is not a JSON object");
    return parsed;
}

Json VaultCrypto::decryptLegacyEntry(const QString &userId, const QString &ciphertext, const QString &iv) const
{
    if (m_legacyLabel.isEmpty())
        throw VaultStateError("older vault entries are not read on this build");
    // The key depends on the user id, so these entries open only with the id they were made for.
    // The stored layout is the same as that of current entries, which is why decryptEntry() can do
    // the rest.
    QByteArray key = hkdfSha256(userId.toUtf8(), QByteArray(kLegacySalt), m_legacyLabel, kKeySize);
    try {
        Json entry = decryptEntry(key, ciphertext, iv);
        platform::wipe(key);
        return entry;
    } catch (...) {
        platform::wipe(key);
        throw;
    }
}

}  // namespace ostrel::vault
