/*
 * Builds the JSON body of a vault listing whose entries are really encrypted, so that a reader has
 * to decrypt each one. Whoever loads the body needs the key from vaultKey(), the one vaultItems()
 * seals with.
 */
#pragma once

// The vault's list as the back end answers it: every entry sealed under one key.

#include "features/vault/data/vault_crypto.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ostrel::bench::answers {

inline const vault::VaultKeyRef &vaultKey()
{
    static const vault::VaultKeyRef key = std::make_shared<const vault::VaultKey>(QByteArray(32, 'k'));
    return key;
}

inline QByteArray vaultItems(int count)
{
    const vault::VaultCrypto crypto;
    // Made an array explicitly, so that a count of 0 gives an empty list; a default json value
    // would be dumped as null.
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const vault::EncryptedEntry sealed = crypto.encryptEntry(
            *vaultKey(), nlohmann::json{{"title", "site" + n + ".example"}, {"username", "user" + n + "@example.com"},
                                        {"password", "correct horse " + n}, {"url", "https://site" + n + ".example"}});
        // Ids start at 1 but names at 0: a count of 2 gives id 1 for site0 and id 2 for site1.
        items.push_back({{"id", i + 1}, {"kind", "login"}, {"ciphertext", sealed.ciphertext.toStdString()},
                         {"iv", sealed.iv.toStdString()}});
    }
    return QByteArray::fromStdString(nlohmann::json{{"ok", true}, {"data", items}}.dump());
}

}  // namespace ostrel::bench::answers
