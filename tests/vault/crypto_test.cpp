/*
 * Pins the vault's cryptography to fixed answers, then checks its behaviour with real random
 * bytes. The primitives are compared with published vectors. Above them, a vault is created, its
 * payload is read back as a profile, and the profile is unlocked by master password or recovery
 * code to give the key that seals entries. Creating, unlocking and rewrapping return pending
 * results, which waitOrThrow turns into values and errorText or errorIs into errors to compare. A
 * wrapped key is one base64 string of nonce, ciphertext and tag, while an entry keeps its nonce
 * apart as iv.
 */
#include "vault_test_support.h"

#include "core/platform/aes_gcm.h"

using namespace ostrel::vault;
using namespace ostrel::vault::test;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a typo in a vector shows up as
// a mismatch and not as an error.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// RFC 7914 §11: PBKDF2-HMAC-SHA256, 64 bytes.
TEST(VaultPrimitives, Pbkdf2KnownAnswers)
{
    // 64 bytes are two SHA-256 blocks, so the step from one block to the next is exercised too.
    // toHex writes lower case, and the expected text has to match that.
    EXPECT_EQ(pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

// RFC 5869 A.1-A.3.
TEST(VaultPrimitives, HkdfKnownAnswers)
{
    QByteArray ikm2, salt2, info2;
    // Eighty bytes each: ikm2 runs from 0x00 to 0x4f, salt2 from 0x60 to 0xaf and info2 from 0xb0
    // to 0xff.
    for (int i = 0; i < 0x50; ++i) {
        ikm2.append(char(i));
        salt2.append(char(0x60 + i));
        info2.append(char(0xb0 + i));
    }
    struct Case {
        QByteArray ikm, salt, info;
        int length;
        QByteArray okm;
    };
    // One HKDF round yields 32 bytes, so 42 takes two rounds and 82 takes three, the last cut to
    // 18. okm stays hex text because the loop compares it with toHex.
    const Case cases[] = {
        {QByteArray(22, 0x0b), hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42,
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {ikm2, salt2, info2, 82,
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da32756"
         "00c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {QByteArray(22, 0x0b), {}, {}, 42,
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hkdfSha256(c.ikm, c.salt, c.info, c.length).toHex(), c.okm);
}

// The published GCM test cases 13-15 (256-bit keys, no associated data).
TEST(VaultPrimitives, AesGcmKnownAnswers)
{
    using ostrel::platform::aesGcmOpen;
    using ostrel::platform::aesGcmSealWithNonce;
    // cipherAndTag is the ciphertext followed by its 16-byte tag, so an empty plaintext still
    // gives 16 bytes.
    struct Case {
        QByteArray key, nonce, plain, cipherAndTag;
    };
    const Case cases[] = {
        {QByteArray(32, 0), QByteArray(12, 0), {}, hex("530f8afbc74536b9a963b4f1c4cb738b")},
        {QByteArray(32, 0), QByteArray(12, 0), QByteArray(16, 0),
         hex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919")},
        {hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308"), hex("cafebabefacedbaddecaf888"),
         hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de"
             "657ba637b391aafd255"),
         hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393b"
             "a7a0abcc9f662898015adb094dac5d93471bdec1a502270e3cc6c")},
    };
    for (const Case &c : cases) {
        // A sealed value is one array: 12 bytes of nonce, the ciphertext, then the tag. aesGcmOpen
        // takes it whole, so the nonce is not passed again.
        const QByteArray sealed = aesGcmSealWithNonce(c.key, c.nonce, c.plain);
        EXPECT_EQ(sealed.left(12), c.nonce);
        EXPECT_EQ(sealed.mid(12).toHex(), c.cipherAndTag.toHex());
        EXPECT_EQ(aesGcmOpen(c.key, sealed), c.plain);
    }
    // Sealed values are cut at byte 12, so a nonce of another length would be split in the wrong
    // place; one of 16 bytes is refused.
    EXPECT_THROW(aesGcmSealWithNonce(QByteArray(32, 0), QByteArray(16, 0), "x"), std::invalid_argument);
}

TEST(VaultPrimitives, SameBytesComparesLengthsToo)
{
    EXPECT_TRUE(sameBytes("abc", "abc"));
    EXPECT_FALSE(sameBytes("abc", "abd"));
    EXPECT_FALSE(sameBytes("abc", "abcd"));  // equal up to the shorter length
    EXPECT_FALSE(sameBytes("", "a"));
}

// The key profile and the entry format, with the random source counting up from 0 (values
// made apart from this code with another PBKDF2 and AES-GCM).
TEST(VaultFormats, CreatedProfileAndEntryMatchTheirKnownForms)
{
    // The size and order of the random draws are part of what is pinned. Adding, dropping or
    // moving a draw shifts the bytes that come after it and changes the expected strings.
    const VaultCrypto crypto(countingRandom());
    const CreatedVault created =
        waitOrThrow(crypto.createVault(1000, QStringLiteral("correct horse 1"), QStringLiteral("0A1B-2C3D-4E5F-6A7B-8C9D-0E1F-2A3B-4C5D")));
    // The comparison is on text, so the order of the members counts: Json keeps the order of
    // insertion, which puts kdf_salt ahead of kdf_iterations.
    EXPECT_EQ(created.payload.dump(),
              R"({"kdf_salt":"AAECAwQFBgcICQoLDA0ODw==","recovery_kdf_salt":"EBESExQVFhcYGRobHB0eHw==","kdf_iterations":1000,)"
              R"("wrapped_by_master":"QEFCQ0RFRkdISUpLC/eSLvG+uSm0QUzqXFjrJgiVd6VJfxAkmdujD9lg7ErQZxCi5kClADYBB2UK2ipI",)"
              R"("wrapped_by_recovery":"TE1OT1BRUlNUVVZX1zSGR81E4kY8NHuBZmiFOt9g0P8NkuLzx1CO+sfFReB9ayJ+MF1lbngxdo89W+gw"})");
    // 12 bytes of nonce, 32 of key and 16 of tag make 60, and 60 / 3 * 4 = 80 base64 characters
    // without padding.
    EXPECT_EQ(created.payload["wrapped_by_master"].get<std::string>().size(), 80u);
    // The two 16-byte salts are drawn first and use up 0 to 31, so the vault key is the bytes 32
    // to 63.
    QByteArray expectedKey;
    for (int i = 32; i < 64; ++i)
        expectedKey.append(char(i));
    EXPECT_EQ(created.vaultKey->bytes(), expectedKey);

    Json entry = Json::object();
    entry["title"] = "Ünïcode ☃";
    entry["password"] = "p@ss";
    // The plaintext is the entry as compact JSON in raw UTF-8, 43 bytes here. With the 16-byte tag
    // that is 59, hence 80 base64 characters ending in one pad. Escaping the title or adding
    // spaces would change the result.
    const EncryptedEntry encrypted = crypto.encryptEntry(*created.vaultKey, entry);
    EXPECT_EQ(encrypted.ciphertext, "GTett9RsVKJpcObXFowY49VWvEnmO43/zrA3S22b5+LiVZ2L/4lWoQi6fpdy1qNs1U6zdbGqqHAygjU=");
    EXPECT_EQ(encrypted.iv, "WFlaW1xdXl9gYWJj");
    EXPECT_EQ(crypto.decryptEntry(created.vaultKey->bytes(), encrypted.ciphertext, encrypted.iv).dump(), entry.dump());

    // Creation and unlocking meet here: what createVault wrote must read back as a profile, and
    // both ways in must give the same key. The argument true selects the recovery wrap.
    const api::VaultProfile profile = api::VaultProfile::fromJson(created.payload);
    EXPECT_EQ(waitOrThrow(crypto.unlock(QStringLiteral("correct horse 1"), profile))->bytes(), expectedKey);
    EXPECT_EQ(waitOrThrow(crypto.unlock(QStringLiteral("0A1B-2C3D-4E5F-6A7B-8C9D-0E1F-2A3B-4C5D"), profile, true))->bytes(),
              expectedKey);
}

// Creates a vault and returns its profile alone; a test that needs the key gets it back through
// unlock. The low default count keeps the derivations short.
api::VaultProfile smallProfile(const VaultCrypto &crypto, const QString &master, const QString &code, qint64 count = 1000)
{
    return api::VaultProfile::fromJson(waitOrThrow(crypto.createVault(count, master, code)).payload);
}

TEST(VaultFormats, UnlockRefusals)
{
    const VaultCrypto crypto;
    const QString code = crypto.generateRecoveryCode();
    // Each profile below is a copy of this one with a single field changed, so a refusal can be
    // traced to that field.
    const api::VaultProfile good = smallProfile(crypto, QStringLiteral("master password"), code);

    // Wrapped keys of 59 and 61 bytes are refused before any decryption.
    for (int size : {59, 61}) {
        api::VaultProfile profile = good;
        // Valid base64 of one byte less or more than the right 60, so it is the length that is
        // refused and not the encoding.
        profile.wrappedByMaster = QString::fromLatin1(QByteArray(size, 'x').toBase64());
        EXPECT_EQ(errorText(crypto.unlock(QStringLiteral("master password"), profile)), "wrapped vault key has the wrong length");
    }
    // A stored count of 0 is never replaced by a default.
    api::VaultProfile noCount = good;
    noCount.kdfIterations = 0;
    EXPECT_EQ(errorText(crypto.unlock(QStringLiteral("master password"), noCount)),
              "KDF iterations missing — refusing to guess a default");
    // A count far above any real profile's is refused before anything runs, at creation too.
    api::VaultProfile hugeCount = good;
    // One above the highest count allowed.
    hugeCount.kdfIterations = 10000001;
    const std::string tooMany = "KDF iterations above 10,000,000 — refusing a count that would stall the unlock";
    EXPECT_EQ(errorText(crypto.unlock(QStringLiteral("master password"), hugeCount)), tooMany);
    EXPECT_EQ(errorText(crypto.createVault(10000001, QStringLiteral("master password"), code)), tooMany);
    // No recovery wrap: no recovery kit.
    api::VaultProfile noKit = good;
    noKit.wrappedByRecovery.reset();
    // The code is the right one; the missing wrap is reported as such and not as a wrong password.
    EXPECT_EQ(errorText(crypto.unlock(code, noKit, true)), "this vault has no recovery kit");
    // A wrong password, or a changed wrap, fails the tag check.
    EXPECT_TRUE(errorIs<VaultAuthenticationError>(crypto.unlock(QStringLiteral("master passwore"), good)));
    api::VaultProfile changed = good;
    QByteArray wrap = QByteArray::fromBase64(changed.wrappedByMaster.toLatin1());
    // Byte 20 lies behind the 12-byte nonce, inside the encrypted key. Flipping one bit leaves the
    // length at 60, so the wrap gets past the length check and fails at the tag.
    wrap[20] = char(wrap[20] ^ 1);
    changed.wrappedByMaster = QString::fromLatin1(wrap.toBase64());
    EXPECT_TRUE(errorIs<VaultAuthenticationError>(crypto.unlock(QStringLiteral("master password"), changed)));
    api::VaultProfile badBase64 = good;
    // Qt's plain fromBase64 skips characters outside its alphabet, such as the asterisk. The salt
    // must be refused as malformed instead, or a damaged profile would look like a wrong password.
    badBase64.kdfSalt = QStringLiteral("not*base64");
    EXPECT_TRUE(errorIs<VaultFormatError>(crypto.unlock(QStringLiteral("master password"), badBase64)));
}

TEST(VaultFormats, RecoveryWithoutItsOwnSaltUsesTheMasterSalt)
{
    // A profile whose recovery wrap was made with the master salt.
    const VaultCrypto crypto;
    const api::VaultProfile made = smallProfile(crypto, QStringLiteral("master password"), QStringLiteral("CODE"));
    const VaultKeyRef key = waitOrThrow(crypto.unlock(QStringLiteral("master password"), made));
    api::VaultProfile profile = made;
    // The recovery wrap is built by hand: the code is stretched with the master salt and the
    // profile's own count, and the result seals the vault key.
    QByteArray wrappingKey = waitOrThrow(VaultCrypto::deriveWrappingKey(
        QStringLiteral("CODE"), QByteArray::fromBase64(made.kdfSalt.toLatin1()), made.kdfIterations));
    profile.wrappedByRecovery = QString::fromLatin1(ostrel::platform::aesGcmSeal(wrappingKey, key->bytes()).toBase64());
    // The missing recovery salt is what sends unlock to the master salt. Were the old one left in,
    // unlock would derive a different key and the tag check would fail.
    profile.recoveryKdfSalt.reset();
    EXPECT_EQ(waitOrThrow(crypto.unlock(QStringLiteral("CODE"), profile, true))->bytes(), key->bytes());
}

TEST(VaultFormats, RewrapGivesTheMasterPartThatOpensTheSameKey)
{
    const VaultCrypto crypto;
    const api::VaultProfile made = smallProfile(crypto, QStringLiteral("old master password"), QStringLiteral("CODE"));
    // The key comes from the recovery code, so the rewrap does not depend on the old master
    // password.
    const VaultKeyRef key = waitOrThrow(crypto.unlock(QStringLiteral("CODE"), made, true));
    const Json part = waitOrThrow(crypto.rewrap(2000, QStringLiteral("new master password"), key));
    std::vector<std::string> keys;
    for (const auto &[name, value] : part.items())
        keys.push_back(name);
    // The part holds nothing about recovery, so merging it into a profile leaves the recovery wrap
    // and its salt as they were.
    EXPECT_EQ(keys, (std::vector<std::string>{"kdf_salt", "kdf_iterations", "wrapped_by_master"}));
    EXPECT_EQ(part["kdf_iterations"], 2000);
    // A new password gets a new salt, not the one already in the profile.
    EXPECT_NE(part["kdf_salt"].get<std::string>(), made.kdfSalt.toStdString());
    api::VaultProfile rewrapped = made;
    rewrapped.kdfSalt = QString::fromStdString(part["kdf_salt"].get<std::string>());
    rewrapped.kdfIterations = 2000;
    rewrapped.wrappedByMaster = QString::fromStdString(part["wrapped_by_master"].get<std::string>());
    EXPECT_EQ(waitOrThrow(crypto.unlock(QStringLiteral("new master password"), rewrapped))->bytes(), key->bytes());
    // Without a key nothing is wrapped.
    EXPECT_EQ(errorText(crypto.rewrap(2000, QStringLiteral("x"), nullptr)), "vault is locked");
}

TEST(VaultFormats, EntriesAndRecoveryCodes)
{
    const VaultCrypto crypto;
    const VaultKey key(ostrel::platform::secureRandomBytes(32));
    Json entry = Json::object();
    entry["title"] = "site";
    // Every save draws a fresh nonce.
    const EncryptedEntry first = crypto.encryptEntry(key, entry);
    const EncryptedEntry second = crypto.encryptEntry(key, entry);
    EXPECT_NE(first.iv, second.iv);
    EXPECT_NE(first.ciphertext, second.ciphertext);
    // 12 bytes of nonce are 16 base64 characters.
    EXPECT_EQ(first.iv.size(), 16);

    // Plaintexts that are JSON but not an object, or not JSON at all.
    for (const QByteArray &plain : {QByteArray("[1,2]"), QByteArray("\"text\""), QByteArray("{\"a\":\"\xff\"}")}) {
        const QByteArray nonce = ostrel::platform::secureRandomBytes(12);
        // Sealed under the right key, so the tag check passes and the refusal has to come from
        // reading the plaintext. The array is then cut after the nonce into the two strings an
        // entry is stored as.
        const QByteArray sealed = ostrel::platform::aesGcmSealWithNonce(key.bytes(), nonce, plain);
        const QString ciphertext = QString::fromLatin1(sealed.mid(12).toBase64());
        const QString iv = QString::fromLatin1(nonce.toBase64());
        EXPECT_THROW(crypto.decryptEntry(key.bytes(), ciphertext, iv), VaultFormatError) << plain.toStdString();
        // The third text starts with a brace but holds the byte 0xff, which is not valid UTF-8. It
        // must be a format error too, but its wording is not pinned.
        if (plain.startsWith('[') || plain.startsWith('"')) {
            // This block would pass if nothing were thrown; the EXPECT_THROW above covers that
            // case.
            try {
                crypto.decryptEntry(key.bytes(), ciphertext, iv);
            } catch (const VaultFormatError &error) {
                EXPECT_STREQ(error.what(), "vault entry is not a JSON object");
            }
        }
    }
    // A ciphertext shorter than its tag.
    EXPECT_THROW(crypto.decryptEntry(key.bytes(), QString::fromLatin1(QByteArray(15, 'c').toBase64()), first.iv),
                 std::out_of_range);
    // Another key fails the tag check.
    EXPECT_THROW(crypto.decryptEntry(QByteArray(32, 'k'), first.ciphertext, first.iv), VaultAuthenticationError);

    // Eight groups of four digits and seven dashes are 39 characters; the 32 digits stand for 16
    // random bytes.
    const QRegularExpression shape(QStringLiteral("^[0-9A-F]{4}(-[0-9A-F]{4}){7}$"));
    for (int i = 0; i < 50; ++i) {
        const QString code = crypto.generateRecoveryCode();
        EXPECT_EQ(code.size(), 39);
        EXPECT_TRUE(shape.match(code).hasMatch()) << code.toStdString();
    }
    // A leading zero digit is kept.
    const VaultCrypto zeros([](int count) { return QByteArray(count, '\x0a'); });
    // The byte 0x0a has to print as the two digits 0A. Without the padding, 16 such bytes would
    // give 16 digits in place of 32.
    EXPECT_EQ(zeros.generateRecoveryCode(), "0A0A-0A0A-0A0A-0A0A-0A0A-0A0A-0A0A-0A0A");
}

TEST(VaultFormats, LegacyEntriesOpenOnlyWithALabel)
{
    const QString userId = QStringLiteral("usr_legacy");
    const EncryptedEntry legacy = legacyEntry(userId, R"({"site":"old.example","password":"x"})");
    const VaultCrypto withLabel({}, kTestLegacyLabel);
    // Opening a legacy entry depends on the user id as well as the label: with the same label,
    // another id fails the tag check.
    EXPECT_EQ(withLabel.decryptLegacyEntry(userId, legacy.ciphertext, legacy.iv)["site"], "old.example");
    EXPECT_THROW(withLabel.decryptLegacyEntry(QStringLiteral("usr_other"), legacy.ciphertext, legacy.iv),
                 VaultAuthenticationError);
    // Without a label the call is refused as a state error, which a caller can tell apart from a
    // wrong key.
    const VaultCrypto withoutLabel({}, {});
    EXPECT_FALSE(withoutLabel.readsLegacyEntries());
    EXPECT_THROW(withoutLabel.decryptLegacyEntry(userId, legacy.ciphertext, legacy.iv), VaultStateError);
    // This build's default: no label, no legacy path.
    EXPECT_FALSE(VaultCrypto().readsLegacyEntries());
}

}  // namespace
