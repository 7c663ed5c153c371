/*
 * Seals and opens byte arrays with AES-256-GCM through OpenSSL's EVP calls, and supplies random
 * bytes and wiping. aesGcmSeal draws a nonce and passes it to aesGcmSealWithNonce, which lays out
 * nonce, ciphertext and tag; aesGcmOpen cuts them apart again by the same size constants, so both
 * sides must change together. Sealing reports failure by exception, while opening returns none for
 * input that does not fit or authenticate.
 */
#include "core/platform/aes_gcm.h"
#include "core/platform/crypto_calls.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace ostrel::platform {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    // The deleter frees the context on every way out, including an exception.
    CipherContext ctx(OSTREL_CRYPTO(EVP_CIPHER_CTX_new)(), OSTREL_CRYPTO(EVP_CIPHER_CTX_free));
    if (!ctx)
        throw std::runtime_error("AES-GCM: out of memory");
    return ctx;
}

auto bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }
auto bytes(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }

}  // namespace

QByteArray secureRandomBytes(int count)
{
    QByteArray out(count, '\0');
    // RAND_bytes reports success as 1 only. A count of zero skips the call and gives an empty
    // array.
    if (count > 0 && OSTREL_CRYPTO(RAND_bytes)(bytes(out), count) != 1)
        throw std::runtime_error("secure random source failed");
    return out;
}

QByteArray aesGcmSeal(const QByteArray &key, const QByteArray &plaintext, const QByteArray &aad)
{
    if (key.size() != kAesGcmKeySize)
        throw std::invalid_argument("AES-256-GCM needs a 32-byte key");
    return aesGcmSealWithNonce(key, secureRandomBytes(kAesGcmNonceSize), plaintext, aad);
}

QByteArray aesGcmSealWithNonce(const QByteArray &key, const QByteArray &nonce, const QByteArray &plaintext,
                               const QByteArray &aad)
{
    if (key.size() != kAesGcmKeySize)
        throw std::invalid_argument("AES-256-GCM needs a 32-byte key");
    if (nonce.size() != kAesGcmNonceSize)
        throw std::invalid_argument("AES-256-GCM takes a 12-byte nonce");
    // GCM ciphertext is as long as its plaintext, so 100 bytes seal to 12 + 100 + 16 = 128.
    QByteArray out(kAesGcmNonceSize + plaintext.size() + kAesGcmTagSize, '\0');
    std::copy(nonce.begin(), nonce.end(), out.begin());

    auto ctx = newContext();
    int len = 0;
    int total = 0;
    unsigned char *cipher = bytes(out) + kAesGcmNonceSize;
    const EVP_CIPHER *cipherKind = OSTREL_CRYPTO(EVP_aes_256_gcm)();
    // The chain stops at the first failure, and its order matters: the nonce length is set before
    // the key and nonce are given, and the aad goes in before the plaintext. A null output pointer
    // marks data as aad. The tag exists only after the final step, and is written right behind the
    // ciphertext at total + len.
    const bool ok = OSTREL_CRYPTO(EVP_EncryptInit_ex)(ctx.get(), cipherKind, nullptr, nullptr, nullptr) == 1
        && OSTREL_CRYPTO(EVP_CIPHER_CTX_ctrl)(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kAesGcmNonceSize, nullptr) == 1
        && OSTREL_CRYPTO(EVP_EncryptInit_ex)(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1
        && (aad.isEmpty()
            || OSTREL_CRYPTO(EVP_EncryptUpdate)(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) == 1)
        && OSTREL_CRYPTO(EVP_EncryptUpdate)(ctx.get(), cipher, &len, bytes(plaintext), int(plaintext.size())) == 1
        && (total = len, OSTREL_CRYPTO(EVP_EncryptFinal_ex)(ctx.get(), cipher + total, &len) == 1)
        && OSTREL_CRYPTO(EVP_CIPHER_CTX_ctrl)(ctx.get(), EVP_CTRL_GCM_GET_TAG, kAesGcmTagSize, cipher + total + len)
            == 1;
    if (!ok)
        throw std::runtime_error("AES-GCM encryption failed");
    return out;
}

std::optional<QByteArray> aesGcmOpen(const QByteArray &key, const QByteArray &sealed, const QByteArray &aad)
{
    // The shortest accepted input is 28 bytes, an empty plaintext. This check also keeps
    // cipherSize from going negative.
    if (key.size() != kAesGcmKeySize || sealed.size() < kAesGcmNonceSize + kAesGcmTagSize)
        return std::nullopt;
    const int cipherSize = int(sealed.size()) - kAesGcmNonceSize - kAesGcmTagSize;
    const unsigned char *nonce = bytes(sealed);
    const unsigned char *cipher = nonce + kAesGcmNonceSize;
    // A copy, because the control call takes a non-const pointer and `sealed` is const.
    QByteArray tag = sealed.right(kAesGcmTagSize);
    QByteArray out(cipherSize, '\0');

    auto ctx = newContext();
    int len = 0;
    int total = 0;
    const EVP_CIPHER *cipherKind = OSTREL_CRYPTO(EVP_aes_256_gcm)();
    // The expected tag must be set before the final step, which compares it with the computed one
    // and fails on a mismatch.
    const bool ok = OSTREL_CRYPTO(EVP_DecryptInit_ex)(ctx.get(), cipherKind, nullptr, nullptr, nullptr) == 1
        && OSTREL_CRYPTO(EVP_CIPHER_CTX_ctrl)(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kAesGcmNonceSize, nullptr) == 1
        && OSTREL_CRYPTO(EVP_DecryptInit_ex)(ctx.get(), nullptr, nullptr, bytes(key), nonce) == 1
        && (aad.isEmpty()
            || OSTREL_CRYPTO(EVP_DecryptUpdate)(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) == 1)
        && OSTREL_CRYPTO(EVP_DecryptUpdate)(ctx.get(), bytes(out), &len, cipher, cipherSize) == 1
        && (total = len,
            OSTREL_CRYPTO(EVP_CIPHER_CTX_ctrl)(ctx.get(), EVP_CTRL_GCM_SET_TAG, kAesGcmTagSize, tag.data()) == 1)
        && OSTREL_CRYPTO(EVP_DecryptFinal_ex)(ctx.get(), bytes(out) + total, &len) == 1;
    // The update step has already written decrypted bytes that did not authenticate, so they are
    // erased, not returned.
    if (!ok) {
        wipe(out);
        return std::nullopt;
    }
    return out;
}

void wipe(QByteArray &bytesToWipe)
{
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about
    // to be freed. The length stays unchanged.
    if (!bytesToWipe.isEmpty())
        OSTREL_CRYPTO(OPENSSL_cleanse)(bytesToWipe.data(), size_t(bytesToWipe.size()));
}

void wipe(std::string &text)
{
    if (!text.empty())
        OSTREL_CRYPTO(OPENSSL_cleanse)(text.data(), text.size());
}

}  // namespace ostrel::platform
