// The vault's readers of what the server keeps: the key profile, the wrapped vault key and
// the encrypted entries. The first byte picks the reader:
//   0  the rest is the profile answer, read and unlocked with a fixed password;
//   1  the rest is sealed as a vault key under the password's key, then unwrapped;
//   2  the rest is the wrapped key text itself;
//   3  the rest is an entry's plaintext, sealed under a fixed key and opened and read;
//   4  the rest is "ciphertext\niv", opened as an entry and as an older-format entry.
// Only the vault's own errors may come out; anything else aborts the run. The iteration
// count is held to 1 to 4: the derivation itself is not what is fuzzed here.
#include "../fuzz_settle.h"
#include "core/platform/aes_gcm.h"
#include "features/vault/data/vault_crypto.h"
#include "features/vault/domain/vault_entry.h"

#include <client_errors.h>
#include <models/vault_models.h>

#include <cstddef>
#include <cstdint>

using namespace ostrel;
using namespace ostrel::vault;

namespace {

const QString kPassword = QStringLiteral("correct horse battery staple");
const QByteArray kEntryKey(32, '\x5a');

QByteArray counterBytes(int count)
{
    static unsigned char next = 0;
    QByteArray bytes(count, '\0');
    for (char &b : bytes)
        b = char(next++);
    return bytes;
}

const VaultCrypto &crypto()
{
    static const VaultCrypto instance(&counterBytes, QByteArrayLiteral("ostrel-fuzz-legacy"));
    return instance;
}

void readEntry(const Json &data)
{
    VaultEntryView view{7, data};
    view.url();
    view.username();
    view.password();
    view.site();
    view.initial();
    view.strength();
}

void unlock(api::VaultProfile profile)
{
    profile.kdfIterations = 1 + (profile.kdfIterations & 3);
    for (const bool withRecovery : {false, true})
        fuzzing::settle<VaultFormatError, VaultStateError, VaultAuthenticationError>(
            crypto().unlock(kPassword, profile, withRecovery));
}

api::VaultProfile profileWith(const QString &wrapped)
{
    api::VaultProfile profile;
    profile.kdfSalt = QString::fromLatin1(QByteArray(16, '\x11').toBase64());
    profile.kdfIterations = 1;
    profile.wrappedByMaster = wrapped;
    profile.wrappedByRecovery = wrapped;
    return profile;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0: {
        const Json answer = Json::parse(rest.cbegin(), rest.cend(), nullptr, false);
        if (answer.is_discarded())
            return 0;
        try {
            const api::VaultProfileState state = api::VaultProfileState::fromJson(answer);
            if (state.profile)
                unlock(*state.profile);
            unlock(api::VaultProfile::fromJson(answer));
        } catch (const api::FormatError &) {
        } catch (const api::JsonReadError &) {
        }
        break;
    }
    case 1: {
        const api::VaultProfile plain = profileWith({});
        const QByteArray salt = QByteArray::fromBase64(plain.kdfSalt.toLatin1());
        const QByteArray wrappingKey = pbkdf2Sha256(kPassword.toUtf8(), salt, 1, VaultCrypto::kKeySize);
        const QByteArray sealed = platform::aesGcmSealWithNonce(wrappingKey, QByteArray(12, '\x22'), rest);
        unlock(profileWith(QString::fromLatin1(sealed.toBase64())));
        break;
    }
    case 2:
        unlock(profileWith(QString::fromUtf8(rest)));
        break;
    case 3: {
        const QByteArray nonce(12, '\x33');
        const QByteArray sealed = platform::aesGcmSealWithNonce(kEntryKey, nonce, rest);
        try {
            readEntry(crypto().decryptEntry(kEntryKey, QString::fromLatin1(sealed.mid(12).toBase64()),
                                            QString::fromLatin1(nonce.toBase64())));
        } catch (const VaultFormatError &) {
        }
        break;
    }
    default: {
        const qsizetype cut = rest.indexOf('\n');
        const QString ciphertext = QString::fromUtf8(rest.left(cut < 0 ? rest.size() : cut));
        const QString iv = cut < 0 ? QString() : QString::fromUtf8(rest.mid(cut + 1));
        for (const bool legacy : {false, true}) {
            try {
                readEntry(legacy ? crypto().decryptLegacyEntry(QStringLiteral("user-1"), ciphertext, iv)
                                 : crypto().decryptEntry(kEntryKey, ciphertext, iv));
            } catch (const VaultFormatError &) {
            } catch (const VaultAuthenticationError &) {
            } catch (const std::out_of_range &) {
            }
        }
    }
    }
    return 0;
}
