#pragma once

#include "features/vault/data/vault_crypto.h"
#include "features/vault/domain/vault_entry.h"

#include <vault_client.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ostrel::vault {

// Where the repository reads, at each call, the session's access token, the signed-in user's
// id and the vault key of the unlocked state (null while locked). The first two throw
// VaultStateError when nobody is signed in.
struct VaultSources {
    std::function<QString()> accessToken;
    std::function<QString()> userId;
    std::function<VaultKeyRef()> key;
};

// Every vault operation against the back end, over the client and the cryptography. It shows
// nothing and raises every failure, except those of single items during a load, which become
// the failed count. Each call copies what it needs, so a call outlives a rebuilt repository.
class VaultRepository {
public:
    static constexpr qint64 kIterationFloor = 600000;

    VaultRepository(std::shared_ptr<api::VaultClient> client, std::shared_ptr<const VaultCrypto> crypto,
                    VaultSources sources);

    // The server minimum, raised to the floor when it is lower.
    static qint64 iterationCount(qint64 serverMinimum);
    // Upper case, only 0-9 and A-F, in runs of four joined by "-".
    static QString normalizeRecoveryCode(const QString &typed);

    QCoro::Task<api::VaultProfileState> profile() const;
    QCoro::Task<VaultKeyRef> create(QString masterPassword, qint64 serverMinimum, QString recoveryCode) const;
    QCoro::Task<VaultKeyRef> unlock(api::VaultProfile profile, QString masterPassword) const;
    // Opens the vault with the recovery code and stores a new master wrap. The profile's count
    // stays when it meets the minimum; a higher minimum also wraps the key again under the
    // same code, so that the code keeps working with the one count the profile holds.
    QCoro::Task<VaultKeyRef> recover(api::VaultProfile profile, qint64 serverMinimum, QString newMasterPassword,
                                     QString typedRecoveryCode) const;
    QCoro::Task<VaultContents> load() const;
    QCoro::Task<> save(Json entry) const;
    QCoro::Task<> remove(qint64 itemId) const;

    // An older entry in the current form: "site" becomes "title" (and "url" when it has a ".").
    static Json toWebSchema(const Json &legacy);

    struct Parts {
        std::shared_ptr<api::VaultClient> client;
        std::shared_ptr<const VaultCrypto> crypto;
        VaultSources sources;
    };

private:
    std::shared_ptr<const Parts> m_parts;
};

}  // namespace ostrel::vault
