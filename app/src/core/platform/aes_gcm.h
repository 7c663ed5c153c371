#pragma once

#include <QByteArray>

#include <optional>
#include <string>

namespace ostrel::platform {

inline constexpr int kAesGcmKeySize = 32;
inline constexpr int kAesGcmNonceSize = 12;
inline constexpr int kAesGcmTagSize = 16;

// Bytes from the system's secure random source; throws std::runtime_error when it fails.
QByteArray secureRandomBytes(int count);

// AES-256-GCM with a fresh random nonce. The result is nonce | ciphertext | tag; `aad` is
// authenticated but not stored. Throws std::invalid_argument for a key that is not 32 bytes.
QByteArray aesGcmSeal(const QByteArray &key, const QByteArray &plaintext, const QByteArray &aad = {});
// The same under a nonce the caller drew (12 bytes; std::invalid_argument otherwise). A nonce
// must never be used twice under one key.
QByteArray aesGcmSealWithNonce(const QByteArray &key, const QByteArray &nonce, const QByteArray &plaintext,
                               const QByteArray &aad = {});

// Opens what aesGcmSeal made; none when the key, the aad or any byte does not match.
std::optional<QByteArray> aesGcmOpen(const QByteArray &key, const QByteArray &sealed, const QByteArray &aad = {});

// Overwrites the bytes in place, so that key material does not linger in freed memory.
void wipe(QByteArray &bytes);
void wipe(std::string &text);

}  // namespace ostrel::platform
