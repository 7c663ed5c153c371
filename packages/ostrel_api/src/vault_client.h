#pragma once

#include "api_request_core.h"
#include "models/vault_models.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ostrel::api {

// The password vault's store on the server: the key profile and the encrypted entries. The
// device encrypts and decrypts; this client only carries what it is given. Answers use the
// "ok" envelope, read whatever the status; a refusal's problem comes from the envelope's
// "error" alone. Record readers throw FormatError.
class VaultClient {
public:
    VaultClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const QUrl &base() const { return core_.base(); }

    QCoro::Task<VaultProfileState> profile(QString accessToken) const;            // GET /me/vault/profile
    QCoro::Task<> createProfile(QString accessToken, Json profile) const;          // POST, the map as given
    QCoro::Task<> rewrapProfile(QString accessToken, Json profile) const;          // PUT, the map as given
    QCoro::Task<QList<VaultItem>> list(QString accessToken) const;                // GET /me/vault/items
    // POST /me/vault/items with {"kind": "login", "ciphertext", "iv"}.
    QCoro::Task<VaultItem> create(QString accessToken, QString ciphertext, QString iv) const;
    QCoro::Task<VaultItem> update(QString accessToken, qint64 itemId, QString kind, QString ciphertext,
                                  QString iv) const;
    QCoro::Task<> remove(QString accessToken, qint64 itemId) const;  // DELETE /me/vault/items/<id>

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
};

}  // namespace ostrel::api
