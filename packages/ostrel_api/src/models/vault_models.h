#pragma once

#include "util/json_read.h"

#include <QString>

#include <optional>

namespace ostrel::api {

// What the server keeps of the password vault: only what the device has encrypted. A
// required member that is missing, or a member of the wrong kind, throws FormatError.

// One encrypted entry.
struct VaultItem {
    qint64 id = 0;
    QString kind = QStringLiteral("login");
    QString ciphertext;  // the entry as the vault encodes it
    QString iv;          // its nonce as the vault encodes it

    static VaultItem fromJson(const Json &object);
};

// The vault's key profile: salts, iteration count and the vault key wrapped by the master
// password and by the recovery code.
struct VaultProfile {
    QString kdfSalt;
    std::optional<QString> recoveryKdfSalt;  // absent when the vault has no recovery code
    qint64 kdfIterations = 0;
    QString wrappedByMaster;
    std::optional<QString> wrappedByRecovery;

    static VaultProfile fromJson(const Json &object);
};

struct VaultProfileState {
    static constexpr qint64 kDefaultMinKdfIterations = 600000;

    std::optional<VaultProfile> profile;  // absent while the user has no vault
    qint64 minKdfIterations = kDefaultMinKdfIterations;

    // From the answer's "data" object.
    static VaultProfileState fromJson(const Json &data);
};

}  // namespace ostrel::api
