#pragma once

#include "core/providers/providers.h"
#include "features/esim/data/esim_offline_trim.h"
#include "features/offline/domain/offline_snapshot.h"

#include <http_client.h>

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace ostrel::esim {

// The offline copies of the eSIM marketplace: the public catalogue in a file store of its own
// under the fixed account "public" (it survives sign-out), the owned eSIMs in the app-wide
// secure store under the signed-in user. Install data never reaches a copy.

inline const QString kEsimOfflineFeature = QStringLiteral("esim");
inline const QString kEsimPublicAccount = QStringLiteral("public");

// The file store of the catalogue copy, under the application-support directory.
extern const core::Provider<std::shared_ptr<offline::OfflineSnapshotStore>> esimCatalogOfflineStoreProvider;

// The HTTP client of the EsimClient: an account-bound read cache (owned eSIMs) over a public
// one (catalogue) over `shared`, each waiting at most 40 s for a keyed answer's head and again
// for its body. Both set the offline-since time of "esim": none on a fresh answer, the copy's
// time when one is served. `ref` must stay mounted while the client is used (the client
// provider's own Ref, kept for the run).
std::shared_ptr<api::HttpClient> esimOfflineHttpClient(const core::Ref &ref, std::shared_ptr<api::HttpClient> shared);

}  // namespace ostrel::esim
